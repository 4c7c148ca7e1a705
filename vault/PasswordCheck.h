#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vault/Bytes.h"

namespace cofrix {

// Verifies a typed password against the hash stored in a current data file.
class PasswordCheck {
public:
    explicit PasswordCheck(std::optional<Bytes> srcPassword)
        : m_srcPassword(std::move(srcPassword)) {}
    // The stored hash is the key of the vault: no copy outlives the check.
    ~PasswordCheck() {
        if (m_srcPassword) {
            SecureWipe(*m_srcPassword);
        }
    }
    PasswordCheck(const PasswordCheck&) = delete;
    PasswordCheck& operator=(const PasswordCheck&) = delete;

    [[nodiscard]] bool CheckPassword(std::u16string_view pwd) const;

    // Both absent match; one absent, or different lengths, do not; else every byte must match.
    [[nodiscard]] static bool ComparePasswordHash(const std::optional<Bytes>& pwd1,
                                                  const std::optional<Bytes>& pwd2);

private:
    std::optional<Bytes> m_srcPassword;
};

// Whether `pwd` opens a file of this version with this header block: the stored hash from 3.50,
// the check block of older files, the envelope's header of a protected file (a derivation).
[[nodiscard]] bool HeaderAcceptsPassword(std::int32_t version,
                                         std::span<const std::uint8_t> headerBlock,
                                         std::u16string_view pwd);

}  // namespace cofrix
