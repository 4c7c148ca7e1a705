#pragma once

class QWidget;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix {
struct KdfParams;
class Vault;
}  // namespace cofrix

namespace cofrix::device {

class DeviceStore;

// Re-encrypts every item of the vault from from's key to to's: the description, the
// fields and the note, their clear bytes unchanged. Category names and field descriptions are
// held in clear and are encrypted at the next save. All or nothing: false (a store without
// keys) leaves every item as it was.
[[nodiscard]] bool ReEncryptItems(Vault& vault, const DeviceStore& from, const DeviceStore& to);

// "Change Password...": asks until the current password is right or the user cancels, then
// puts every item and the store under the new password, whose keys are made off the
// interface thread (a protected vault: a new salt, derived with kdf). False when nothing
// changed.
bool ChangeVaultPassword(QWidget* owner, Vault& vault, DeviceStore& store,
                         platform::MessageBoxPresenter& boxes, const KdfParams& kdf);

}  // namespace cofrix::device
