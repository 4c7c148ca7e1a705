#include "device/dialogs/ChgPwdDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "device/dialogs/PasswordDialogParts.h"
#include "device/dialogs/SecretText.h"
#include "device/shell/DeviceStrings.h"
#include "platform/MessageBoxes.h"
#include "vault/Bytes.h"

namespace cofrix::device {

ChgPwdDlg::ChgPwdDlg(platform::MessageBoxPresenter& boxes)
    : DeviceDialog(LoadDeviceString(ids::kAppName), true), boxes_(boxes) {
    setObjectName(QStringLiteral("ChgPwdDlg"));
    QWidget* body = Body();

    currentBox_ = MakePasswordBox(QStringLiteral("box1003"), kMaxPasswordLength, body);
    newBox_ = MakePasswordBox(QStringLiteral("box1004"), kMaxPasswordLength, body);
    confirmBox_ = MakePasswordBox(QStringLiteral("box1006"), kMaxPasswordLength, body);
    currentLabel_ = new QLabel(QStringLiteral("Current Password:"), body);
    currentLabel_->setObjectName(QStringLiteral("label1005"));
    currentLabel_->setBuddy(currentBox_);
    auto* newLabel = new QLabel(QStringLiteral("New Password:"), body);
    newLabel->setBuddy(newBox_);
    auto* confirmLabel = new QLabel(QStringLiteral("Confirm Password:"), body);
    confirmLabel->setBuddy(confirmBox_);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(2);
    for (auto [label, box] : {std::pair<QLabel*, QLineEdit*>{currentLabel_, currentBox_},
                              {newLabel, newBox_},
                              {confirmLabel, confirmBox_}}) {
        fields->addWidget(label);
        fields->addWidget(box);
        fields->addSpacing(4);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(MakeDialogIcon(body), 0, Qt::AlignTop);
    row->addLayout(fields, 1);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(row);
    column->addStretch(1);
}

ChgPwdDlg::~ChgPwdDlg() {
    SecureWipe(currentPassword_);
    SecureWipe(newPassword_);
}

void ChgPwdDlg::SetCurrentPassword(std::u16string password) {
    SecureWipe(currentPassword_);
    currentPassword_ = std::move(password);
}

void ChgPwdDlg::SetNewPassword(std::u16string password) {
    SecureWipe(newPassword_);
    newPassword_ = std::move(password);
}

void ChgPwdDlg::OnInitDialog() {
    currentLabel_->setEnabled(!bFirstPassword_);
    currentBox_->setEnabled(!bFirstPassword_);
    PutSecret(currentBox_, currentPassword_);
    PutSecret(newBox_, newPassword_);
    PutSecret(confirmBox_, newPassword_);
    (bFirstPassword_ ? newBox_ : currentBox_)->setFocus(Qt::OtherFocusReason);
}

bool ChgPwdDlg::OnOK() {
    SetCurrentPassword(ReadSecret(currentBox_));
    SetNewPassword(ReadSecret(newBox_));
    std::u16string confirmation = ReadSecret(confirmBox_);
    const bool matches = confirmation == newPassword_;
    SecureWipe(confirmation);

    if (newPassword_.empty()) {
        Refuse(texts::BlankPassword());
        return false;
    }
    if (!matches) {
        Refuse(texts::PasswordMismatch());
        return false;
    }
    return true;
}

void ChgPwdDlg::Refuse(const QString& text) {
    boxes_.show(this, LoadDeviceString(ids::kAppName), text, QMessageBox::Warning);
    newBox_->setFocus(Qt::OtherFocusReason);
}

void ChgPwdDlg::done(int result) {
    for (QLineEdit* box : {currentBox_, newBox_, confirmBox_}) {
        std::u16string left = TakeSecret(box);
        SecureWipe(left);
    }
    DeviceDialog::done(result);
}

}  // namespace cofrix::device
