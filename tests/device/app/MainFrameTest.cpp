/*
 * Tests the main window and what surrounds it: the menu bar, command labels, About, help, closing,
 * the program's whole run and the press-and-hold gesture. The window tests start without a vault,
 * so opening first asks for a new password, and a step for that dialog must be queued before Open.
 * The run test goes through RunDevice itself, which returns only when the program ends, so the
 * ending has to be arranged from inside its event loop. The gesture tests need just a bare widget
 * and a signal spy.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>

#include "DeviceAppFixture.h"
#include "device/app/CategoryTree.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceApp.h"
#include "device/app/DeviceCommands.h"
#include "device/shell/ShellCalls.h"
#include "platform/Folders.h"
#include "platform/HelpWindow.h"
#include "platform/SingleInstance.h"
#include "support/HelpSections.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using test::DeviceAppFixture;

class MainFrameTest : public ::testing::Test, public DeviceAppFixture {};

// Flattens a button's menu into its texts, with "-" for a separator, so order and grouping can be
// compared in one step. The button must have a menu, as it is used without a check.
QStringList MenuTexts(const QToolButton* button) {
    QStringList texts;
    for (const QAction* action : button->menu()->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

TEST_F(MainFrameTest, TheMenuBarAtTheBottomHoldsSevenButtonsInOrder) {
    driver.Then(ChooseFirstPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    QToolBar* bar = frame->MenuBar();
    EXPECT_EQ(frame->toolBarArea(bar), Qt::BottomToolBarArea);
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Cofrix"));

    QStringList seen;
    for (QAction* action : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        // A button that opens a menu is listed by its text in brackets. The others show just an
        // icon, so their tooltip is what identifies them, and they must really have an icon.
        if (button->menu() != nullptr) {
            seen.append(QStringLiteral("[%1]").arg(button->text()));
        } else {
            EXPECT_FALSE(button->icon().isNull()) << action->toolTip().toStdString();
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            seen.append(action->toolTip());
        }
    }
    EXPECT_EQ(seen, (QStringList{"New Category", "New Item", "[View]", "[Tools]", "Modify",
                                 "Toggle Password", "Lock Cofrix"}));
    EXPECT_EQ(MenuTexts(frame->MenuButton(32780)),
              (QStringList{"Find", "-", "Expand All", "Collapse All"}));
    EXPECT_EQ(MenuTexts(frame->MenuButton(32777)),
              (QStringList{"Change Password...", "Field Descriptions...", "Options...", "-",
                           "About..."}));
}

TEST(DeviceCommands, EveryCommandButExitHasALabelInTheStringTable) {
    for (const Command command : kAllCommands) {
        // The label check works both ways: a missing label fails for an ordinary command, and a
        // label for Exit fails too. The trace adds the command's number to the message, as the
        // comparison alone shows two booleans.
        SCOPED_TRACE(static_cast<int>(command));
        EXPECT_EQ(LoadDeviceString(CommandLabelId(command)).isEmpty(), command == Command::Exit);
    }
}

TEST_F(MainFrameTest, AboutComesFromTheToolsMenuAndClosesWithOk) {
    driver.Then(ChooseFirstPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    // Queued before the trigger, because the About dialog is modal and would otherwise wait for an
    // answer.
    driver.Then([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("ok")); });
    frame->Action(Command::About)->trigger();
    EXPECT_EQ(driver.Seen().last(), QStringLiteral("DeviceAboutDlg"));
    EXPECT_TRUE(frame->View()->isVisible());
    EXPECT_FALSE(Closed());
}

TEST_F(MainFrameTest, CtrlQClosesTheProgramAndTheCloseWritesTheVault) {
    driver.Then(ChooseFirstPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    // Qt delivers a shortcut only in the active window, so the key press has to wait for the
    // activation.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    EXPECT_FALSE(frame->IsClosing());
    QTest::keyClick(frame->View()->Tree(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Closed(); }, 5000));
    EXPECT_TRUE(frame->IsClosing());
    EXPECT_FALSE(frame->isVisible());
    // The vault was new and nothing saved it earlier in the test, so the file's presence comes
    // from the close.
    EXPECT_TRUE(std::filesystem::exists(DataFile()));
}

TEST_F(MainFrameTest, HelpOpensTheHelpPageAtItsMainContents) {
    driver.Then(ChooseFirstPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    platform::HelpWindow* help = PressF1(frame->View()->Tree());
    ASSERT_NE(help, nullptr);
    // The fragment is the part after the # in the page's address, so this checks the position
    // within the page as well as the page itself.
    EXPECT_EQ(help->browser()->source().fragment(), QStringLiteral("Main_Contents"));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Starting Cofrix")));
    help->close();
}

TEST(DeviceHelp, EveryTopicIsASectionReachedFromTheContents) {
    // Collects the sections that can be reached from the contents page, so a topic that exists but
    // that nothing links to fails here.
    const QStringList reached = cofrix::test::ReachableSections(QStringLiteral(":/device/help"),
                                                                QStringLiteral("Cofrix.htm"));
    for (const char* title : {"Find", "Copying a value", "New passwords", "Changes made elsewhere",
                              "Copies beside the vault", "How the vault is protected"}) {
        EXPECT_TRUE(reached.contains(QString::fromLatin1(title))) << title;
    }
}

TEST(DeviceRun, ACloseOrTheSystemsEndSignalEndsWithExitCodeOneAndTheVaultSaved) {
    const std::filesystem::path documents = platform::Folders::documentsFolder().toStdString();
    const std::filesystem::path file = documents / "CXData3.pnd";
    struct Case {
        const char* how;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the person closes the window",
         [] {
             // The window is created inside RunDevice and no pointer to it is handed out, so it is
             // picked from the top-level windows by its type.
             for (QWidget* window : QApplication::topLevelWidgets()) {
                 if (qobject_cast<MainFrame*>(window) != nullptr) {
                     window->close();
                 }
             }
         }},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGHUP", [] { std::raise(SIGHUP); }},
    };
    for (const Case& c : cases) {
        // Each case starts without a vault. A file from the case before would suppress the
        // first-password dialog and make the checks on the file meaningless.
        std::filesystem::remove(file);
        platform::SingleInstance instance(QStringLiteral("CofrixRunTest"));
        ASSERT_EQ(FindRunningInstance(instance, {}), 0);

        // A new vault reaches the file only at a lock or the close.
        bool writtenBeforeTheEnd = true;
        cofrix::test::ModalDriver driver;
        driver.Then([&](QWidget* dialog) {
            DeviceAppFixture::ChooseFirstPassword(QStringLiteral("pw"))(dialog);
            // The zero timer fires when control is back in an event loop, after this step has
            // answered the dialog. Ending the program directly here would happen while the
            // dialog's step is still running. The captured locals stay valid because RunDevice
            // returns before they go out of scope.
            QTimer::singleShot(0, [&] {
                writtenBeforeTheEnd = std::filesystem::exists(file);
                c.end();
            });
        });
        EXPECT_EQ(RunDevice(instance), 1) << c.how;
        EXPECT_FALSE(writtenBeforeTheEnd) << c.how;
        EXPECT_TRUE(std::filesystem::exists(file)) << c.how;
    }
    std::filesystem::remove(file);
}

TEST(TapAndHold, ARightClickOrAHeldPressAsksForTheContextMenu) {
    QWidget target;
    target.resize(100, 100);
    target.show();
    // One millisecond replaces a real hold time, so the test does not have to wait for long.
    TapAndHold hold(&target, std::chrono::milliseconds(1));
    QSignalSpy asked(&hold, &TapAndHold::contextMenuRequested);

    QTest::mouseClick(&target, Qt::RightButton, {}, QPoint(10, 20));
    ASSERT_EQ(asked.size(), 1);
    // The signal carries global coordinates, while the click is given in those of the widget,
    // hence the mapping.
    EXPECT_EQ(asked[0][0].toPoint(), target.mapToGlobal(QPoint(10, 20)));

    QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(30, 40));
    // The button stays down while the event loop runs, which is what lets the hold time pass. The
    // spy keeps the right click's signal, so this one is at index 1.
    ASSERT_TRUE(asked.wait(5000));
    EXPECT_EQ(asked[1][0].toPoint(), target.mapToGlobal(QPoint(30, 40)));
    QTest::mouseRelease(&target, Qt::LeftButton, {}, QPoint(30, 40));
}

TEST(TapAndHold, APressReleasedOrDraggedAwayIsAnOrdinaryTap) {
    QWidget target;
    target.resize(100, 100);
    target.show();
    TapAndHold hold(&target, std::chrono::milliseconds(1));
    QSignalSpy asked(&hold, &TapAndHold::contextMenuRequested);

    // Both happen before the event loop could run the hold timer.
    QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseRelease(&target, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(30, 40));
    // The pointer moves from (30, 40) to (80, 90) with the left button still held. The event is
    // sent directly, so it is handled before any timer can fire.
    QMouseEvent drag(QEvent::MouseMove, QPointF(80, 90), target.mapToGlobal(QPointF(80, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drag);
    // Timers of one interval fire in the order they were started, so a hold timer left
    // running would fire before this one.
    bool holdTimePassed = false;
    QTimer::singleShot(std::chrono::milliseconds(1), &target, [&] { holdTimePassed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdTimePassed; }, 5000));
    EXPECT_TRUE(asked.isEmpty());
    // Releases the button where the drag ended, so no press is left open when the widget goes
    // away.
    QTest::mouseRelease(&target, Qt::LeftButton, {}, QPoint(80, 90));
}

}  // namespace
}  // namespace cofrix::device
