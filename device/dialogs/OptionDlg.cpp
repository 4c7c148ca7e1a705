#include "device/dialogs/OptionDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "platform/ClampingSpinBox.h"
#include "platform/SecretClipboard.h"

namespace cofrix::device {

namespace {

constexpr int kMinutesOffered[] = {1, 2, 3, 5, 10, 20};
constexpr std::int32_t kMillisecondsPerMinute = 60000;
constexpr std::int32_t kMillisecondsPerSecond = 1000;

// The text of a check box that wraps onto a second line on a narrow screen; a tap on it
// toggles the box as a tap on the box's own text does.
class CheckBoxText : public QLabel {
public:
    CheckBoxText(const QString& text, QCheckBox* box, QWidget* parent)
        : QLabel(text, parent), m_box(box) {
        setWordWrap(true);
        setBuddy(box);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && m_box->isEnabled()) {
            m_box->click();
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    QCheckBox* m_box;
};

}  // namespace

OptionDlg::OptionDlg(DeviceSettings& settings)
    : DeviceDialog(LoadDeviceString(ids::kAppName), false), m_settings(settings) {
    setObjectName(QStringLiteral("OptionDlg"));
    QWidget* body = Body();
    m_heading = new QLabel(QStringLiteral("Security"), body);
    auto* picture = new QLabel(body);
    picture->setObjectName(QStringLiteral("bitmap215"));
    picture->setPixmap(QIcon(QStringLiteral(":/device/icons/215.svg")).pixmap(32, 32));
    picture->setFixedSize(32, 32);

    m_hidePassword = new QCheckBox(QStringLiteral("Hide Password by Default"), body);
    m_hidePassword->setObjectName(QStringLiteral("check1027"));
    m_lockOnSwitch = new QCheckBox(body);
    m_lockOnSwitch->setObjectName(QStringLiteral("check1028"));
    m_lockOnSwitch->setAccessibleName(QStringLiteral("Lock When Switching to Other Application"));
    auto* lockOnSwitchText =
        new CheckBoxText(m_lockOnSwitch->accessibleName(), m_lockOnSwitch, body);
    m_lockIfInactive = new QCheckBox(QStringLiteral("Lock if Inactive for"), body);
    m_lockIfInactive->setObjectName(QStringLiteral("check1029"));
    m_lockTimes = new QComboBox(body);
    m_lockTimes->setObjectName(QStringLiteral("box1030"));
    for (const int minutes : kMinutesOffered) {
        m_lockTimes->addItem(QString::number(minutes));
    }
    auto* clipboardLabel = new QLabel(QStringLiteral("Clear Clipboard after"), body);
    m_clipboardSeconds = new platform::ClampingSpinBox(body);
    m_clipboardSeconds->setObjectName(QStringLiteral("clipboardSeconds"));
    m_clipboardSeconds->setRange(0, platform::SecretClipboard::kMostDelaySeconds);
    m_clipboardSeconds->setSpecialValueText(QStringLiteral("Never"));
    clipboardLabel->setBuddy(m_clipboardSeconds);

    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(picture);
    title->addWidget(m_heading, 1);

    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(4);
    switchRow->addWidget(m_lockOnSwitch, 0, Qt::AlignTop);
    switchRow->addWidget(lockOnSwitchText, 1);

    // The minutes stand under the check box's text: beside it they do not fit 240 pixels.
    auto* lockRow = new QHBoxLayout;
    lockRow->setSpacing(4);
    lockRow->addSpacing(
        style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_lockIfInactive) +
        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_lockIfInactive));
    lockRow->addWidget(m_lockTimes);
    lockRow->addWidget(new QLabel(QStringLiteral("Minute(s)"), body));
    lockRow->addStretch(1);

    // The seconds stand under their label, as the minutes do.
    auto* clipboardRow = new QHBoxLayout;
    clipboardRow->setSpacing(4);
    // Wide enough for a finger and for "Never".
    clipboardRow->addWidget(m_clipboardSeconds, 1);
    clipboardRow->addWidget(new QLabel(QStringLiteral("Second(s)"), body));

    // The picture stands beside the heading rather than below it, so that the settings have
    // the screen's whole width.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addLayout(title);
    column->addWidget(m_hidePassword);
    column->addLayout(switchRow);
    column->addWidget(m_lockIfInactive);
    column->addLayout(lockRow);
    column->addWidget(clipboardLabel);
    column->addLayout(clipboardRow);
    column->addStretch(1);

    connect(m_lockIfInactive, &QCheckBox::toggled, m_lockTimes, &QWidget::setEnabled);
}

void OptionDlg::OnInitDialog() {
    // The dialog font has just been put on every control; the heading stands out from it.
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_hidePassword->setChecked(m_settings.bHidePwd != 0);
    m_lockOnSwitch->setChecked(m_settings.bLockOnSwitch != 0);
    m_lockIfInactive->setChecked(m_settings.bLockIfInactive != 0);
    m_lockTimes->setEnabled(m_settings.bLockIfInactive != 0);
    int selected = -1;
    for (int i = 0; i < m_lockTimes->count(); ++i) {
        if (kMinutesOffered[i] * kMillisecondsPerMinute == m_settings.iLockTime) {
            selected = i;
        }
    }
    m_lockTimes->setCurrentIndex(selected);
    // Shown in whole seconds, a part of one counting as one.
    const std::int64_t delay = std::max<std::int64_t>(m_settings.iClipboardTime, 0);
    m_clipboardSeconds->setValue(
        static_cast<int>((delay + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond));
}

bool OptionDlg::OnOK() {
    m_settings.bHidePwd = m_hidePassword->isChecked() ? 1 : 0;
    m_settings.bLockOnSwitch = m_lockOnSwitch->isChecked() ? 1 : 0;
    m_settings.bLockIfInactive = m_lockIfInactive->isChecked() ? 1 : 0;
    // No entry chosen reads as 0 minutes; the lock timer takes care of that value.
    m_settings.iLockTime = m_lockTimes->currentText().toInt() * kMillisecondsPerMinute;
    m_settings.iClipboardTime = m_clipboardSeconds->TypedValue() * kMillisecondsPerSecond;
    return true;
}

QString OptionDlg::HelpTopic() const {
    return QStringLiteral("Cofrix.htm#options");
}

}  // namespace cofrix::device
