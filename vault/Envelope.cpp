/*
 * Turns a plain image into a password-protected file and back. To read, Parse yields the salt and
 * parameters, Derive makes the key from them and the password, and Open returns the image; to
 * write, a key made with a salt from NewSalt goes to Seal. The 64-byte key does two jobs: its
 * second half keys a hash over the start of the header, which tells a wrong password apart from
 * damaged content, and its first half seals the image with the full header as additional data.
 */
#include "vault/Envelope.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "vault/TextConvert.h"
#include "vault/VaultFormat.h"

namespace cofrix {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'C', 'X', 'V', 'A', 'U', 'L', 'T', '4'};
constexpr std::size_t kSealKeyLen = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;

// These tie the file layout to libsodium's sizes: a constant that differs stops the build instead
// of letting the library read or write past a field.
static_assert(kSaltLen == crypto_pwhash_SALTBYTES);
static_assert(kNonceLen == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(kSealTagLen == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(kSealKeyLen + crypto_generichash_KEYBYTES == kEnvelopeKeyLen);

// Little-endian whatever the host's order: 90 01 00 00 gives 0x190, or 400. Each byte is widened
// before its shift so that the top one cannot land in a sign bit. There is no bounds check;
// callers test the size first.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

void WriteU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// sodium_init returns 0 the first time and 1 when already set up, so both count as ready. The
// static keeps the first result, so a failure lasts for the life of the process.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

class EnvelopeCategory : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "cofrix.envelope"; }
    [[nodiscard]] std::string message(int value) const override {
        switch (static_cast<EnvelopeError>(value)) {
            case EnvelopeError::Truncated:
                return "the file ends before its protected content does";
            case EnvelopeError::BadMagic:
                return "the file says it is protected but is not in the protected format";
            case EnvelopeError::UnknownKdf:
                return "the file is protected with a key derivation this program does not know";
            case EnvelopeError::UnknownCipher:
                return "the file is protected with a cipher this program does not know";
            case EnvelopeError::ReservedNotZero:
                return "the file's protected header holds unknown settings";
            case EnvelopeError::BadLanes:
            case EnvelopeError::BadIterations:
            case EnvelopeError::BadMemory:
                return "the file asks for key derivation settings outside the safe range";
            case EnvelopeError::WrongPassword:
                return "wrong password";
            case EnvelopeError::Damaged:
                return "the file was changed or damaged since it was saved: its content does "
                       "not match its password";
            case EnvelopeError::NoMemory:
                return "not enough memory to derive the key";
            case EnvelopeError::CryptoUnavailable:
                return "the cryptography library could not be set up";
        }
        // Reached only by a number outside the enum, which a std::error_code can still carry.
        return "unknown protected-file error";
    }
};

}  // namespace

// Error codes compare their categories by address, so there must be a single instance.
const std::error_category& EnvelopeErrorCategory() {
    static const EnvelopeCategory category;
    return category;
}

std::error_code make_error_code(EnvelopeError error) {
    return {static_cast<int>(error), EnvelopeErrorCategory()};
}

// Looks at the version alone: a file with the right version but another magic passes here and is
// refused by Parse with BadMagic.
bool IsProtectedFile(std::span<const std::uint8_t> file) {
    return file.size() >= 4 && static_cast<std::int32_t>(ReadU32(file, 0)) == kProtectedVersion;
}

// `header` is written only after every check has passed, so a refusal leaves it as it was.
std::error_code EnvelopeHeader::Parse(std::span<const std::uint8_t> file, EnvelopeHeader& header) {
    if (file.size() < kEnvelopeHeaderLen) {
        return EnvelopeError::Truncated;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), file.begin() + 4)) {
        return EnvelopeError::BadMagic;
    }
    if (file[12] != kKdfArgon2id) {
        return EnvelopeError::UnknownKdf;
    }
    if (file[13] != kCipherXChaCha20Poly1305) {
        return EnvelopeError::UnknownCipher;
    }
    if (file[14] != 0 || file[15] != 0) {
        return EnvelopeError::ReservedNotZero;
    }
    const std::uint32_t iterations = ReadU32(file, 16);
    const std::uint32_t memory = ReadU32(file, 20);
    // crypto_pwhash takes no lane count, so no other value could be honoured by Derive.
    if (ReadU32(file, 24) != 1) {
        return EnvelopeError::BadLanes;
    }
    // Both limits are inclusive: 64 iterations pass, 0 and 65 do not.
    if (iterations < kMinIterations || iterations > kMaxIterations) {
        return EnvelopeError::BadIterations;
    }
    if (memory < kMinMemoryKiB || memory > kMaxMemoryKiB) {
        return EnvelopeError::BadMemory;
    }
    header.kdf = {iterations, memory};
    std::copy_n(file.begin() + 28, kSaltLen, header.salt.begin());
    std::copy_n(file.begin() + 44, kNonceLen, header.nonce.begin());
    std::copy_n(file.begin() + kEnvelopeCheckedLen, kHeaderCheckLen, header.check.begin());
    return {};
}

// Allocates the key but leaves its bytes unset; Derive and FromBytes must fill them. libsodium has
// to be set up before sodium_malloc is used. Both failures throw std::bad_alloc, and nothing needs
// freeing then.
EnvelopeKey::EnvelopeKey(const Salt& salt, const KdfParams& kdf) : m_salt(salt), m_kdf(kdf) {
    if (!SodiumReady()) {
        throw std::bad_alloc();
    }
    m_key = static_cast<std::uint8_t*>(sodium_malloc(kEnvelopeKeyLen));
    if (m_key == nullptr) {
        throw std::bad_alloc();
    }
}

EnvelopeKey::~EnvelopeKey() {
    sodium_free(m_key);  // wipes and unlocks
}

std::unique_ptr<EnvelopeKey> EnvelopeKey::Derive(std::u16string_view password, const Salt& salt,
                                                 const KdfParams& kdf, std::error_code& error) {
    error.clear();
    // Tested here as well as in the constructor, whose std::bad_alloc could not tell this case
    // from a lack of memory.
    if (!SodiumReady()) {
        error = EnvelopeError::CryptoUnavailable;
        return nullptr;
    }
    std::unique_ptr<EnvelopeKey> key;
    try {
        key.reset(new EnvelopeKey(salt, kdf));
    } catch (const std::bad_alloc&) {
        error = EnvelopeError::NoMemory;
        return nullptr;
    }
    std::string utf8 = ToUtf8(password);
    // The memory limit is in bytes: the default 65536 KiB becomes 67108864.
    const int failed = crypto_pwhash(
        key->m_key, kEnvelopeKeyLen, utf8.data(), utf8.size(), salt.data(), kdf.iterations,
        static_cast<std::size_t>(kdf.memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before the result is looked at, so that the failure path leaves no copy of the
    // password either.
    SecureWipe(utf8);
    if (failed != 0) {
        error = EnvelopeError::NoMemory;
        return nullptr;
    }
    return key;
}

// Unlike Derive, this reports a failed allocation by throwing std::bad_alloc.
std::unique_ptr<EnvelopeKey> EnvelopeKey::FromBytes(
    std::span<const std::uint8_t, kEnvelopeKeyLen> key, const Salt& salt, const KdfParams& kdf) {
    std::unique_ptr<EnvelopeKey> made(new EnvelopeKey(salt, kdf));
    std::memcpy(made->m_key, key.data(), kEnvelopeKeyLen);
    return made;
}

Salt EnvelopeKey::NewSalt() {
    Salt salt{};
    if (!SodiumReady()) {
        throw std::bad_alloc();
    }
    randombytes_buf(salt.data(), salt.size());
    return salt;
}

// The copy has its own guarded block, so either key may be destroyed first, and the slow
// derivation is not repeated.
std::unique_ptr<EnvelopeKey> EnvelopeKey::Clone() const {
    return FromBytes(std::span<const std::uint8_t, kEnvelopeKeyLen>(m_key, kEnvelopeKeyLen), m_salt,
                     m_kdf);
}

// `out` must hold at least kEnvelopeHeaderLen bytes. The offsets mirror those in Parse, and both
// must change together.
void EnvelopeKey::WriteHeader(std::span<std::uint8_t> out, const Nonce& nonce) const {
    WriteU32(out, 0, static_cast<std::uint32_t>(kProtectedVersion));
    std::copy(kMagic.begin(), kMagic.end(), out.begin() + 4);
    out[12] = kKdfArgon2id;
    out[13] = kCipherXChaCha20Poly1305;
    out[14] = 0;
    out[15] = 0;
    WriteU32(out, 16, m_kdf.iterations);
    WriteU32(out, 20, m_kdf.memoryKiB);
    WriteU32(out, 24, 1);
    std::copy(m_salt.begin(), m_salt.end(), out.begin() + 28);
    std::copy(nonce.begin(), nonce.end(), out.begin() + 44);
    // Comes last because it hashes bytes 0 to 67 as just written; a field set after it would make
    // Verifies fail.
    crypto_generichash(out.data() + kEnvelopeCheckedLen, kHeaderCheckLen, out.data(),
                       kEnvelopeCheckedLen, m_key + kSealKeyLen, kEnvelopeKeyLen - kSealKeyLen);
}

// Cheap next to a derivation: salt and parameters are compared first, then the hash is recomputed
// over the file's own bytes. A header that Parse refuses simply gives false.
bool EnvelopeKey::Verifies(std::span<const std::uint8_t> file) const {
    EnvelopeHeader header;
    if (EnvelopeHeader::Parse(file, header) || header.salt != m_salt || header.kdf != m_kdf) {
        return false;
    }
    std::array<std::uint8_t, kHeaderCheckLen> expected{};
    crypto_generichash(expected.data(), expected.size(), file.data(), kEnvelopeCheckedLen,
                       m_key + kSealKeyLen, kEnvelopeKeyLen - kSealKeyLen);
    const bool match = sodium_memcmp(expected.data(), header.check.data(), expected.size()) == 0;
    SecureWipe(expected.data(), expected.size());
    return match;
}

std::error_code EnvelopeKey::Open(std::span<const std::uint8_t> file, Bytes& image) const {
    image.clear();
    EnvelopeHeader header;
    if (const std::error_code refused = EnvelopeHeader::Parse(file, header)) {
        return refused;
    }
    // Must precede decryption, since a failure there is reported as Damaged. A key with another
    // salt or other parameters also ends here.
    if (!Verifies(file)) {
        return EnvelopeError::WrongPassword;
    }
    // Keeps the subtraction below from wrapping. A file of 116 bytes is the shortest accepted and
    // holds an empty image.
    if (file.size() < kEnvelopeHeaderLen + kSealTagLen) {
        return EnvelopeError::Truncated;
    }
    const auto sealed = file.subspan(kEnvelopeHeaderLen);
    Bytes plain(sealed.size() - kSealTagLen);
    unsigned long long plainLen = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainLen, nullptr, sealed.data(),
                                                   sealed.size(), file.data(), kEnvelopeHeaderLen,
                                                   header.nonce.data(), m_key) != 0) {
        SecureWipe(plain);
        return EnvelopeError::Damaged;
    }
    image = std::move(plain);
    return {};
}

// The same key may seal many images, so each call draws a fresh nonce. No readiness check is
// needed, because a key cannot exist unless libsodium was set up.
Bytes EnvelopeKey::Seal(std::span<const std::uint8_t> image) const {
    Nonce nonce{};
    randombytes_buf(nonce.data(), nonce.size());
    return Seal(image, nonce);
}

// The caller must not use a nonce twice with one key for different images. The result is 116 bytes
// longer than the image: 1000 bytes become 1116.
Bytes EnvelopeKey::Seal(std::span<const std::uint8_t> image, const Nonce& nonce) const {
    Bytes file(kEnvelopeHeaderLen + image.size() + kSealTagLen);
    // The header has to be complete before encryption, which authenticates all 100 bytes of it.
    WriteHeader(std::span(file).first(kEnvelopeHeaderLen), nonce);
    unsigned long long sealedLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(file.data() + kEnvelopeHeaderLen, &sealedLen,
                                               image.data(), image.size(), file.data(),
                                               kEnvelopeHeaderLen, nullptr, nonce.data(), m_key);
    return file;
}

}  // namespace cofrix
