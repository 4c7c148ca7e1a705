#pragma once

#include <vector>

#include "vault/DataStore.h"
#include "vault/Rekey.h"
#include "vault/Vault.h"

class QWidget;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

// The items of the vault re-encrypted from one key to another. The new blocks are gathered
// first and put into the records together, so a failure part-way leaves every record as it was.
class ReKeyedItems {
public:
    ReKeyedItems(const FieldCipher& from, const FieldCipher& to) : m_from(from), m_to(to) {}

    // Re-encrypts the items of one category, in order.
    void ProcessItems(const Vault::Category& category);
    // Puts the new blocks into their records.
    void Apply() noexcept;

    [[nodiscard]] std::size_t Count() const { return m_staged.size(); }

private:
    const FieldCipher& m_from;
    const FieldCipher& m_to;
    std::vector<StagedRekey> m_staged;
};

// Changes the master password of the open vault: asks for the current and the new one and
// re-keys the store and every item of the vault. A protected vault gets a new salt and key
// derived with `kdf`; one in the old format stays in it. The file keeps the old password
// until the next save.
class PasswordChange {
public:
    PasswordChange(QWidget* owner, platform::MessageBoxPresenter& boxes, const KdfParams& kdf)
        : m_owner(owner), m_boxes(boxes), m_kdf(kdf) {}

    // True when the password was changed; false when the user cancelled.
    bool Run(DataStore& store, const Vault& vault);

private:
    QWidget* m_owner;
    platform::MessageBoxPresenter& m_boxes;
    KdfParams m_kdf;
};

}  // namespace cofrix::desktop
