#include "device/app/DeviceApp.h"

#include <QApplication>
#include <QLoggingCategory>

#include "device/app/MainFrame.h"
#include "device/shell/DeviceSettings.h"
#include "platform/BringToFront.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/MessageBoxes.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

namespace cofrix::device {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "cofrix.device.instance", QtWarningMsg)

constexpr int kClosedExitCode = 1;
constexpr int kNotCreatedExitCode = 0;
// The exit status the program has always ended with when its instance cannot be set up.
constexpr std::int32_t kNoInstanceExitCode = 5;

}  // namespace

std::int32_t FindRunningInstance(platform::SingleInstance& instance,
                                 const QStringList& commandLine) {
    platform::InstancePolicy policy;
    policy.tries = 25;
    policy.retryInterval = std::chrono::milliseconds(100);
    switch (instance.start(commandLine, policy)) {
        case platform::SingleInstance::Outcome::Running:
            qCInfo(lcInstance, "running as the first copy");
            return 0;
        case platform::SingleInstance::Outcome::HandedOver:
            return 1;
        case platform::SingleInstance::Outcome::NotReached:
            // The running copy never answered: start as a copy of its own.
            return 0;
        case platform::SingleInstance::Outcome::Failed:
            break;
    }
    return kNoInstanceExitCode;
}

int RunDevice(platform::SingleInstance& instance) {
    DeviceSettings& settings = Settings();
    settings.LoadSettings();

    platform::DialogMessageBoxes boxes;
    platform::SystemClock clock;
    MainFrame frame(settings, boxes, platform::Folders::documentsFolder().toStdString(), clock);
    if (!frame.Create()) {
        return kNotCreatedExitCode;
    }
    // The command line of another copy means nothing here; it only brings this copy forward,
    // with its open prompt if there is one.
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &frame,
                     [&frame](const QStringList&) {
                         qCInfo(lcInstance, "another copy started: coming to the front");
                         platform::BringToFront(&frame);
                     });
    QObject::connect(&frame, &MainFrame::closed, qApp,
                     [] { QCoreApplication::exit(kClosedExitCode); });
    // Logout, shutdown or a task manager ends the program as a close does: the vault is written.
    platform::TerminationSignals systemEnd;
    QObject::connect(&systemEnd, &platform::TerminationSignals::received, &frame,
                     [&frame] { frame.close(); });
    frame.show();
    return QApplication::exec();
}

}  // namespace cofrix::device
