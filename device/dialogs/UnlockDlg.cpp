#include "device/dialogs/UnlockDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

#include "device/dialogs/Keypad.h"
#include "device/dialogs/PasswordDialogParts.h"
#include "device/dialogs/SecretText.h"
#include "device/dialogs/WorkingNote.h"
#include "device/shell/DeviceStrings.h"
#include "vault/Bytes.h"

namespace cofrix::device {

UnlockDlg::UnlockDlg() : DeviceDialog(LoadDeviceString(ids::kAppName), true) {
    setObjectName(QStringLiteral("UnlockDlg"));
    QWidget* body = Body();

    m_prompt = new QLabel(texts::UnlockPrompt(), body);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogIcon(body), 0, Qt::AlignTop);
    top->addWidget(m_prompt, 1);

    m_passwordBox = MakePasswordBox(QStringLiteral("box1002"), kMaxPasswordLength, body);
    auto* label = new QLabel(QStringLiteral("Password:"), body);
    label->setBuddy(m_passwordBox);
    auto* entry = new QHBoxLayout;
    entry->addWidget(label);
    entry->addWidget(m_passwordBox, 1);

    // While the password is checked, the prompt says so.
    m_working = std::make_unique<WorkingNote>(*this, m_prompt);

    m_keypad = new Keypad(body);
    m_keypad->Watch(m_passwordBox);
    m_working->HoldWhileBusy({m_passwordBox, m_keypad});

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addLayout(top);
    column->addLayout(entry);
    column->addWidget(m_keypad);
    column->addStretch(1);
}

UnlockDlg::~UnlockDlg() {
    SecureWipe(m_password);
}

void UnlockDlg::SetPassword(std::u16string password) {
    SecureWipe(m_password);
    m_password = std::move(password);
}

std::u16string UnlockDlg::TakePassword() {
    return std::exchange(m_password, {});
}

void UnlockDlg::SetPrompt(const QString& text) {
    m_prompt->setText(text);
}

bool UnlockDlg::IsChecking() const {
    return m_working->Busy();
}

void UnlockDlg::OnInitDialog() {
    m_working->Reset();
    m_key.reset();
    m_keyError.clear();
    PutSecret(m_passwordBox, m_password);
    // The box is the first control to take the focus, so the keypad types into it at once.
    m_passwordBox->setFocus(Qt::OtherFocusReason);
}

bool UnlockDlg::OnOK() {
    // A second OK while the first is checked starts nothing.
    if (m_working->Busy()) {
        return false;
    }
    SetPassword(ReadSecret(m_passwordBox));
    if (!m_request) {
        return true;
    }
    struct Checked {
        std::unique_ptr<VaultKey> key;
        std::error_code error;
    };
    // The worker reads the request and the password, which stay as they are meanwhile.
    Checked checked = m_working->Run<Checked>(texts::CheckingPassword(), [this] {
        Checked result;
        result.key = m_request->Unlock(m_password, &result.error);
        return result;
    });
    m_key = std::move(checked.key);
    m_keyError = checked.error;
    return true;
}

void UnlockDlg::done(int result) {
    // The box gives up the text once the dialog ends; the object keeps its own copy.
    std::u16string left = TakeSecret(m_passwordBox);
    SecureWipe(left);
    DeviceDialog::done(result);
}

}  // namespace cofrix::device
