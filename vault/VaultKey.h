#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "vault/Bytes.h"
#include "vault/Envelope.h"
#include "vault/FieldCipher.h"
#include "vault/VaultFormat.h"

namespace cofrix {

// The keys of an open vault: the block key its records are encrypted with and, when the vault
// is kept in the protected format, the key of the envelope around its file.
class VaultKey {
public:
    explicit VaultKey(const PasswordHash& blockHash,
                      std::unique_ptr<EnvelopeKey> envelope = nullptr)
        : m_blocks(blockHash), m_envelope(std::move(envelope)) {}

    // The keys for a password given anew (a new vault, a password change, protection): the
    // block key, and with `protect` an envelope under a new salt (slow: run it off the
    // interface thread). Null with `error` set when the derivation fails.
    [[nodiscard]] static std::unique_ptr<VaultKey> Create(std::u16string_view password,
                                                          std::optional<KdfParams> protect,
                                                          std::error_code& error);

    [[nodiscard]] const FieldCipher& Blocks() const { return m_blocks; }
    [[nodiscard]] const EnvelopeKey* Envelope() const { return m_envelope.get(); }
    [[nodiscard]] bool IsProtected() const { return m_envelope != nullptr; }
    [[nodiscard]] std::unique_ptr<VaultKey> Clone() const;
    // The same block key without the envelope: what a 3.50 file is written with.
    [[nodiscard]] std::unique_ptr<VaultKey> Unprotected() const;

    // The file that holds `image` (a version 3.50 file written with Blocks()): the image
    // itself, or sealed in the protected format, the image wiped.
    [[nodiscard]] Bytes WrapImage(Bytes image) const;

private:
    FieldCipher m_blocks;
    std::unique_ptr<EnvelopeKey> m_envelope;
};

// The version and header of a data file: what a typed password is checked against. Copies are
// independent of any store, so a check may run on another thread.
struct VaultHeader {
    std::int32_t version = 0;
    // The check block below 3.50, the password hash from 3.50, the envelope's header for a
    // protected file.
    Bytes block;

    VaultHeader() = default;
    ~VaultHeader() { SecureWipe(block); }
    VaultHeader(const VaultHeader&) = default;
    VaultHeader& operator=(const VaultHeader&) = default;
    VaultHeader(VaultHeader&&) noexcept = default;
    VaultHeader& operator=(VaultHeader&&) noexcept = default;

    // Throws EndOfData for a file too short to hold a header, RefusedFile for a protected
    // header that is refused before any derivation.
    [[nodiscard]] static VaultHeader Read(std::span<const std::uint8_t> file);
    // A header that accepts the password whose block key hash this is: for checking a typed
    // password against the keys of a vault that is still open.
    [[nodiscard]] static VaultHeader ForHash(const PasswordHash& hash);

    [[nodiscard]] bool IsProtected() const { return version == kProtectedVersion; }
    // The header's derivation settings; nothing for a file that is not protected.
    [[nodiscard]] std::optional<KdfParams> Kdf() const;
    // Whether keys we hold open the file, without deriving anything.
    [[nodiscard]] bool OpenedBy(const VaultKey& key) const;
};

// A typed password against a file's header, and what keys an accepted password gives.
struct KeyRequest {
    VaultHeader header;
    // For a file that is not protected: also derive an envelope, so that a vault that is
    // protected never steps down to the old format.
    std::optional<KdfParams> protect;

    // The keys when `password` opens the file, else null with `error` saying why
    // (EnvelopeError::WrongPassword for a wrong one). For a protected file, or with `protect`,
    // this runs the derivation: slow, safe on any thread.
    [[nodiscard]] std::unique_ptr<VaultKey> Unlock(std::u16string_view password,
                                                   std::error_code* error = nullptr) const;
    // Whether Unlock derives a key (and the caller should show that it is working).
    [[nodiscard]] bool Derives() const { return header.IsProtected() || protect.has_value(); }
};

}  // namespace cofrix
