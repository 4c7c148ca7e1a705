#include "desktop/ui/GeneratorForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/app/Configs.h"

namespace cofrix::desktop {

GeneratorForm::GeneratorForm(Configs& configs, QWidget* parent)
    : QDialog(parent), configs_(configs) {
    setWindowTitle(QStringLiteral("Password Options..."));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    length_ = new QSpinBox(this);
    length_->setRange(PasswordOptions::kMinLength, PasswordOptions::kMaxLength);
    auto* lengthLabel = new QLabel(QStringLiteral("&Length:"), this);
    lengthLabel->setBuddy(length_);
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(lengthLabel);
    lengthRow->addWidget(length_);
    lengthRow->addWidget(new QLabel(QStringLiteral("characters"), this));
    lengthRow->addStretch(1);

    auto* kinds = new QGroupBox(QStringLiteral("Characters"), this);
    lower_ = new QCheckBox(QStringLiteral("Lo&wer-case letters (a-z)"), kinds);
    upper_ = new QCheckBox(QStringLiteral("&Upper-case letters (A-Z)"), kinds);
    digits_ = new QCheckBox(QStringLiteral("&Digits (0-9)"), kinds);
    symbols_ = new QCheckBox(QStringLiteral("&Symbols (!#$%...)"), kinds);
    lookAlikes_ =
        new QCheckBox(QStringLiteral("&Avoid look-alikes (0 O o, 1 l I |, quotes)"), kinds);
    auto* kindsLayout = new QVBoxLayout(kinds);
    for (QCheckBox* box : {lower_, upper_, digits_, symbols_}) {
        kindsLayout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &GeneratorForm::UpdateOk);
    }
    kindsLayout->addSpacing(4);
    kindsLayout->addWidget(lookAlikes_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &GeneratorForm::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lengthRow);
    layout->addWidget(kinds);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const PasswordOptions& options = configs_.GetGeneratorOptions();
    length_->setValue(options.length);
    lower_->setChecked(options.lower);
    upper_->setChecked(options.upper);
    digits_->setChecked(options.digits);
    symbols_->setChecked(options.symbols);
    lookAlikes_->setChecked(options.avoidLookAlikes);
    UpdateOk();
}

void GeneratorForm::UpdateOk() {
    // A password needs at least one kind of character.
    ok_->setEnabled(lower_->isChecked() || upper_->isChecked() || digits_->isChecked() ||
                    symbols_->isChecked());
}

void GeneratorForm::OnOk() {
    PasswordOptions options;
    options.length = length_->value();
    options.lower = lower_->isChecked();
    options.upper = upper_->isChecked();
    options.digits = digits_->isChecked();
    options.symbols = symbols_->isChecked();
    options.avoidLookAlikes = lookAlikes_->isChecked();
    configs_.SetGeneratorOptions(options);
    // Kept even if the program ends without its closing steps; a failed write costs only
    // these choices at the next start.
    configs_.SaveGeneratorOptions();
    accept();
}

}  // namespace cofrix::desktop
