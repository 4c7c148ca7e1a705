/*
 * Decides whether a typed password opens a vault, by the check that suits the file's version: a
 * trial unlock, the old check block, or a hash compared with the stored one. HeaderAcceptsPassword
 * chooses, and makes a short-lived PasswordCheck for the last case.
 */
#include "vault/PasswordCheck.h"

#include "vault/FieldCipher.h"
#include "vault/VaultFormat.h"
#include "vault/VaultKey.h"

namespace cofrix {

bool PasswordCheck::CheckPassword(std::u16string_view pwd) const {
    // Without a stored hash no password is accepted, though ComparePasswordHash calls two absent
    // hashes equal.
    if (!m_srcPassword) {
        return false;
    }
    PasswordHash hash = HashPassword(pwd);
    const bool match = HashesEqual(hash, *m_srcPassword);
    SecureWipe(hash.data(), hash.size());
    return match;
}

bool PasswordCheck::ComparePasswordHash(const std::optional<Bytes>& pwd1,
                                        const std::optional<Bytes>& pwd2) {
    if (!pwd1 && !pwd2) {
        return true;
    }
    if (!pwd1 || !pwd2) {
        return false;
    }
    return HashesEqual(*pwd1, *pwd2);
}

bool HeaderAcceptsPassword(std::int32_t version, std::span<const std::uint8_t> headerBlock,
                           std::u16string_view pwd) {
    // Tested first, or the version comparison below would settle the protected format too.
    if (version == kProtectedVersion) {
        KeyRequest request;
        request.header.version = version;
        request.header.block.assign(headerBlock.begin(), headerBlock.end());
        return request.Unlock(pwd) != nullptr;
    }
    if (version < kCurrentVersion) {
        return CheckBlockAccepts(headerBlock, pwd);
    }
    return PasswordCheck(Bytes(headerBlock.begin(), headerBlock.end())).CheckPassword(pwd);
}

}  // namespace cofrix
