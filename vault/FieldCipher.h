#pragma once

#include <nettle/arcfour.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vault/Bytes.h"

namespace cofrix {

using PasswordHash = std::array<std::uint8_t, 16>;

// MD5 of raw bytes.
PasswordHash Md5(std::span<const std::uint8_t> bytes);

// MD5 of the password's UTF-16LE code units (no terminator): the stored hash and the RC4 key.
PasswordHash HashPassword(std::u16string_view password);

// Byte comparison of two hashes that runs in time independent of where they differ.
[[nodiscard]] bool HashesEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// The field cipher: RC4 keyed with the password hash, every block starting at the beginning of
// the key stream. The key schedule runs once; each block works on a copy of the keyed state.
class FieldCipher {
public:
    explicit FieldCipher(std::u16string_view password);
    explicit FieldCipher(const PasswordHash& hash);
    ~FieldCipher();
    FieldCipher(const FieldCipher&) = delete;
    FieldCipher& operator=(const FieldCipher&) = delete;

    [[nodiscard]] const PasswordHash& Hash() const { return m_hash; }

    // Encrypts or decrypts bytes in place from the start of the key stream.
    void Crypt(std::span<std::uint8_t> block) const;

    // The current block encoding: the text at the start of a zeroed block, the whole block
    // encrypted. Throws std::invalid_argument when the text does not fit.
    [[nodiscard]] Bytes EncryptString(std::u16string_view text, std::size_t blockSize) const;
    void EncryptStringInto(std::u16string_view text, std::span<std::uint8_t> block) const;
    // Text of a current block: the units before the first zero unit.
    [[nodiscard]] std::u16string DecryptString(std::span<const std::uint8_t> block) const;
    // The first `length` bytes decrypted and decoded whole.
    [[nodiscard]] std::u16string DecryptString(std::span<const std::uint8_t> block,
                                               std::size_t length) const;
    // Text of an old-encoding block: ciphertext up to the first zero pair at an even offset.
    [[nodiscard]] std::u16string DecryptOldString(std::span<const std::uint8_t> block) const;

private:
    void Key();

    PasswordHash m_hash;
    arcfour_ctx m_keyed;
};

// Length of the ciphertext in an old-encoding block.
std::size_t OldCiphertextLength(std::span<const std::uint8_t> block);

// The check word that the check block of a version 3.00 file holds.
inline constexpr std::u16string_view kCheckWord = u"Cofrix";

// Whether `password` opens a file whose header holds this 32-byte check block.
[[nodiscard]] bool CheckBlockAccepts(std::span<const std::uint8_t> checkBlock,
                                     std::u16string_view password);

// UTF-16LE bytes of a text, and back.
Bytes ToUtf16Le(std::u16string_view text);
std::u16string FromUtf16Le(std::span<const std::uint8_t> bytes);

}  // namespace cofrix
