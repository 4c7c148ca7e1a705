// The two programs' windows on a vault, driven offscreen as a person would: from the password
// entered in the unlock dialog to the tree filled and the first selection shown, the save of a
// lock, and a close until the window is gone. The vault library's own load and save of the same
// vault run beside them, so that the figures are compared within one run.
#include <benchmark/benchmark.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include "bench/BenchVault.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/FindBar.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/PasswordBox.h"
#include "desktop/ui/VaultTree.h"
#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/FindBar.h"
#include "device/app/MainFrame.h"
#include "device/app/MainView.h"
#include "device/shell/DeviceSettings.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"

namespace {

using namespace cofrix;
using namespace cofrix::bench;
using Moment = std::chrono::steady_clock::time_point;

Moment Now() {
    return std::chrono::steady_clock::now();
}

double Seconds(Moment from, Moment to) {
    return std::chrono::duration<double>(to - from).count();
}

const QString& Password() {
    static const QString password = QString::fromUtf16(kPassword);
    return password;
}

// Answers the next modal dialog as soon as it is up, noting when that was.
class NextModal {
public:
    explicit NextModal(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(0);
    }
    bool Answered() const { return answered_; }
    Moment Seen() const { return seen_; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        seen_ = Now();
        timer_.stop();
        answered_ = true;
        answer_(modal);
    }

    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    Moment seen_{};
    bool answered_ = false;
};

// Runs events until the window is on screen and its first paint is through.
bool Settle(QWidget& window) {
    const Moment giveUp = Now() + std::chrono::seconds(10);
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        if (Now() > giveUp) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
    return true;
}

// Clicks the unlock dialog's OK with the password typed; notes when.
void EnterDesktopPassword(QWidget* dialog, Moment& entered) {
    auto* login = qobject_cast<desktop::LoginForm*>(dialog);
    if (login == nullptr) {
        return;
    }
    login->PasswordEntry()->setText(Password());
    entered = Now();
    login->OkButton()->click();
}

void EnterDevicePassword(QWidget* dialog, Moment& entered) {
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("box1002"));
    auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("ok"));
    if (box == nullptr || ok == nullptr) {
        return;
    }
    box->setText(Password());
    entered = Now();
    ok->click();
}

// One key of a person typing in the find box; returns once the tree is filtered and drawn.
double TypeOneKey(QLineEdit& box, QChar key) {
    const Moment start = Now();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    QApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key));
    QApplication::sendEvent(&box, &release);
    QCoreApplication::processEvents();
    return Seconds(start, Now());
}

// Types a search a key at a time, from a box emptied between searches: the first key matches
// nearly every item, the last one item.
void TypeSearches(benchmark::State& state, QLineEdit& box) {
    static const QString search = QStringLiteral("Item 1234");
    int next = 0;
    box.clear();
    for (auto _ : state) {
        if (next == search.size()) {
            box.clear();
            QCoreApplication::processEvents();
            next = 0;
        }
        state.SetIterationTime(TypeOneKey(box, search[next++]));
    }
}

// The desktop window's world: the vault, a settings hive naming it, and the seams.
struct DesktopSetup {
    explicit DesktopSetup(int items) : vault(items) {
        platform::Registry hive(Hive());
        hive.createKey(QString::fromLatin1(desktop::Configs::kKeyPath))
            ->writeText(QStringLiteral("DataFile"), QString::fromStdString(vault.File().string()));
        if (!hive.flush()) {
            throw std::runtime_error("the benchmark's settings could not be written");
        }
    }
    QString Hive() const { return QString::fromStdString((vault.dir / "desktop.ini").string()); }

    // A window unlocked and ready; `entered` is when the password was given.
    std::unique_ptr<desktop::MainForm> Open(Moment& entered) {
        configs = std::make_unique<desktop::Configs>(Hive());
        auto form = std::make_unique<desktop::MainForm>(
            desktop::MainFormServices{*configs, boxes, files, clock});
        NextModal unlock([&entered](QWidget* dialog) { EnterDesktopPassword(dialog, entered); });
        if (!form->StartUp()) {
            return nullptr;
        }
        form->show();
        if (!Settle(*form) || form->Tree()->currentItem() == nullptr) {
            return nullptr;
        }
        return form;
    }

    VaultOnDisk vault;
    std::unique_ptr<desktop::Configs> configs;
    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedFileDialogs files;
    platform::ManualClock clock;
};

void BM_DesktopUnlockToReady(benchmark::State& state) {
    DesktopSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Moment entered{};
        auto form = setup.Open(entered);
        if (!form) {
            state.SkipWithError("the window did not open");
            break;
        }
        state.SetIterationTime(Seconds(entered, Now()));
    }
}

void BM_DesktopLockSave(benchmark::State& state) {
    DesktopSetup setup(static_cast<int>(state.range(0)));
    Moment entered{};
    auto form = setup.Open(entered);
    if (!form) {
        state.SkipWithError("the window did not open");
        return;
    }
    for (auto _ : state) {
        // The unlock dialog comes up once the lock has saved and covered the window.
        NextModal unlock([&entered](QWidget* dialog) { EnterDesktopPassword(dialog, entered); });
        const Moment start = Now();
        form->Dispatch(QStringLiteral("Lock"));
        if (!unlock.Answered() || form->CurrentState() != desktop::MainForm::State::Unlocked) {
            state.SkipWithError("the lock did not come back");
            break;
        }
        state.SetIterationTime(Seconds(start, unlock.Seen()));
    }
}

void BM_DesktopClose(benchmark::State& state) {
    DesktopSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Moment entered{};
        auto form = setup.Open(entered);
        if (!form) {
            state.SkipWithError("the window did not open");
            break;
        }
        // As the program ends: the close, the events it leaves, the window destroyed.
        const Moment start = Now();
        form->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form.reset();
        state.SetIterationTime(Seconds(start, Now()));
    }
}

void BM_DesktopFindKeystroke(benchmark::State& state) {
    DesktopSetup setup(static_cast<int>(state.range(0)));
    Moment entered{};
    auto form = setup.Open(entered);
    if (!form) {
        state.SkipWithError("the window did not open");
        return;
    }
    form->Dispatch(QStringLiteral("Find"));
    TypeSearches(state, *form->Finder()->Box());
}

// The handheld window's world: its documents folder holds the vault.
struct DeviceSetup {
    explicit DeviceSetup(int items) : vault(items) {}

    // A frame unlocked and ready; `entered` is when the password was given.
    std::unique_ptr<device::MainFrame> Open(Moment& entered) {
        auto frame = std::make_unique<device::MainFrame>(settings, boxes, vault.dir.path(), clock);
        if (!frame->Create()) {
            return nullptr;
        }
        bool opened = false;
        QObject::connect(frame->View(), &device::MainView::vaultOpened,
                         [&opened] { opened = true; });
        NextModal unlock([&entered](QWidget* dialog) { EnterDevicePassword(dialog, entered); });
        frame->show();
        const Moment giveUp = Now() + std::chrono::seconds(30);
        while (!opened && Now() < giveUp) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (!opened || !Settle(*frame) || frame->View()->Tree()->currentItem() == nullptr) {
            return nullptr;
        }
        return frame;
    }

    VaultOnDisk vault;
    device::DeviceSettings settings;
    platform::ScriptedMessageBoxes boxes;
    platform::ManualClock clock;
};

void BM_DeviceUnlockToReady(benchmark::State& state) {
    DeviceSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Moment entered{};
        auto frame = setup.Open(entered);
        if (!frame) {
            state.SkipWithError("the window did not open");
            break;
        }
        state.SetIterationTime(Seconds(entered, Now()));
    }
}

void BM_DeviceLockSave(benchmark::State& state) {
    DeviceSetup setup(static_cast<int>(state.range(0)));
    Moment entered{};
    auto frame = setup.Open(entered);
    if (!frame) {
        state.SkipWithError("the window did not open");
        return;
    }
    for (auto _ : state) {
        NextModal unlock([&entered](QWidget* dialog) { EnterDevicePassword(dialog, entered); });
        const Moment start = Now();
        frame->OnCommand(device::Command::Lock);
        if (!unlock.Answered() || frame->View()->IsLocked()) {
            state.SkipWithError("the lock did not come back");
            break;
        }
        state.SetIterationTime(Seconds(start, unlock.Seen()));
    }
}

void BM_DeviceClose(benchmark::State& state) {
    DeviceSetup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Moment entered{};
        auto frame = setup.Open(entered);
        if (!frame) {
            state.SkipWithError("the window did not open");
            break;
        }
        const Moment start = Now();
        frame->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame.reset();
        state.SetIterationTime(Seconds(start, Now()));
    }
}

void BM_DeviceFindKeystroke(benchmark::State& state) {
    DeviceSetup setup(static_cast<int>(state.range(0)));
    Moment entered{};
    auto frame = setup.Open(entered);
    if (!frame) {
        state.SkipWithError("the window did not open");
        return;
    }
    frame->OnCommand(device::Command::Find);
    TypeSearches(state, *frame->View()->Finder()->Box());
}

#define WINDOW_SIZES ->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_DesktopLoad)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopSave)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceLoad)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceSave)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopUnlockToReady) WINDOW_SIZES;
BENCHMARK(BM_DesktopLockSave) WINDOW_SIZES;
BENCHMARK(BM_DesktopClose) WINDOW_SIZES;
BENCHMARK(BM_DesktopFindKeystroke) WINDOW_SIZES;
BENCHMARK(BM_DeviceUnlockToReady) WINDOW_SIZES;
BENCHMARK(BM_DeviceLockSave) WINDOW_SIZES;
BENCHMARK(BM_DeviceClose) WINDOW_SIZES;
BENCHMARK(BM_DeviceFindKeystroke) WINDOW_SIZES;

}  // namespace

int main(int argc, char** argv) {
    // Offscreen, with folders of its own: no settings of the real user are read or written.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    const QString root = home.path();
    for (const char* sub : {"config", "state", "data", "runtime", "documents", "cache"}) {
        QDir(root).mkpath(QString::fromLatin1(sub));
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toLocal8Bit());
    for (const auto& [name, sub] : {std::pair{"XDG_CONFIG_HOME", "/config"},
                                    {"XDG_STATE_HOME", "/state"},
                                    {"XDG_DATA_HOME", "/data"},
                                    {"XDG_RUNTIME_DIR", "/runtime"},
                                    {"XDG_CACHE_HOME", "/cache"}}) {
        qputenv(name, (root + QString::fromLatin1(sub)).toLocal8Bit());
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
