#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cofrix {

// Versions of the data file, told by its first field.
inline constexpr std::int32_t kCurrentVersion = 350;
// The protected file around a version 3.50 image (vault/Envelope.h).
inline constexpr std::int32_t kProtectedVersion = 400;
inline constexpr std::int32_t kOldestDesktopVersion = 300;
inline constexpr std::int32_t kVersion2 = 200;

inline constexpr std::size_t kHashLen = 16;        // password hash of a current file
inline constexpr std::size_t kCheckBlockLen = 32;  // check block of an older file

// Text blocks: bytes per block and UTF-16 units they hold.
inline constexpr std::size_t kDescLen = 128;
inline constexpr std::size_t kInfoLen = 64;
inline constexpr std::size_t kNoteLen = 512;
inline constexpr std::size_t kFieldNameLen = 64;
inline constexpr std::size_t kDescCharLen = kDescLen / 2;
inline constexpr std::size_t kInfoCharLen = kInfoLen / 2;
inline constexpr std::size_t kNoteCharLen = kNoteLen / 2;
inline constexpr std::size_t kFieldNameCharLen = kFieldNameLen / 2;

inline constexpr int kNumInfoFields = 7;
// Icon numbers 0 to 45 index the programs' one ordered icon set.
inline constexpr int kIconCount = 46;
inline constexpr int kNumTypes = 5;

// Whether an item's type keeps Info field `field` (0 for Info1) out of sight: every type keeps
// its second field there, the password or PIN.
inline constexpr bool IsMaskedField(int /*type*/, int field) {
    return field == 1;
}

// Sizes of an item record without and with its note block.
inline constexpr std::size_t kItemRecordLen = kDescLen + 4 + kNumInfoFields * kInfoLen + 2 + 8;
inline constexpr std::size_t kItemRecordWithNoteLen = kItemRecordLen + kNoteLen;

// Custom labels of one item type: Info1 to Info7.
using FieldLabels = std::array<std::u16string, kNumInfoFields>;
// Per item type 0 to 4: no value means the type uses its default labels.
using FieldDescriptions = std::array<std::optional<FieldLabels>, kNumTypes>;

// The two engines read the oldest versions differently.
enum class Engine { Desktop, Device };

}  // namespace cofrix
