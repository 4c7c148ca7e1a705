/*
 * Checks GeneratePassword from three sides: which characters and lengths it produces, how it
 * fails, and how evenly it chooses. Generate uses the default random source, while the failure
 * test passes sources of its own. ClassCharacters is the reference for which class a character
 * belongs to. The last tests cover how PasswordOptions are stored and restored, and which lengths
 * count as weak.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "vault/PasswordGenerator.h"

namespace cofrix {
namespace {

const CharClass kClasses[] = {CharClass::Lower, CharClass::Upper, CharClass::Digits,
                              CharClass::Symbols};

std::u16string Generate(const PasswordOptions& options) {
    std::u16string password;
    EXPECT_EQ(GeneratePassword(options, password), GenerateStatus::Ok);
    return password;
}

bool Chosen(const PasswordOptions& options, CharClass charClass) {
    switch (charClass) {
        case CharClass::Lower:
            return options.lower;
        case CharClass::Upper:
            return options.upper;
        case CharClass::Digits:
            return options.digits;
        case CharClass::Symbols:
            return options.symbols;
    }
    return false;
}

// The values are filled in by position, so the parameters have to keep the order of the members in
// PasswordOptions. Four neighbouring bools would swap without a compile error.
PasswordOptions Options(int length, bool lower, bool upper, bool digits, bool symbols,
                        bool avoidLookAlikes) {
    return {length, lower, upper, digits, symbols, avoidLookAlikes};
}

TEST(PasswordGeneratorTest, MakesTheLengthFromTheChosenClassesOnly) {
    struct Case {
        PasswordOptions options;
        std::size_t length;
    };
    // The second value is the length expected after limiting: 1000 comes out as 32 and 0 as 4,
    // while lengths from 4 to 32 are kept. Default options give 16.
    const Case cases[] = {
        {PasswordOptions{}, 16},
        {Options(4, true, true, true, true, true), 4},
        {Options(32, false, false, true, false, false), 32},
        {Options(8, true, false, false, true, false), 8},
        {Options(5, false, true, true, false, true), 5},
        {Options(1000, true, true, true, true, true), 32},
        {Options(0, true, false, false, false, true), 4},
    };
    const std::u16string lookAlikes = u"0Oo1lIi|`'\"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.PackedFlags() * 100 + c.options.length);
        // A class that is left out only now and then would slip through a single draw, hence the
        // repetition.
        for (int draw = 0; draw < 200; ++draw) {
            const std::u16string password = Generate(c.options);
            ASSERT_EQ(password.size(), c.length);
            for (const CharClass charClass : kClasses) {
                const std::u16string chars = ClassCharacters(charClass, c.options.avoidLookAlikes);
                const auto count =
                    std::count_if(password.begin(), password.end(),
                                  [&](char16_t ch) { return chars.find(ch) != chars.npos; });
                // Works in both directions: a chosen class must occur in each password and an
                // unchosen one must not. At length 4 with four classes this leaves exactly one
                // character per class.
                ASSERT_EQ(count > 0, Chosen(c.options, charClass)) << static_cast<int>(charClass);
            }
            if (c.options.avoidLookAlikes) {
                ASSERT_EQ(password.find_first_of(lookAlikes), password.npos);
            }
        }
    }
}

TEST(PasswordGeneratorTest, FailsWithoutAClassOrARandomSource) {
    int calls = 0;
    const RandomSource failing = [&](std::span<std::uint8_t>) {
        ++calls;
        return false;
    };
    // The first batch holds only draws that must be rejected; the next one is not to be had.
    const RandomSource failsAfterRejects = [&](std::span<std::uint8_t> out) {
        // With ten digits, a byte can be used without skew from 0 to 249, so 255 has to be drawn
        // again. The post-increment compares the old count: the first call succeeds and the second
        // reports failure.
        std::fill(out.begin(), out.end(), 0xFF);
        return calls++ == 0;
    };
    // Starts with old text, so the empty string afterwards shows that a failed call clears the
    // output instead of leaving a stale password.
    std::u16string password = u"old";
    EXPECT_EQ(GeneratePassword(Options(16, false, false, false, false, true), failing, password),
              GenerateStatus::NoCharacterClass);
    EXPECT_TRUE(password.empty());
    // The missing class has to be noticed before any random bytes are requested.
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(GeneratePassword(PasswordOptions{}, failing, password),
              GenerateStatus::RandomSourceFailed);
    EXPECT_TRUE(password.empty());

    // Both sources share this counter, and the failing one has already raised it.
    calls = 0;
    EXPECT_EQ(GeneratePassword(Options(16, false, false, true, false, false), failsAfterRejects,
                               password),
              GenerateStatus::RandomSourceFailed);
    EXPECT_TRUE(password.empty());
    // One call for the rejected batch and one for its replacement: the generator must ask again,
    // and give up once the source fails.
    EXPECT_EQ(calls, 2);
}

// Crude, but enough to see a constant output, a skewed choice (taking a random byte modulo
// the count without rejection favours the first characters by up to a quarter here) or a
// missing shuffle (the first class always first). The bounds are several standard deviations
// wide.
TEST(PasswordGeneratorTest, CharactersAndPositionsAreEvenlySpread) {
    const PasswordOptions wide = Options(32, true, true, true, false, true);
    std::map<char16_t, int> counts;
    for (int draw = 0; draw < 20000; ++draw) {
        for (const char16_t c : Generate(wide)) {
            ++counts[c];
        }
    }
    for (const CharClass charClass : {CharClass::Lower, CharClass::Upper, CharClass::Digits}) {
        std::vector<int> seen;
        for (const char16_t c : ClassCharacters(charClass, true)) {
            // The map yields 0 for a character that was never drawn, so such a character is
            // included and fails the check on the smallest count instead of being skipped.
            seen.push_back(counts[c]);
        }
        // Counts are compared within a class only. The classes differ in size and each is sure to
        // appear in a password, so a digit and a letter need not be equally frequent.
        const auto [least, most] = std::minmax_element(seen.begin(), seen.end());
        ASSERT_GT(*least, 0);
        EXPECT_LT(static_cast<double>(*most) / *least, 1.15) << static_cast<int>(charClass);
    }

    // With four characters from four classes, each class comes first about a quarter of the time.
    const PasswordOptions shortest = Options(4, true, true, true, true, true);
    std::map<CharClass, int> first;
    for (int draw = 0; draw < 4000; ++draw) {
        const char16_t c = Generate(shortest).front();
        for (const CharClass charClass : kClasses) {
            if (ClassCharacters(charClass, true).find(c) != std::u16string::npos) {
                ++first[charClass];
            }
        }
    }
    for (const CharClass charClass : kClasses) {
        // 4000 draws over four classes give 1000 each, with a standard deviation of about 27, so
        // 200 is roughly seven of them. Without a shuffle one class would reach 4000.
        EXPECT_NEAR(first[charClass], 1000, 200) << static_cast<int>(charClass);
    }
}

TEST(PasswordGeneratorTest, StoredOptionsComeBackAndAreKeptInRange) {
    const PasswordOptions options = Options(20, true, false, true, false, false);
    EXPECT_EQ(PasswordOptions::FromStored(20, options.PackedFlags()), options);
    EXPECT_EQ(PasswordOptions::FromStored(16, PasswordOptions::kDefaultFlags), PasswordOptions{});
    // The stored number is unsigned. Turned into an int before limiting, 0xFFFFFFFF would become
    // -1 and end up as the shortest length instead of the longest.
    EXPECT_EQ(PasswordOptions::FromStored(0xFFFFFFFF, 0).length, PasswordOptions::kMaxLength);
    EXPECT_EQ(PasswordOptions::FromStored(1, 0).length, PasswordOptions::kMinLength);
    // Flags of 0 name no class, which could not produce a password, so all four classes are
    // switched on. The look-alike setting is taken as stored, which is off.
    EXPECT_EQ(PasswordOptions::FromStored(16, 0), Options(16, true, true, true, true, false));
}

// The limit lies between 7 and 8. Lengths out of range are judged like the length they are limited
// to: -3 and 0 are weak, as 4 is, and 40 is not, as 32 is not.
TEST(PasswordGeneratorTest, LengthsBelowEightAreWeakAsTheyWillBeMade) {
    const std::pair<int, bool> cases[] = {{-3, true}, {0, true},   {4, true},   {7, true},
                                          {8, false}, {16, false}, {32, false}, {40, false}};
    for (const auto& [length, weak] : cases) {
        EXPECT_EQ(IsWeakLength(length), weak) << length;
    }
}

}  // namespace
}  // namespace cofrix
