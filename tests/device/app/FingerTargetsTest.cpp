/*
 * Checks that touch targets are tall enough for a fingertip on four sample screens, first in the
 * sizing formula and then on real widgets. The screen's density goes into the process's settings
 * before the vault is opened, so the widgets measured later are built under it. The dialogs are
 * modal, so a step is queued with the driver first and runs inside the call that opens the dialog.
 */
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

#include "DeviceAppFixture.h"
#include "device/app/DetailPane.h"
#include "device/dialogs/Keypad.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/TouchMetrics.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using test::DeviceAppFixture;

// A screen the program meets, with the finger's height in its logical pixels.
struct Screen {
    const char* name;
    QSize logicalSize;
    ScreenDensity density;
    int fingerHeight;

    // Lets GoogleTest print the screen's name for a failing parameter instead of the struct's raw
    // bytes.
    friend std::ostream& operator<<(std::ostream& out, const Screen& screen) {
        return out << screen.name;
    }
};

const Screen kScreens[] = {
    {"handheld 240x320", {240, 320}, {96.0, 1.0}, 27},
    // 65 mm across: 360 device pixels make 141 to the inch.
    {"phone 360x720", {360, 720}, {140.7, 1.0}, 39},
    {"phone 720x1440 at ratio 2", {360, 720}, {281.4, 2.0}, 39},
    {"desktop 1280x800", {1280, 800}, {96.0, 1.0}, 27},
};

// The expected heights come from the logical density, rounded up: 281.4 dots per inch at ratio 2
// make 140.7, and 140.7 / 25.4 * 7 = 38.8 gives 39. The second argument is a floor, so 40 wins
// over the 27 that 96 dots per inch would give.
TEST(TouchMetrics, AFingertipIsSevenMillimetresOnTheGlassAndNeverLessThanAText) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        EXPECT_EQ(MinimumTargetHeight(screen.density, 12), screen.fingerHeight);
    }
    EXPECT_EQ(MinimumTargetHeight({96.0, 1.0}, 40), 40);
    EXPECT_EQ(MinimumTargetHeight({480.0, 3.0}, 12), 45);
}

// Every kind of target, measured on the real widgets of a screen.
class FingerTargetsTest : public ::testing::TestWithParam<Screen>, public DeviceAppFixture {
protected:
    // Targets are sized from the process's settings, not the frame's.
    void SetUp() override { Settings().targetDensity = GetParam().density; }
    // The settings belong to the process, so a density left behind would size the widgets of later
    // tests.
    void TearDown() override { Settings().targetDensity.reset(); }

    static void ExpectTall(const QString& what, int height) {
        // Kept in the test report, to compare screens.
        RecordProperty(what.toStdString(), height);
        EXPECT_GE(height, GetParam().fingerHeight) << what.toStdString();
    }
    // The assertion returns from this helper alone, not from its caller. A caller that goes on to
    // use the pointer has to check it again, as the password step does with its button.
    static void ExpectTall(const QString& what, const QWidget* widget) {
        ASSERT_NE(widget, nullptr) << what.toStdString();
        ExpectTall(what, widget->height());
    }
};

TEST_P(FingerTargetsTest, EveryTargetIsAFingertipTall) {
    WriteVault(u"pw", {{u"Cards", 1, {{.description = u"Visa"}, {.description = u"Amex"}}},
                       {u"Web", 5, {}}});
    driver.Then([](QWidget* dialog) {
        const auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
        ExpectTall(QStringLiteral("ok"), ok);
        // Two letters on a phone would make a sliver: the button is at least square.
        ASSERT_NE(ok, nullptr);
        EXPECT_GE(ok->width(), GetParam().fingerHeight);
        for (const auto* key : dialog->findChildren<KeypadButton*>()) {
            ExpectTall(key->objectName(), key);
        }
        EnterPassword(QStringLiteral("pw"))(dialog);
    });
    ASSERT_TRUE(Open());
    frame->resize(GetParam().logicalSize);
    QCoreApplication::processEvents();

    for (const auto* button : frame->findChild<QToolBar*>()->findChildren<QToolButton*>()) {
        if (button->isVisible()) {
            ExpectTall(QStringLiteral("menu bar ") + button->objectName(), button);
        }
    }
    Tree().expandAll();
    ExpectTall(QStringLiteral("tree row"), Tree().NodeRect(Model().CategoryIndex(0)).height());

    Tree().Select(Model().ItemIndex(0, 0));
    const DetailPane& pane = *frame->View()->Pane();
    for (int field = 0; field < 2; ++field) {
        int rows = 0;
        for (int y = 0; y < pane.height(); ++y) {
            rows += pane.FieldAt(QPoint(5, y)) == field ? 1 : 0;
        }
        ExpectTall(QStringLiteral("pane line %1").arg(field), rows);
    }
    // Lines the pane's share cannot show are reached by scrolling.
    const auto* area = frame->View()->findChild<QScrollArea*>(QStringLiteral("detailArea"));
    ASSERT_NE(area, nullptr);
    // A pane 200 tall in a viewport of 150 needs the bar with a maximum of 50; one of 100 needs no
    // bar and a maximum of 0.
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), pane.height() > area->viewport()->height());
    EXPECT_EQ(area->verticalScrollBar()->maximum(),
              std::max(0, pane.height() - area->viewport()->height()));

    driver.Then([](QWidget* dialog) {
        const auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->count(), 0);
        ExpectTall(QStringLiteral("move to row"), list->visualItemRect(list->item(0)).height());
        ClickButton(dialog, QStringLiteral("cancel"));
    });
    RunCommand(Command::MoveTo);

    driver.Then([](QWidget* dialog) {
        const auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("pages"));
        ASSERT_NE(tabs, nullptr);
        ExpectTall(QStringLiteral("tab"), tabs->tabBar()->tabRect(0).height());
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::Modify);
    // The measurements made in dialogs sit inside queued steps. A step left over would mean that
    // its checks never ran, and the test would otherwise pass without them.
    EXPECT_EQ(driver.Pending(), 0U);
    EXPECT_TRUE(driver.Unexpected().isEmpty());
}

// Test names may hold only letters, digits and underscores, so the index is used instead of the
// screen's name with its spaces.
INSTANTIATE_TEST_SUITE_P(Screens, FingerTargetsTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::string("screen") + std::to_string(info.index);
                         });

}  // namespace
}  // namespace cofrix::device
