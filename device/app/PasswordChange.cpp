#include "device/app/PasswordChange.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <optional>
#include <utility>

#include "device/dialogs/ChgPwdDlg.h"
#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"
#include "device/store/ItemRecord.h"
#include "platform/MessageBoxes.h"
#include "platform/WaitCursor.h"
#include "vault/FieldCipher.h"
#include "vault/Rekey.h"
#include "vault/Vault.h"
#include "vault/VaultKey.h"

namespace cofrix::device {

bool ReEncryptItems(Vault& vault, const DeviceStore& from, const DeviceStore& to) {
    if (from.Keys() == nullptr || to.Keys() == nullptr) {
        return false;
    }
    RekeyVault(vault, from.Keys()->Blocks(), to.Keys()->Blocks());
    return true;
}

bool ChangeVaultPassword(QWidget* owner, Vault& vault, DeviceStore& store,
                         platform::MessageBoxPresenter& boxes, const KdfParams& kdf) {
    const QString caption = LoadDeviceString(ids::kAppName);
    ChgPwdDlg dialog(boxes);
    // A protected vault stays protected, under a new salt; an old one keeps its format.
    dialog.SetKeyMaking(store.UnlockRequest(),
                        store.IsProtected() ? std::optional<KdfParams>(kdf) : std::nullopt);
    std::unique_ptr<VaultKey> key = dialog.RunUntilKey(owner);
    if (!key) {
        return false;
    }

    platform::WaitCursor wait;
    // The new key in a store of its own; its file is never opened.
    DeviceStore keyed{std::filesystem::path(), std::filesystem::path()};
    if (keyed.TakeKey(key->Clone())) {
        // Nothing was re-encrypted: the vault stays under the current password.
        boxes.show(owner, caption, LoadDeviceString(ids::kCryptoUnavailable),
                   QMessageBox::Critical);
        return false;
    }
    if (!ReEncryptItems(vault, store, keyed)) {
        boxes.show(owner, caption, LoadDeviceString(ids::kCryptoUnavailable),
                   QMessageBox::Critical);
        return false;
    }
    if (store.ChangeKey(std::move(key))) {
        boxes.show(owner, caption, LoadDeviceString(ids::kCryptoUnavailable),
                   QMessageBox::Critical);
        return false;
    }
    return true;
}

}  // namespace cofrix::device
