#pragma once

#include "device/shell/DeviceDialog.h"

class QCheckBox;
class QLabel;

namespace cofrix {
struct PasswordOptions;
}

namespace cofrix::platform {
class ClampingSpinBox;
}

namespace cofrix::device {

// What the item editor's password generator makes: the length and the kinds of characters.
// OK writes them into the options given; the caller stores them. OK needs one kind at least.
// A length that makes weak passwords is allowed, with a note under it while it is chosen.
class GeneratorDlg : public DeviceDialog {
    Q_OBJECT

public:
    explicit GeneratorDlg(PasswordOptions& options);

    [[nodiscard]] platform::ClampingSpinBox* Length() const { return m_length; }
    [[nodiscard]] QLabel* WeakNote() const { return m_weakNote; }
    [[nodiscard]] QCheckBox* Lower() const { return m_lower; }
    [[nodiscard]] QCheckBox* Upper() const { return m_upper; }
    [[nodiscard]] QCheckBox* Digits() const { return m_digits; }
    [[nodiscard]] QCheckBox* Symbols() const { return m_symbols; }
    [[nodiscard]] QCheckBox* AvoidLookAlikes() const { return m_lookAlikes; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void UpdateOk();
    void UpdateWeakNote();

    PasswordOptions& m_options;
    platform::ClampingSpinBox* m_length;
    QLabel* m_weakNote;
    QCheckBox* m_lower;
    QCheckBox* m_upper;
    QCheckBox* m_digits;
    QCheckBox* m_symbols;
    QCheckBox* m_lookAlikes;
};

}  // namespace cofrix::device
