#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/SingleInstance.h"

namespace cofrix::device {
namespace {

const QString kProgram = QStringLiteral(COFRIX_DEVICE_EXE);

// A copy of the real program on the offscreen platform, sharing this test's private home.
// It reports when it is asked to come forward.
class ProgramCopy {
public:
    explicit ProgramCopy(const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("cofrix.device.instance.info=true;"
                                          "cofrix.platform.instance.info=true"));
        process_.setProcessEnvironment(environment);
        process_.setProgram(kProgram);
        process_.setArguments(arguments);
        process_.start();
    }
    ~ProgramCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QProcess& process() { return process_; }

    // Reads what the copy wrote to its error output until text shows up.
    bool WaitForOutput(const QString& text) {
        return QTest::qWaitFor(
                   [&] {
                       output_ += QString::fromUtf8(process_.readAllStandardError());
                       return output_.contains(text) || process_.state() == QProcess::NotRunning;
                   },
                   10000) &&
               output_.contains(text);
    }

private:
    QProcess process_;
    QString output_;
};

TEST(SecondInstance, ASecondStartHandsItsCommandLineOverAndEndsWithExitCodeOne) {
    ProgramCopy first;
    ASSERT_TRUE(first.WaitForOutput(QStringLiteral("running as the first copy")));

    ProgramCopy second({QStringLiteral("--open"), QStringLiteral("ignored.pnd")});
    ASSERT_TRUE(second.process().waitForFinished(10000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 1);

    // The running copy came forward, ignored the command line and is still waiting at its
    // first-password prompt.
    EXPECT_TRUE(first.WaitForOutput(QStringLiteral("coming to the front")));
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(SecondInstance, ASecondStartWaitsForACopyThatIsStillStarting) {
    // This test holds the instance as a copy that has not begun to listen yet.
    platform::SingleInstance starting(QStringLiteral("Cofrix"));
    ASSERT_TRUE(starting.tryLock(std::chrono::milliseconds(0)));
    QSignalSpy asked(&starting, &platform::SingleInstance::activationRequested);

    ProgramCopy second({QStringLiteral("hello")});
    ASSERT_TRUE(second.process().waitForStarted(10000));
    // Listening only once the second copy has found nobody answering: it keeps trying, 100 ms
    // apart, and gets through.
    ASSERT_TRUE(second.WaitForOutput(QStringLiteral("the running copy did not answer")));
    ASSERT_TRUE(starting.listen());
    ASSERT_TRUE(asked.wait(10000));
    EXPECT_EQ(asked[0][0].toStringList(), QStringList{QStringLiteral("hello")});
    ASSERT_TRUE(second.process().waitForFinished(10000));
    EXPECT_EQ(second.process().exitCode(), 1);
}

}  // namespace
}  // namespace cofrix::device
