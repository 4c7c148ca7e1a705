#include "device/app/PasswordChange.h"

#include <QApplication>
#include <QMessageBox>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <utility>

#include "device/app/CategoryTree.h"
#include "device/dialogs/ChgPwdDlg.h"
#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"
#include "platform/MessageBoxes.h"
#include "platform/WaitCursor.h"
#include "vault/FieldCipher.h"
#include "vault/Rekey.h"
#include "vault/VaultKey.h"

namespace cofrix::device {

bool ReEncryptItems(QTreeWidget& tree, const DeviceStore& from, const DeviceStore& to) {
    if (from.Keys() == nullptr || to.Keys() == nullptr) {
        return false;
    }
    // With both keys at hand nothing can fail (the copy is on the stack), so each item
    // changes in place.
    const FieldCipher& fromKey = from.Keys()->Blocks();
    const FieldCipher& toKey = to.Keys()->Blocks();
    for (int c = 0; c < tree.topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = tree.topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (ItemRecord* record = CategoryTree::Record(category->child(i))) {
                RekeyRecord(*record, fromKey, toKey);
            }
        }
    }
    return true;
}

bool ChangeVaultPassword(QWidget* owner, QTreeWidget& tree, DeviceStore& store,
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
    if (!ReEncryptItems(tree, store, keyed)) {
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
