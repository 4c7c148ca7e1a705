#pragma once

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "device/shell/DeviceDialog.h"
#include "vault/VaultKey.h"

class QLabel;
class QLineEdit;

namespace cofrix::device {

class Keypad;
class WorkingNote;

// Asks for the master password, with a number pad for numeric passwords. The object keeps
// the text between runs, so a second attempt opens with the previous entry. Given a request,
// OK checks the password against it off the interface thread (a protected file's derivation
// takes a while), saying so meanwhile, and the dialog closes with the keys it gave: none for
// a wrong password, which the caller counts and tells.
class UnlockDlg : public DeviceDialog {
    Q_OBJECT

public:
    static constexpr int kMaxPasswordLength = 16;

    UnlockDlg();
    ~UnlockDlg() override;

    [[nodiscard]] const std::u16string& Password() const { return m_password; }
    void SetPassword(std::u16string password);
    // The password typed, leaving the dialog without it.
    [[nodiscard]] std::u16string TakePassword();
    void WipePassword() { SetPassword({}); }
    // Says why the password is asked for, in place of the unlock sentence.
    void SetPrompt(const QString& text);
    void SetRequest(KeyRequest request) { m_request = std::move(request); }

    // After an accepted run with a request: the keys of the password, or null with KeyError()
    // saying why (EnvelopeError::WrongPassword for a wrong one).
    [[nodiscard]] std::unique_ptr<VaultKey> TakeKey() { return std::move(m_key); }
    [[nodiscard]] std::error_code KeyError() const { return m_keyError; }
    // A check is running.
    [[nodiscard]] bool IsChecking() const;

    [[nodiscard]] QLineEdit* PasswordBox() const { return m_passwordBox; }
    [[nodiscard]] Keypad* KeypadPanel() const { return m_keypad; }

    void done(int result) override;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    std::u16string m_password;
    std::optional<KeyRequest> m_request;
    std::unique_ptr<VaultKey> m_key;
    std::error_code m_keyError;
    QLabel* m_prompt;
    std::unique_ptr<WorkingNote> m_working;
    QLineEdit* m_passwordBox;
    Keypad* m_keypad;
};

}  // namespace cofrix::device
