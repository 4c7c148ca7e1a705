/*
 * Checks the numbered pictures of TreeIcons from both ends: numbers from 0 up to Count must give
 * usable pixmaps, and numbers outside that range or unusable sizes must give null ones. The last
 * test renders the whole set to images and compares them pairwise, pixel by pixel, so that no two
 * can be mistaken for each other in the tree.
 */
#include "resources/TreeIcons.h"

#include <QImage>
#include <climits>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace cofrix {
namespace {

QImage Render(int number, int size) {
    return TreeIcons::Pixmap(number, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// One pixel with any alpha is enough. A null image has no rows, so it counts as having nothing
// visible.
bool HasVisiblePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

// Pixels whose colour or coverage differs clearly, so near-copies count as alike.
int ClearlyDifferentPixels(const QImage& a, const QImage& b) {
    // The loops follow the size of `a`, so `b` must be at least as large; the caller renders both
    // at one size.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int distance = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                                 std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            // The four channel differences are summed: 30 in each of red, green and blue gives 90
            // and counts as alike, 33 in each gives 99 and counts as different.
            if (distance > 96) {
                ++count;
            }
        }
    }
    return count;
}

TEST(TreeIcons, EveryNumberInTheSetRendersAtTreeAndDenseSizes) {
    for (int number = 0; number < TreeIcons::Count; ++number) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(TreeIcons::Icon(number).isNull());
        for (int size : {16, 32}) {
            const QPixmap pixmap = TreeIcons::Pixmap(number, size);
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(pixmap.size(), QSize(size, size));
            EXPECT_TRUE(HasVisiblePixel(pixmap.toImage()));
        }
    }
}

TEST(TreeIcons, DenseScreensGetMoreDevicePixelsAtTheSameLogicalSize) {
    for (int number = 0; number < TreeIcons::Count; ++number) {
        SCOPED_TRACE(number);
        const QPixmap pixmap = TreeIcons::Pixmap(number, 16, 2.0);
        EXPECT_EQ(pixmap.size(), QSize(32, 32));
        EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(16, 16));
    }
}

TEST(TreeIcons, NumbersOutsideTheSetHaveNoPicture) {
    // Count is the first number past the end, since the valid ones stop at Count - 1.
    for (int number : {-1, TreeIcons::Count, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(TreeIcons::Icon(number).isNull());
        EXPECT_TRUE(TreeIcons::Pixmap(number, 16).isNull());
        EXPECT_TRUE(TreeIcons::ResourcePath(number).isEmpty());
    }
}

TEST(TreeIcons, UnusableSizesGiveNoPixmap) {
    EXPECT_TRUE(TreeIcons::Pixmap(0, 0).isNull());
    EXPECT_TRUE(TreeIcons::Pixmap(0, -16).isNull());
    EXPECT_TRUE(TreeIcons::Pixmap(0, 16, 0.0).isNull());
}

TEST(TreeIcons, NoTwoPicturesLookAlike) {
    for (int size : {16, 32}) {
        std::vector<QImage> images;
        for (int number = 0; number < TreeIcons::Count; ++number) {
            images.push_back(Render(number, size));
        }
        // At least a quarter of the square must differ clearly between any two pictures.
        const int needed = size * size / 4;
        // At 16 px the threshold is 64 of 256 pixels, at 32 px it is 256 of 1024. The distance is
        // symmetric, so each pair is compared once.
        for (int a = 0; a < TreeIcons::Count; ++a) {
            for (int b = a + 1; b < TreeIcons::Count; ++b) {
                EXPECT_GE(ClearlyDifferentPixels(images[a], images[b]), needed)
                    << "pictures " << a << " and " << b << " at " << size << " px";
            }
        }
    }
}

}  // namespace
}  // namespace cofrix
