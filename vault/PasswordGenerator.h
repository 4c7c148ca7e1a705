#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace cofrix {

// What a generated password is made of. Both programs keep these in their settings.
struct PasswordOptions {
    static constexpr int kMinLength = 4;
    // What an item field holds.
    static constexpr int kMaxLength = 32;
    static constexpr int kDefaultLength = 16;
    // Shorter passwords are quickly guessed: the windows still allow them, but say so.
    static constexpr int kWeakBelow = 8;

    int length = kDefaultLength;
    bool lower = true;
    bool upper = true;
    bool digits = true;
    bool symbols = true;
    // Leaves out characters easily taken for one another, such as 0 and O or 1, l and I.
    bool avoidLookAlikes = true;

    [[nodiscard]] bool AnyClass() const { return lower || upper || digits || symbols; }

    // The switches as one number for a settings hive, and back; a stored length out of
    // range is brought into it, and a stored set without a class reads as every class.
    [[nodiscard]] std::uint32_t PackedFlags() const;
    static PasswordOptions FromStored(std::uint32_t length, std::uint32_t flags);
    static constexpr std::uint32_t kDefaultFlags = 0x1F;

    bool operator==(const PasswordOptions&) const = default;
};

// The length a generator makes for a requested one.
int ClampPasswordLength(int length);
// Whether a password of this length is too short to resist guessing.
[[nodiscard]] bool IsWeakLength(int length);

// Fills `out` completely with unpredictable bytes; false when the source failed.
using RandomSource = std::function<bool(std::span<std::uint8_t> out)>;

// The kernel's cryptographic source, getrandom(2).
[[nodiscard]] bool SystemRandom(std::span<std::uint8_t> out);

enum class [[nodiscard]] GenerateStatus{Ok, NoCharacterClass, RandomSourceFailed};

// A new password of options.length characters (clamped), with at least one character of every
// chosen class. `out` is empty unless the status is Ok; the caller wipes it after use.
[[nodiscard]] GenerateStatus GeneratePassword(const PasswordOptions& options, std::u16string& out);
[[nodiscard]] GenerateStatus GeneratePassword(const PasswordOptions& options,
                                              const RandomSource& random, std::u16string& out);

// The characters a class offers, in a fixed order.
enum class CharClass { Lower, Upper, Digits, Symbols };
std::u16string ClassCharacters(CharClass charClass, bool avoidLookAlikes);

}  // namespace cofrix
