/*
 * Builds the password dialog and turns the typed text into a key. OnOk asks the request for the
 * key, through KeyWork when that means a derivation. It then stores the key and accepts, shows an
 * error that does not count, announces a failed try, or rejects after the last one. While KeyWork
 * runs, OnOk and reject do nothing, because the derivation still uses the dialog's request and
 * OnOk's locals.
 */
#include "desktop/ui/LoginForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/app/AppRes.h"
#include "desktop/ui/KeyWork.h"
#include "desktop/ui/PasswordBox.h"
#include "platform/MessageBoxes.h"

namespace cofrix::desktop {

LoginForm::LoginForm(KeyRequest request, platform::MessageBoxPresenter& boxes, QWidget* parent)
    : QDialog(parent), m_request(std::move(request)), m_boxes(boxes) {
    setWindowTitle(AppRes::Caption());
    setModal(true);

    m_box = new PasswordBox(this);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &LoginForm::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &LoginForm::reject);

    m_prompt = new QLabel(QStringLiteral("Please enter the password to unlock Cofrix."), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->hide();
    auto* right = new QVBoxLayout;
    right->addWidget(m_prompt);
    right->addWidget(m_box);
    right->addWidget(m_status);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogPicture(this));
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    m_box->setFocus();
    // Built last, since KeyWork takes a reference to the status line and copies of the widget
    // pointers, which must be set by then.
    m_work = std::make_unique<KeyWork>(*m_status, std::vector<QWidget*>{m_box, m_ok, m_cancel});
}

LoginForm::~LoginForm() {
    // A password kept for the caller and not taken is wiped with the dialog.
    SecureWipe(Pwd);
}

void LoginForm::SetPrompt(const QString& text) {
    m_prompt->setWordWrap(true);
    m_prompt->setText(text);
}

QString LoginForm::Prompt() const {
    return m_prompt->text();
}

bool LoginForm::IsChecking() const {
    return m_work->IsRunning();
}

void LoginForm::reject() {
    // The derivation cannot be stopped half-way; Escape waits for it like the buttons do.
    if (!IsChecking()) {
        QDialog::reject();
    }
}

void LoginForm::OnOk() {
    if (IsChecking()) {
        return;
    }
    std::u16string typed = m_box->Secret();
    const WipeOnExit wipe(typed);
    std::error_code error;
    std::unique_ptr<VaultKey> key;
    if (m_request.Derives()) {
        // Run returns only after the derivation has ended, so the lambda can hold typed and error
        // by reference.
        key = m_work->Run(QStringLiteral("Checking the password..."),
                          [this, &typed, &error] { return m_request.Unlock(typed, &error); });
    } else {
        key = m_request.Unlock(typed, &error);
    }
    if (key) {
        Key = std::move(key);
        if (KeepPassword) {
            Pwd = typed;
        }
        m_box->clear();
        accept();
        return;
    }
    if (error && error != EnvelopeError::WrongPassword) {
        // Not the password's fault (no memory for the derivation, say): not counted as a try.
        m_boxes.show(this, AppRes::Caption(), QString::fromStdString(error.message()),
                     QMessageBox::Critical);
        m_box->setFocus();
        return;
    }
    // A null key without an error counts as a failed try too. With kAnnouncedFailures at 3, tries
    // 1 to 3 show the message; the fourth gives 4 > 3 and ends the dialog without one.
    ++m_count;
    if (m_count > kAnnouncedFailures) {
        m_box->clear();
        // The check is over by now, so IsChecking is false and this reject takes effect.
        reject();
        return;
    }
    m_boxes.show(this, AppRes::Caption(), AppRes::Text(u"BadPwd"), QMessageBox::Warning);
    m_box->setFocus();
}

}  // namespace cofrix::desktop
