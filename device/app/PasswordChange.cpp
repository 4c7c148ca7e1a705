#include "device/app/PasswordChange.h"

#include <QApplication>
#include <QMessageBox>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "device/app/CategoryTree.h"
#include "device/app/KeyPrompt.h"
#include "device/dialogs/ChgPwdDlg.h"
#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"
#include "platform/MessageBoxes.h"
#include "platform/WaitCursor.h"
#include "vault/Bytes.h"
#include "vault/FieldCipher.h"
#include "vault/VaultKey.h"

namespace cofrix::device {

namespace {

bool ReEncrypt(std::uint8_t* block, std::size_t size, const DeviceStore& from,
               const DeviceStore& to) {
    std::u16string plain = from.DecryptString(block, size);
    const bool encrypted = to.EncryptString(plain, size, block);
    SecureWipe(plain);
    return encrypted;
}

bool ReEncrypt(ItemRecord& record, const DeviceStore& from, const DeviceStore& to) {
    if (!ReEncrypt(record.mDesc.data(), record.mDesc.size(), from, to)) {
        return false;
    }
    for (auto& field : record.mInfo) {
        if (!ReEncrypt(field.data(), field.size(), from, to)) {
            return false;
        }
    }
    // The whole note block, whatever the note's length.
    return ReEncrypt(record.mInfoNote.data(), record.mInfoNote.size(), from, to);
}

}  // namespace

bool ReEncryptItems(QTreeWidget& tree, const DeviceStore& from, const DeviceStore& to) {
    // Re-encrypted copies first, so a failure leaves every item under the current key.
    std::vector<std::pair<ItemRecord*, std::unique_ptr<ItemRecord>>> staged;
    for (int c = 0; c < tree.topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = tree.topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (ItemRecord* record = CategoryTree::Record(category->child(i))) {
                auto copy = std::make_unique<ItemRecord>();
                CopyItemRecord(*copy, *record);
                if (!ReEncrypt(*copy, from, to)) {
                    return false;
                }
                staged.emplace_back(record, std::move(copy));
            }
        }
    }
    for (auto& [record, copy] : staged) {
        CopyItemRecord(*record, *copy);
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
    std::unique_ptr<VaultKey> key;
    while (!key) {
        if (dialog.exec(owner) != QDialog::Accepted) {
            return false;
        }
        key = dialog.TakeNewKey();
        if (!key) {
            boxes.show(owner, caption, KeyFailureText(dialog.KeyError()), QMessageBox::Critical);
        }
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
