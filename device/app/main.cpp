#include <QApplication>

#include "device/app/DeviceApp.h"
#include "device/app/DeviceStrings.h"
#include "platform/SingleInstance.h"
#include "vault/ProcessHardening.h"

int main(int argc, char** argv) {
    // Before anything secret is in memory.
    cofrix::HardenProcess();
    QApplication app(argc, argv);
    // Only the main window's close ends the program, with its own exit code.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString name = cofrix::device::LoadDeviceString(cofrix::device::ids::kAppName);
    cofrix::platform::SingleInstance instance(name);
    const std::int32_t found =
        cofrix::device::FindRunningInstance(instance, QApplication::arguments().mid(1));
    if (found != 0) {
        return found;
    }
    return cofrix::device::RunDevice(instance);
}
