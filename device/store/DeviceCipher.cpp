/*
 * Holds one vault key and runs blocks through it, the key being either made from a password or
 * handed over ready. Both Open calls drop the held key first, so after a failed Open the cipher is
 * closed and Encrypt and Decrypt return an error.
 */
#include "device/store/DeviceCipher.h"

#include <new>

namespace cofrix::device {

std::error_code DeviceCipher::Open(std::u16string_view pwd) {
    Release();
    if (const std::error_code error = AcquireProvider()) {
        return error;
    }
    // Callers expect error codes, so running out of memory is turned into one here.
    try {
        PasswordHash hash = cofrix::HashPassword(pwd);
        m_key = std::make_unique<VaultKey>(hash);
        SecureWipe(hash.data(), hash.size());
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return {};
}

// Takes ownership even when it fails: a key refused for want of a provider is destroyed on return.
std::error_code DeviceCipher::Open(std::unique_ptr<VaultKey> key) {
    Release();
    if (!key) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (const std::error_code error = AcquireProvider()) {
        return error;
    }
    m_key = std::move(key);
    return {};
}

std::error_code DeviceCipher::Encrypt(std::uint8_t* block, std::size_t size) const {
    if (!m_key) {
        // Nothing to encrypt with before Open.
        return std::make_error_code(std::errc::operation_not_permitted);
    }
    // Works in place, so running the same call twice restores the block.
    m_key->Blocks().Crypt({block, size});
    return {};
}

std::error_code DeviceCipher::Decrypt(std::uint8_t* block, std::size_t size) const {
    // RC4 is its own inverse.
    return Encrypt(block, size);
}

PasswordHash DeviceCipher::GetHashValue() const {
    return m_key ? m_key->Blocks().Hash() : PasswordHash{};
}

void DeviceCipher::Release() {
    m_key.reset();
}

std::optional<PasswordHash> DeviceCipher::HashPassword(std::u16string_view pwd) {
    return cofrix::HashPassword(pwd);
}

}  // namespace cofrix::device
