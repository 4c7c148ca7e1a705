// The two programs' windows on a vault, driven as a person would, beside the vault library's own
// load and save of the same vault, so that the figures are compared within one run.
//
// In this process, offscreen and warmed up by earlier iterations: from the password entered in
// the unlock dialog to the tree filled and the first selection shown (*UnlockToReady), the save
// of a lock, a close until the window is gone, a key typed in the find box.
//
// In a fresh child process per iteration (*FirstFrame/<platform>/<plain|protected>): from the
// key that confirms the password to the first frame painted with the tree's rows, flushed and
// through the display server. That is what a person waits for: nothing is warm, a protected
// vault's key derivation is in it, and on xcb the real platform plugin draws. Counters give the
// milliseconds from the key to the vault loaded (loaded_ms) and to the paint begun (paint_ms).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOFRIX_BENCH=ON
//   cmake --build build-bench --target bench_windows
//   Xvfb :58 -screen 0 1280x1024x24 &
//   DISPLAY=:58 build-bench/bench/bench_windows                  # offscreen and xcb figures
//   build-bench/bench/bench_windows --benchmark_filter='(/|:)100(/|$)' # smoke test, anywhere
//
// The xcb benchmarks are registered only when DISPLAY names an X server that a child can open a
// window on; otherwise they are left out (and the run's context says so), never failed, so the
// program runs anywhere with QT_QPA_PLATFORM=offscreen. The whole programs, process start
// included, are timed by bench/first-frame.sh.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "bench/BenchVault.h"
#include "bench/FirstFrame.h"
#include "bench/WindowDriving.h"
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
#include "platform/DataFileWatcher.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"

namespace {

using namespace cofrix;

constexpr char kWriteVaultOption[] = "--write-vault=";
constexpr char kItemsOption[] = "--items=";
constexpr char kPerCategoryOption[] = "--per-category=";
constexpr char kProtectedOption[] = "--protected";

using namespace cofrix::bench;

// Bytes the allocator has handed out and not taken back.
double HeapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

// Opens the window once per iteration, timing the unlock, and tells what the last open window
// held on the heap.
template <typename Setup>
void UnlockToReady(benchmark::State& state, Setup& setup) {
    double held = 0;
    for (auto _ : state) {
        Moment entered{};
        const double before = HeapInUse();
        auto window = setup.Open(entered);
        if (!window) {
            state.SkipWithError("the window did not open");
            break;
        }
        state.SetIterationTime(Seconds(entered, Now()));
        held = HeapInUse() - before;
    }
    state.counters["heap_MB"] = held / (1024.0 * 1024.0);
}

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

// A change made elsewhere, as a sync service delivers it: the file on disk, written with the
// vault's own key, with one item described anew.
bool ChangeElsewhere(const std::filesystem::path& file, int round) {
    auto loaded = test::LoadDesktopVault(file, kPassword);
    if (loaded->result != LoadResult::Success || loaded->tree.CategoryCount() == 0 ||
        loaded->tree.ItemCount(0) == 0) {
        return false;
    }
    Vault::Entry& item = *loaded->tree.Nodes().front()->items.front();
    const std::u16string text = u"Changed " + VaultOnDisk::Number(round);
    item.record->SetDesc(loaded->store.EncryptString(text, DataItem::DescLen));
    item.description = text;
    return loaded->store.SaveData(loaded->tree);
}

// A window unlocked and ready for a benchmark that times what follows; none, and the benchmark
// skipped, when it did not open.
template <typename Setup>
auto OpenOrSkip(benchmark::State& state, Setup& setup) {
    Moment entered{};
    auto window = setup.Open(entered);
    if (!window) {
        state.SkipWithError("the window did not open");
    }
    return window;
}

// The window takes a change made elsewhere: the file read again, merged, and the tree shown
// updated (the changed item comes first in its category under either program's order).
template <typename Merge>
void MergeFromDisk(benchmark::State& state, const std::filesystem::path& file,
                   const QAbstractItemView& tree, Merge merge) {
    const auto firstItem = [&tree] {
        const QAbstractItemModel& shown = *tree.model();
        return shown.index(0, 0, shown.index(0, 0)).data().toString();
    };
    int round = 0;
    for (auto _ : state) {
        if (!ChangeElsewhere(file, ++round)) {
            state.SkipWithError("the change elsewhere was not written");
            break;
        }
        const QString changed = QStringLiteral("Changed ") + QString::number(round);
        const Moment start = Now();
        merge();
        const Moment giveUp = Now() + std::chrono::seconds(10);
        while (firstItem() != changed && Now() < giveUp) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const Moment merged = Now();
        if (firstItem() != changed) {
            state.SkipWithError("the change did not reach the tree");
            break;
        }
        state.SetIterationTime(Seconds(start, merged));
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
        desktop::Configs configs(Hive());
        DeclineOffer(configs, vault.File());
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
        if (!Settle(*form) || !form->Tree()->currentIndex().isValid()) {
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
    UnlockToReady(state, setup);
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
    auto form = OpenOrSkip(state, setup);
    if (!form) {
        return;
    }
    form->Dispatch(QStringLiteral("Find"));
    TypeSearches(state, *form->Finder()->Box());
}

void BM_DesktopMergeFromDisk(benchmark::State& state) {
    DesktopSetup setup(static_cast<int>(state.range(0)));
    auto form = OpenOrSkip(state, setup);
    if (!form) {
        return;
    }
    auto* watcher = form->findChild<platform::DataFileWatcher*>();
    if (watcher == nullptr) {
        state.SkipWithError("the window watches no data file");
        return;
    }
    MergeFromDisk(state, setup.vault.File(), *form->Tree(), [watcher] { emit watcher->changed(); });
}

// The handheld window's world: its documents folder holds the vault.
struct DeviceSetup {
    explicit DeviceSetup(int items) : vault(items) { DeclineOffer(settings, vault.File()); }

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
        if (!opened || !Settle(*frame) || !frame->View()->Tree()->currentIndex().isValid()) {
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
    UnlockToReady(state, setup);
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
    auto frame = OpenOrSkip(state, setup);
    if (!frame) {
        return;
    }
    frame->OnCommand(device::Command::Find);
    TypeSearches(state, *frame->View()->Finder()->Box());
}

void BM_DeviceMergeFromDisk(benchmark::State& state) {
    DeviceSetup setup(static_cast<int>(state.range(0)));
    auto frame = OpenOrSkip(state, setup);
    if (!frame) {
        return;
    }
    MergeFromDisk(state, setup.vault.File(), *frame->View()->Tree(),
                  [&frame] { frame->View()->RefreshFromDisk(); });
}

// One fresh process per iteration, on the platform given, on a vault of range(0) items, range(1)
// in each category; the time is the child's own, from the key to the first frame through the
// display.
void BM_FirstFrame(benchmark::State& state, Program program, const QString& platform,
                   bool protectedVault) {
    const VaultOnDisk vault(static_cast<int>(state.range(0)),
                            protectedVault ? &ProtectedKeys() : nullptr,
                            static_cast<int>(state.range(1)));
    const QString folder = QString::fromStdString(vault.dir.path().string());
    FirstFrameTimes sum;
    int runs = 0;
    for (auto _ : state) {
        QString error;
        const std::optional<FirstFrameTimes> times =
            TimeFirstFrame(program, platform, folder, error);
        if (!times) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(times->shown);
        sum.loaded += times->loaded;
        sum.painted += times->painted;
        sum.shown += times->shown;
        ++runs;
    }
    // Where the time went, in milliseconds from the key: read and filled, paint begun.
    if (runs > 0) {
        state.counters["loaded_ms"] = sum.loaded * 1000 / runs;
        state.counters["paint_ms"] = sum.painted * 1000 / runs;
    }
}

// Items per category in a vault of few, large categories: the handheld sorts each new node
// among its siblings, so its load grows with the square of this.
constexpr int kLargeCategory = 2000;

void RegisterFirstFrames(const QString& platform) {
    for (const auto& [program, name] :
         {std::pair{Program::Desktop, "Desktop"}, {Program::Device, "Device"}}) {
        for (const bool protectedVault : {false, true}) {
            const std::string title = std::string("BM_") + name + "FirstFrame/" +
                                      platform.toStdString() +
                                      (protectedVault ? "/protected" : "/plain");
            benchmark::RegisterBenchmark(title.c_str(), BM_FirstFrame, program, platform,
                                         protectedVault)
                ->ArgNames({"items", "per_category"})
                ->Args({100, kItemsPerCategory})
                ->Args({10000, kItemsPerCategory})
                ->Args({10000, kLargeCategory})
                ->Iterations(5)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

#define LIBRARY_SIZES ->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)
#define WINDOW_SIZES ->Arg(100)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_DesktopLoad) LIBRARY_SIZES;
BENCHMARK(BM_DesktopSave) LIBRARY_SIZES;
BENCHMARK(BM_DeviceLoad) LIBRARY_SIZES;
BENCHMARK(BM_DeviceSave) LIBRARY_SIZES;
BENCHMARK(BM_DesktopUnlockToReady) WINDOW_SIZES;
BENCHMARK(BM_DesktopLockSave) WINDOW_SIZES;
BENCHMARK(BM_DesktopClose) WINDOW_SIZES;
BENCHMARK(BM_DesktopFindKeystroke) WINDOW_SIZES;
BENCHMARK(BM_DesktopMergeFromDisk) WINDOW_SIZES->Iterations(10);
BENCHMARK(BM_DeviceUnlockToReady) WINDOW_SIZES;
BENCHMARK(BM_DeviceLockSave) WINDOW_SIZES;
BENCHMARK(BM_DeviceClose) WINDOW_SIZES;
BENCHMARK(BM_DeviceFindKeystroke) WINDOW_SIZES;
BENCHMARK(BM_DeviceMergeFromDisk) WINDOW_SIZES->Iterations(10);

}  // namespace

// For the whole-program timing: a vault the programs open, written where asked, and both
// programs' settings told not to offer the protection of a plain one (it would cover the frame).
int WriteVaultFor(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    std::filesystem::path file;
    int items = 10000;
    int perCategory = kItemsPerCategory;
    bool protectedVault = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(kWriteVaultOption)) {
            file = argument.substr(std::string_view(kWriteVaultOption).size());
        } else if (argument.starts_with(kItemsOption)) {
            items = std::stoi(std::string(argument.substr(std::string_view(kItemsOption).size())));
        } else if (argument.starts_with(kPerCategoryOption)) {
            perCategory = std::stoi(
                std::string(argument.substr(std::string_view(kPerCategoryOption).size())));
        } else if (argument == kProtectedOption) {
            protectedVault = true;
        }
    }
    WriteBenchVault(file, items, protectedVault ? &ProtectedKeys() : nullptr, perCategory);
    desktop::Configs configs;
    DeclineOffer(configs, file);
    device::DeviceSettings settings;
    settings.LoadSettings();
    DeclineOffer(settings, file);
    settings.SaveSettings();
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]).starts_with(kWriteVaultOption)) {
        return WriteVaultFor(argc, argv);
    }
    // A child timing one first frame: its platform and folders are the benchmark's.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(kFirstFrameOption) || argument == kProbeOption) {
            QApplication app(argc, argv);
            return RunFirstFrameChild(QCoreApplication::arguments());
        }
    }
    // Offscreen, with folders of its own: no settings of the real user are read or written.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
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
    // The real display's figures, beside the offscreen ones, when there is a display to use.
    RegisterFirstFrames(QStringLiteral("offscreen"));
    if (display && DisplayReachable()) {
        RegisterFirstFrames(QStringLiteral("xcb"));
        benchmark::AddCustomContext("xcb", qgetenv("DISPLAY").toStdString());
    } else {
        benchmark::AddCustomContext("xcb", "not run: no X display (DISPLAY unset or unreachable)");
        std::fprintf(stderr, "BM_*FirstFrame/xcb not registered: no X display\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
