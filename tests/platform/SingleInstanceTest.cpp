/*
 * Runs several copies of a program against each other, in this process and as helper processes,
 * and checks that one runs while the others hand over their arguments or give up. A copy takes the
 * lock first and listens second, so there is a time when the lock is held but nobody answers;
 * retries bridge it. Copies find each other by name. For a copy in this process, the signal spy's
 * wait runs the event loop in which a message arrives.
 */
#include "platform/SingleInstance.h"

#include "ScopedEnvironment.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace cofrix::platform {
namespace {

using std::chrono::milliseconds;

constexpr int kWaitMs = 20000;  // generous: only a hang should reach it

// A copy of a program started as a real process (see InstanceHelper.cpp).
class Copy {
public:
    // Error output goes to the test's own, which leaves standard output for the lines being
    // checked. start() does not wait for the program, so two copies made in a row run side by
    // side.
    explicit Copy(const QStringList& arguments) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(COFRIX_INSTANCE_HELPER), arguments);
    }
    // Ends a copy that is still serving, for example after a failed assertion, and waits so that
    // it is gone before the next test.
    ~Copy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }

    // Waits for the next line the copy prints.
    QString nextLine() {
        // Data can arrive in pieces, so this waits until a whole line is there. A timeout or an
        // ended process gives an empty string.
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(kWaitMs)) {
                return {};
            }
        }
        return QString::fromUtf8(process_.readLine()).chopped(1);
    }

    int exitCode() {
        // A hang or a crash gives -1, which is none of the helper's own exit codes.
        if (!process_.waitForFinished(kWaitMs) || process_.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process_.exitCode();
    }

    // Holds only what nextLine() has not taken, and is complete once exitCode() has seen the
    // process end.
    QString remainingOutput() { return QString::fromUtf8(process_.readAllStandardOutput()); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

TEST(SingleInstanceTest, ASecondCopyHandsItsArgumentsToTheRunningCopyAndEnds) {
    const QString name = QStringLiteral("Cofrix{B6921AD8-184A-4f42-BB67-286CCA1E5F56}");
    SingleInstance running(name);
    ASSERT_EQ(running.start({}, InstancePolicy{.lockWait = milliseconds(50)}),
              SingleInstance::Outcome::Running);
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    // A leading dash, a space, non-ASCII letters and an empty last argument must all arrive as
    // four separate arguments. The "--" below keeps the helper from reading "--open" as its own
    // option.
    const QStringList arguments = {QStringLiteral("--open"), QStringLiteral("my file.pnd"),
                                   QStringLiteral("ünï中"), QString()};
    Copy second(QStringList{name, QStringLiteral("--lock-wait"), QStringLiteral("50"),
                            QStringLiteral("--")} +
                arguments);

    // Has to come before exitCode(), which blocks without running this process's event loop, so
    // the message could not be received meanwhile.
    ASSERT_TRUE(activations.wait(kWaitMs));
    EXPECT_EQ(activations.at(0).at(0).toStringList(), arguments);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.remainingOutput().isEmpty());
    EXPECT_TRUE(running.isRunning());
}

TEST(SingleInstanceTest, OfTwoCopiesStartedAtOnceExactlyOneRuns) {
    // The loser may ask before the winner listens; 100 tries 50 ms apart give it about five
    // seconds. Serving one message keeps the winner alive until the loser has reached it.
    const QStringList common = {QStringLiteral("Cofrix"), QStringLiteral("--tries"),
                                QStringLiteral("100"),    QStringLiteral("--interval"),
                                QStringLiteral("50"),     QStringLiteral("--serve"),
                                QStringLiteral("1"),      QStringLiteral("--")};
    Copy first(common + QStringList{QStringLiteral("from-first")});
    Copy second(common + QStringList{QStringLiteral("from-second")});

    std::array<int, 2> codes = {first.exitCode(), second.exitCode()};
    Copy& runner = codes[0] == 0 ? first : second;
    const QString otherMessage =
        codes[0] == 0 ? QStringLiteral("from-second") : QStringLiteral("from-first");
    // Either copy may win, so the codes are sorted only after the runner and the expected message
    // have been picked by position.
    std::ranges::sort(codes);
    EXPECT_EQ(codes, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(runner.remainingOutput(),
              QStringLiteral("locked\nrunning\nactivated\t") + otherMessage + u'\n');
}

TEST(SingleInstanceTest, ASecondCopyRetriesWhileTheRunningCopyIsStillStarting) {
    Copy first({QStringLiteral("Cofrix"), QStringLiteral("--listen-delay"), QStringLiteral("300"),
                QStringLiteral("--serve"), QStringLiteral("1")});
    // Ensures that the first copy holds the lock before the second starts; otherwise the second
    // could take it.
    ASSERT_EQ(first.nextLine(), QStringLiteral("locked"));

    // 25 tries 100 ms apart cover about 2.5 seconds, well beyond the first copy's delay of 300 ms.
    Copy second({QStringLiteral("Cofrix"), QStringLiteral("--tries"), QStringLiteral("25"),
                 QStringLiteral("--interval"), QStringLiteral("100"), QStringLiteral("--"),
                 QStringLiteral("hello")});
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(first.remainingOutput(), QStringLiteral("running\nactivated\thello\n"));
}

TEST(SingleInstanceTest, GivesUpWhenTheCopyHoldingTheLockNeverAnswers) {
    SingleInstance starting(QStringLiteral("Cofrix"));
    ASSERT_TRUE(starting.tryLock(milliseconds(0)));  // locked, not listening yet

    SingleInstance second(QStringLiteral("Cofrix"));
    // The short interval lets the three tries run out quickly. NotReached, unlike Failed, means
    // that another copy holds the lock.
    EXPECT_EQ(second.start({}, InstancePolicy{.tries = 3, .retryInterval = milliseconds(1)}),
              SingleInstance::Outcome::NotReached);
    EXPECT_FALSE(second.isRunning());
}

TEST(SingleInstanceTest, LockAndSocketLeftByAKilledCopyAreTakenOver) {
    Copy killed({QStringLiteral("Cofrix"), QStringLiteral("--serve"), QStringLiteral("1")});
    ASSERT_EQ(killed.nextLine(), QStringLiteral("locked"));
    ASSERT_EQ(killed.nextLine(), QStringLiteral("running"));
    // A killed process cannot clean up, so its lock file and socket stay behind, as the checks
    // before start() confirm.
    killed.process().kill();
    ASSERT_TRUE(killed.process().waitForFinished(kWaitMs));

    SingleInstance next(QStringLiteral("Cofrix"));
    ASSERT_TRUE(QFile::exists(next.lockFilePath()));
    ASSERT_TRUE(QFile::exists(next.serverPath()));
    ASSERT_EQ(next.start({}, InstancePolicy{}), SingleInstance::Outcome::Running);

    // Running alone would not prove that the old socket was replaced; a message from another copy
    // does.
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    Copy second({QStringLiteral("Cofrix"), QStringLiteral("--"), QStringLiteral("activate")});
    ASSERT_TRUE(activations.wait(kWaitMs));
    EXPECT_EQ(activations.at(0).at(0).toStringList(), QStringList{QStringLiteral("activate")});
    EXPECT_EQ(second.exitCode(), 1);
}

TEST(SingleInstanceTest, AfterTheRunningCopyEndsTheNextCopyRuns) {
    {
        // The scope ends this copy, which must free the name for the next one.
        SingleInstance running(QStringLiteral("Cofrix"));
        ASSERT_EQ(running.start({}, InstancePolicy{}), SingleInstance::Outcome::Running);
    }
    Copy next({QStringLiteral("Cofrix")});
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_EQ(next.remainingOutput(), QStringLiteral("locked\nrunning\n"));
}

TEST(SingleInstanceTest, FailsWhenTheLockFileCannotBeMade) {
    // Written in full because test:: here means cofrix::platform::test, the namespace of
    // ScopedEnvironment.
    cofrix::test::TempDir dir;
    QFile notAFolder(QString::fromStdString((dir / "file").string()));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    test::ScopedEnvironment env;
    // The runtime folder would lie below a plain file, so it cannot be made. No other copy is
    // involved, hence Failed and not NotReached.
    env.set("XDG_RUNTIME_DIR", notAFolder.fileName() + QStringLiteral("/runtime"));

    SingleInstance instance(QStringLiteral("Cofrix"));
    EXPECT_EQ(instance.start({}, InstancePolicy{.tries = 3}), SingleInstance::Outcome::Failed);
    EXPECT_FALSE(instance.isRunning());
}

TEST(SingleInstanceTest, NamesBecomeSafeFileNamesInTheRuntimeFolder) {
    SingleInstance instance(QStringLiteral("../Cofrix{B6921AD8}/x y"));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Slashes, braces and the space each become an underscore, while dots, letters and digits
    // stay; "}/" therefore gives two. Without slashes the leading dots cannot lead out of the
    // runtime folder.
    EXPECT_EQ(instance.lockFilePath(),
              runtime + QStringLiteral("/instance.._Cofrix_B6921AD8__x_y.lock"));
    EXPECT_EQ(instance.serverPath(),
              runtime + QStringLiteral("/instance.._Cofrix_B6921AD8__x_y.socket"));
}

}  // namespace
}  // namespace cofrix::platform
