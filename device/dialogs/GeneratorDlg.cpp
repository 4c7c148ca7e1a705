#include "device/dialogs/GeneratorDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "vault/PasswordGenerator.h"

namespace cofrix::device {

GeneratorDlg::GeneratorDlg(PasswordOptions& options)
    : DeviceDialog(QStringLiteral("Password"), true), options_(options) {
    setObjectName(QStringLiteral("GeneratorDlg"));
    QWidget* body = Body();
    length_ = new QSpinBox(body);
    length_->setObjectName(QStringLiteral("length"));
    length_->setRange(PasswordOptions::kMinLength, PasswordOptions::kMaxLength);
    lower_ = new QCheckBox(QStringLiteral("Lower-case letters a-z"), body);
    lower_->setObjectName(QStringLiteral("lower"));
    upper_ = new QCheckBox(QStringLiteral("Upper-case letters A-Z"), body);
    upper_->setObjectName(QStringLiteral("upper"));
    digits_ = new QCheckBox(QStringLiteral("Digits 0-9"), body);
    digits_->setObjectName(QStringLiteral("digits"));
    symbols_ = new QCheckBox(QStringLiteral("Symbols !#$%..."), body);
    symbols_->setObjectName(QStringLiteral("symbols"));
    lookAlikes_ = new QCheckBox(QStringLiteral("Avoid look-alikes (0 O, 1 l I)"), body);
    lookAlikes_->setObjectName(QStringLiteral("lookAlikes"));

    auto* lengthRow = new QHBoxLayout;
    lengthRow->setSpacing(4);
    lengthRow->addWidget(new QLabel(QStringLiteral("Length:"), body));
    lengthRow->addWidget(length_);
    lengthRow->addWidget(new QLabel(QStringLiteral("characters"), body));
    lengthRow->addStretch(1);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addLayout(lengthRow);
    for (QCheckBox* box : {lower_, upper_, digits_, symbols_}) {
        column->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &GeneratorDlg::UpdateOk);
    }
    column->addWidget(lookAlikes_);
    column->addStretch(1);
}

void GeneratorDlg::OnInitDialog() {
    length_->setValue(options_.length);
    lower_->setChecked(options_.lower);
    upper_->setChecked(options_.upper);
    digits_->setChecked(options_.digits);
    symbols_->setChecked(options_.symbols);
    lookAlikes_->setChecked(options_.avoidLookAlikes);
    UpdateOk();
}

void GeneratorDlg::UpdateOk() {
    OkButton()->setEnabled(lower_->isChecked() || upper_->isChecked() || digits_->isChecked() ||
                           symbols_->isChecked());
}

bool GeneratorDlg::OnOK() {
    PasswordOptions chosen;
    chosen.length = length_->value();
    chosen.lower = lower_->isChecked();
    chosen.upper = upper_->isChecked();
    chosen.digits = digits_->isChecked();
    chosen.symbols = symbols_->isChecked();
    chosen.avoidLookAlikes = lookAlikes_->isChecked();
    if (!chosen.AnyClass()) {
        return false;
    }
    options_ = chosen;
    return true;
}

}  // namespace cofrix::device
