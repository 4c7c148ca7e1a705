#include "device/app/PasswordChange.h"

#include <QApplication>
#include <QMessageBox>
#include <QTreeWidget>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceStrings.h"
#include "device/dialogs/ChgPwdDlg.h"
#include "device/store/DeviceStore.h"
#include "platform/MessageBoxes.h"
#include "platform/WaitCursor.h"
#include "vault/Bytes.h"
#include "vault/FieldCipher.h"

namespace cofrix::device {

namespace {

void ReEncrypt(std::uint8_t* block, std::size_t size, const DeviceStore& from,
               const DeviceStore& to) {
    std::u16string plain = from.DecryptString(block, size);
    to.EncryptString(plain, size, block);
    SecureWipe(plain);
}

void ReEncrypt(ItemRecord& record, const DeviceStore& from, const DeviceStore& to) {
    ReEncrypt(record.mDesc.data(), record.mDesc.size(), from, to);
    for (auto& field : record.mInfo) {
        ReEncrypt(field.data(), field.size(), from, to);
    }
    // The whole note block, whatever the note's length.
    ReEncrypt(record.mInfoNote.data(), record.mInfoNote.size(), from, to);
}

}  // namespace

void ReEncryptItems(QTreeWidget& tree, const DeviceStore& from, const DeviceStore& to) {
    for (int c = 0; c < tree.topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = tree.topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (ItemRecord* record = CategoryTree::Record(category->child(i))) {
                ReEncrypt(*record, from, to);
            }
        }
    }
}

bool ChangeVaultPassword(QWidget* owner, QTreeWidget& tree, DeviceStore& store,
                         platform::MessageBoxPresenter& boxes) {
    const QString caption = LoadDeviceString(ids::kAppName);
    ChgPwdDlg dialog(boxes);
    for (;;) {
        if (dialog.DoModal(owner) != IDOK) {
            return false;
        }
        if (store.AcceptsPassword(dialog.CurrentPassword())) {
            break;
        }
        boxes.show(owner, caption, LoadDeviceString(ids::kWrongPassword), QMessageBox::Critical);
    }

    platform::WaitCursor wait;
    // The new key in a store of its own; its file is never opened.
    DeviceStore keyed{std::filesystem::path(), std::filesystem::path()};
    if (keyed.InitCrypto(dialog.NewPassword()) < 0) {
        // Nothing was re-encrypted: the vault stays under the current password.
        boxes.show(owner, caption, LoadDeviceString(ids::kCryptoUnavailable),
                   QMessageBox::Critical);
        return false;
    }
    ReEncryptItems(tree, store, keyed);
    if (store.ChangePassword(dialog.NewPassword()) < 0) {
        boxes.show(owner, caption, LoadDeviceString(ids::kCryptoUnavailable),
                   QMessageBox::Critical);
        return false;
    }
    return true;
}

}  // namespace cofrix::device
