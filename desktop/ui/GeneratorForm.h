#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace cofrix::platform {
class ClampingSpinBox;
}

namespace cofrix::desktop {

class Configs;

// Sets what the item editor's password generator makes: the length and the kinds of
// characters. OK stores them in the settings at once; Cancel changes nothing. A length that
// makes weak passwords is allowed, with a note beside it for as long as it is chosen.
class GeneratorForm : public QDialog {
    Q_OBJECT

public:
    explicit GeneratorForm(Configs& configs, QWidget* parent = nullptr);

    [[nodiscard]] platform::ClampingSpinBox* LengthBox() const { return m_length; }
    [[nodiscard]] QLabel* WeakNote() const { return m_weakNote; }
    [[nodiscard]] QCheckBox* LowerBox() const { return m_lower; }
    [[nodiscard]] QCheckBox* UpperBox() const { return m_upper; }
    [[nodiscard]] QCheckBox* DigitsBox() const { return m_digits; }
    [[nodiscard]] QCheckBox* SymbolsBox() const { return m_symbols; }
    [[nodiscard]] QCheckBox* LookAlikesBox() const { return m_lookAlikes; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancel; }

private:
    void OnOk();
    void UpdateOk();
    void UpdateWeakNote();

    Configs& m_configs;
    platform::ClampingSpinBox* m_length;
    QLabel* m_weakNote;
    QCheckBox* m_lower;
    QCheckBox* m_upper;
    QCheckBox* m_digits;
    QCheckBox* m_symbols;
    QCheckBox* m_lookAlikes;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cofrix::desktop
