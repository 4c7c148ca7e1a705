#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "vault/FieldCipher.h"
#include "vault/VaultKey.h"

namespace cofrix::device {

// The handheld's key of one master password: the hash and the RC4 key derived from it.
// Results are error codes, empty on success.
class DeviceCipher {
public:
    DeviceCipher() = default;
    virtual ~DeviceCipher() { Release(); }
    DeviceCipher(const DeviceCipher&) = delete;
    DeviceCipher& operator=(const DeviceCipher&) = delete;

    [[nodiscard]] std::error_code Open(std::u16string_view pwd);
    // Takes keys already made (a protected file's, derived elsewhere).
    [[nodiscard]] std::error_code Open(std::unique_ptr<VaultKey> key);
    // Transform a whole block in place from the start of the key stream.
    [[nodiscard]] std::error_code Encrypt(std::uint8_t* block, std::size_t size) const;
    [[nodiscard]] std::error_code Decrypt(std::uint8_t* block, std::size_t size) const;
    // MD5 of the password; all zero before Open.
    [[nodiscard]] PasswordHash GetHashValue() const;
    void Release();
    [[nodiscard]] bool IsOpen() const { return m_key != nullptr; }
    // The shared field cipher behind this context, for the store's block codec.
    [[nodiscard]] const FieldCipher* Key() const { return m_key ? &m_key->Blocks() : nullptr; }
    // All the keys: the block key and, for a protected file, the envelope's.
    [[nodiscard]] const VaultKey* Keys() const { return m_key.get(); }

    // Hash of a typed password, for comparing with the store's hash; empty on failure.
    [[nodiscard]] static std::optional<PasswordHash> HashPassword(std::u16string_view pwd);

protected:
    // Standing in for acquiring the platform's cryptography provider; tests make it fail.
    [[nodiscard]] virtual std::error_code AcquireProvider() { return {}; }

private:
    std::unique_ptr<VaultKey> m_key;
};

}  // namespace cofrix::device
