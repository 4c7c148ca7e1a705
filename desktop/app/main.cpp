// Desktop Cofrix: one copy per user, a fatal-error report for anything unhandled, and the
// main window until it closes. The command line may name the data file for this run.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>
#include <exception>

#include "desktop/app/AppExcept.h"
#include "desktop/app/AppSingleInst.h"
#include "desktop/app/CofrixApplication.h"
#include "desktop/app/Configs.h"
#include "desktop/app/StartOptions.h"
#include "desktop/ui/MainForm.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/TerminationSignals.h"
#include "vault/ProcessHardening.h"

using namespace cofrix;
using namespace cofrix::desktop;

namespace {

void NameProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("cofrix-desktop"));
    QCoreApplication::setApplicationVersion(QStringLiteral(COFRIX_VERSION));
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything secret is in memory.
    HardenProcessOrWarn("cofrix-desktop");
    StartOptions options;
    {
        // Help, the version and a mistake in the command line are answered before the window
        // system is reached, so that they work without a display.
        QCoreApplication text(argc, argv);
        NameProgram();
        options =
            ReadStartOptions(platform::WithoutWindowSystemOptions(QCoreApplication::arguments()));
        if (!platform::PrintAnswer(options.answer)) {
            return options.answer.exitCode;
        }
    }
    CofrixApplication app(argc, argv);
    NameProgram();
    // The menu entry's name ties the windows to it, and every window has the program's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.cofrix.Desktop"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/desktop/cofrix.svg")));

    platform::DialogMessageBoxes boxes;
    platform::DialogFileDialogs fileDialogs;
    platform::SystemClock clock;

    AppExcept except(QStringLiteral("czError.log"), boxes);
    AppSingleInst guard;
    if (guard.IsRunning(options.dataFile)) {
        guard.Release();
        if (!options.dataFile.isEmpty()) {
            std::fprintf(stderr, "cofrix-desktop: already running; %s is not opened there.\n",
                         qPrintable(QDir::toNativeSeparators(options.dataFile)));
        }
        return 0;
    }

    app.SetErrorHandler([&except](std::exception_ptr error) { except.OnThreadException(error); });
    except.InstallTerminateHandler();

    Configs gConfigs;
    if (!options.dataFile.isEmpty()) {
        gConfigs.UseDataFileForRun(options.dataFile);
    }
    MainForm form({gConfigs, boxes, fileDialogs, clock});
    bool ending = false;
    // A fatal error and the system's request to end (logout, shutdown, kill) both run the
    // window's closing steps, with their save, and leave every event loop.
    const auto endNow = [&form, &ending] {
        ending = true;
        form.close();
        QCoreApplication::exit(0);
    };
    except.SetExitRequest(endNow);
    platform::TerminationSignals systemEnd;
    QObject::connect(&systemEnd, &platform::TerminationSignals::received, &form, endNow);
    guard.ActivateOnRequest(&form, [&form](const QString& file) {
        // After the request that brought the window forward has been answered.
        QMetaObject::invokeMethod(
            &form, [&form, file] { form.TellFileNotOpened(file); }, Qt::QueuedConnection);
    });

    try {
        if (form.StartUp() && !ending) {
            form.show();
            QCoreApplication::exec();
        }
    } catch (...) {
        except.OnUnhandledException(std::current_exception());
    }
    form.Shutdown();
    guard.Release();
    return 0;
}
