#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "vault/VaultKey.h"

class QLabel;
class QPushButton;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

class KeyWork;
class PasswordBox;

// Asks for a new master password twice and, when changing it, for the current one. It checks
// its own rules (not blank, confirmed) and, through AcceptsCurrent, the current password; with
// MakeKey it then makes the new password's keys before it closes. In creation mode the user
// can leave it only with a valid new password.
class ChgPwdForm : public QDialog {
    Q_OBJECT

public:
    ChgPwdForm(bool bNew, platform::MessageBoxPresenter& boxes, QWidget* parent = nullptr);
    ~ChgPwdForm() override;

    // Filled on OK and put back into the boxes whenever the dialog is shown; the caller
    // wipes them after use.
    std::u16string CurPwd;
    std::u16string NewPwd;
    // When set, OK is refused (with the text left for correcting) unless it accepts the
    // current password.
    std::function<bool(std::u16string_view)> AcceptsCurrent;
    // When set, OK runs it on the new password off the interface thread, showing that it is
    // working, and the dialog closes with the keys in NewKey (stays up, the error shown, when
    // none came).
    std::function<std::unique_ptr<VaultKey>(std::u16string_view, std::error_code&)> MakeKey;
    std::unique_ptr<VaultKey> NewKey;

    [[nodiscard]] bool IsCreation() const { return m_creation; }
    [[nodiscard]] PasswordBox* CurrentEntry() const { return m_current; }
    [[nodiscard]] PasswordBox* NewEntry() const { return m_new; }
    [[nodiscard]] PasswordBox* ConfirmEntry() const { return m_confirm; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancel; }
    [[nodiscard]] QLabel* StatusLine() const { return m_status; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOk();
    void Refuse(QStringView messageKey);

    bool m_creation;
    platform::MessageBoxPresenter& m_boxes;
    PasswordBox* m_current;
    PasswordBox* m_new;
    PasswordBox* m_confirm;
    QLabel* m_currentLabel;
    QLabel* m_status;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::unique_ptr<KeyWork> m_work;
};

}  // namespace cofrix::desktop
