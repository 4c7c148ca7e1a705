#include "desktop/ui/ChgPwdForm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/app/AppRes.h"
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

    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogPicture(this));
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(400);
}

ChgPwdForm::~ChgPwdForm() {
    SecureWipe(CurPwd);
    SecureWipe(NewPwd);
}

void ChgPwdForm::showEvent(QShowEvent* event) {
    m_current->SetSecret(CurPwd);
    m_new->SetSecret(NewPwd);
    m_confirm->SetSecret(NewPwd);
    (m_creation ? m_new : m_current)->setFocus();
    QDialog::showEvent(event);
}

void ChgPwdForm::reject() {
    // Escape and the window manager cancel too; in creation mode there is nothing to go back to.
    if (!m_creation) {
        QDialog::reject();
    }
}

void ChgPwdForm::Refuse(QStringView messageKey) {
    m_boxes.show(this, AppRes::Caption(), AppRes::Text(messageKey), QMessageBox::Critical);
    m_new->setFocus();
}

void ChgPwdForm::OnOk() {
    if (m_new->text().isEmpty()) {
        Refuse(u"BlankPwd");
        return;
    }
    if (m_new->text() != m_confirm->text()) {
        Refuse(u"BadNewPwd");
        return;
    }
    SecureWipe(CurPwd);
    SecureWipe(NewPwd);
    CurPwd = m_current->Secret();
    NewPwd = m_new->Secret();
    m_current->clear();
    m_new->clear();
    m_confirm->clear();
    accept();
}

}  // namespace cofrix::desktop
