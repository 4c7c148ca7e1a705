#include "desktop/ui/LoginForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/app/AppRes.h"
#include "desktop/ui/PasswordBox.h"
#include "platform/MessageBoxes.h"
#include "vault/PasswordCheck.h"

namespace cofrix::desktop {

LoginForm::LoginForm(std::int32_t iVersion, platform::MessageBoxPresenter& boxes, QWidget* parent)
    : QDialog(parent), iVersion(iVersion), boxes_(boxes) {
    setWindowTitle(AppRes::Caption());
    setModal(true);

    box_ = new PasswordBox(this);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &LoginForm::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    prompt_ = new QLabel(QStringLiteral("Please enter the password to unlock Cofrix."), this);
    auto* right = new QVBoxLayout;
    right->addWidget(prompt_);
    right->addWidget(box_);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogPicture(this));
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    box_->setFocus();
}

LoginForm::~LoginForm() {
    SecureWipe(CheckData);
    SecureWipe(Pwd);
}

void LoginForm::SetPrompt(const QString& text) {
    prompt_->setWordWrap(true);
    prompt_->setText(text);
}

QString LoginForm::Prompt() const {
    return prompt_->text();
}

void LoginForm::OnOk() {
    Pwd = box_->Secret();
    if (Accepts ? Accepts(Pwd) : HeaderAcceptsPassword(iVersion, CheckData, Pwd)) {
        box_->clear();
        accept();
        return;
    }
    SecureWipe(Pwd);
    ++iCount;
    if (iCount > kAnnouncedFailures) {
        box_->clear();
        reject();
        return;
    }
    boxes_.show(this, AppRes::Caption(), AppRes::Text(u"BadPwd"), QMessageBox::Warning);
    box_->setFocus();
}

}  // namespace cofrix::desktop
