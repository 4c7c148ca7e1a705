#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <numeric>

#include <gtest/gtest.h>

#include "device/controls/IconList.h"
#include "device/controls/ImageList.h"
#include "device/shell/DeviceSettings.h"

namespace cofrix::device {
namespace {

std::vector<std::uint16_t> Offered(int count) {
    std::vector<std::uint16_t> icons(static_cast<std::size_t>(count));
    std::iota(icons.begin(), icons.end(), std::uint16_t{0});
    return icons;
}

// A list of the 34 tree icons whose grid area is width x height pixels.
class IconListTest : public ::testing::Test {
protected:
    // Cells at the icon's own size: a screen so coarse that a fingertip is no taller.
    IconListTest() { Settings().targetDensity = ScreenDensity{60.0, 1.0}; }
    ~IconListTest() override { Settings().targetDensity.reset(); }

    void Show(int width, int height, int count = 34) {
        list.SetImageList(&images);
        list.SetIcons(Offered(count));
        list.resize(width, height);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.setFocus();
    }

    ImageList images = MakeTreeImageList();
    IconList list;
};

TEST_F(IconListTest, LaysOutWholeCellsPerRow) {
    Show(227, 200);
    EXPECT_EQ(list.CellSize(), QSize(20, 20));
    EXPECT_EQ(list.Columns(), 11);
    EXPECT_EQ(list.Rows(), 4);

    list.SetIcons({});
    EXPECT_EQ(list.Rows(), 0);
    list.resize(10, 200);
    EXPECT_EQ(list.Columns(), 1);
}

TEST_F(IconListTest, ArrowKeysWrapAroundTheGrid) {
    Show(227, 200);
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {30, Qt::Key_Down, 0}, {2, Qt::Key_Up, 33},    {5, Qt::Key_Down, 16},
        {16, Qt::Key_Up, 5},   {0, Qt::Key_Left, 33},  {-1, Qt::Key_Left, 33},
        {7, Qt::Key_Left, 6},  {33, Qt::Key_Right, 0}, {-1, Qt::Key_Right, 0},
        {-1, Qt::Key_Up, 33},  {-1, Qt::Key_Down, 10}, {22, Qt::Key_Right, 23},
    };
    QSignalSpy chosen(&list, &IconList::iconChosen);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        list.SetSelection(c.from);
        QTest::keyClick(&list, c.key);
        EXPECT_EQ(list.Selection(), c.to);
    }
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(IconListTest, TapsSelectTheCellUnderThePenAndChooseOnRelease) {
    Show(227, 200);
    QSignalSpy chosen(&list, &IconList::iconChosen);
    struct Case {
        QPoint point;
        int selected;
    };
    const Case cases[] = {
        {{60, 25}, 14},   // the left edge of column 3, second row
        {{59, 5}, 2},     // the last pixel of column 2
        {{224, 5}, -1},   // the strip right of the last column
        {{105, 65}, -1},  // beyond the last icon
        {{5, 65}, 33},    // the last icon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        chosen.clear();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, c.point);
        EXPECT_EQ(list.Selection(), c.selected);
        if (c.selected < 0) {
            EXPECT_TRUE(chosen.isEmpty());
        } else {
            ASSERT_EQ(chosen.size(), 1);
            EXPECT_EQ(chosen[0][0].toInt(), c.selected);
        }
    }
}

TEST_F(IconListTest, ScrollsByCellsAndPagesAndKeepsTheSelectionInView) {
    Show(227, 50);
    QScrollBar* bar = list.verticalScrollBar();
    const int columns = list.Columns();
    const int maxOffset = list.Rows() * 20 - list.viewport()->height();
    ASSERT_GT(maxOffset, 20);
    EXPECT_EQ(bar->maximum(), maxOffset);

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list.ScrollOffset(), 20);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list.ScrollOffset(), maxOffset);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(list.ScrollOffset(), 0);

    // A tap lands on the row under the pen, scrolled.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(list.Selection(), columns);

    list.SetSelection(33);
    EXPECT_EQ(list.ScrollOffset(), maxOffset);
    list.SetSelection(0);
    EXPECT_EQ(list.ScrollOffset(), 0);
    // Walking down a row at a time never leaves the selection below the edge.
    for (int position = 0; position + columns <= 33; position += columns) {
        QTest::keyClick(&list, Qt::Key_Down);
        const int top = (list.Selection() / columns) * 20 - list.ScrollOffset();
        EXPECT_GE(top, 0);
        EXPECT_LE(top + 20, list.viewport()->height());
    }
}

TEST_F(IconListTest, PaintsTheSelectionHighlighted) {
    Show(227, 200);
    list.SetSelection(12);
    const QImage shot = list.viewport()->grab().toImage();
    const QColor highlight = list.palette().color(QPalette::Highlight);
    const QColor base = list.palette().color(QPalette::Base);
    // The cell's margin, where no picture is drawn.
    EXPECT_EQ(shot.pixelColor(20 + 1, 20 + 1).rgb(), highlight.rgb());
    EXPECT_EQ(shot.pixelColor(40 + 1, 20 + 1).rgb(), base.rgb());
    // Each cell shows its picture inside the margin.
    bool drawn = false;
    for (int x = 2; x < 18 && !drawn; ++x) {
        for (int y = 2; y < 18 && !drawn; ++y) {
            drawn = shot.pixelColor(x, y).rgb() != base.rgb();
        }
    }
    EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace cofrix::device
