#include "desktop/ui/OptionForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/app/Configs.h"
#include "xml/XmlEncoding.h"

namespace cofrix::desktop {

OptionForm::OptionForm(Configs& configs, QWidget* parent) : QDialog(parent), configs_(configs) {
    setWindowTitle(QStringLiteral("Options..."));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    hidePwd_ = new QCheckBox(QStringLiteral("&Hide Password by Default"), this);
    timedLock_ = new QCheckBox(QStringLiteral("&Lock if Inactive for"), this);
    lockTime_ = new QComboBox(this);
    lockTime_->setEditable(false);
    for (int minutes : kLockMinutes) {
        lockTime_->addItem(QString::number(minutes), minutes * kMinute);
    }
    clipTime_ = new QSpinBox(this);
    clipTime_->setRange(0, kMostClipboardSeconds);
    clipTime_->setSpecialValueText(QStringLiteral("Never"));
    auto* clipLabel = new QLabel(QStringLiteral("&Clear Clipboard after"), this);
    clipLabel->setBuddy(clipTime_);
    auto* security = new QGroupBox(QStringLiteral("Security"), this);
    auto* securityLayout = new QGridLayout(security);
    securityLayout->addWidget(hidePwd_, 0, 0, 1, 3);
    securityLayout->addWidget(timedLock_, 1, 0);
    securityLayout->addWidget(lockTime_, 1, 1);
    securityLayout->addWidget(new QLabel(QStringLiteral("Minute(s)"), security), 1, 2);
    securityLayout->addWidget(clipLabel, 2, 0);
    securityLayout->addWidget(clipTime_, 2, 1);
    securityLayout->addWidget(new QLabel(QStringLiteral("Second(s)"), security), 2, 2);
    securityLayout->setColumnStretch(3, 1);

    encoding_ = new QComboBox(this);
    encoding_->setEditable(false);
    for (std::string_view entry : XmlEncoding::Types) {
        encoding_->addItem(QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size())));
    }
    auto* encodingLabel = new QLabel(QStringLiteral("&Encoding:"), this);
    encodingLabel->setBuddy(encoding_);
    auto* xml = new QGroupBox(QStringLiteral("XML Export"), this);
    auto* xmlLayout = new QHBoxLayout(xml);
    xmlLayout->addWidget(encodingLabel);
    xmlLayout->addWidget(encoding_, 1);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &OptionForm::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(security);
    layout->addWidget(xml);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A stored index outside the table shows the default entry, which OK then stores.
    const int stored = configs_.GetXmlEncoding();
    encoding_->setCurrentIndex(
        stored >= 0 && stored < encoding_->count() ? stored : XmlEncoding::kDefaultIndex);
    timedLock_->setChecked(configs_.IsTimedLock());
    hidePwd_->setChecked(configs_.IsHidePassword());
    // A stored time that is none of the entries leaves the list without a selection.
    lockTime_->setCurrentIndex(lockTime_->findData(configs_.GetLockTime()));
    lockTime_->setEnabled(timedLock_->isChecked());
    // A hand-set time between whole seconds shows rounded up, so OK never shortens it to 0.
    clipTime_->setValue(
        static_cast<int>((static_cast<std::int64_t>(configs_.GetClipboardTime()) + 999) / 1000));
    connect(timedLock_, &QCheckBox::toggled, lockTime_, &QComboBox::setEnabled);
}

std::int32_t OptionForm::ChosenLockTime() const {
    if (lockTime_->currentIndex() >= 0) {
        return lockTime_->currentData().toInt();
    }
    // Nothing chosen: a usable stored time stays; one that could never elapse properly
    // becomes the default minute.
    const std::int32_t stored = configs_.GetLockTime();
    return stored > 0 ? stored : kLockMinutes.front() * kMinute;
}

void OptionForm::OnOk() {
    configs_.SetLockTime(ChosenLockTime());
    configs_.SetClipboardTime(clipTime_->value() * 1000);
    configs_.SetXmlEncoding(static_cast<std::int16_t>(encoding_->currentIndex()));
    configs_.SetHidePassword(hidePwd_->isChecked());
    configs_.SetTimedLock(timedLock_->isChecked());
    accept();
}

}  // namespace cofrix::desktop
