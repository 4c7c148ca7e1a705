#include "device/store/DeviceCipher.h"

#include <new>

namespace cofrix::device {

std::error_code DeviceCipher::Open(std::u16string_view pwd) {
    Release();
    if (const std::error_code error = AcquireProvider()) {
        return error;
    }
    try {
        m_key = std::make_unique<FieldCipher>(pwd);
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return {};
}

std::error_code DeviceCipher::Encrypt(std::uint8_t* block, std::size_t size) const {
    if (!m_key) {
        // Nothing to encrypt with before Open.
        return std::make_error_code(std::errc::operation_not_permitted);
    }
    m_key->Crypt({block, size});
    return {};
}

std::error_code DeviceCipher::Decrypt(std::uint8_t* block, std::size_t size) const {
    // RC4 is its own inverse.
    return Encrypt(block, size);
}

PasswordHash DeviceCipher::GetHashValue() const {
    return m_key ? m_key->Hash() : PasswordHash{};
}

void DeviceCipher::Release() {
    m_key.reset();
}

std::optional<PasswordHash> DeviceCipher::HashPassword(std::u16string_view pwd) {
    return cofrix::HashPassword(pwd);
}

}  // namespace cofrix::device
