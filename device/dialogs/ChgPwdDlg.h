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
    void SetFirstPassword(bool first) { bFirstPassword_ = first; }
    bool FirstPassword() const { return bFirstPassword_; }

    const std::u16string& CurrentPassword() const { return currentPassword_; }
    const std::u16string& NewPassword() const { return newPassword_; }
    void SetCurrentPassword(std::u16string password);
    void SetNewPassword(std::u16string password);

    QLabel* CurrentLabel() const { return currentLabel_; }
    QLineEdit* CurrentBox() const { return currentBox_; }
    QLineEdit* NewBox() const { return newBox_; }
    QLineEdit* ConfirmBox() const { return confirmBox_; }

    void done(int result) override;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void Refuse(const QString& text);

    platform::MessageBoxPresenter& boxes_;
    bool bFirstPassword_ = false;
    std::u16string currentPassword_;
    std::u16string newPassword_;
    QLabel* currentLabel_;
    QLineEdit* currentBox_;
    QLineEdit* newBox_;
    QLineEdit* confirmBox_;
};

}  // namespace cofrix::device
