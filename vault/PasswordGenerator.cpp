/*
 * Makes random passwords from chosen character classes and converts the options to and from their
 * stored form. GeneratePassword collects the characters of the chosen classes, picks from them
 * through a RandomStream and shuffles the result. The stream turns raw bytes from a RandomSource,
 * by default SystemRandom, into evenly spread indexes. A failing source ends the whole run with an
 * empty result, never a shorter or weaker password.
 */
#include "vault/PasswordGenerator.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <vector>

#include "vault/Bytes.h"

namespace cofrix {

namespace {

// These values are kept in settings, so a changed bit would misread what is stored. All five
// together make 31, the 0x1F of kDefaultFlags.
constexpr std::uint32_t kLowerBit = 1;
constexpr std::uint32_t kUpperBit = 2;
constexpr std::uint32_t kDigitsBit = 4;
constexpr std::uint32_t kSymbolsBit = 8;
constexpr std::uint32_t kAvoidLookAlikesBit = 16;

constexpr std::u16string_view kLookAlikes = u"0Oo1lIi|!`'\",.;:";

// Random numbers drawn from a source in batches; what was drawn is wiped.
class RandomStream {
public:
    explicit RandomStream(const RandomSource& source) : m_source(source) {}
    ~RandomStream() { SecureWipe(m_buffer); }
    RandomStream(const RandomStream&) = delete;
    RandomStream& operator=(const RandomStream&) = delete;

    // A number in [0, bound), each equally likely: draws at or above the largest multiple of
    // bound are thrown away instead of folded in, which would favour the small values.
    bool Below(std::uint32_t bound, std::uint32_t& value) {
        // 64 bits, because the limit is 2^32 itself when bound is a power of two. For a bound of
        // 78, 2^32 leaves a remainder of 22, so the limit is 4294967274 and the top 22 draws are
        // thrown away. A bound of 0 would divide by zero; callers pass the size of a non-empty set
        // or an index above 1.
        const std::uint64_t range = std::uint64_t{1} << 32;
        const std::uint64_t limit = range - range % bound;
        for (;;) {
            std::uint32_t draw = 0;
            if (!Next(draw)) {
                return false;
            }
            if (draw < limit) {
                value = draw % bound;
                return true;
            }
        }
    }

private:
    bool Next(std::uint32_t& value) {
        // A batch holds 64 numbers. The longest password takes 32 picks and 31 swaps, 63 in all,
        // so one batch does unless draws are thrown away.
        if (m_used + 4 > m_buffer.size()) {
            if (!m_source(m_buffer)) {
                return false;
            }
            m_used = 0;
        }
        value = static_cast<std::uint32_t>(m_buffer[m_used]) |
                static_cast<std::uint32_t>(m_buffer[m_used + 1]) << 8 |
                static_cast<std::uint32_t>(m_buffer[m_used + 2]) << 16 |
                static_cast<std::uint32_t>(m_buffer[m_used + 3]) << 24;
        // A number handed out is not needed again, so its bytes go at once rather than with the
        // stream.
        SecureWipe(m_buffer.data() + m_used, 4);
        m_used += 4;
        return true;
    }

    // Held by reference: the source must outlive the stream.
    const RandomSource& m_source;
    std::array<std::uint8_t, 256> m_buffer{};
    // Starts as used up, so that the first draw fills the buffer.
    std::size_t m_used = m_buffer.size();
};

}  // namespace

std::uint32_t PasswordOptions::PackedFlags() const {
    return (lower ? kLowerBit : 0) | (upper ? kUpperBit : 0) | (digits ? kDigitsBit : 0) |
           (symbols ? kSymbolsBit : 0) | (avoidLookAlikes ? kAvoidLookAlikesBit : 0);
}

PasswordOptions PasswordOptions::FromStored(std::uint32_t length, std::uint32_t flags) {
    PasswordOptions options;
    // Capped before the cast: a stored 4294967295 would otherwise become -1 and clamp to 4 instead
    // of 32.
    options.length = ClampPasswordLength(
        static_cast<int>(std::min<std::uint32_t>(length, std::numeric_limits<int>::max())));
    options.lower = (flags & kLowerBit) != 0;
    options.upper = (flags & kUpperBit) != 0;
    options.digits = (flags & kDigitsBit) != 0;
    options.symbols = (flags & kSymbolsBit) != 0;
    options.avoidLookAlikes = (flags & kAvoidLookAlikesBit) != 0;
    if (!options.AnyClass()) {
        // Nothing could be made of it: a hand-edited value, read as the default classes.
        options.lower = options.upper = options.digits = options.symbols = true;
    }
    return options;
}

int ClampPasswordLength(int length) {
    return std::clamp(length, PasswordOptions::kMinLength, PasswordOptions::kMaxLength);
}

bool IsWeakLength(int length) {
    return ClampPasswordLength(length) < PasswordOptions::kWeakBelow;
}

// getrandom may return fewer bytes than asked for, or be interrupted by a signal, so the loop goes
// on from what is filled. With flags 0 it waits until the kernel's source is ready.
bool SystemRandom(std::span<std::uint8_t> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            SecureWipe(out.data(), filled);
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

std::u16string ClassCharacters(CharClass charClass, bool avoidLookAlikes) {
    std::u16string all;
    switch (charClass) {
        case CharClass::Lower:
            for (char16_t c = u'a'; c <= u'z'; ++c) {
                all += c;
            }
            break;
        case CharClass::Upper:
            for (char16_t c = u'A'; c <= u'Z'; ++c) {
                all += c;
            }
            break;
        case CharClass::Digits:
            for (char16_t c = u'0'; c <= u'9'; ++c) {
                all += c;
            }
            break;
        case CharClass::Symbols:
            // Printable ASCII punctuation but the space, which a field's edges would hide.
            all = u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
            break;
    }
    if (avoidLookAlikes) {
        std::erase_if(all, [](char16_t c) { return kLookAlikes.find(c) != kLookAlikes.npos; });
    }
    return all;
}

GenerateStatus GeneratePassword(const PasswordOptions& options, std::u16string& out) {
    return GeneratePassword(options, SystemRandom, out);
}

GenerateStatus GeneratePassword(const PasswordOptions& options, const RandomSource& random,
                                std::u16string& out) {
    // Also drops an earlier password; the picks below append to `out` and count its size, so it
    // must start empty.
    SecureWipe(out);
    std::vector<std::u16string> classes;
    const std::pair<bool, CharClass> chosen[] = {{options.lower, CharClass::Lower},
                                                 {options.upper, CharClass::Upper},
                                                 {options.digits, CharClass::Digits},
                                                 {options.symbols, CharClass::Symbols}};
    std::u16string pool;
    for (const auto& [on, charClass] : chosen) {
        if (on) {
            classes.push_back(ClassCharacters(charClass, options.avoidLookAlikes));
            pool += classes.back();
        }
    }
    if (classes.empty()) {
        return GenerateStatus::NoCharacterClass;
    }

    // At least 4, which leaves room for one character of each of the four classes. A fifth class
    // would need a higher kMinLength, or the password could exceed its length.
    const auto length = static_cast<std::size_t>(ClampPasswordLength(options.length));
    // Made in place, reserved up front, so that no move or reallocation leaves a copy behind.
    std::u16string& password = out;
    password.reserve(length);
    RandomStream stream(random);
    const auto pick = [&](const std::u16string& from) {
        std::uint32_t index = 0;
        if (!stream.Below(static_cast<std::uint32_t>(from.size()), index)) {
            return false;
        }
        password += from[index];
        return true;
    };
    // One of each chosen class, the rest from all of them, then the order shuffled so that
    // no position tells which class it holds.
    bool ok = true;
    for (const auto& charClass : classes) {
        ok = ok && pick(charClass);
    }
    // Drawn by character, not by class, so a larger class turns up more often.
    while (ok && password.size() < length) {
        ok = pick(pool);
    }
    // A Fisher-Yates shuffle: j may equal i - 1, leaving a character where it is, which keeps all
    // orders equally likely.
    for (std::size_t i = password.size(); ok && i > 1; --i) {
        std::uint32_t j = 0;
        ok = stream.Below(static_cast<std::uint32_t>(i), j);
        if (ok) {
            std::swap(password[i - 1], password[j]);
        }
    }
    // A half-made or unshuffled password is not handed out.
    if (!ok) {
        SecureWipe(password);
        return GenerateStatus::RandomSourceFailed;
    }
    return GenerateStatus::Ok;
}

}  // namespace cofrix
