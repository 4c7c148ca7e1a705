#pragma once

#include <string>

#include "device/shell/DeviceDialog.h"

class QLabel;
class QLineEdit;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::device {

// Takes a new password twice, and the current one unless a first password is being chosen.
// It checks only that the new password is not blank and was typed the same twice; the
// caller checks the current one and may reopen the same object, which shows what was typed.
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

    platform::MessageBoxPresenter& m_boxes;
    bool m_firstPassword = false;
    std::u16string m_currentPassword;
    std::u16string m_newPassword;
    QLabel* m_currentLabel;
    QLineEdit* m_currentBox;
    QLineEdit* m_newBox;
    QLineEdit* m_confirmBox;
};

}  // namespace cofrix::device
