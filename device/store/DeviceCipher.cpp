#include "device/store/DeviceCipher.h"

#include <new>

namespace cofrix::device {

std::int32_t DeviceCipher::Open(std::u16string_view pwd) {
    Release();
    if (const std::int32_t result = AcquireProvider(); result < 0) {
        return result;
    }
    try {
        key_ = std::make_unique<FieldCipher>(pwd);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kSuccess;
}

std::int32_t DeviceCipher::Encrypt(std::uint8_t* block, std::size_t size) const {
    if (!key_) {
        return kGeneralFailure;
    }
    key_->Crypt({block, size});
    return kSuccess;
}

std::int32_t DeviceCipher::Decrypt(std::uint8_t* block, std::size_t size) const {
    // RC4 is its own inverse.
    return Encrypt(block, size);
}

PasswordHash DeviceCipher::GetHashValue() const {
    return key_ ? key_->Hash() : PasswordHash{};
}

void DeviceCipher::Release() {
    key_.reset();
}

std::optional<PasswordHash> DeviceCipher::HashPassword(std::u16string_view pwd) {
    return cofrix::HashPassword(pwd);
}

}  // namespace cofrix::device
