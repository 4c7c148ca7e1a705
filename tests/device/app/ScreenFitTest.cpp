/*
 * Checks how the main frame is sized for different screens and shells, and that other windows
 * follow it. One table of screens feeds two tests: the first asks PlaceFrame for the placement
 * alone, the second shows a real frame and opens a dialog and the help window over it. Both
 * convert physical pixels to logical ones before asking for a fit. A separate test covers which
 * environments count as a phone shell.
 */
#include <QApplication>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "device/app/MainFrame.h"
#include "device/dialogs/DeviceAboutDlg.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/ScreenFit.h"
#include "device/shell/ShellCalls.h"
#include "platform/Clock.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBoxes.h"
#include "support/ModalDriver.h"
#include "support/TempDir.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using cofrix::test::ModalDriver;

// The screen is given in physical pixels, but frameSize is in logical ones: 1080x2160 at ratio 3
// is a 360x720 screen, and a frame filling it is 360x720.
struct ScreenCase {
    const char* name;
    QSize pixels;
    qreal pixelRatio;
    ShellEnvironment shell;
    FrameFit fit;
    QSize frameSize;
};

const ShellEnvironment kDesktop{QStringLiteral("KDE"), {}, {}};
const ShellEnvironment kPhosh{QStringLiteral("Phosh:GNOME"), {}, {}};
const ShellEnvironment kPlasmaMobile{QStringLiteral("KDE"), QStringLiteral("phone:handset"),
                                     QStringLiteral("1")};

// The rows pin down the choice between the three fits. A phone shell gets full screen whatever the
// size, even at 1920x1080. Without one, the small or upright screens here are maximized and the
// larger wide ones get a 360x640 window, cut to the screen's height where that is less: 600 on the
// 1024x600 netbook.
const ScreenCase kScreens[] = {
    {"a 240x320 handheld", {240, 320}, 1, {}, FrameFit::Maximized, {240, 320}},
    {"a 360x720 phone", {360, 720}, 1, {}, FrameFit::Maximized, {360, 720}},
    {"a 720x1440 phone at ratio 2", {720, 1440}, 2, {}, FrameFit::Maximized, {360, 720}},
    {"a 720x1440 phone unscaled", {720, 1440}, 1, {}, FrameFit::Maximized, {720, 1440}},
    {"a 1280x800 desktop", {1280, 800}, 1, kDesktop, FrameFit::Window, {360, 640}},
    {"a 1024x600 netbook", {1024, 600}, 1, {}, FrameFit::Window, {360, 600}},
    {"a 2560x1600 desktop at ratio 2", {2560, 1600}, 2, {}, FrameFit::Window, {360, 640}},
    {"a 320x240 screen on its side", {320, 240}, 1, {}, FrameFit::Maximized, {320, 240}},
    {"Phosh", {720, 1440}, 2, kPhosh, FrameFit::FullScreen, {360, 720}},
    {"Plasma Mobile", {1080, 2160}, 3, kPlasmaMobile, FrameFit::FullScreen, {360, 720}},
    {"Plasma Mobile's shell on a desktop screen",
     {1920, 1080},
     1,
     kPlasmaMobile,
     FrameFit::FullScreen,
     {1920, 1080}},
};

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a new fit is added.
Qt::WindowStates StateOf(FrameFit fit) {
    switch (fit) {
        case FrameFit::Maximized:
            return Qt::WindowMaximized;
        case FrameFit::FullScreen:
            return Qt::WindowFullScreen;
        case FrameFit::Window:
            break;
    }
    return Qt::WindowNoState;
}

TEST(ScreenFit, TheFrameFillsAPhonesScreenAndOpensPhoneSizedOnADesktop) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        // Screens report their available geometry in logical pixels.
        const QRect available(QPoint(0, 0), (QSizeF(c.pixels) / c.pixelRatio).toSize());
        const FramePlacement place = PlaceFrame(available, c.shell);
        EXPECT_EQ(place.fit, c.fit);
        EXPECT_EQ(place.size, c.frameSize);
        // The smallest size binds only a frame in a window; one that fills the screen takes
        // whatever size the screen has.
        EXPECT_TRUE(place.fit != FrameFit::Window ||
                    (place.size.width() >= kSmallestFrame.width() &&
                     place.size.height() >= kSmallestFrame.height()));
    }
}

// The desktop name is matched without regard to case but not as a part of a longer name, so
// NotPhosh fails. The handset value is enough on its own, whereas the third value counts with KDE
// and not with GNOME.
TEST(ScreenFit, OnlyAPhoneShellsEnvironmentCountsAsOne) {
    EXPECT_TRUE(IsPhoneShell({QStringLiteral("phosh"), {}, {}}));
    EXPECT_TRUE(IsPhoneShell({{}, QStringLiteral("phone:handset"), {}}));
    EXPECT_TRUE(IsPhoneShell({QStringLiteral("KDE"), {}, QStringLiteral("true")}));
    EXPECT_FALSE(IsPhoneShell({QStringLiteral("KDE"), {}, {}}));
    EXPECT_FALSE(IsPhoneShell({QStringLiteral("GNOME"), {}, QStringLiteral("1")}));
    EXPECT_FALSE(IsPhoneShell({QStringLiteral("NotPhosh"), {}, {}}));
    EXPECT_FALSE(IsPhoneShell({}));
}

// Each full-frame window, a dialog and the help window, lies exactly over the frame, in the
// frame's state, whatever the screen made of the frame.
TEST(ScreenFit, EveryDialogAndTheHelpWindowCoverTheFrame) {
    cofrix::test::TempDir documents;
    DeviceSettings settings;
    platform::ScriptedMessageBoxes boxes;
    platform::ManualClock clock;
    // One dialog for every frame: a dialog object runs again over a frame in another state.
    DeviceAboutDlg about;
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        MainFrame frame(settings, boxes, documents.path(), clock);
        const QRect available(QPoint(0, 0), (QSizeF(c.pixels) / c.pixelRatio).toSize());
        // Fitting comes before show(), so the frame first appears in its final state.
        frame.FitTo(available, c.shell);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_EQ(frame.windowState(), StateOf(c.fit));
        // Only a windowed frame has its size checked here; in the other states the platform
        // decides the size from its own screen, not from the one in the table.
        if (c.fit == FrameFit::Window) {
            EXPECT_EQ(frame.size(), c.frameSize);
        }

        ModalDriver driver;
        QRect dialogAt;
        Qt::WindowStates dialogState;
        // Geometry and state are read while the dialog is open, before the click that ends exec()
        // below.
        driver.Then([&](QWidget* dialog) {
            dialogAt = dialog->geometry();
            dialogState = dialog->windowState();
            ClickButton(dialog, QStringLiteral("ok"));
        });
        EXPECT_EQ(about.exec(&frame), QDialog::Accepted);
        EXPECT_EQ(dialogAt, frame.geometry());
        EXPECT_EQ(dialogState, StateOf(c.fit));

        ShowHelp(&frame, QStringLiteral("Cofrix.htm#Main_Contents"));
        platform::HelpWindow* help = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Keeps the first help window found and passes over the other top-level windows, the
            // frame among them.
            help = help != nullptr ? help : qobject_cast<platform::HelpWindow*>(window);
        }
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_EQ(help->geometry(), frame.geometry());
        EXPECT_EQ(help->windowState(), StateOf(c.fit));
        help->close();

        // Where the compositor places windows, the size and state, never a position.
        const CoverPlacement onWayland =
            PlaceOverFrame(frame.geometry(), frame.windowState() | Qt::WindowActive, false);
        EXPECT_FALSE(onWayland.positioned);
        EXPECT_EQ(onWayland.geometry.size(), frame.size());
        // WindowActive was added to the frame's state above and must not be carried over: only the
        // maximized, full-screen or plain state is.
        EXPECT_EQ(onWayland.state, StateOf(c.fit));
    }
}

}  // namespace
}  // namespace cofrix::device
