#pragma once

#include <chrono>
#include <cstdint>

namespace cofrix {

// 100-nanosecond ticks since 1601-01-01 00:00, the date format of the data file.
using FileTime = std::int64_t;

inline constexpr FileTime kUnixEpochFileTime = 116444736000000000LL;

FileTime ToFileTime(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point FromFileTime(FileTime time);

// Now, as coordinated universal time.
FileTime FileTimeNowUtc();
// Now, as the local wall-clock time with no zone attached (what the handheld stores).
FileTime FileTimeNowLocal();

}  // namespace cofrix
