/*
 * Builds the options dialog, fills it from the configuration and writes the choices back when OK
 * is pressed. The constructor creates the controls first and loads the stored values afterwards,
 * because the lists must have their entries before one can be selected. Nothing is written while
 * the user edits: OnOk stores all five settings together, and Cancel leaves the configuration
 * untouched. The dialog keeps a reference to the configuration, which must therefore outlive it.
 */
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
#include "platform/SecretClipboard.h"
#include "xml/XmlEncoding.h"

namespace cofrix::desktop {

OptionForm::OptionForm(Configs& configs, QWidget* parent) : QDialog(parent), m_configs(configs) {
    setWindowTitle(QStringLiteral("Options..."));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_hidePwd = new QCheckBox(QStringLiteral("&Hide Password by Default"), this);
    m_timedLock = new QCheckBox(QStringLiteral("&Lock if Inactive for"), this);
    m_lockTime = new QComboBox(this);
    m_lockTime->setEditable(false);
    for (int minutes : kLockMinutes) {
        // The entry shows the minutes but carries the time in the configuration's unit. That lets
        // findData look up a stored time directly and ChosenLockTime return the entry's data
        // unconverted.
        m_lockTime->addItem(QString::number(minutes), minutes * kMinute);
    }
    m_clipTime = new QSpinBox(this);
    m_clipTime->setRange(0, platform::SecretClipboard::kMostDelaySeconds);
    // A spin box shows this text in place of its minimum, so a value of 0 reads as "Never".
    m_clipTime->setSpecialValueText(QStringLiteral("Never"));
    auto* clipLabel = new QLabel(QStringLiteral("&Clear Clipboard after"), this);
    clipLabel->setBuddy(m_clipTime);
    auto* security = new QGroupBox(QStringLiteral("Security"), this);
    auto* securityLayout = new QGridLayout(security);
    securityLayout->addWidget(m_hidePwd, 0, 0, 1, 3);
    securityLayout->addWidget(m_timedLock, 1, 0);
    securityLayout->addWidget(m_lockTime, 1, 1);
    securityLayout->addWidget(new QLabel(QStringLiteral("Minute(s)"), security), 1, 2);
    securityLayout->addWidget(clipLabel, 2, 0);
    securityLayout->addWidget(m_clipTime, 2, 1);
    securityLayout->addWidget(new QLabel(QStringLiteral("Second(s)"), security), 2, 2);
    securityLayout->setColumnStretch(3, 1);

    m_encoding = new QComboBox(this);
    m_encoding->setEditable(false);
    for (std::string_view entry : XmlEncoding::Types) {
        // Entries keep the table's order, because the position in the list is what gets stored.
        // The length is passed along since a string_view need not end in a null character.
        m_encoding->addItem(
            QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size())));
    }
    auto* encodingLabel = new QLabel(QStringLiteral("&Encoding:"), this);
    encodingLabel->setBuddy(m_encoding);
    auto* xml = new QGroupBox(QStringLiteral("XML Export"), this);
    auto* xmlLayout = new QHBoxLayout(xml);
    xmlLayout->addWidget(encodingLabel);
    xmlLayout->addWidget(m_encoding, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &OptionForm::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(security);
    layout->addWidget(xml);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A stored index outside the table shows the default entry, which OK then stores.
    const int stored = m_configs.GetXmlEncoding();
    m_encoding->setCurrentIndex(
        stored >= 0 && stored < m_encoding->count() ? stored : XmlEncoding::kDefaultIndex);
    m_timedLock->setChecked(m_configs.IsTimedLock());
    m_hidePwd->setChecked(m_configs.IsHidePassword());
    // A stored time that is none of the entries leaves the list without a selection.
    m_lockTime->setCurrentIndex(m_lockTime->findData(m_configs.GetLockTime()));
    // Set by hand because the toggled connection is made only at the end, after the box already
    // has its stored state.
    m_lockTime->setEnabled(m_timedLock->isChecked());
    // A hand-set time between whole seconds shows rounded up, so OK never shortens it to 0.
    m_clipTime->setValue(
        static_cast<int>((static_cast<std::int64_t>(m_configs.GetClipboardTime()) + 999) / 1000));
    connect(m_timedLock, &QCheckBox::toggled, m_lockTime, &QComboBox::setEnabled);
}

// findData gives -1 for a stored time not in the list, so the index can be negative here. Such a
// time, if positive, survives OK unchanged; zero or a negative one is replaced by the first
// entry's time.
std::int32_t OptionForm::ChosenLockTime() const {
    if (m_lockTime->currentIndex() >= 0) {
        return m_lockTime->currentData().toInt();
    }
    // Nothing chosen: a usable stored time stays; one that could never elapse properly
    // becomes the default minute.
    const std::int32_t stored = m_configs.GetLockTime();
    return stored > 0 ? stored : kLockMinutes.front() * kMinute;
}

void OptionForm::OnOk() {
    // The lock time is stored even when the timed lock is off: disabling the list does not clear
    // its selection, so the choice is still there when the lock is turned on again.
    m_configs.SetLockTime(ChosenLockTime());
    m_configs.SetClipboardTime(m_clipTime->value() * 1000);
    m_configs.SetXmlEncoding(static_cast<std::int16_t>(m_encoding->currentIndex()));
    m_configs.SetHidePassword(m_hidePwd->isChecked());
    m_configs.SetTimedLock(m_timedLock->isChecked());
    accept();
}

}  // namespace cofrix::desktop
