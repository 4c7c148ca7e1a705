#pragma once

#include <string>

#include "device/shell/DeviceDialog.h"

class QLabel;
class QLineEdit;

namespace cofrix::device {

class Keypad;

// Asks for the master password, with a number pad for numeric passwords. The object keeps
// the text between runs, so a second attempt opens with the previous entry.
class UnlockDlg : public DeviceDialog {
    Q_OBJECT

public:
    static constexpr int kMaxPasswordLength = 16;

    UnlockDlg();
    ~UnlockDlg() override;

    [[nodiscard]] const std::u16string& Password() const { return m_password; }
    void SetPassword(std::u16string password);
    // Says why the password is asked for, in place of the unlock sentence.
    void SetPrompt(const QString& text);

    [[nodiscard]] QLineEdit* PasswordBox() const { return m_passwordBox; }
    [[nodiscard]] Keypad* KeypadPanel() const { return m_keypad; }

    void done(int result) override;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    std::u16string m_password;
    QLabel* m_prompt;
    QLineEdit* m_passwordBox;
    Keypad* m_keypad;
};

}  // namespace cofrix::device
