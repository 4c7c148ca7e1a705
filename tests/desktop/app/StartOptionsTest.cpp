/*
 * Checks how the desktop program reads its command line, at three levels. ReadStartOptions is
 * called directly with argument lists and must yield either a data file to open or an answer with
 * text and exit code. The built program is then started as a separate process with and without a
 * display, to see the same answers arrive on its output streams. Finally, the filter that removes
 * the window system's options is checked on its own, including where it has to stop.
 */
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include "desktop/app/StartOptions.h"
#include "platform/CommandLine.h"

using namespace cofrix::desktop;

namespace {

// The application name and version are process-wide, so the constructor saves them before setting
// its own and the destructor puts them back for the tests that follow.
class StartOptionsTest : public ::testing::Test {
protected:
    // The texts name the program as the real one does.
    StartOptionsTest()
        : name_(QCoreApplication::applicationName()),
          version_(QCoreApplication::applicationVersion()) {
        QCoreApplication::setApplicationName(QStringLiteral("cofrix-desktop"));
        QCoreApplication::setApplicationVersion(QStringLiteral(COFRIX_VERSION));
    }
    ~StartOptionsTest() override {
        QCoreApplication::setApplicationName(name_);
        QCoreApplication::setApplicationVersion(version_);
    }

private:
    QString name_;
    QString version_;
};

TEST_F(StartOptionsTest, ReadsTheDataFileHelpVersionAndMistakes) {
    struct Case {
        QStringList args;
        bool run;
        int exitCode;
        QString dataFile;
        QString outputHas = {};
        QString errorHas = {};
    };
    const QString here = QDir::currentPath();
    // A relative name is made absolute against the current directory and tidied, so sub/../v.pnd
    // becomes v.pnd in that directory. After "--" a leading dash belongs to a file name. Two files
    // or an unknown option end with code 64.
    const Case cases[] = {
        {{}, true, 0, QString(), QString(), QString()},
        {{QStringLiteral("/media/stick/v.pnd")}, true, 0, QStringLiteral("/media/stick/v.pnd")},
        {{QStringLiteral("sub/../v.pnd")}, true, 0, here + QStringLiteral("/v.pnd")},
        {{QStringLiteral("--"), QStringLiteral("-odd.pnd")}, true, 0, here + "/-odd.pnd"},
        {{QStringLiteral("--help")}, false, 0, QString(), QStringLiteral("[FILE]")},
        {{QStringLiteral("-h"), QStringLiteral("x.pnd")},
         false,
         0,
         QString(),
         "The data file to open"},
        {{QStringLiteral("--version")}, false, 0, QString(), "cofrix-desktop " COFRIX_VERSION "\n"},
        {{QStringLiteral("a.pnd"), QStringLiteral("b.pnd")}, false, 64, {}, {}, "b.pnd"},
        {{QStringLiteral("--frobnicate")}, false, 64, {}, {}, "frobnicate"},
    };
    for (const Case& c : cases) {
        const StartOptions options = ReadStartOptions(QStringList{"cofrix-desktop"} + c.args);
        const QString name = c.args.join(u' ');
        EXPECT_EQ(options.answer.run, c.run) << name.toStdString();
        EXPECT_EQ(options.answer.exitCode, c.exitCode) << name.toStdString();
        EXPECT_EQ(options.dataFile, c.dataFile) << name.toStdString();
        // contains() is true for an empty string, so a row that expects no text relies on this
        // comparison of emptiness.
        EXPECT_EQ(options.answer.output.isEmpty(), c.outputHas.isEmpty()) << name.toStdString();
        EXPECT_TRUE(options.answer.output.contains(c.outputHas)) << name.toStdString();
        EXPECT_EQ(options.answer.error.isEmpty(), c.errorHas.isEmpty()) << name.toStdString();
        EXPECT_TRUE(options.answer.error.contains(c.errorHas)) << name.toStdString();
    }
}

// Help, the version and a mistake need no window system: each is answered the same with a
// display and without one.
TEST(DesktopProgram, AnswersHelpVersionAndMistakesWithOrWithoutADisplay) {
    struct Case {
        QStringList args;
        int exitCode;
        QString outputHas = {};
        QString errorHas = {};
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, 0, "cofrix-desktop " COFRIX_VERSION "\n", QString()},
        {{QStringLiteral("--help")}, 0, QStringLiteral("[FILE]"), QString()},
        {{QStringLiteral("a.pnd"), QStringLiteral("b.pnd")}, 64, QString(), "--help"},
        {{QStringLiteral("--bogus")}, 64, QString(), "bogus"},
        // The window system's own options are not the program's mistakes.
        {{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("--bogus")},
         64,
         QString(),
         "bogus"},
    };
    for (const bool display : {true, false}) {
        for (const Case& c : cases) {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            if (!display) {
                // An inherited platform setting could still work with both display variables gone,
                // so it is overwritten as well.
                environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
                environment.remove(QStringLiteral("DISPLAY"));
                environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            }
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(COFRIX_DESKTOP_PROGRAM), c.args);
            ASSERT_TRUE(program.waitForFinished(30000));
            const std::string name =
                c.args.join(u' ').toStdString() + (display ? "" : ", no display");
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << name;
            EXPECT_EQ(program.exitCode(), c.exitCode) << name;
            const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
            const QString error = QString::fromLocal8Bit(program.readAllStandardError());
            // An empty outputHas demands a silent standard output. Standard error may hold further
            // text, as long as it does not mention the style option.
            EXPECT_EQ(output.isEmpty(), c.outputHas.isEmpty()) << name;
            EXPECT_TRUE(output.contains(c.outputHas)) << output.toStdString();
            EXPECT_TRUE(error.contains(c.errorHas)) << error.toStdString();
            EXPECT_FALSE(error.contains(QStringLiteral("style"))) << error.toStdString();
        }
    }
}

TEST(StartOptions, LeavesTheWindowSystemItsOwnOptions) {
    using cofrix::platform::WithoutWindowSystemOptions;
    const QStringList program{QStringLiteral("cofrix-desktop")};
    // The filter has to know which options take a value: "-platform" goes together with the "xcb"
    // after it, while v.pnd stays.
    const QStringList withPlatform = program + QStringList{"-platform", "xcb", "v.pnd"};
    EXPECT_EQ(WithoutWindowSystemOptions(withPlatform), program + QStringList{"v.pnd"});
    // Here the value is joined on by "=", and "-reverse" takes none, so nothing but the program
    // name remains.
    const QStringList withStyle = program + QStringList{"--style=Fusion", "-reverse"};
    EXPECT_EQ(WithoutWindowSystemOptions(withStyle), program);
    // After "--" everything is the program's.
    const QStringList afterEnd = program + QStringList{"--", "-reverse"};
    EXPECT_EQ(WithoutWindowSystemOptions(afterEnd), afterEnd);
}

}  // namespace
