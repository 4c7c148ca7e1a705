#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

class PasswordBox;

// Asks for a new master password twice and, when changing it, for the current one. It checks
// only its own rules (not blank, confirmed); the caller checks the current password. In
// creation mode the user can leave it only with a valid new password.
class ChgPwdForm : public QDialog {
    Q_OBJECT

public:
    ChgPwdForm(bool bNew, platform::MessageBoxPresenter& boxes, QWidget* parent = nullptr);
    ~ChgPwdForm() override;

    // Filled on OK and put back into the boxes whenever the dialog is shown; the caller
    // wipes them after use.
    std::u16string CurPwd;
    std::u16string NewPwd;

    [[nodiscard]] bool IsCreation() const { return m_creation; }
    [[nodiscard]] PasswordBox* CurrentEntry() const { return m_current; }
    [[nodiscard]] PasswordBox* NewEntry() const { return m_new; }
    [[nodiscard]] PasswordBox* ConfirmEntry() const { return m_confirm; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancel; }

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
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cofrix::desktop
