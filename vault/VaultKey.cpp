/*
 * Makes the keys of a vault from a password and checks them against a file's header. A VaultKey
 * holds the block keys that go with the password hash and, for a protected file, an envelope key
 * that seals the whole image. VaultHeader::Read takes from the file what is needed to test a key,
 * and KeyRequest::Unlock turns that header and a password into a key or an error.
 */
#include "vault/VaultKey.h"

#include "vault/BinaryIo.h"
#include "vault/PasswordCheck.h"
#include "vault/VaultFormat.h"

namespace cofrix {

std::unique_ptr<VaultKey> VaultKey::Create(std::u16string_view password,
                                           std::optional<KdfParams> protect,
                                           std::error_code& error) {
    error.clear();
    std::unique_ptr<EnvelopeKey> envelope;
    if (protect) {
        // A failed derivation ends with no key and Derive's error, rather than with a key that
        // lacks the requested protection.
        envelope = EnvelopeKey::Derive(password, EnvelopeKey::NewSalt(), *protect, error);
        if (!envelope) {
            return nullptr;
        }
    }
    PasswordHash hash = HashPassword(password);
    auto key = std::make_unique<VaultKey>(hash, std::move(envelope));
    SecureWipe(hash.data(), hash.size());
    return key;
}

std::unique_ptr<VaultKey> VaultKey::Clone() const {
    return std::make_unique<VaultKey>(m_blocks.Hash(), m_envelope ? m_envelope->Clone() : nullptr);
}

std::unique_ptr<VaultKey> VaultKey::Unprotected() const {
    return std::make_unique<VaultKey>(m_blocks.Hash());
}

// Owns the image, so it can wipe the clear bytes once they are sealed; without an envelope the
// image is the file and goes back unchanged.
Bytes VaultKey::WrapImage(Bytes image) const {
    if (!m_envelope) {
        return image;
    }
    Bytes sealed = m_envelope->Seal(image);
    SecureWipe(image);
    return sealed;
}

VaultHeader VaultHeader::Read(std::span<const std::uint8_t> file) {
    BinaryReader in(file);
    VaultHeader header;
    header.version = in.ReadInt32();
    if (header.IsProtected()) {
        EnvelopeHeader fields;
        if (const std::error_code refused = EnvelopeHeader::Parse(file, fields)) {
            throw RefusedFile(refused);
        }
        if (file.size() < kEnvelopeHeaderLen + kSealTagLen) {
            throw RefusedFile(EnvelopeError::Truncated);
        }
        // Here the block is the whole envelope header from the first byte, version included, as
        // Parse reads it later; in other files the block starts after the version.
        header.block.assign(file.begin(), file.begin() + kEnvelopeHeaderLen);
        return header;
    }
    header.block.resize(header.version < kCurrentVersion ? kCheckBlockLen : kHashLen);
    in.ReadBytes(header.block);
    return header;
}

VaultHeader VaultHeader::ForHash(const PasswordHash& hash) {
    VaultHeader header;
    header.version = kCurrentVersion;
    header.block.assign(hash.begin(), hash.end());
    return header;
}

std::optional<KdfParams> VaultHeader::Kdf() const {
    EnvelopeHeader fields;
    // Parse returns an error code, so true means the header could not be read.
    if (!IsProtected() || EnvelopeHeader::Parse(block, fields)) {
        return std::nullopt;
    }
    return fields.kdf;
}

bool VaultHeader::OpenedBy(const VaultKey& key) const {
    if (IsProtected()) {
        return key.Envelope() != nullptr && key.Envelope()->Verifies(block);
    }
    if (version >= kCurrentVersion) {
        return block.size() == kHashLen && HashesEqual(block, key.Blocks().Hash());
    }
    // Older files are tested without a hash: the key is right when their check block decrypts to
    // the check word.
    std::u16string word = key.Blocks().DecryptOldString(block);
    const bool right = word == kCheckWord;
    SecureWipe(word);
    return right;
}

std::unique_ptr<VaultKey> KeyRequest::Unlock(std::u16string_view password,
                                             std::error_code* error) const {
    std::error_code failure;
    std::unique_ptr<VaultKey> key;
    if (header.IsProtected()) {
        EnvelopeHeader fields;
        failure = EnvelopeHeader::Parse(header.block, fields);
        if (!failure) {
            auto envelope = EnvelopeKey::Derive(password, fields.salt, fields.kdf, failure);
            // Derive cannot tell a wrong password, since it sees just the salt and the parameters
            // from the header; Verifies decides.
            if (envelope && !envelope->Verifies(header.block)) {
                failure = EnvelopeError::WrongPassword;
            } else if (envelope) {
                PasswordHash hash = HashPassword(password);
                key = std::make_unique<VaultKey>(hash, std::move(envelope));
                SecureWipe(hash.data(), hash.size());
            }
        }
    } else if (HeaderAcceptsPassword(header.version, header.block, password)) {
        // With `protect` set, the key reads this unprotected file through its block keys, and
        // WrapImage seals the next image written with it.
        key = VaultKey::Create(password, protect, failure);
    } else {
        failure = EnvelopeError::WrongPassword;
    }
    if (error != nullptr) {
        *error = failure;
    }
    return key;
}

}  // namespace cofrix
