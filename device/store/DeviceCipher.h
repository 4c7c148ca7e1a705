#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "vault/FieldCipher.h"

namespace cofrix::device {

// Result codes in the handheld's convention: 0 success, negative failure.
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kGeneralFailure = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);

// The handheld's key of one master password: the hash and the RC4 key derived from it.
class DeviceCipher {
public:
    DeviceCipher() = default;
    virtual ~DeviceCipher() { Release(); }
    DeviceCipher(const DeviceCipher&) = delete;
    DeviceCipher& operator=(const DeviceCipher&) = delete;

    std::int32_t Open(std::u16string_view pwd);
    // Transform a whole block in place from the start of the key stream.
    std::int32_t Encrypt(std::uint8_t* block, std::size_t size) const;
    std::int32_t Decrypt(std::uint8_t* block, std::size_t size) const;
    // MD5 of the password; all zero before Open.
    PasswordHash GetHashValue() const;
    void Release();
    bool IsOpen() const { return key_ != nullptr; }
    // The shared field cipher behind this context, for the store's block codec.
    const FieldCipher* Key() const { return key_.get(); }

    // Hash of a typed password, for comparing with the store's hash; empty on failure.
    static std::optional<PasswordHash> HashPassword(std::u16string_view pwd);

protected:
    // Standing in for acquiring the platform's cryptography provider; tests make it fail.
    virtual std::int32_t AcquireProvider() { return kSuccess; }

private:
    std::unique_ptr<FieldCipher> key_;
};

}  // namespace cofrix::device
