/*
 * Encrypts and decrypts single fields with RC4 under the MD5 of the password. Both constructors
 * store the hash and then expand it once through Key; the string methods only arrange text around
 * Crypt, which does the actual work. CheckBlockAccepts runs the whole path to test a password.
 */
#include "vault/FieldCipher.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cofrix {

// Splits units by hand so the bytes do not depend on the host's order: U+20AC becomes AC 20.
Bytes ToUtf16Le(std::u16string_view text) {
    Bytes bytes(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    return bytes;
}

// Zero units are kept, and an odd last byte is dropped: 5 bytes give 2 units.
std::u16string FromUtf16Le(std::span<const std::uint8_t> bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return text;
}

PasswordHash Md5(std::span<const std::uint8_t> bytes) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), bytes.data());
    PasswordHash hash{};
    md5_digest(&ctx, hash.size(), hash.data());
    SecureWipe(&ctx, sizeof ctx);
    return hash;
}

PasswordHash HashPassword(std::u16string_view password) {
    Bytes bytes = ToUtf16Le(password);
    const PasswordHash hash = Md5(bytes);
    SecureWipe(bytes);
    return hash;
}

bool HashesEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Differences pile up in `diff` with no early exit; 0x10 against 0x11 leaves 0x01 set to the
    // end.
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    }
    return diff == 0;
}

FieldCipher::FieldCipher(std::u16string_view password) : m_hash(HashPassword(password)) {
    Key();
}

FieldCipher::FieldCipher(const PasswordHash& hash) : m_hash(hash) {
    Key();
}

FieldCipher::~FieldCipher() {
    SecureWipe(&m_keyed, sizeof m_keyed);
    SecureWipe(m_hash.data(), m_hash.size());
}

void FieldCipher::Key() {
    arcfour128_set_key(&m_keyed, m_hash.data());
}

// RC4 advances its state as it runs, so a copy is used and m_keyed stays at the start. Being an
// XOR, the same call encrypts and decrypts.
void FieldCipher::Crypt(std::span<std::uint8_t> block) const {
    arcfour_ctx state = m_keyed;
    arcfour_crypt(&state, block.size(), block.data(), block.data());
    SecureWipe(&state, sizeof state);
}

void FieldCipher::EncryptStringInto(std::u16string_view text, std::span<std::uint8_t> block) const {
    // Checked before anything is written. Text may fill the block exactly, with no zero unit after
    // it: 16 units fit 32 bytes.
    if (text.size() * 2 > block.size()) {
        throw std::invalid_argument("text does not fit its block");
    }
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    for (std::size_t i = 0; i < text.size(); ++i) {
        block[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
        block[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    Crypt(block);
}

Bytes FieldCipher::EncryptString(std::u16string_view text, std::size_t blockSize) const {
    Bytes block(blockSize);
    EncryptStringInto(text, block);
    return block;
}

std::u16string FieldCipher::DecryptString(std::span<const std::uint8_t> block) const {
    Bytes plain(block.begin(), block.end());
    Crypt(plain);
    std::u16string text;
    text.reserve(plain.size() / 2);
    for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
        const auto unit = static_cast<char16_t>(plain[i] | (plain[i + 1] << 8));
        if (unit == u'\0') {
            break;
        }
        text.push_back(unit);
    }
    SecureWipe(plain);
    return text;
}

// A prefix can be decrypted alone because the key stream starts with the block. Lengths beyond the
// block are clamped.
std::u16string FieldCipher::DecryptString(std::span<const std::uint8_t> block,
                                          std::size_t length) const {
    Bytes plain(block.begin(),
                block.begin() + static_cast<std::ptrdiff_t>(std::min(length, block.size())));
    Crypt(plain);
    std::u16string text = FromUtf16Le(plain);
    SecureWipe(plain);
    return text;
}

std::u16string FieldCipher::DecryptOldString(std::span<const std::uint8_t> block) const {
    return DecryptString(block, OldCiphertextLength(block));
}

// Scans ciphertext, two bytes at a time: 5A 00 00 31 00 00 gives 4, as the zeros at offsets 1 and
// 2 straddle two pairs. Without a zero pair the whole block counts.
std::size_t OldCiphertextLength(std::span<const std::uint8_t> block) {
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        if (block[i] == 0 && block[i + 1] == 0) {
            return i;
        }
    }
    return block.size();
}

bool CheckBlockAccepts(std::span<const std::uint8_t> checkBlock, std::u16string_view password) {
    const FieldCipher candidate(password);
    std::u16string word = candidate.DecryptOldString(checkBlock);
    const bool accepted = word == kCheckWord;
    SecureWipe(word);
    return accepted;
}

}  // namespace cofrix
