#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>

#include "vault/Bytes.h"

namespace cofrix {

// The protected file: a version 3.50 image sealed with XChaCha20-Poly1305 under a key that
// Argon2id derives from the password and a salt. Layout (little-endian):
//   0 version 400, 4 "CXVAULT4", 12 kdf id, 13 cipher id, 14 zero (2), 16 iterations,
//   20 memory KiB, 24 lanes, 28 salt (16), 44 nonce (24), 68 header check (32),
//   100 the sealed image, then its 16-byte tag.
inline constexpr std::size_t kEnvelopeHeaderLen = 100;
inline constexpr std::size_t kEnvelopeCheckedLen = 68;  // bytes the header check covers
inline constexpr std::size_t kSaltLen = 16;
inline constexpr std::size_t kNonceLen = 24;
inline constexpr std::size_t kHeaderCheckLen = 32;
inline constexpr std::size_t kSealTagLen = 16;
inline constexpr std::size_t kEnvelopeKeyLen = 64;  // K: [0, 32) seals, [32, 64) checks

inline constexpr std::uint8_t kKdfArgon2id = 1;
inline constexpr std::uint8_t kCipherXChaCha20Poly1305 = 1;

struct KdfParams {
    std::uint32_t iterations = 3;
    std::uint32_t memoryKiB = 64 * 1024;

    friend bool operator==(const KdfParams&, const KdfParams&) = default;
};

// Bounds a reader accepts, so that a hostile file cannot make it compute or allocate without end.
inline constexpr std::uint32_t kMinIterations = 1;
inline constexpr std::uint32_t kMaxIterations = 64;
inline constexpr std::uint32_t kMinMemoryKiB = 8;
inline constexpr std::uint32_t kMaxMemoryKiB = 1024 * 1024;

using Salt = std::array<std::uint8_t, kSaltLen>;
using Nonce = std::array<std::uint8_t, kNonceLen>;

// Why a protected file was not opened.
enum class EnvelopeError {
    Truncated = 1,     // shorter than its header and tag
    BadMagic,          // version 400 without the format's magic
    UnknownKdf,        // a key derivation this program does not know
    UnknownCipher,     // a cipher this program does not know
    ReservedNotZero,   // a reserved field that is not zero
    BadLanes,          // lanes other than 1
    BadIterations,     // iterations outside 1..64
    BadMemory,         // memory outside 8 KiB..1 GiB
    WrongPassword,     // the header check does not match
    Damaged,           // the right password, but the content does not authenticate
    NoMemory,          // the derivation could not get its memory
    CryptoUnavailable  // libsodium could not be set up
};
const std::error_category& EnvelopeErrorCategory();
std::error_code make_error_code(EnvelopeError error);

// The fields of a protected file's header, checked before any derivation.
struct EnvelopeHeader {
    KdfParams kdf;
    Salt salt{};
    Nonce nonce{};
    std::array<std::uint8_t, kHeaderCheckLen> check{};

    // Reads and checks the header at the start of `file` (at least kEnvelopeHeaderLen bytes).
    [[nodiscard]] static std::error_code Parse(std::span<const std::uint8_t> file,
                                               EnvelopeHeader& header);
};

// K, kept in guarded memory (locked, wiped on release) with the salt and parameters it was
// derived with.
class EnvelopeKey {
public:
    ~EnvelopeKey();
    EnvelopeKey(const EnvelopeKey&) = delete;
    EnvelopeKey& operator=(const EnvelopeKey&) = delete;

    // Argon2id of the password's UTF-8 bytes: slow by design, and safe to run on any thread.
    // Null with `error` set when the memory for it cannot be had.
    [[nodiscard]] static std::unique_ptr<EnvelopeKey> Derive(std::u16string_view password,
                                                             const Salt& salt, const KdfParams& kdf,
                                                             std::error_code& error);
    // A key given whole, for test vectors and fuzzing harnesses.
    [[nodiscard]] static std::unique_ptr<EnvelopeKey> FromBytes(
        std::span<const std::uint8_t, kEnvelopeKeyLen> key, const Salt& salt, const KdfParams& kdf);
    [[nodiscard]] static Salt NewSalt();

    [[nodiscard]] std::unique_ptr<EnvelopeKey> Clone() const;
    [[nodiscard]] const Salt& SaltUsed() const { return m_salt; }
    [[nodiscard]] const KdfParams& Kdf() const { return m_kdf; }

    // Whether this key was derived for the file whose header this is: same salt and
    // parameters, and a header check that matches (compared in constant time).
    [[nodiscard]] bool Verifies(std::span<const std::uint8_t> file) const;
    // The image inside a file this key verifies. EnvelopeError::Damaged when it does not
    // authenticate; `image` is then empty.
    [[nodiscard]] std::error_code Open(std::span<const std::uint8_t> file, Bytes& image) const;
    // The protected file around `image`, under a new random nonce.
    [[nodiscard]] Bytes Seal(std::span<const std::uint8_t> image) const;
    [[nodiscard]] Bytes Seal(std::span<const std::uint8_t> image, const Nonce& nonce) const;

private:
    EnvelopeKey(const Salt& salt, const KdfParams& kdf);
    void WriteHeader(std::span<std::uint8_t> out, const Nonce& nonce) const;

    std::uint8_t* m_key = nullptr;  // kEnvelopeKeyLen bytes from sodium_malloc
    Salt m_salt;
    KdfParams m_kdf;
};

// Whether a file starts as a protected file does (version 400), whatever else it holds.
[[nodiscard]] bool IsProtectedFile(std::span<const std::uint8_t> file);

}  // namespace cofrix

template <>
struct std::is_error_code_enum<cofrix::EnvelopeError> : std::true_type {};
