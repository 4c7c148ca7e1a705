#pragma once

#include "vault/DataStore.h"
#include "vault/Vault.h"

class QWidget;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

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
