/*
 * Checks how a fatal error is logged, shown and followed by the end of the program. The message
 * boxes are scripted with queued answers and the exit request is replaced by a counter, so both
 * can be checked while the test goes on running. The tests use the same czError.log in the
 * platform's log folder, and creating an AppExcept removes an earlier log file there.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

#include "desktop/app/AppExcept.h"
#include "platform/Folders.h"
#include "platform/MessageBoxes.h"

using namespace cofrix::desktop;
using cofrix::platform::ScriptedMessageBoxes;

namespace {

QString ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing log fails in the checks on its
    // lines.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(AppExcept, VersionHasTwoDigitMinorAndFourDigitBuild) {
    EXPECT_EQ(AppExcept::GetAppVersion(), QStringLiteral("3.50.0053.5"));
}

TEST(AppExcept, StartingRemovesTheLogOfAnEarlierRun) {
    ScriptedMessageBoxes boxes;
    const QString path = cofrix::platform::Folders::logFolder() + QStringLiteral("/czError.log");
    WriteFile(path, "old report\n");
    AppExcept except(QStringLiteral("czError.log"), boxes);
    // Shows that the file written above was the one the object uses; otherwise its absence would
    // prove nothing.
    EXPECT_EQ(except.LogPath(), path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(AppExcept, ReportAppendsDateVersionAndErrorShowsTheMessageAndEnds) {
    ScriptedMessageBoxes boxes;
    // One answer for each of the two reports below.
    boxes.queueAnswer(QMessageBox::Ok);
    boxes.queueAnswer(QMessageBox::Ok);
    AppExcept except(QStringLiteral("czError.log"), boxes);
    int exits = 0;
    except.SetExitRequest([&exits] { ++exits; });

    except.DispMsg(std::make_exception_ptr(std::out_of_range("index 7 past the end")));
    // An int is no std::exception and has no message, so the report can only name its type.
    except.DispMsg(std::make_exception_ptr(42));

    const QStringList lines = ReadAll(except.LogPath()).split(u'\n');
    ASSERT_GE(lines.size(), 6);
    // Loose on purpose: a digit and later a time such as 9:05:07, leaving the order and separators
    // of the date open.
    EXPECT_TRUE(lines[0].contains(QRegularExpression(QStringLiteral("\\d.*\\d:\\d\\d:\\d\\d"))))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Version 3.50.0053.5"));
    EXPECT_EQ(lines[2], QStringLiteral("std::out_of_range: index 7 past the end"));
    EXPECT_EQ(lines[4], QStringLiteral("Version 3.50.0053.5"));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("int"))) << lines[5].toStdString();

    ASSERT_EQ(boxes.shown().size(), 2u);
    const auto& box = boxes.shown()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Desktop Cofrix"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The box repeats the error line of the log after the instructions, here with the type name in
    // front of the message.
    EXPECT_EQ(box.text, QStringLiteral("A fatal error has occurred. Please email ") +
                            except.LogPath() + QStringLiteral(" to ") +
                            AppExcept::SupportAddress() +
                            QStringLiteral(". Error details:\n\nstd::out_of_range: index 7 past "
                                           "the end"));
    EXPECT_EQ(exits, 2);
}

TEST(AppExcept, UnwritableLogShowsTheWriteFailureInsteadAndStillEnds) {
    ScriptedMessageBoxes boxes;
    boxes.queueAnswer(QMessageBox::Ok);
    AppExcept except(QStringLiteral("czError.log"), boxes);
    // A folder where the log file should be makes the write fail.
    QDir().mkpath(except.LogPath());
    int exits = 0;
    except.SetExitRequest([&exits] { ++exits; });

    except.DispMsg(QStringLiteral("boom"));

    ASSERT_EQ(boxes.shown().size(), 1u);
    // The failure to write takes the place of the usual text, and there is still only one box.
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Cannot write ")));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Desktop Cofrix"));
    EXPECT_EQ(exits, 1);
    // The log folder is shared, and a directory left under this name would make the log unwritable
    // for the other tests.
    QDir(except.LogPath()).removeRecursively();
}
