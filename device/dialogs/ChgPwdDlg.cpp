/*
 * Runs the password change in rounds. Each opening refills the boxes from the stored passwords and
 * forgets the last round's outcome; OK copies the boxes back, compares the new password with its
 * confirmation and, when keys are wanted, has them made before the dialog closes. The stored
 * passwords outlive the boxes' contents, so the caller can read them or open the dialog again with
 * the same text. A failure to make keys does not hold the dialog open: it is left in the result
 * members, which RunUntilKey turns into a message and another round.
 */
#include "device/dialogs/ChgPwdDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <stdexcept>

#include "device/dialogs/PasswordDialogParts.h"
#include "device/dialogs/SecretText.h"
#include "device/dialogs/WorkingNote.h"
#include "device/shell/DeviceStrings.h"
#include "platform/MessageBoxes.h"
#include "vault/Bytes.h"

namespace cofrix::device {

ChgPwdDlg::ChgPwdDlg(platform::MessageBoxPresenter& boxes)
    : DeviceDialog(LoadDeviceString(ids::kAppName), true), m_boxes(boxes) {
    setObjectName(QStringLiteral("ChgPwdDlg"));
    QWidget* body = Body();

    // Qt's default tab order follows creation, so the boxes are made in the order in which they
    // are shown.
    m_currentBox = MakePasswordBox(QStringLiteral("box1003"), kMaxPasswordLength, body);
    m_newBox = MakePasswordBox(QStringLiteral("box1004"), kMaxPasswordLength, body);
    m_confirmBox = MakePasswordBox(QStringLiteral("box1006"), kMaxPasswordLength, body);
    m_currentLabel = new QLabel(QStringLiteral("Current Password:"), body);
    m_currentLabel->setObjectName(QStringLiteral("label1005"));
    m_currentLabel->setBuddy(m_currentBox);
    auto* newLabel = new QLabel(QStringLiteral("New Password:"), body);
    newLabel->setBuddy(m_newBox);
    auto* confirmLabel = new QLabel(QStringLiteral("Confirm Password:"), body);
    confirmLabel->setBuddy(m_confirmBox);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(2);
    for (auto [label, box] : {std::pair<QLabel*, QLineEdit*>{m_currentLabel, m_currentBox},
                              {newLabel, m_newBox},
                              {confirmLabel, m_confirmBox}}) {
        fields->addWidget(label);
        fields->addWidget(box);
        fields->addSpacing(4);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(MakeDialogIcon(body), 0, Qt::AlignTop);
    row->addLayout(fields, 1);

    auto* working = new QLabel(body);
    working->setWordWrap(true);
    working->hide();
    m_working = std::make_unique<WorkingNote>(*this, working);
    m_working->HoldWhileBusy({m_currentBox, m_newBox, m_confirmBox});

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(row);
    column->addWidget(working);
    column->addStretch(1);
}

// The passwords are kept from round to round, so they are wiped here and not in done().
ChgPwdDlg::~ChgPwdDlg() {
    SecureWipe(m_currentPassword);
    SecureWipe(m_newPassword);
}

// The old characters are wiped first, because assigning a string may free its buffer without
// clearing it. Taking the argument by value keeps it whole even if the caller passes
// CurrentPassword() itself.
void ChgPwdDlg::SetCurrentPassword(std::u16string password) {
    SecureWipe(m_currentPassword);
    m_currentPassword = std::move(password);
}

void ChgPwdDlg::SetNewPassword(std::u16string password) {
    SecureWipe(m_newPassword);
    m_newPassword = std::move(password);
}

void ChgPwdDlg::SetKeyMaking(KeyRequest current, std::optional<KdfParams> protect) {
    m_makeKeys = true;
    m_current = std::move(current);
    m_protect = protect;
}

bool ChgPwdDlg::IsWorking() const {
    return m_working->Busy();
}

std::unique_ptr<VaultKey> ChgPwdDlg::RunUntilKey(QWidget* owner) {
    // Told to make none, it would never hand one.
    if (!m_makeKeys) {
        throw std::logic_error("the password dialog was not told to make keys");
    }
    while (exec(owner) == QDialog::Accepted) {
        // Taking the key empties m_newKey, so ownership passes to the caller. A refused current
        // password and a failed creation both give null here and share the message below.
        if (std::unique_ptr<VaultKey> key = TakeNewKey()) {
            return key;
        }
        m_boxes.show(owner, LoadDeviceString(ids::kAppName), KeyFailureText(KeyError()),
                     QMessageBox::Critical);
    }
    return nullptr;
}

void ChgPwdDlg::OnInitDialog() {
    m_working->Reset();
    m_currentRefused = false;
    // A key left from an earlier round must not pass for this one's, since MakeKeys can return
    // before it assigns m_newKey.
    m_newKey.reset();
    m_keyError.clear();
    m_currentLabel->setEnabled(!m_firstPassword);
    m_currentBox->setEnabled(!m_firstPassword);
    PutSecret(m_currentBox, m_currentPassword);
    PutSecret(m_newBox, m_newPassword);
    PutSecret(m_confirmBox, m_newPassword);
    (m_firstPassword ? m_newBox : m_currentBox)->setFocus(Qt::OtherFocusReason);
}

bool ChgPwdDlg::OnOK() {
    // A second OK while the keys are made starts nothing.
    if (m_working->Busy()) {
        return false;
    }
    SetCurrentPassword(ReadSecret(m_currentBox));
    SetNewPassword(ReadSecret(m_newBox));
    std::u16string confirmation = ReadSecret(m_confirmBox);
    const bool matches = confirmation == m_newPassword;
    // Wiped before the checks, so that neither early return leaves a copy behind.
    SecureWipe(confirmation);

    // Tested before the comparison's result, because two empty boxes match.
    if (m_newPassword.empty()) {
        Refuse(texts::BlankPassword());
        return false;
    }
    if (!matches) {
        Refuse(texts::PasswordMismatch());
        return false;
    }
    // OK is accepted even when no key results; the caller learns that from TakeNewKey() and
    // KeyError().
    if (m_makeKeys) {
        MakeKeys();
    }
    return true;
}

void ChgPwdDlg::MakeKeys() {
    struct Made {
        std::unique_ptr<VaultKey> key;
        std::error_code error;
    };
    // The workers read the request and the passwords, which stay as they are meanwhile.
    if (!m_firstPassword) {
        const Made current = m_working->Run<Made>(texts::CheckingPassword(), [this] {
            Made made;
            made.key = m_current.Unlock(m_currentPassword, &made.error);
            return made;
        });
        // The unlocked key only proves the password and is dropped at the end of this block.
        // Without it no new key is attempted.
        if (!current.key) {
            m_currentRefused = true;
            m_keyError = current.error;
            return;
        }
    }
    Made made = m_working->Run<Made>(texts::SettingUpPassword(), [this] {
        Made result;
        result.key = VaultKey::Create(m_newPassword, m_protect, result.error);
        return result;
    });
    m_newKey = std::move(made.key);
    m_keyError = made.error;
}

void ChgPwdDlg::Refuse(const QString& text) {
    m_boxes.show(this, LoadDeviceString(ids::kAppName), text, QMessageBox::Warning);
    m_newBox->setFocus(Qt::OtherFocusReason);
}

// By now an accepted OK has copied the boxes into the members, so what is left in them can be
// taken out and wiped, on Cancel as well.
void ChgPwdDlg::done(int result) {
    for (QLineEdit* box : {m_currentBox, m_newBox, m_confirmBox}) {
        std::u16string left = TakeSecret(box);
        SecureWipe(left);
    }
    DeviceDialog::done(result);
}

}  // namespace cofrix::device
