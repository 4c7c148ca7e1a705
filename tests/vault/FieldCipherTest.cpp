#include <gtest/gtest.h>

#include <string>

#include "vault/FieldCipher.h"

namespace cofrix {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

TEST(Md5, MatchesRfc1321Vectors) {
    const struct {
        std::string input;
        std::string digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        const Bytes bytes(c.input.begin(), c.input.end());
        EXPECT_EQ(Hex(Md5(bytes)), c.digest) << c.input;
    }
}

TEST(Rc4, KeyStreamMatchesRfc6229For128BitKey) {
    PasswordHash key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i + 1);
    }
    const FieldCipher cipher(key);
    Bytes stream(4112, 0);
    cipher.Crypt(stream);
    const struct {
        std::size_t offset;
        std::string bytes;
    } expected[] = {
        {0, "9ac7cc9a609d1ef7b2932899cde41b97"},    {16, "5248c4959014126a6e8a84f11d1a9e1c"},
        {240, "065902e4b620f6cc36c8589f66432f2b"},  {256, "d39d566bc6bce3010768151549f3873f"},
        {1520, "b40110c4190b5622a96116b0017ed297"}, {4096, "a36a4c301ae8ac13610ccbc12256cacc"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(Hex(std::span(stream).subspan(e.offset, 16)), e.bytes) << e.offset;
    }
}

TEST(PasswordHash, IsMd5OfUtf16LittleEndianUnits) {
    // "ab" as UTF-16LE is 61 00 62 00.
    const Bytes bytes{0x61, 0x00, 0x62, 0x00};
    EXPECT_EQ(HashPassword(u"ab"), Md5(bytes));
    EXPECT_EQ(HashPassword(u""), Md5({}));
    EXPECT_NE(HashPassword(u"Secret"), HashPassword(u"secret"));
}

TEST(FieldCipher, EveryBlockStartsAtTheBeginningOfTheKeyStream) {
    const FieldCipher cipher(u"pw");
    Bytes stream(512, 0);
    cipher.Crypt(stream);

    // An empty text encrypts to the key stream itself and reads back empty.
    const Bytes empty = cipher.EncryptString(u"", 64);
    EXPECT_EQ(empty, Bytes(stream.begin(), stream.begin() + 64));
    EXPECT_EQ(cipher.DecryptString(empty), u"");

    // Equal texts give equal blocks, in any order, any number of times.
    const Bytes a1 = cipher.EncryptString(u"same", 128);
    const Bytes other = cipher.EncryptString(u"other", 128);
    const Bytes a2 = cipher.EncryptString(u"same", 128);
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(cipher.DecryptString(other), u"other");
    EXPECT_EQ(cipher.DecryptString(a1), u"same");
    EXPECT_EQ(cipher.DecryptString(a1), u"same");
}

TEST(FieldCipher, BlocksHoldTextsUpToTheirCapacityAndRefuseLonger) {
    const FieldCipher cipher(u"pw");
    for (std::size_t size : {64u, 128u, 512u}) {
        const std::u16string full(size / 2, u'\u00e9');
        EXPECT_EQ(cipher.DecryptString(cipher.EncryptString(full, size)), full) << size;
        EXPECT_THROW(cipher.EncryptString(full + u"x", size), std::invalid_argument) << size;
    }
    // Text after an embedded zero unit is not part of the field.
    EXPECT_EQ(cipher.DecryptString(cipher.EncryptString(std::u16string(u"ab\0cd", 5), 64)), u"ab");
    // Characters outside the basic plane survive as surrogate pairs.
    EXPECT_EQ(cipher.DecryptString(cipher.EncryptString(u"\U0001F511 key", 64)), u"\U0001F511 key");
}

TEST(OldEncoding, CiphertextEndsAtTheFirstZeroPairAtAnEvenOffset) {
    const struct {
        Bytes block;
        std::size_t length;
    } cases[] = {
        {{0, 0, 1, 1}, 0},
        {{1, 0, 0, 1, 0, 0}, 4},  // the pair at offset 1 is odd and does not count
        {{1, 2, 3, 4}, 4},        // no pair: the whole block
        {{5, 5, 0, 0, 7, 7}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OldCiphertextLength(c.block), c.length);
    }
}

TEST(OldEncoding, CheckBlockAcceptsOnlyTheRightPassword) {
    const FieldCipher cipher(u"Right");
    Bytes block = ToUtf16Le(kCheckWord);
    cipher.Crypt(block);
    block.resize(32, 0);
    ASSERT_EQ(OldCiphertextLength(block) % 2, 0u);

    EXPECT_TRUE(CheckBlockAccepts(block, u"Right"));
    EXPECT_FALSE(CheckBlockAccepts(block, u"right"));
    EXPECT_FALSE(CheckBlockAccepts(block, u"Right "));
    EXPECT_FALSE(CheckBlockAccepts(Bytes(32, 0), u"Right"));
}

TEST(OldEncoding, AZeroUnitInTheCiphertextCutsTheText) {
    // Find a text whose ciphertext has a zero unit at an even offset: the reader stops there.
    const FieldCipher cipher(u"pw");
    Bytes stream(4, 0);
    cipher.Crypt(stream);
    // Plain units equal to the key stream encrypt to zero.
    const std::u16string text{u'A', static_cast<char16_t>(stream[2] | (stream[3] << 8)), u'B'};
    Bytes block = ToUtf16Le(text);
    cipher.Crypt(block);
    block.resize(64, 0);
    EXPECT_EQ(cipher.DecryptOldString(block), u"A");
}

}  // namespace
}  // namespace cofrix
