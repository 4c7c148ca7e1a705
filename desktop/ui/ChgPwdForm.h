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

    bool IsCreation() const { return bNew; }
    PasswordBox* CurrentEntry() const { return current_; }
    PasswordBox* NewEntry() const { return new_; }
    PasswordBox* ConfirmEntry() const { return confirm_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOk();
    void Refuse(QStringView messageKey);

    bool bNew;
    platform::MessageBoxPresenter& boxes_;
    PasswordBox* current_;
    PasswordBox* new_;
    PasswordBox* confirm_;
    QLabel* currentLabel_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace cofrix::desktop
