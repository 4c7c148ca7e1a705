#pragma once

class QTreeWidget;
class QWidget;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix {
struct KdfParams;
}

namespace cofrix::device {

class DeviceStore;

// Re-encrypts the nine text blocks of every item of the tree in place: each block decrypted
// with from's key and encrypted with to's. Category names and field descriptions are held in
// clear and are encrypted at the next save. All or nothing: false leaves every item as it was.
[[nodiscard]] bool ReEncryptItems(QTreeWidget& tree, const DeviceStore& from,
                                  const DeviceStore& to);

// "Change Password...": asks until the current password is right or the user cancels, then
// puts every item and the store under the new password, whose keys are made off the
// interface thread (a protected vault: a new salt, derived with kdf). False when nothing
// changed.
bool ChangeVaultPassword(QWidget* owner, QTreeWidget& tree, DeviceStore& store,
                         platform::MessageBoxPresenter& boxes, const KdfParams& kdf);

}  // namespace cofrix::device
