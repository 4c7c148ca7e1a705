#pragma once

#include "device/shell/DeviceDialog.h"

class QCheckBox;
class QSpinBox;

namespace cofrix {
struct PasswordOptions;
}

namespace cofrix::device {

// What the item editor's password generator makes: the length and the kinds of characters.
// OK writes them into the options given; the caller stores them. OK needs one kind at least.
class GeneratorDlg : public DeviceDialog {
    Q_OBJECT

public:
    explicit GeneratorDlg(PasswordOptions& options);

    QSpinBox* Length() const { return length_; }
    QCheckBox* Lower() const { return lower_; }
    QCheckBox* Upper() const { return upper_; }
    QCheckBox* Digits() const { return digits_; }
    QCheckBox* Symbols() const { return symbols_; }
    QCheckBox* AvoidLookAlikes() const { return lookAlikes_; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void UpdateOk();

    PasswordOptions& options_;
    QSpinBox* length_;
    QCheckBox* lower_;
    QCheckBox* upper_;
    QCheckBox* digits_;
    QCheckBox* symbols_;
    QCheckBox* lookAlikes_;
};

}  // namespace cofrix::device
