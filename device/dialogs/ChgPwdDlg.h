#pragma once

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "device/shell/DeviceDialog.h"
#include "vault/VaultKey.h"

class QLabel;
class QLineEdit;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::device {

class WorkingNote;

// Takes a new password twice, and the current one unless a first password is being chosen.
// It checks only that the new password is not blank and was typed the same twice; the
// caller checks the current one and may reopen the same object, which shows what was typed.
// Told to make keys, OK then does the slow part off the interface thread, saying so: checks
// the current password against its request (unless a first password is chosen) and makes
// the new password's keys.
class ChgPwdDlg : public DeviceDialog {
    Q_OBJECT

public:
    static constexpr int kMaxPasswordLength = 16;

    explicit ChgPwdDlg(platform::MessageBoxPresenter& boxes);
    ~ChgPwdDlg() override;

    // Set before exec when a new data file is being created: Current is greyed.
    void SetFirstPassword(bool first) { m_firstPassword = first; }
    [[nodiscard]] bool FirstPassword() const { return m_firstPassword; }

    [[nodiscard]] const std::u16string& CurrentPassword() const { return m_currentPassword; }
    [[nodiscard]] const std::u16string& NewPassword() const { return m_newPassword; }
    void SetCurrentPassword(std::u16string password);
    void SetNewPassword(std::u16string password);

    // current: what the current password is checked against; protect: the derivation of the
    // new keys, nothing for keys in the old format.
    void SetKeyMaking(KeyRequest current, std::optional<KdfParams> protect);
    // After an accepted run that made keys: whether the current password was refused (nothing
    // made then), and the new keys, or null with KeyError() saying why.
    [[nodiscard]] bool CurrentRefused() const { return m_currentRefused; }
    [[nodiscard]] std::unique_ptr<VaultKey> TakeNewKey() { return std::move(m_newKey); }
    [[nodiscard]] std::error_code KeyError() const { return m_keyError; }
    [[nodiscard]] bool IsWorking() const;
    // Runs the dialog over owner, after SetKeyMaking, until it makes keys; each try that makes
    // none is told in an error box, and the same passwords may be tried again. The new keys,
    // or null when the dialog was cancelled.
    [[nodiscard]] std::unique_ptr<VaultKey> RunUntilKey(QWidget* owner);

    [[nodiscard]] QLabel* CurrentLabel() const { return m_currentLabel; }
    [[nodiscard]] QLineEdit* CurrentBox() const { return m_currentBox; }
    [[nodiscard]] QLineEdit* NewBox() const { return m_newBox; }
    [[nodiscard]] QLineEdit* ConfirmBox() const { return m_confirmBox; }

    void done(int result) override;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void Refuse(const QString& text);
    void MakeKeys();

    platform::MessageBoxPresenter& m_boxes;
    bool m_firstPassword = false;
    std::u16string m_currentPassword;
    std::u16string m_newPassword;
    bool m_makeKeys = false;
    KeyRequest m_current;
    std::optional<KdfParams> m_protect;
    bool m_currentRefused = false;
    std::unique_ptr<VaultKey> m_newKey;
    std::error_code m_keyError;
    std::unique_ptr<WorkingNote> m_working;
    QLabel* m_currentLabel;
    QLineEdit* m_currentBox;
    QLineEdit* m_newBox;
    QLineEdit* m_confirmBox;
};

}  // namespace cofrix::device
