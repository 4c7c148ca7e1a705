#include "device/dialogs/UnlockDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "device/dialogs/Keypad.h"
#include "device/dialogs/PasswordDialogParts.h"
#include "device/dialogs/SecretText.h"
#include "device/shell/DeviceStrings.h"
#include "vault/Bytes.h"

namespace cofrix::device {

UnlockDlg::UnlockDlg() : DeviceDialog(LoadDeviceString(ids::kAppName), true) {
    setObjectName(QStringLiteral("UnlockDlg"));
    QWidget* body = Body();

    prompt_ = new QLabel(texts::UnlockPrompt(), body);
    prompt_->setObjectName(QStringLiteral("prompt"));
    prompt_->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogIcon(body), 0, Qt::AlignTop);
    top->addWidget(prompt_, 1);

    passwordBox_ = MakePasswordBox(QStringLiteral("box1002"), kMaxPasswordLength, body);
    auto* label = new QLabel(QStringLiteral("Password:"), body);
    label->setBuddy(passwordBox_);
    auto* entry = new QHBoxLayout;
    entry->addWidget(label);
    entry->addWidget(passwordBox_, 1);

    keypad_ = new Keypad(body);
    keypad_->Watch(passwordBox_);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addLayout(top);
    column->addLayout(entry);
    column->addWidget(keypad_);
    column->addStretch(1);
}

UnlockDlg::~UnlockDlg() {
    SecureWipe(password_);
}

void UnlockDlg::SetPassword(std::u16string password) {
    SecureWipe(password_);
    password_ = std::move(password);
}

void UnlockDlg::SetPrompt(const QString& text) {
    prompt_->setText(text);
}

void UnlockDlg::OnInitDialog() {
    PutSecret(passwordBox_, password_);
    // The box is the first control to take the focus, so the keypad types into it at once.
    passwordBox_->setFocus(Qt::OtherFocusReason);
}

bool UnlockDlg::OnOK() {
    SetPassword(ReadSecret(passwordBox_));
    return true;
}

void UnlockDlg::done(int result) {
    // The box gives up the text once the dialog ends; the object keeps its own copy.
    std::u16string left = TakeSecret(passwordBox_);
    SecureWipe(left);
    DeviceDialog::done(result);
}

}  // namespace cofrix::device
