#pragma once

#include "device/shell/DeviceDialog.h"

namespace cofrix::device {

// The program's icon, name and version.
class DeviceAboutDlg : public DeviceDialog {
    Q_OBJECT

public:
    DeviceAboutDlg();

    // Escape closes it too.
    void reject() override;
};

}  // namespace cofrix::device
