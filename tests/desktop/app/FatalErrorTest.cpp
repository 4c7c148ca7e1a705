// Runs under the program's own application object, which the shared test main cannot offer.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "desktop/app/AppExcept.h"
#include "desktop/app/CofrixApplication.h"
#include "platform/MessageBoxes.h"

using namespace cofrix::desktop;

namespace {

// A file that cannot be opened reads as a null string, so the checks on its content fail as plain
// expectations.
QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ThrowingObject : public QObject {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("forced failure in an event handler");
        }
        return QObject::event(event);
    }
};

TEST(FatalError, ExceptionFromAnEventHandlerIsLoggedReportedAndEndsTheLoop) {
    auto* app = static_cast<CofrixApplication*>(QCoreApplication::instance());
    cofrix::platform::ScriptedMessageBoxes boxes;
    // One answer is queued for the one report expected; the size check below confirms that number.
    boxes.queueAnswer(QMessageBox::Ok);
    AppExcept except(QStringLiteral("czError.log"), boxes);
    app->SetErrorHandler([&except](std::exception_ptr error) { except.OnThreadException(error); });

    ThrowingObject target;
    // The timer fires only once exec() is running, and the event is posted rather than sent, so
    // the exception leaves event() while the loop is dispatching.
    QTimer::singleShot(
        0, &target, [&target] { QCoreApplication::postEvent(&target, new QEvent(QEvent::User)); });
    // The loop runs until the report asks the application to exit.
    const int code = QCoreApplication::exec();
    // The handler refers to the local except, so it is cleared before that object goes out of
    // scope.
    app->SetErrorHandler({});

    EXPECT_EQ(code, 0);
    const QString log = ReadAll(except.LogPath());
    EXPECT_TRUE(log.contains(QStringLiteral("\nVersion 3.50.0053.5\n")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("std::runtime_error: forced failure in an event handler")));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Desktop Cofrix"));
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("A fatal error has occurred.")));
}

TEST(FatalErrorDeathTest, ExceptionReachingTerminateIsLoggedBeforeTheProcessEnds) {
    // The fast style forks without running main again. The child therefore writes its log under
    // the same temporary home that the parent reads afterwards.
    GTEST_FLAG_SET(death_test_style, "fast");
    // This path matches the log only because main sets XDG_STATE_HOME to the state folder below
    // HOME.
    const QString log = QDir::homePath() + QStringLiteral("/state/Cofrix/czError.log");
    EXPECT_EXIT(
        {
            cofrix::platform::ScriptedMessageBoxes boxes;
            boxes.queueAnswer(QMessageBox::Ok);
            AppExcept except(QStringLiteral("czError.log"), boxes);
            except.InstallTerminateHandler();
            std::thread([] { throw std::logic_error("escaped from a worker"); }).join();
        },
        ::testing::ExitedWithCode(0), "escaped from a worker");
    EXPECT_TRUE(ReadAll(log).contains(QStringLiteral("std::logic_error: escaped from a worker")));
}

}  // namespace

int main(int argc, char** argv) {
    // Declared before the application, so the folder is removed only after the application object
    // has been destroyed.
    QTemporaryDir home;
    for (const char* sub : {"config", "state", "runtime"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    }
    // The environment has to be complete before the application object exists: Qt picks its
    // platform plugin while that object is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toLocal8Bit());
    // The XDG specification asks for a runtime directory that its owner alone can access.
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    CofrixApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
