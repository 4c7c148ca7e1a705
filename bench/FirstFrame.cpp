/*
 * Times a window's first frame from both ends: the benchmark starts its own executable again, and
 * that child opens the window, answers the unlock and prints one line of three figures for the
 * parent to parse. In the child, the unlock handler stamps the key, FrameWatch stamps the paint
 * and the flush, and Report runs events until the frame is through. Every moment comes from the
 * child's clock, so process start is not in the figures. A nonzero exit makes the parent return
 * the child's stderr as its error.
 */
#include "bench/FirstFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QWindow>

#include <cstdio>
#include <filesystem>

#include "bench/WindowDriving.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/PasswordBox.h"
#include "desktop/ui/VaultTree.h"
#include "device/app/CategoryTree.h"
#include "device/app/MainFrame.h"
#include "device/app/MainView.h"
#include "device/shell/DeviceSettings.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"

namespace cofrix::bench {

namespace {

// Applies to each wait on its own: up to 60 s for the dialog, then up to 60 s for the frame. The
// parent allows twice this for the whole child.
constexpr auto kGiveUp = std::chrono::seconds(60);
constexpr int kUnexpectedBoxes = 4;

// Notes the tree's first paint with rows in it, and when that frame is through the display:
// the window's flush follows the paint within the same update, so a zero timer runs after it,
// and the round trip to the display server waits until the server has drawn it.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QAbstractItemView& tree) : tree_(tree) {
        // An item view's paint events go to its viewport, so a filter on the view itself would
        // miss them.
        tree.viewport()->installEventFilter(this);
    }
    [[nodiscard]] bool Done() const { return done_; }
    [[nodiscard]] Moment Painted() const { return painted_; }
    [[nodiscard]] Moment Shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A paint of the still empty tree does not count: the handheld's frame is shown before its
        // vault is unlocked. painting_ keeps later paints from moving the moments.
        if (event->type() == QEvent::Paint && !painting_ && tree_.model()->rowCount() > 0) {
            painting_ = true;
            // The filter runs ahead of the tree's own paint handler, so this is the start of the
            // paint.
            painted_ = Now();
            QTimer::singleShot(0, this, [this] {
                QGuiApplication::sync();
                shown_ = Now();
                done_ = true;
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The tree must outlive the watch; both callers declare the watch after the window, so it is
    // destroyed first.
    QAbstractItemView& tree_;
    Moment painted_{};
    Moment shown_{};
    bool painting_ = false;
    bool done_ = false;
};

// A person types once the dialog is on the screen and drawn.
bool WaitUntilShown(QWidget& dialog) {
    const Moment giveUp = Now() + kGiveUp;
    // The native window handle is null until the window is created, so it is tested before its
    // exposure.
    while (dialog.windowHandle() == nullptr || !dialog.windowHandle()->isExposed()) {
        if (Now() > giveUp) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The first pass delivers the pending paint, the sync lets the server finish it, and the
    // second pass takes the events that arrived meanwhile.
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    return true;
}

// Boxes have no place on this path: each is answered "No" and told on stderr.
struct QuietBoxes {
    QuietBoxes() {
        for (int i = 0; i < kUnexpectedBoxes; ++i) {
            boxes.queueAnswer(QMessageBox::No);
        }
    }
    // Callers declare this before the window, so boxes raised while the window is being destroyed
    // are reported too. The parent passes the text on only when the child fails.
    ~QuietBoxes() {
        for (const platform::MessageBoxRequest& box : boxes.shown()) {
            std::fprintf(stderr, "a message box came up: %s\n", qPrintable(box.text));
        }
    }
    platform::ScriptedMessageBoxes boxes;
};

// The moments are read once the frame is through: the unlock happens within the wait.
int Report(const FrameWatch& watch, const Moment& entered, const Moment& loaded) {
    const Moment giveUp = Now() + kGiveUp;
    while (!watch.Done() && Now() < giveUp) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // An unset moment means the handler never entered the password; the differences below would
    // then be counted from the clock's epoch.
    if (!watch.Done() || entered == Moment{}) {
        std::fprintf(stderr, "no frame with the vault's rows was drawn\n");
        return 2;
    }
    std::printf("loaded=%.6f painted=%.6f shown=%.6f\n", Seconds(entered, loaded),
                Seconds(entered, watch.Painted()), Seconds(entered, watch.Shown()));
    std::fflush(stdout);
    return 0;
}

int RunDesktop(const std::filesystem::path& folder) {
    const QString file = QString::fromStdString((folder / "CXData3.pnd").string());
    const QString hive = QString::fromStdString((folder / "desktop.ini").string());
    {
        // The block closes this registry before Configs opens the same file.
        platform::Registry seed(hive);
        seed.createKey(QString::fromLatin1(desktop::Configs::kKeyPath))
            ->writeText(QStringLiteral("DataFile"), file);
        if (!seed.flush()) {
            return 2;
        }
    }
    desktop::Configs configs(hive);
    // The offer to protect a plain vault would otherwise cover the frame being timed.
    DeclineOffer(configs, folder / "CXData3.pnd");

    QuietBoxes boxes;
    platform::ScriptedFileDialogs files;
    platform::SystemClock clock;
    desktop::MainForm form(desktop::MainFormServices{configs, boxes.boxes, files, clock});
    FrameWatch watch(*form.Tree());
    Moment entered{};
    // Has to be in place before StartUp, which brings up the unlock dialog and returns once it has
    // been dealt with.
    NextModal unlock([&entered](QWidget* dialog) {
        auto* login = qobject_cast<desktop::LoginForm*>(dialog);
        if (login == nullptr || !WaitUntilShown(*login)) {
            return;
        }
        login->PasswordEntry()->setText(Password());
        // Enter in the box: the dialog's default button takes it.
        entered = Now();
        // sendEvent delivers at once, and the key may start the unlock inside the call, so the
        // moment is taken before it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(login->PasswordEntry(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(login->PasswordEntry(), &release);
    });
    if (!form.StartUp()) {
        std::fprintf(stderr, "the desktop window did not open\n");
        return 2;
    }
    const Moment loaded = Now();
    form.show();
    return Report(watch, entered, loaded);
}

// Unlike the desktop, the frame is shown first and the unlock runs inside Report's event loop. The
// loaded moment therefore comes from the vaultOpened signal, not from a call returning.
int RunDevice(const std::filesystem::path& folder) {
    device::DeviceSettings settings;
    DeclineOffer(settings, folder / "CXData3.pnd");
    QuietBoxes boxes;
    platform::SystemClock clock;
    device::MainFrame frame(settings, boxes.boxes, folder, clock);
    if (!frame.Create()) {
        std::fprintf(stderr, "the handheld frame was not created\n");
        return 2;
    }
    FrameWatch watch(*frame.View()->Tree());
    Moment entered{};
    Moment loaded{};
    QObject::connect(frame.View(), &device::MainView::vaultOpened, [&loaded] { loaded = Now(); });
    NextModal unlock([&entered](QWidget* dialog) {
        // The widgets are found by object name. If either is missing, no password is entered and
        // Report gives up after its wait with exit code 2.
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("box1002"));
        auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("ok"));
        if (box == nullptr || ok == nullptr || !WaitUntilShown(*dialog)) {
            return;
        }
        box->setText(Password());
        // The handheld's OK is a tap on the dialog's header.
        entered = Now();
        ok->click();
    });
    frame.show();
    return Report(watch, entered, loaded);
}

// Returns what follows the first match: for "--vault=" the argument "--vault=/tmp/v" gives
// "/tmp/v". An absent option gives a null string.
QString OptionValue(const QStringList& arguments, const char* option) {
    const QString prefix = QString::fromLatin1(option);
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix)) {
            return argument.mid(prefix.size());
        }
    }
    return {};
}

}  // namespace

int RunFirstFrameChild(const QStringList& arguments) {
    // By now the caller has built its QApplication, and Qt ends the process there when the
    // platform cannot start. Getting this far is the answer.
    if (arguments.contains(QString::fromLatin1(kProbeOption))) {
        return 0;
    }
    const QString program = OptionValue(arguments, kFirstFrameOption);
    const std::filesystem::path folder = OptionValue(arguments, kVaultOption).toStdString();
    if (program == QStringLiteral("desktop")) {
        return RunDesktop(folder);
    }
    if (program == QStringLiteral("device")) {
        return RunDevice(folder);
    }
    std::fprintf(stderr, "unknown program: %s\n", qPrintable(program));
    return 2;
}

std::optional<FirstFrameTimes> TimeFirstFrame(Program program, const QString& platform,
                                              const QString& folder, QString& error) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is inherited, DISPLAY included; only the platform is replaced,
    // since the benchmark itself runs offscreen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    child.setProcessEnvironment(environment);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(kFirstFrameOption) +
             (program == Program::Desktop ? QStringLiteral("desktop") : QStringLiteral("device")),
         QString::fromLatin1(kVaultOption) + folder});
    // 60 s doubled is passed as 120000 ms; the default of 30 s would cut off a slow child.
    if (!child.waitForFinished(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kGiveUp * 2).count()))) {
        child.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        child.waitForFinished();
        error = QStringLiteral("the child did not finish");
        return std::nullopt;
    }
    const QString said = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    // The exit code means something only after a normal exit, so the status is tested first.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        error = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
        return std::nullopt;
    }
    FirstFrameTimes times;
    int read = 0;
    // "loaded=0.4 painted=0.5 shown=0.6" splits into three pairs, and each value lands in the
    // field of its name. Words with other names are passed over.
    for (const QString& pair : said.split(u' ')) {
        const QString name = pair.section(u'=', 0, 0);
        const double value = pair.section(u'=', 1).toDouble();
        double* slot = name == QStringLiteral("loaded")    ? &times.loaded
                       : name == QStringLiteral("painted") ? &times.painted
                       : name == QStringLiteral("shown")   ? &times.shown
                                                           : nullptr;
        if (slot != nullptr) {
            *slot = value;
            ++read;
        }
    }
    // Catches a child that exits with 0 but prints no usable line, such as empty output.
    if (read != 3) {
        error = QStringLiteral("the child said: ") + said;
        return std::nullopt;
    }
    return times;
}

// Tries the display in a child because a failed platform start would end this process. An unset
// DISPLAY is answered without starting one.
bool DisplayReachable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return false;
    }
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kProbeOption)});
    return probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

}  // namespace cofrix::bench
