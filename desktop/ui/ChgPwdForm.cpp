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
    : QDialog(parent), bNew(bNew), boxes_(boxes) {
    setWindowTitle(QStringLiteral("Change Password..."));
    setModal(true);
    if (bNew) {
        // No close button: a new vault needs its password.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

    current_ = new PasswordBox(this);
    new_ = new PasswordBox(this);
    confirm_ = new PasswordBox(this);
    currentLabel_ = new QLabel(QStringLiteral("&Current Password:"), this);
    currentLabel_->setBuddy(current_);
    auto* newLabel = new QLabel(QStringLiteral("&New Password:"), this);
    newLabel->setBuddy(new_);
    auto* confirmLabel = new QLabel(QStringLiteral("Con&firm Password:"), this);
    confirmLabel->setBuddy(confirm_);

    auto* form = new QFormLayout;
    form->addRow(currentLabel_, current_);
    form->addRow(newLabel, new_);
    form->addRow(confirmLabel, confirm_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &ChgPwdForm::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &ChgPwdForm::reject);

    if (bNew) {
        currentLabel_->setEnabled(false);
        current_->setEnabled(false);
        cancel_->setEnabled(false);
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
    current_->SetSecret(CurPwd);
    new_->SetSecret(NewPwd);
    confirm_->SetSecret(NewPwd);
    (bNew ? new_ : current_)->setFocus();
    QDialog::showEvent(event);
}

void ChgPwdForm::reject() {
    // Escape and the window manager cancel too; in creation mode there is nothing to go back to.
    if (!bNew) {
        QDialog::reject();
    }
}

void ChgPwdForm::Refuse(QStringView messageKey) {
    boxes_.show(this, AppRes::Caption(), AppRes::Text(messageKey), QMessageBox::Critical);
    new_->setFocus();
}

void ChgPwdForm::OnOk() {
    if (new_->text().isEmpty()) {
        Refuse(u"BlankPwd");
        return;
    }
    if (new_->text() != confirm_->text()) {
        Refuse(u"BadNewPwd");
        return;
    }
    SecureWipe(CurPwd);
    SecureWipe(NewPwd);
    CurPwd = current_->Secret();
    NewPwd = new_->Secret();
    current_->clear();
    new_->clear();
    confirm_->clear();
    accept();
}

}  // namespace cofrix::desktop
