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

    [[nodiscard]] QCheckBox* HidePassword() const { return m_hidePassword; }
    [[nodiscard]] QCheckBox* LockOnSwitch() const { return m_lockOnSwitch; }
    [[nodiscard]] QCheckBox* LockIfInactive() const { return m_lockIfInactive; }
    [[nodiscard]] QComboBox* LockTimes() const { return m_lockTimes; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    [[nodiscard]] QString HelpTopic() const override;

private:
    DeviceSettings& m_settings;
    QLabel* m_heading;
    QCheckBox* m_hidePassword;
    QCheckBox* m_lockOnSwitch;
    QCheckBox* m_lockIfInactive;
    QComboBox* m_lockTimes;
};

}  // namespace cofrix::device
