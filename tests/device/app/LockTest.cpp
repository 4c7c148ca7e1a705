/*
 * Exercises the lock of the main window: what triggers it, what is hidden and saved meanwhile, and
 * how a right, wrong or cancelled password ends it. The fixture opens a vault holding one item
 * with a lock time of 60 seconds, and time passes when a test advances the clock. Password prompts
 * and other dialogs are answered by steps queued with the driver before the action that opens
 * them. The step made by Prompt also records the state of the screen and the file at that moment,
 * for the test to check afterwards.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "DeviceAppFixture.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceCommands.h"
#include "device/app/LockTimer.h"
#include "platform/HelpWindow.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using cofrix::test::PlainCategory;
using cofrix::test::PlainItem;
using std::chrono::minutes;
using std::chrono::seconds;
using test::DeviceAppFixture;

PlainItem Secret() {
    PlainItem item;
    item.description = u"Mail";
    // The second string is the one the pane shows as "Password: s3cret" once the password is
    // toggled visible.
    item.info = {u"alice", u"s3cret", u"", u"", u"", u"", u""};
    item.type = 3;
    return item;
}

// What the screen showed while the password prompt was up.
struct AtPrompt {
    // The defaults are the opposite of what the tests expect, so a check on viewVisible or
    // fileWritten cannot pass merely because the prompt never appeared.
    bool seen = false;
    bool viewVisible = true;
    bool fileWritten = false;
    QStringList coveredWindows;
};

class LockTest : public ::testing::Test, public DeviceAppFixture {
protected:
    void SetUp() override {
        settings.iLockTime = 60000;
        WriteVault(u"pw", {{u"Web", 0, {Secret()}}});
        // Read before the vault is opened, so any later difference in the bytes is a write by the
        // program.
        original = cofrix::test::ReadFile(DataFile());
        ASSERT_TRUE(OpenWith(QStringLiteral("pw")));
        Tree().Select(Node("Web", "Mail"));
    }

    // Answers the lock's prompt with password, noting what it saw first.
    cofrix::test::ModalDriver::Step Prompt(const QString& password, AtPrompt& seen) {
        // The password is copied into the step but seen is held by reference, so the caller's
        // AtPrompt must live until the driver has run the step.
        return [this, password, &seen](QWidget* dialog) {
            seen.seen = true;
            seen.viewVisible = frame->View()->isVisible();
            seen.fileWritten = cofrix::test::ReadFile(DataFile()) != original;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                // A window counts as covered only if the cover is its direct child, is visible and
                // fills its whole area. The prompt itself is left out, since it has to stay
                // usable.
                auto* cover = window->findChild<QWidget*>(QStringLiteral("lockCover"),
                                                          Qt::FindDirectChildrenOnly);
                if (window != dialog && cover != nullptr && cover->isVisible() &&
                    cover->geometry() == window->rect()) {
                    seen.coveredWindows.append(window->objectName());
                }
            }
            EnterPassword(password)(dialog);
        };
    }

    Bytes original;
};

TEST_F(LockTest, InactivityLocksSavesFirstAndTheRightPasswordShowsTheVaultAgain) {
    // A change that only the lock's save can have written.
    Tree().Select(Node("Web"));
    boxes.queueAnswer(QMessageBox::Yes);
    Tree().Select(Node("Web", "Mail"));
    frame->OnCommand(Command::Delete);
    ASSERT_EQ(Model().rowCount(Node("Web")), 0);

    AtPrompt seen;
    driver.Then(Prompt(QStringLiteral("pw"), seen));
    // The two advances bracket the limit: nothing may happen at 59 seconds, and the lock must come
    // at 60.
    clock.advance(seconds(59));
    EXPECT_FALSE(seen.seen);
    clock.advance(seconds(1));
    ASSERT_TRUE(seen.seen);
    EXPECT_FALSE(seen.viewVisible);
    EXPECT_TRUE(seen.fileWritten);
    EXPECT_TRUE(frame->View()->isVisible());
    EXPECT_TRUE(frame->MenuBar()->isVisible());
    EXPECT_FALSE(frame->View()->IsLocked());
    EXPECT_FALSE(Closed());

    // The count starts at the end of the lock.
    clock.advance(seconds(45));
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_TRUE(driver.Unexpected().isEmpty());
}

TEST_F(LockTest, ThreeWrongPasswordsCloseTheProgram) {
    // Each wrong password needs two answers: the entry in the prompt and the Ok for the message
    // box that follows. Hence exactly three boxes are expected below.
    for (int i = 0; i < 3; ++i) {
        boxes.queueAnswer(QMessageBox::Ok);
        driver.Then(EnterPassword(QStringLiteral("nope")));
    }
    frame->Action(Command::Lock)->trigger();
    // The close may finish only once events are processed, so the test waits for it, for up to
    // five seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Closed(); }, 5000));
    EXPECT_EQ(boxes.shown().size(), 3u);
    EXPECT_FALSE(frame->View()->isVisible());
}

TEST_F(LockTest, CancelAtTheLockClosesTheProgram) {
    driver.Then(Cancel());
    frame->OnCommand(Command::Lock);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Closed(); }, 5000));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(LockTest, AModalDialogPausesTheCountAndTheReturnOfFocusResumesIt) {
    bool lockedDuringDialog = false;
    driver.Then([&](QWidget* dialog) {
        // Ten minutes are ten times the lock time, so a count that still ran would certainly lock.
        // The result is noted inside the step because the dialog is gone by the time the command
        // returns.
        clock.advance(minutes(10));
        lockedDuringDialog = frame->View()->IsLocked();
        ClickButton(dialog, QStringLiteral("ok"));
    });
    frame->OnCommand(Command::FieldDescriptions);
    EXPECT_FALSE(lockedDuringDialog);
    // Closing the dialog is not enough to resume the count; it stays paused until the main window
    // is activated.
    EXPECT_TRUE(frame->View()->Timer().IsPaused());

    // The main window comes back to the front: the count starts from zero.
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    EXPECT_FALSE(frame->View()->Timer().IsPaused());
    EXPECT_EQ(frame->View()->Timer().Idle(), 0);
    AtPrompt seen;
    driver.Then(Prompt(QStringLiteral("pw"), seen));
    // The timer looks every 15 seconds, and the count may start in the middle of such a period.
    // The lock then comes at most 60 + 15 = 75 seconds later.
    clock.advance(seconds(75));
    EXPECT_TRUE(seen.seen);
}

TEST_F(LockTest, SwitchingToAnotherProgramLocksWhenTheSettingSaysSo) {
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    settings.bLockOnSwitch = 0;
    // With no active window, Qt sees the program as having lost the focus, which stands for a
    // switch to another program.
    QApplication::setActiveWindow(nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->View()->IsLocked());

    QApplication::setActiveWindow(frame.get());
    settings.bLockOnSwitch = 1;
    AtPrompt seen;
    driver.Then(Prompt(QStringLiteral("pw"), seen));
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&seen] { return seen.seen; }, 5000));
    EXPECT_FALSE(seen.viewVisible);
    EXPECT_TRUE(frame->View()->isVisible());

    // Closing is no switch.
    QApplication::setActiveWindow(frame.get());
    // The switch setting is still on here, so a prompt after the close would show up as an
    // unexpected dialog.
    Close();
    QApplication::setActiveWindow(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(driver.Unexpected().isEmpty());
}

TEST_F(LockTest, AnEditorLeftOpenIsCoveredWhileLocked) {
    AtPrompt seen;
    // Three steps run in order: the editor opens, the lock's prompt appears over it, and the
    // editor is reached again after the password. The command is posted, not run directly, so this
    // step can return while the editor stays open.
    driver.Then([this](QWidget*) {
        // The person switches away with the editor open.
        frame->View()->PostCommand(Command::Lock);
    });
    driver.Then(Prompt(QStringLiteral("pw"), seen));
    bool coverGone = false;
    driver.Then([&coverGone](QWidget* dialog) {
        auto* cover = dialog->findChild<QWidget*>(QStringLiteral("lockCover"));
        // The cover must be gone from the dialog, not just hidden: findChild would still return a
        // hidden one.
        coverGone = cover == nullptr;
        ClickButton(dialog, QStringLiteral("ok"));
    });
    frame->OnCommand(Command::Modify);
    EXPECT_TRUE(seen.seen);
    EXPECT_FALSE(seen.viewVisible);
    // The main window is not in the list, because its view is hidden instead of being covered.
    EXPECT_EQ(seen.coveredWindows, QStringList{QStringLiteral("ItemSheet")});
    EXPECT_TRUE(coverGone);
    EXPECT_EQ(driver.Pending(), 0u);
}

TEST_F(LockTest, TheHelpWindowInFrontDoesNotHoldTheLockOffAndIsCovered) {
    platform::HelpWindow* help = PressF1(frame->View()->Tree());
    ASSERT_NE(help, nullptr);
    // Prompt reports covered windows by object name, so the window needs one to be recognised.
    help->setObjectName(QStringLiteral("help"));
    QApplication::setActiveWindow(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));

    AtPrompt seen;
    driver.Then(Prompt(QStringLiteral("pw"), seen));
    // One minute is exactly the lock time. Unlike a modal dialog, an active help window leaves the
    // count running.
    clock.advance(minutes(1));
    ASSERT_TRUE(seen.seen);
    EXPECT_FALSE(seen.viewVisible);
    EXPECT_TRUE(seen.coveredWindows.contains(QStringLiteral("help")));
    EXPECT_TRUE(help->findChildren<QWidget*>(QStringLiteral("lockCover")).isEmpty());
    help->close();
}

TEST_F(LockTest, TheOptionsApplyAtOnceAndAreStored) {
    frame->OnCommand(Command::TogglePassword);
    ASSERT_EQ(frame->View()->Pane()->Lines()[1], QStringLiteral("Password: s3cret"));
    // Below the 60 second limit, so nothing locks yet, but it gives the later check for an idle
    // time of 0 something to prove.
    clock.advance(seconds(40));
    driver.Then([](QWidget* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("box1030"))->setCurrentIndex(3);
        // A check box reacts to clicks on its box or label only. A point near the left edge hits
        // it, while the centre of a wide widget could miss.
        QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("check1028")),
                          Qt::LeftButton, {}, QPoint(5, 5));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    frame->Action(Command::Options)->trigger();
    EXPECT_EQ(settings.iLockTime, 300000);
    EXPECT_EQ(settings.bLockOnSwitch, 1);
    EXPECT_EQ(frame->View()->Timer().LockTime(), 300000);
    EXPECT_EQ(frame->View()->Timer().Idle(), 0);
    // The pane is back to the setting.
    EXPECT_EQ(frame->View()->Pane()->Lines()[1], QStringLiteral("Password: ****************"));

    // A second settings object reads the values back, which shows that they were stored and not
    // merely changed in memory.
    DeviceSettings stored;
    stored.LoadSettings();
    EXPECT_EQ(stored.iLockTime, 300000);
    EXPECT_EQ(stored.bLockOnSwitch, 1);
    EXPECT_EQ(stored.bHidePwd, 1);
    EXPECT_EQ(stored.bLockIfInactive, 1);
}

TEST_F(LockTest, ClearingLockIfInactiveKeepsTheCountPausedThroughLaterResumes) {
    driver.Then([](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("check1029")),
                          Qt::LeftButton, {}, QPoint(5, 5));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    frame->OnCommand(Command::Options);
    ASSERT_EQ(settings.bLockIfInactive, 0);
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // The count is asked to resume twice, by the window's activation and by this direct call.
    // Neither may override the cleared option, even over thirty times the lock time.
    frame->View()->ResumeLockTimer();
    clock.advance(minutes(30));
    EXPECT_FALSE(frame->View()->IsLocked());
    EXPECT_TRUE(driver.Unexpected().isEmpty());
    // The lock on command still works.
    AtPrompt seen;
    driver.Then(Prompt(QStringLiteral("pw"), seen));
    frame->OnCommand(Command::Lock);
    EXPECT_TRUE(seen.seen);
}

}  // namespace
}  // namespace cofrix::device
