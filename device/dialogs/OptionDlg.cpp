#include "device/dialogs/OptionDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"

namespace cofrix::device {

namespace {

constexpr int kMinutesOffered[] = {1, 2, 3, 5, 10, 20};
constexpr std::int32_t kMillisecondsPerMinute = 60000;

// The text of a check box that wraps onto a second line on a narrow screen; a tap on it
// toggles the box as a tap on the box's own text does.
class CheckBoxText : public QLabel {
public:
    CheckBoxText(const QString& text, QCheckBox* box, QWidget* parent)
        : QLabel(text, parent), box_(box) {
        setWordWrap(true);
        setBuddy(box);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && box_->isEnabled()) {
            box_->click();
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    QCheckBox* box_;
};

}  // namespace

OptionDlg::OptionDlg(DeviceSettings& settings)
    : DeviceDialog(LoadDeviceString(ids::kAppName), false), settings_(settings) {
    setObjectName(QStringLiteral("OptionDlg"));
    QWidget* body = Body();
    heading_ = new QLabel(QStringLiteral("Security"), body);
    auto* picture = new QLabel(body);
    picture->setObjectName(QStringLiteral("bitmap215"));
    picture->setPixmap(QIcon(QStringLiteral(":/device/icons/215.svg")).pixmap(32, 32));
    picture->setFixedSize(32, 32);

    hidePassword_ = new QCheckBox(QStringLiteral("Hide Password by Default"), body);
    hidePassword_->setObjectName(QStringLiteral("check1027"));
    lockOnSwitch_ = new QCheckBox(body);
    lockOnSwitch_->setObjectName(QStringLiteral("check1028"));
    lockOnSwitch_->setAccessibleName(QStringLiteral("Lock When Switching to Other Application"));
    auto* lockOnSwitchText = new CheckBoxText(lockOnSwitch_->accessibleName(), lockOnSwitch_, body);
    lockIfInactive_ = new QCheckBox(QStringLiteral("Lock if Inactive for"), body);
    lockIfInactive_->setObjectName(QStringLiteral("check1029"));
    lockTimes_ = new QComboBox(body);
    lockTimes_->setObjectName(QStringLiteral("box1030"));
    for (const int minutes : kMinutesOffered) {
        lockTimes_->addItem(QString::number(minutes));
    }

    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(picture);
    title->addWidget(heading_, 1);

    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(4);
    switchRow->addWidget(lockOnSwitch_, 0, Qt::AlignTop);
    switchRow->addWidget(lockOnSwitchText, 1);

    // The minutes stand under the check box's text: beside it they do not fit 240 pixels.
    auto* lockRow = new QHBoxLayout;
    lockRow->setSpacing(4);
    lockRow->addSpacing(
        style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, lockIfInactive_) +
        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, lockIfInactive_));
    lockRow->addWidget(lockTimes_);
    lockRow->addWidget(new QLabel(QStringLiteral("Minute(s)"), body));
    lockRow->addStretch(1);

    // The picture stands beside the heading rather than below it, so that the settings have
    // the screen's whole width.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addLayout(title);
    column->addWidget(hidePassword_);
    column->addLayout(switchRow);
    column->addWidget(lockIfInactive_);
    column->addLayout(lockRow);
    column->addStretch(1);

    connect(lockIfInactive_, &QCheckBox::toggled, lockTimes_, &QWidget::setEnabled);
}

void OptionDlg::OnInitDialog() {
    // The dialog font has just been put on every control; the heading stands out from it.
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    hidePassword_->setChecked(settings_.bHidePwd != 0);
    lockOnSwitch_->setChecked(settings_.bLockOnSwitch != 0);
    lockIfInactive_->setChecked(settings_.bLockIfInactive != 0);
    lockTimes_->setEnabled(settings_.bLockIfInactive != 0);
    int selected = -1;
    for (int i = 0; i < lockTimes_->count(); ++i) {
        if (kMinutesOffered[i] * kMillisecondsPerMinute == settings_.iLockTime) {
            selected = i;
        }
    }
    lockTimes_->setCurrentIndex(selected);
}

bool OptionDlg::OnOK() {
    settings_.bHidePwd = hidePassword_->isChecked() ? 1 : 0;
    settings_.bLockOnSwitch = lockOnSwitch_->isChecked() ? 1 : 0;
    settings_.bLockIfInactive = lockIfInactive_->isChecked() ? 1 : 0;
    // No entry chosen reads as 0 minutes; the lock timer takes care of that value.
    settings_.iLockTime = lockTimes_->currentText().toInt() * kMillisecondsPerMinute;
    return true;
}

QString OptionDlg::HelpTopic() const {
    return QStringLiteral("Cofrix.htm#options");
}

}  // namespace cofrix::device
