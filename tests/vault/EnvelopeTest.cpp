// The protected file's envelope: files sealed by an independent implementation
// (fixtures/make_envelope_vector.py), every header field and the body checked, and hostile
// parameters refused before anything is derived.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "vault/Envelope.h"
#include "vault/VaultFixtures.h"
#include "vault/VaultKey.h"

namespace cofrix {
namespace {

const std::filesystem::path kFixtures = COFRIX_VAULT_FIXTURES;

// Makes bytes that count up from the first, so a field shifted or cut by one byte would differ:
// Counting<kSaltLen>(0x10) is 10, 11, 12 and so on to 1f.
template <std::size_t N>
std::array<std::uint8_t, N> Counting(std::uint8_t first) {
    std::array<std::uint8_t, N> bytes{};
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

Bytes AsBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Salt and nonce are fixed here, which makes sealing repeatable: the same inputs have to give the
// fixture file byte for byte.
struct KnownFile {
    const char* file;
    std::u16string password;
    Salt salt;
    KdfParams kdf;
    Nonce nonce;
    Bytes image;
};

// The first entry uses the cheapest cost allowed, 1 iteration over 8 KiB. The second password goes
// beyond 16 bits: U+1F511 takes two char16_t units, so a conversion that treated units as
// characters would derive another key.
std::vector<KnownFile> KnownFiles() {
    return {{"p400.pnd",
             u"fuzz",
             Counting<kSaltLen>(0x10),
             {1, 8},
             Counting<kNonceLen>(0x40),
             test::ReadFile(kFixtures / "v350.pnd")},
            {"envelope-utf8.bin",
             u"Gr\u00fc\u00dfe \u4e16\u754c \U0001F511",
             Counting<kSaltLen>(0xA0),
             {2, 16},
             Counting<kNonceLen>(0xC0),
             AsBytes("tiny inner image")}};
}

std::unique_ptr<EnvelopeKey> Derive(std::u16string_view password, const Salt& salt,
                                    const KdfParams& kdf) {
    std::error_code error;
    auto key = EnvelopeKey::Derive(password, salt, kdf, error);
    EXPECT_FALSE(error) << error.message();
    return key;
}

TEST(Envelope, SealsFilesAsAnIndependentImplementationDoesAndOpensThem) {
    for (const KnownFile& known : KnownFiles()) {
        SCOPED_TRACE(known.file);
        const Bytes expected = test::ReadFile(kFixtures / known.file);
        ASSERT_FALSE(expected.empty());
        auto key = Derive(known.password, known.salt, known.kdf);
        ASSERT_TRUE(key);
        // The nonce is passed in to match the file; Seal without one picks its own, as the next
        // test relies on.
        EXPECT_EQ(key->Seal(known.image, known.nonce), expected);
        EXPECT_TRUE(key->Verifies(expected));
        Bytes image;
        ASSERT_FALSE(key->Open(expected, image));
        EXPECT_EQ(image, known.image);
    }
}

TEST(Envelope, RoundTripsAnyImageUnderANewNonceEachTime) {
    const auto bytes = Counting<kEnvelopeKeyLen>(1);
    // The key bytes are given directly, so no password derivation is run.
    const auto key = EnvelopeKey::FromBytes(bytes, EnvelopeKey::NewSalt(), test::kTestKdf);
    // An empty image is allowed: its file is header and tag alone, 100 + 16 = 116 bytes.
    for (const std::size_t size : {0u, 1u, 3031u}) {
        const Bytes image(size, 0x5a);
        const Bytes first = key->Seal(image);
        const Bytes second = key->Seal(image);
        ASSERT_EQ(first.size(), kEnvelopeHeaderLen + size + kSealTagLen);
        // Bytes 44 to 67 are the nonce. Using one twice under the same key can expose what was
        // sealed, so two seals of one image must differ here.
        EXPECT_NE(Bytes(first.begin() + 44, first.begin() + 68),
                  Bytes(second.begin() + 44, second.begin() + 68));
        for (const Bytes& file : {first, second}) {
            Bytes opened;
            ASSERT_FALSE(key->Open(file, opened)) << size;
            EXPECT_EQ(opened, image);
        }
    }
}

TEST(Envelope, AWrongPasswordFailsTheHeaderCheck) {
    const KnownFile known = KnownFiles()[0];
    const Bytes file = test::ReadFile(kFixtures / known.file);
    auto wrong = Derive(u"Fuzz", known.salt, known.kdf);
    EXPECT_FALSE(wrong->Verifies(file));
    // Starts non-empty: Open has to clear it even when it fails, so that no caller takes old
    // content for the image.
    Bytes image{1};
    EXPECT_EQ(wrong->Open(file, image), EnvelopeError::WrongPassword);
    EXPECT_TRUE(image.empty());

    // Unlock can be tried again on the same request: a refused password leaves it usable, and a
    // success clears the error of the attempt before.
    const KeyRequest request{VaultHeader::Read(file), std::nullopt};
    std::error_code error;
    EXPECT_FALSE(request.Unlock(u"Fuzz", &error));
    EXPECT_EQ(error, EnvelopeError::WrongPassword);
    const auto right = request.Unlock(u"fuzz", &error);
    ASSERT_TRUE(right);
    EXPECT_FALSE(error);
    EXPECT_TRUE(request.header.OpenedBy(*right));
    EXPECT_TRUE(right->IsProtected());
}

TEST(Envelope, EveryFieldIsCovered) {
    struct Flip {
        const char* field;
        std::ptrdiff_t offset;  // from the end when negative
        std::uint8_t mask;
        EnvelopeError expected;
    };
    // Flips in the cost fields have two outcomes. 1 iteration ^ 0x01 is 0, out of range and
    // refused as such; ^ 0x02 it is 3, which is in range, so the header check has to catch it.
    // Likewise 8 KiB becomes 0 or 24. From byte 100 on the header is intact, and the body's tag
    // finds the change.
    const Flip flips[] = {
        {"version", 1, 0x01, EnvelopeError::WrongPassword},
        {"magic", 4, 0x20, EnvelopeError::BadMagic},
        {"magic end", 11, 0x01, EnvelopeError::BadMagic},
        {"kdf id", 12, 0x02, EnvelopeError::UnknownKdf},
        {"cipher id", 13, 0x02, EnvelopeError::UnknownCipher},
        {"reserved", 14, 0x01, EnvelopeError::ReservedNotZero},
        {"reserved end", 15, 0x80, EnvelopeError::ReservedNotZero},
        {"iterations to 0", 16, 0x01, EnvelopeError::BadIterations},
        {"iterations to 3", 16, 0x02, EnvelopeError::WrongPassword},
        {"memory to 0", 20, 0x08, EnvelopeError::BadMemory},
        {"memory to 24", 20, 0x10, EnvelopeError::WrongPassword},
        {"lanes", 24, 0x02, EnvelopeError::BadLanes},
        {"lanes high", 27, 0x80, EnvelopeError::BadLanes},
        {"salt", 28, 0x01, EnvelopeError::WrongPassword},
        {"salt end", 43, 0x80, EnvelopeError::WrongPassword},
        {"nonce", 44, 0x01, EnvelopeError::WrongPassword},
        {"nonce end", 67, 0x80, EnvelopeError::WrongPassword},
        {"check", 68, 0x01, EnvelopeError::WrongPassword},
        {"check end", 99, 0x80, EnvelopeError::WrongPassword},
        {"body", 100, 0x01, EnvelopeError::Damaged},
        {"body middle", 1600, 0x40, EnvelopeError::Damaged},
        {"tag", -16, 0x01, EnvelopeError::Damaged},
        {"tag end", -1, 0x80, EnvelopeError::Damaged},
    };
    const KnownFile known = KnownFiles()[0];
    const Bytes file = test::ReadFile(kFixtures / known.file);
    // Derived once from the unchanged header and used for all the flips, so a changed salt or cost
    // has to be noticed in the header bytes themselves, not through a different key.
    auto key = Derive(known.password, known.salt, known.kdf);
    for (const Flip& flip : flips) {
        SCOPED_TRACE(flip.field);
        Bytes changed = file;
        const std::size_t at = flip.offset < 0
                                   ? changed.size() - static_cast<std::size_t>(-flip.offset)
                                   : static_cast<std::size_t>(flip.offset);
        changed[at] ^= flip.mask;
        Bytes image;
        EXPECT_EQ(key->Open(changed, image), flip.expected);
        EXPECT_TRUE(image.empty());
    }
}

TEST(Envelope, ATruncatedFileIsRefused) {
    const KnownFile known = KnownFiles()[0];
    const Bytes file = test::ReadFile(kFixtures / known.file);
    auto key = Derive(known.password, known.salt, known.kdf);
    struct Cut {
        std::size_t size;
        EnvelopeError expected;
    };
    // A 100-byte header and a 16-byte tag are the least a file can have. At 115 the tag is
    // incomplete. At 116 the length is possible, but the last 16 bytes aren't the tag of what
    // precedes them, so the file counts as damaged.
    const Cut cuts[] = {{4, EnvelopeError::Truncated},
                        {67, EnvelopeError::Truncated},
                        {99, EnvelopeError::Truncated},
                        {100, EnvelopeError::Truncated},
                        {115, EnvelopeError::Truncated},
                        {116, EnvelopeError::Damaged},
                        {file.size() / 2, EnvelopeError::Damaged},
                        {file.size() - 1, EnvelopeError::Damaged}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.size);
        const std::span<const std::uint8_t> part(file.data(), cut.size);
        Bytes image;
        EXPECT_EQ(key->Open(part, image), cut.expected);
        // The header reader has to refuse the same lengths, even 100 and 115, where the header
        // itself is whole.
        if (cut.expected == EnvelopeError::Truncated) {
            try {
                (void)VaultHeader::Read(part);
                ADD_FAILURE() << "header read";
            } catch (const RefusedFile& refused) {
                EXPECT_EQ(refused.Error(), EnvelopeError::Truncated);
            }
        }
    }
    // Three bytes can't hold the 4-byte version, so the file can't yet be told to be a protected
    // one, and the general end-of-data error comes instead.
    EXPECT_THROW((void)VaultHeader::Read(std::span(file.data(), 3)), EndOfData);
}

// Parameters a hostile file could ask for: each is refused from the header alone, so that
// reading it neither allocates nor computes. A derivation of any of them would fail with
// another error or never end.
TEST(Envelope, ParametersOutOfRangeAreRefusedBeforeAnyDerivation) {
    struct Hostile {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        EnvelopeError expected;
    };
    const Hostile cases[] = {
        {"no iterations", 16, 0, EnvelopeError::BadIterations},
        {"65 iterations", 16, 65, EnvelopeError::BadIterations},
        {"all iterations", 16, 0xFFFFFFFF, EnvelopeError::BadIterations},
        {"7 KiB", 20, 7, EnvelopeError::BadMemory},
        {"1 GiB and 1 KiB", 20, 1024 * 1024 + 1, EnvelopeError::BadMemory},
        {"1 TiB", 20, 1024u * 1024 * 1024, EnvelopeError::BadMemory},
        {"no lanes", 24, 0, EnvelopeError::BadLanes},
        {"4 lanes", 24, 4, EnvelopeError::BadLanes},
    };
    const Bytes file = test::ReadFile(kFixtures / "p400.pnd");
    for (const Hostile& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        Bytes changed = file;
        for (std::size_t i = 0; i < 4; ++i) {
            // Low byte first: 65 at offset 16 becomes 41 00 00 00, and 1024 * 1024 + 1 at offset
            // 20 becomes 01 00 10 00.
            changed[hostile.offset + i] = static_cast<std::uint8_t>(hostile.value >> (8 * i));
        }
        EnvelopeHeader header;
        EXPECT_EQ(EnvelopeHeader::Parse(changed, header), hostile.expected);
        try {
            (void)VaultHeader::Read(changed);
            ADD_FAILURE() << "header read";
        } catch (const RefusedFile& refused) {
            EXPECT_EQ(refused.Error(), hostile.expected);
        }
        // A request made from such a header anyway checks it before deriving.
        KeyRequest request;
        // Filled in by hand, because Read would throw before giving a header.
        request.header.version = kProtectedVersion;
        request.header.block.assign(changed.begin(), changed.begin() + kEnvelopeHeaderLen);
        std::error_code error;
        EXPECT_FALSE(request.Unlock(u"fuzz", &error));
        EXPECT_EQ(error, hostile.expected);
        // A header with refused parameters yields none at all, not the bad values.
        EXPECT_FALSE(request.header.Kdf());
    }
}

TEST(Envelope, TheBoundsThemselvesAreAccepted) {
    // The least and the greatest allowed: 1 iteration with 8 KiB, and 64 with 1 GiB. Their
    // neighbours 0, 65, 7 KiB and 1 GiB + 1 KiB are refused in the test above.
    for (const KdfParams kdf : {KdfParams{1, 8}, KdfParams{64, 1024 * 1024}}) {
        // FromBytes skips the derivation, so testing the upper bound costs neither its gigabyte
        // nor its time.
        const auto key = EnvelopeKey::FromBytes(Counting<kEnvelopeKeyLen>(0), Salt{}, kdf);
        EnvelopeHeader header;
        ASSERT_FALSE(EnvelopeHeader::Parse(key->Seal(AsBytes("x")), header));
        EXPECT_EQ(header.kdf, kdf);
    }
}

}  // namespace
}  // namespace cofrix
