#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "desktop/app/AppSingleInst.h"
#include "support/TempDir.h"

using namespace cofrix::desktop;

namespace {

std::unique_ptr<QProcess> StartProgram(const cofrix::test::TempDir& folder,
                                       const QStringList& arguments = {}) {
    auto process = std::make_unique<QProcess>();
    // No data file in the working folder: a copy that runs waits in the data-file chooser.
    process->setWorkingDirectory(QString::fromStdString(folder.path().string()));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(COFRIX_DESKTOP_PROGRAM), arguments);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

// Waits (letting this process answer the other copy) until the program ends.
bool WaitForExit(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return true;
    }
    QSignalSpy finished(&process, &QProcess::finished);
    return finished.wait(30000);
}

// A file manager opening a vault starts a second copy with the file: the running copy gets it,
// and only comes forward.
TEST(SingleInstance, SecondCopyRestoresAndActivatesTheRunningWindowAndEnds) {
    AppSingleInst guard;
    ASSERT_FALSE(guard.IsRunning());
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Desktop Cofrix"));
    window.showMinimized();
    QStringList asked;
    guard.ActivateOnRequest(&window, [&asked](const QString& file) { asked << file; });
    QSignalSpy requests(&guard.Instance(), &cofrix::platform::SingleInstance::activationRequested);

    cofrix::test::TempDir folder;
    auto second = StartProgram(folder, {QStringLiteral("other.pnd")});
    ASSERT_TRUE(WaitForExit(*second));

    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_EQ(requests.count(), 1);
    const QString handed = QString::fromStdString((folder / "other.pnd").string());
    EXPECT_EQ(requests.front().front().toStringList(),
              QStringList({QStringLiteral("activate"), handed}));
    EXPECT_EQ(asked, QStringList{handed});
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    guard.Release();
}

TEST(SingleInstance, OfTwoCopiesStartedTogetherOneRunsAndTheOtherEnds) {
    cofrix::test::TempDir folder;
    auto first = StartProgram(folder);
    auto second = StartProgram(folder);

    // Exactly one of them ends by itself; the other keeps running in its chooser.
    QProcess* ended = nullptr;
    for (int round = 0; round < 300 && ended == nullptr; ++round) {
        for (QProcess* process : {first.get(), second.get()}) {
            if (process->waitForFinished(100)) {
                ended = process;
                break;
            }
        }
    }
    ASSERT_NE(ended, nullptr);
    QProcess* running = ended == first.get() ? second.get() : first.get();
    EXPECT_EQ(ended->exitCode(), 0);
    EXPECT_EQ(running->state(), QProcess::Running);
    running->kill();
    running->waitForFinished();
}

}  // namespace
