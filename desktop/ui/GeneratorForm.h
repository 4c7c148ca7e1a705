#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace cofrix::desktop {

class Configs;

// Sets what the item editor's password generator makes: the length and the kinds of
// characters. OK stores them in the settings at once; Cancel changes nothing.
class GeneratorForm : public QDialog {
    Q_OBJECT

public:
    explicit GeneratorForm(Configs& configs, QWidget* parent = nullptr);

    QSpinBox* LengthBox() const { return length_; }
    QCheckBox* LowerBox() const { return lower_; }
    QCheckBox* UpperBox() const { return upper_; }
    QCheckBox* DigitsBox() const { return digits_; }
    QCheckBox* SymbolsBox() const { return symbols_; }
    QCheckBox* LookAlikesBox() const { return lookAlikes_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void OnOk();
    void UpdateOk();

    Configs& configs_;
    QSpinBox* length_;
    QCheckBox* lower_;
    QCheckBox* upper_;
    QCheckBox* digits_;
    QCheckBox* symbols_;
    QCheckBox* lookAlikes_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace cofrix::desktop
