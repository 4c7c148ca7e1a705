#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "vault/VaultKey.h"

class QLabel;
class QPushButton;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

class KeyWork;
class PasswordBox;

// Asks for the master password and checks it against a file's header (or the open vault's
// keys after a lock), off the interface thread when that derives a key. Four tries; the first
// three failures are announced.
class LoginForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int kAnnouncedFailures = 3;

    LoginForm(KeyRequest request, platform::MessageBoxPresenter& boxes, QWidget* parent = nullptr);
    ~LoginForm() override;

    // The keys the accepted password gave; the caller takes them.
    std::unique_ptr<VaultKey> Key;
    // When set, the accepted password is kept in Pwd too; the caller takes it and wipes it.
    bool KeepPassword = false;
    std::u16string Pwd;

    // Replaces the line above the password box, to say why the password is asked for.
    void SetPrompt(const QString& text);
    [[nodiscard]] QString Prompt() const;

    [[nodiscard]] int FailedAttempts() const { return m_count; }
    // Whether a typed password is being checked right now.
    [[nodiscard]] bool IsChecking() const;
    [[nodiscard]] PasswordBox* PasswordEntry() const { return m_box; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancel; }
    [[nodiscard]] QLabel* StatusLine() const { return m_status; }

    void reject() override;

private:
    void OnOk();

    KeyRequest m_request;
    int m_count = 0;
    platform::MessageBoxPresenter& m_boxes;
    QLabel* m_prompt;
    PasswordBox* m_box;
    QLabel* m_status;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::unique_ptr<KeyWork> m_work;
};

}  // namespace cofrix::desktop
