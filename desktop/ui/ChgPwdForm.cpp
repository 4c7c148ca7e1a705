/*
 * Collects a new master password, typed twice, and in change mode the current one. OK works in a
 * fixed order: blank, mismatch, current password, then key making. The first step that fails shows
 * its message and leaves the dialog open. Only when all have passed are the boxes cleared and the
 * dialog accepted, with the results in the public fields. While m_work is running, OK and reject
 * do nothing.
 */
#include "desktop/ui/ChgPwdForm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/app/AppRes.h"
#include "desktop/ui/KeyWork.h"
#include "desktop/ui/PasswordBox.h"
#include "platform/MessageBoxes.h"
#include "vault/Bytes.h"

namespace cofrix::desktop {

ChgPwdForm::ChgPwdForm(bool bNew, platform::MessageBoxPresenter& boxes, QWidget* parent)
    : QDialog(parent), m_creation(bNew), m_boxes(boxes) {
    setWindowTitle(QStringLiteral("Change Password..."));
    setModal(true);
    if (bNew) {
        // No close button: a new vault needs its password.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

    m_current = new PasswordBox(this);
    m_new = new PasswordBox(this);
    m_confirm = new PasswordBox(this);
    m_currentLabel = new QLabel(QStringLiteral("&Current Password:"), this);
    m_currentLabel->setBuddy(m_current);
    auto* newLabel = new QLabel(QStringLiteral("&New Password:"), this);
    newLabel->setBuddy(m_new);
    auto* confirmLabel = new QLabel(QStringLiteral("Con&firm Password:"), this);
    confirmLabel->setBuddy(m_confirm);

    auto* form = new QFormLayout;
    form->addRow(m_currentLabel, m_current);
    form->addRow(newLabel, m_new);
    form->addRow(confirmLabel, m_confirm);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ChgPwdForm::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &ChgPwdForm::reject);

    if (bNew) {
        m_currentLabel->setEnabled(false);
        m_current->setEnabled(false);
        m_cancel->setEnabled(false);
    }

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->hide();
    auto* fields = new QVBoxLayout;
    fields->addLayout(form);
    fields->addWidget(m_status);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogPicture(this));
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(400);
    // Built last because it is given the status line and the input widgets, which must exist by
    // then.
    m_work = std::make_unique<KeyWork>(
        *m_status, std::vector<QWidget*>{m_current, m_new, m_confirm, m_ok, m_cancel});
}

// CurPwd and NewPwd are filled before the later steps of OK can fail, so they may hold passwords
// even if the dialog was never accepted.
ChgPwdForm::~ChgPwdForm() {
    SecureWipe(CurPwd);
    SecureWipe(NewPwd);
}

// Both new-password boxes are filled from NewPwd, so showing the dialog again after OK brings back
// a matching pair although the boxes were cleared.
void ChgPwdForm::showEvent(QShowEvent* event) {
    m_current->SetSecret(CurPwd);
    m_new->SetSecret(NewPwd);
    m_confirm->SetSecret(NewPwd);
    (m_creation ? m_new : m_current)->setFocus();
    QDialog::showEvent(event);
}

void ChgPwdForm::reject() {
    // Escape and the window manager cancel too; in creation mode there is nothing to go back
    // to, and a derivation under way cannot be stopped.
    if (!m_creation && !m_work->IsRunning()) {
        QDialog::reject();
    }
}

// For faults in the new password, hence the focus on its box; a wrong current password is handled
// in OnOk, which sends the focus to that box instead.
void ChgPwdForm::Refuse(QStringView messageKey) {
    m_boxes.show(this, AppRes::Caption(), AppRes::Text(messageKey), QMessageBox::Critical);
    m_new->setFocus();
}

void ChgPwdForm::OnOk() {
    // A second OK during the key making would wipe and replace NewPwd while MakeKey may still be
    // reading it.
    if (m_work->IsRunning()) {
        return;
    }
    if (m_new->text().isEmpty()) {
        Refuse(u"BlankPwd");
        return;
    }
    if (m_new->text() != m_confirm->text()) {
        Refuse(u"BadNewPwd");
        return;
    }
    // Wiped before the assignment, which might otherwise free a buffer that still holds the
    // previous attempt.
    SecureWipe(CurPwd);
    SecureWipe(NewPwd);
    CurPwd = m_current->Secret();
    NewPwd = m_new->Secret();
    // With no check set, any current password passes.
    if (AcceptsCurrent && !AcceptsCurrent(CurPwd)) {
        m_boxes.show(this, AppRes::Caption(), AppRes::Text(u"BadPwd"), QMessageBox::Critical);
        m_current->setFocus();
        return;
    }
    if (MakeKey) {
        std::error_code error;
        // The lambda refers to NewPwd and the local error; Run returns the finished key, so error
        // can be read right after it. A null key means failure.
        NewKey = m_work->Run(QStringLiteral("Making the keys of the new password..."),
                             [this, &error] { return MakeKey(NewPwd, error); });
        if (!NewKey) {
            m_boxes.show(this, AppRes::Caption(), QString::fromStdString(error.message()),
                         QMessageBox::Critical);
            m_new->setFocus();
            return;
        }
    }
    m_current->clear();
    m_new->clear();
    m_confirm->clear();
    accept();
}

}  // namespace cofrix::desktop
