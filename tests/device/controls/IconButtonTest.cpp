/*
 * Drives an icon button inside a real, shown dialog: its arrows and keys step through the offered
 * pictures, and its third button opens the full list. The fixture puts a line edit beside the
 * button and gives it the focus first, so tests can see the focus move to the button. Position()
 * is an index into the offered icons and ChosenIcon() the icon's number; they part ways when the
 * stored icon is not among those offered.
 */
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "device/controls/IconButton.h"
#include "device/controls/IconList.h"
#include "device/controls/ImageList.h"
#include "support/ModalDriver.h"

namespace cofrix::device {
namespace {

using test::ClickButton;
using test::ModalDriver;

// An icon button on a dialog, as the item and category dialogs hold it.
class IconButtonTest : public ::testing::Test {
protected:
    IconButtonTest() {
        auto* column = new QVBoxLayout(&dialog);
        other = new QLineEdit(&dialog);
        button = new IconButton(images, true, &dialog);
        column->addWidget(other);
        column->addWidget(button);
        dialog.resize(240, 120);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        other->setFocus();
    }

    // Takes the area's top-left pixel as the background and looks for any pixel that differs, so a
    // picture counts as drawn without its content being compared.
    bool IconAreaIsBlank() {
        const QImage shot = button->grab().toImage();
        const QRect area = button->IconArea();
        const QRgb fill = shot.pixel(area.topLeft());
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (shot.pixel(x, y) != fill) {
                    return false;
                }
            }
        }
        return true;
    }

    // Declared before the dialog so that it is destroyed after it; the dialog owns the button
    // built with these images.
    ImageList images = MakeTreeImageList();
    QDialog dialog;
    QLineEdit* other;
    IconButton* button;
};

TEST_F(IconButtonTest, OffersEveryPictureAndFindsTheStoredIcon) {
    button->OfferAll(5);
    ASSERT_EQ(button->Icons().size(), 34u);
    EXPECT_EQ(button->Icons()[33], 33);
    EXPECT_EQ(button->Position(), 5);
    EXPECT_EQ(button->ChosenIcon(), 5);
    EXPECT_FALSE(IconAreaIsBlank());

    // An icon only the desktop has is kept, drawn as a placeholder, until another is picked.
    button->OfferAll(40);
    EXPECT_EQ(button->Position(), -1);
    EXPECT_EQ(button->ChosenIcon(), 40);
    EXPECT_FALSE(IconAreaIsBlank());
    // From position -1 the key moves into the offered icons, and from then on the kept number 40
    // gives way to the icon at the new position.
    QTest::keyClick(button, Qt::Key_Down);
    EXPECT_LT(button->ChosenIcon(), 34);
    EXPECT_EQ(button->ChosenIcon(), button->Icons()[static_cast<std::size_t>(button->Position())]);
}

// Up adds one and Down subtracts one, wrapping between 33 and 0. With nothing selected, Up starts
// at the first icon and Down at the last, as though -1 lay between the two ends.
TEST_F(IconButtonTest, ArrowButtonsAndKeysStepAroundTheList) {
    struct Case {
        int from;
        int id;  // arrow button, or 0 for the key
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {33, IconButton::kUpId, Qt::Key_unknown, 0},
        {0, IconButton::kDownId, Qt::Key_unknown, 33},
        {-1, IconButton::kUpId, Qt::Key_unknown, 0},
        {-1, IconButton::kDownId, Qt::Key_unknown, 33},
        {4, IconButton::kUpId, Qt::Key_unknown, 5},
        {4, 0, Qt::Key_Up, 5},
        {4, 0, Qt::Key_Down, 3},
        {33, 0, Qt::Key_Up, 0},
        {0, 0, Qt::Key_Down, 33},
    };
    QSignalSpy changed(button, &IconButton::positionChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " via " << c.id << "/" << c.key);
        // No picture is numbered -1, so offering that leaves the button without a position.
        button->OfferAll(c.from);
        other->setFocus();
        // Cleared after the set-up so that the count below covers the single step alone.
        changed.clear();
        if (c.id != 0) {
            QTest::mouseClick(button->Part(c.id), Qt::LeftButton);
            EXPECT_EQ(dialog.focusWidget(), button);
        } else {
            button->setFocus();
            QTest::keyClick(button, c.key);
        }
        EXPECT_EQ(button->Position(), c.to);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed[0][0].toInt(), c.to);
    }
    // Other keys are the dialog's.
    changed.clear();
    QTest::keyClick(button, Qt::Key_Left);
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(IconButtonTest, PlacesItsButtonsAtTheRightEdge) {
    // The buttons share a one-pixel edge: Down covers x 88 to 102 and the rightmost one starts at
    // 102. The icon area ends at 71, three less than the x of Up at 74. Without arrows it reaches
    // to 99, three less than 102.
    button->resize(120, 22);
    // Client area 118 x 20 inside the one-pixel border.
    EXPECT_EQ(button->Part(IconButton::kMoreId)->geometry(), QRect(102, 0, 18, 22));
    EXPECT_EQ(button->Part(IconButton::kDownId)->geometry(), QRect(88, 0, 15, 22));
    EXPECT_EQ(button->Part(IconButton::kUpId)->geometry(), QRect(74, 0, 15, 22));
    EXPECT_EQ(button->IconArea(), QRect(2, 2, 70, 18));

    ImageList images;
    IconButton plain(images, false, &dialog);
    plain.resize(120, 22);
    EXPECT_EQ(plain.Part(IconButton::kUpId), nullptr);
    EXPECT_EQ(plain.IconArea().right(), 99);
}

TEST_F(IconButtonTest, TheFullListChoosesTheTappedIcon) {
    button->OfferAll(3);
    ModalDriver driver;
    int shownSelection = -2;
    // Queued before the click, because the click does not return until the modal list has closed.
    driver.Then([&](QWidget* picker) {
        auto* list = picker->findChild<IconList*>();
        shownSelection = list->Selection();
        const QSize cell = list->CellSize();
        // The first icon of the second row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(cell.width() / 2, cell.height() + 3));
    });
    QSignalSpy changed(button, &IconButton::positionChanged);
    QTest::mouseClick(button->Part(IconButton::kMoreId), Qt::LeftButton);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shownSelection, 3);
    // The first icon of the second row has the column count as its index, which depends on the
    // list's width, so only a lower bound is checked.
    EXPECT_GT(button->Position(), 3);
    EXPECT_EQ(button->ChosenIcon(), button->Position());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(dialog.focusWidget(), button);
}

}  // namespace
}  // namespace cofrix::device
