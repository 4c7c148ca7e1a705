/*
 * Converts between the system clock and FileTime by rescaling to 100-nanosecond ticks and shifting
 * the epoch.
 */
#include "vault/FileTime.h"

#include <ctime>

namespace cofrix {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// One second after the Unix epoch gives 116444736010000000; anything finer than a tick is cut off.
FileTime ToFileTime(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count() + kUnixEpochFileTime;
}

std::chrono::system_clock::time_point FromFileTime(FileTime time) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            Ticks(time - kUnixEpochFileTime)));
}

FileTime FileTimeNowUtc() {
    return ToFileTime(std::chrono::system_clock::now());
}

FileTime FileTimeNowLocal() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is seconds east of UTC at that moment, daylight saving included: two hours add
    // 72000000000 ticks.
    return ToFileTime(now) + static_cast<FileTime>(local.tm_gmtoff) * 10'000'000LL;
}

}  // namespace cofrix
