#pragma once

#include <cstdint>

#include "device/shell/DeviceDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace cofrix::device {

struct DeviceSettings;

// The three security settings and the idle time before the lock. OK, its only way out,
// writes them into the settings record; the caller applies and stores them.
class OptionDlg : public DeviceDialog {
    Q_OBJECT

public:
    explicit OptionDlg(DeviceSettings& settings);

    QCheckBox* HidePassword() const { return hidePassword_; }
    QCheckBox* LockOnSwitch() const { return lockOnSwitch_; }
    QCheckBox* LockIfInactive() const { return lockIfInactive_; }
    QComboBox* LockTimes() const { return lockTimes_; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    QString HelpTopic() const override;

private:
    DeviceSettings& settings_;
    QLabel* heading_;
    QCheckBox* hidePassword_;
    QCheckBox* lockOnSwitch_;
    QCheckBox* lockIfInactive_;
    QComboBox* lockTimes_;
};

}  // namespace cofrix::device
