#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vault/Bytes.h"

class QLabel;
class QPushButton;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

class PasswordBox;

// Asks for the master password and verifies it against the open file's header (or the open
// vault's hash after a lock). Four tries; the first three failures are announced.
class LoginForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int kAnnouncedFailures = 3;

    LoginForm(std::int32_t iVersion, platform::MessageBoxPresenter& boxes,
              QWidget* parent = nullptr);
    ~LoginForm() override;

    // What the typed password is verified against: the 32-byte check block of a 3.00 file,
    // the 16-byte hash from 3.50 on.
    Bytes CheckData;
    // Checks the typed password instead of CheckData when set: a file whose header the
    // caller reads itself.
    std::function<bool(std::u16string_view)> Accepts;
    // The accepted password; the caller takes it and wipes it.
    std::u16string Pwd;

    // Replaces the line above the password box, to say why the password is asked for.
    void SetPrompt(const QString& text);
    [[nodiscard]] QString Prompt() const;

    [[nodiscard]] int FailedAttempts() const { return m_count; }
    [[nodiscard]] PasswordBox* PasswordEntry() const { return m_box; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancel; }

private:
    void OnOk();

    std::int32_t m_version;
    int m_count = 0;
    platform::MessageBoxPresenter& m_boxes;
    QLabel* m_prompt;
    PasswordBox* m_box;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cofrix::desktop
