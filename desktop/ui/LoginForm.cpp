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
    : QDialog(parent), m_version(iVersion), m_boxes(boxes) {
    setWindowTitle(AppRes::Caption());
    setModal(true);

    m_box = new PasswordBox(this);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &LoginForm::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_prompt = new QLabel(QStringLiteral("Please enter the password to unlock Cofrix."), this);
    auto* right = new QVBoxLayout;
    right->addWidget(m_prompt);
    right->addWidget(m_box);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogPicture(this));
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    m_box->setFocus();
}

LoginForm::~LoginForm() {
    SecureWipe(CheckData);
    SecureWipe(Pwd);
}

void LoginForm::SetPrompt(const QString& text) {
    m_prompt->setWordWrap(true);
    m_prompt->setText(text);
}

QString LoginForm::Prompt() const {
    return m_prompt->text();
}

void LoginForm::OnOk() {
    Pwd = m_box->Secret();
    if (Accepts ? Accepts(Pwd) : HeaderAcceptsPassword(m_version, CheckData, Pwd)) {
        m_box->clear();
        accept();
        return;
    }
    SecureWipe(Pwd);
    ++m_count;
    if (m_count > kAnnouncedFailures) {
        m_box->clear();
        reject();
        return;
    }
    m_boxes.show(this, AppRes::Caption(), AppRes::Text(u"BadPwd"), QMessageBox::Warning);
    m_box->setFocus();
}

}  // namespace cofrix::desktop
