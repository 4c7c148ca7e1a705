/*
 * Runs the icon picker modally and checks when it may close and which position it reports. Each
 * test queues its user actions with the driver before calling exec, which blocks until they have
 * closed the dialog; results are carried out in local variables and compared afterwards.
 */
#include <QTest>

#include <numeric>

#include <gtest/gtest.h>

#include "device/controls/IconList.h"
#include "device/controls/IconPickerDlg.h"
#include "device/controls/ImageList.h"
#include "support/ModalDriver.h"

namespace cofrix::device {
namespace {

using test::ClickButton;
using test::ModalDriver;

// Numbers the icons 0 to count - 1, so an icon and its position in the list are the same number.
std::vector<std::uint16_t> Offered(int count) {
    std::vector<std::uint16_t> icons(static_cast<std::size_t>(count));
    std::iota(icons.begin(), icons.end(), std::uint16_t{0});
    return icons;
}

TEST(IconPickerDlg, OkWithoutASelectionSelectsTheFirstIconAndStaysOpen) {
    const ImageList images = MakeTreeImageList();
    const std::vector<std::uint16_t> icons = Offered(34);
    IconPickerDlg picker(icons, images, -1);
    ModalDriver driver;
    // Starts at -2 because -1 already means that nothing is selected; a step that never ran would
    // therefore show.
    int afterFirstOk = -2;
    bool stillOpen = false;
    driver.Then([&](QWidget* dialog) {
        ClickButton(dialog, QStringLiteral("ok"));
        afterFirstOk = picker.List()->Selection();
        stillOpen = dialog->isVisible();
        // The first press left icon 0 selected, so this one has a choice to accept.
        ClickButton(dialog, QStringLiteral("ok"));
    });
    EXPECT_EQ(picker.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(afterFirstOk, 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(picker.Position(), 0);
}

TEST(IconPickerDlg, OpensOnThePositionAndEndsOnlyWithAChoice) {
    const ImageList images = MakeTreeImageList();
    const std::vector<std::uint16_t> icons = Offered(34);
    IconPickerDlg picker(icons, images, 20);
    ModalDriver driver;
    bool listHadFocus = false;
    bool escapeClosed = true;
    driver.Then([&](QWidget* dialog) {
        IconList* list = picker.List();
        listHadFocus = dialog->focusWidget() == list;
        EXPECT_EQ(list->Selection(), 20);
        EXPECT_EQ(list->Icons(), icons);
        // No Cancel: Escape leaves it open.
        QTest::keyClick(list, Qt::Key_Escape);
        escapeClosed = !dialog->isVisible();
        // Moves from 20 to 21, and Return in the list then accepts that position without the OK
        // button.
        QTest::keyClick(list, Qt::Key_Right);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(picker.exec(nullptr), QDialog::Accepted);
    EXPECT_TRUE(listHadFocus);
    EXPECT_FALSE(escapeClosed);
    EXPECT_EQ(picker.Position(), 21);
}

// There is no first icon to select here, so a single OK has to close the picker with -1; holding
// it open for a choice would leave no way out.
TEST(IconPickerDlg, AnEmptyListStillCloses) {
    const ImageList images = MakeTreeImageList();
    const std::vector<std::uint16_t> none;
    IconPickerDlg picker(none, images, -1);
    ModalDriver driver;
    driver.Then([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("ok")); });
    EXPECT_EQ(picker.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(picker.Position(), -1);
}

}  // namespace
}  // namespace cofrix::device
