#pragma once

#include <cstdint>

#include "device/shell/DeviceDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace cofrix::platform {
class ClampingSpinBox;
}  // namespace cofrix::platform

namespace cofrix::device {

struct DeviceSettings;

// The three security settings, the idle time before the lock and the time a copied value
// stays on the clipboard. OK, its only way out,
// writes them into the settings record; the caller applies and stores them.
class OptionDlg : public DeviceDialog {
    Q_OBJECT

public:
    explicit OptionDlg(DeviceSettings& settings);

    [[nodiscard]] QCheckBox* HidePassword() const { return m_hidePassword; }
    [[nodiscard]] QCheckBox* LockOnSwitch() const { return m_lockOnSwitch; }
    [[nodiscard]] QCheckBox* LockIfInactive() const { return m_lockIfInactive; }
    [[nodiscard]] QComboBox* LockTimes() const { return m_lockTimes; }
    [[nodiscard]] platform::ClampingSpinBox* ClipboardSeconds() const { return m_clipboardSeconds; }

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
    platform::ClampingSpinBox* m_clipboardSeconds;
};

}  // namespace cofrix::device
