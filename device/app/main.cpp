#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include "device/app/DeviceApp.h"
#include "device/shell/DeviceStrings.h"
#include "platform/CommandLine.h"
#include "platform/SingleInstance.h"
#include "platform/WaylandInput.h"
#include "vault/ProcessHardening.h"

namespace {

// --help and --version; any other argument is only handed to a running copy, as before.
cofrix::platform::CommandLineAnswer ReadOptions() {
    QCoreApplication::setApplicationName(QStringLiteral("cofrix-device"));
    QCoreApplication::setApplicationVersion(QStringLiteral(COFRIX_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cofrix, the small-screen handheld program: card numbers, PINs, passwords "
                       "and notes in one encrypted data file,\nCXData3.pnd in your documents "
                       "folder (a new vault is made there when there is none)."));
    return cofrix::platform::ReadCommandLine(parser, QCoreApplication::arguments(), false, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything secret is in memory.
    cofrix::HardenProcessOrWarn("cofrix-device");
    if (cofrix::platform::AsksForTextOnly(argc, argv)) {
        QCoreApplication text(argc, argv);
        const cofrix::platform::CommandLineAnswer answer = ReadOptions();
        (void)cofrix::platform::PrintAnswer(answer);
        return answer.exitCode;
    }
    cofrix::platform::AvoidSeatlessTextInput();
    QApplication app(argc, argv);
    ReadOptions();
    // Only the main window's close ends the program, with its own exit code.
    QApplication::setQuitOnLastWindowClosed(false);
    // The menu entry's name ties the windows to it, and every window has the program's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.cofrix.Handheld"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/device/icons/128.svg")));

    const QString name = cofrix::device::LoadDeviceString(cofrix::device::ids::kAppName);
    cofrix::platform::SingleInstance instance(name);
    const std::int32_t found =
        cofrix::device::FindRunningInstance(instance, QApplication::arguments().mid(1));
    if (found != 0) {
        return found;
    }
    return cofrix::device::RunDevice(instance);
}
