/*
 * Tests how a rectangle is split into colour bands and how those bands are painted. GradientBands
 * does the arithmetic and returns the bands in order, with band zero in the second colour, at the
 * bottom when vertical and at the left when horizontal. GradientFill is then compared with that
 * list pixel by pixel, so the band tests have to hold for the paint test to mean anything.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "device/dialogs/GradientFill.h"

namespace cofrix::device {
namespace {

const QColor kTop(242, 245, 253);
const QColor kBottom(162, 187, 245);

TEST(GradientFill, VerticalBandsRunFromTheSecondColourAtTheBottomToNearlyTheFirstAtTheTop) {
    const auto bands =
        GradientBands(QRect(0, 0, 10, 128), kTop, kBottom, GradientDirection::Vertical);
    ASSERT_EQ(bands.size(), 64u);
    // 128 rows in 64 bands make two rows each, so the lowest band starts at row 126.
    EXPECT_EQ(bands.front(), (GradientBand{QRect(0, 126, 10, 2), kBottom}));
    // (64 * 162 + 63 * 80) / 64 = 240.75, rounded down; likewise 244.09 and 252.875.
    EXPECT_EQ(bands.back(), (GradientBand{QRect(0, 0, 10, 2), QColor(240, 244, 252)}));
    // Half way up: (64 * 162 + 32 * 80) / 64 = 202 for red, and likewise 187 + 29 = 216 and 245 +
    // 4 = 249.
    EXPECT_EQ(bands[32].color, QColor(202, 216, 249));
}

TEST(GradientFill, BandsCoverTheRectangleOnceAndSkipEmptyBands) {
    struct Case {
        QRect rect;
        GradientDirection direction;
        std::size_t bands;
    };
    // There are 64 bands, or one per pixel if the side along the gradient is shorter, and none for
    // an empty rectangle. 100 rows do not divide by 64, so the bands of the first row cannot all
    // be equally high.
    for (const Case& c : {Case{QRect(5, 7, 20, 100), GradientDirection::Vertical, 64},
                          Case{QRect(5, 7, 20, 30), GradientDirection::Vertical, 30},
                          Case{QRect(0, 0, 1, 1), GradientDirection::Vertical, 1},
                          Case{QRect(3, 4, 200, 9), GradientDirection::Horizontal, 64},
                          Case{QRect(3, 4, 17, 9), GradientDirection::Horizontal, 17},
                          Case{QRect(3, 4, 0, 9), GradientDirection::Horizontal, 0}}) {
        const auto bands = GradientBands(c.rect, kTop, kBottom, c.direction);
        EXPECT_EQ(bands.size(), c.bands);
        // Three checks together prove that each pixel is covered once: bands stay inside the
        // rectangle, neighbours touch, and the areas add up, to 2000 for the 20x100 row.
        int covered = 0;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_TRUE(c.rect.contains(bands[i].rect));
            covered += bands[i].rect.width() * bands[i].rect.height();
            if (i > 0) {
                // Vertical bands climb, horizontal bands move right, without gaps.
                if (c.direction == GradientDirection::Vertical) {
                    EXPECT_EQ(bands[i].rect.bottom() + 1, bands[i - 1].rect.top());
                } else {
                    EXPECT_EQ(bands[i].rect.left(), bands[i - 1].rect.right() + 1);
                }
            }
        }
        EXPECT_EQ(covered, c.rect.width() * c.rect.height());
    }
}

TEST(GradientFill, HorizontalBandZeroIsAtTheLeftAndChannelsRoundDown) {
    const auto bands =
        GradientBands(QRect(0, 0, 64, 4), Qt::black, Qt::white, GradientDirection::Horizontal);
    ASSERT_EQ(bands.size(), 64u);
    EXPECT_EQ(bands[0], (GradientBand{QRect(0, 0, 1, 4), Qt::white}));
    // (64 * 255 - 255) / 64 = 251.02; (64 * 255 - 63 * 255) / 64 = 3.98.
    EXPECT_EQ(bands[1].color, QColor(251, 251, 251));
    EXPECT_EQ(bands[63].color, QColor(3, 3, 3));
}

TEST(GradientFill, PaintsEveryBandWithItsColour) {
    QImage image(8, 64, QImage::Format_RGB32);
    // Red appears in neither end colour nor between them, so a pixel left unpainted would be
    // noticed.
    image.fill(Qt::red);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        GradientFill(painter, image.rect(), kTop, kBottom, GradientDirection::Vertical);
    }
    for (const GradientBand& band :
         GradientBands(image.rect(), kTop, kBottom, GradientDirection::Vertical)) {
        // With 64 rows each band is one row high, so its centre is a pixel of that very band.
        EXPECT_EQ(QColor(image.pixel(band.rect.center())), band.color);
    }
}

}  // namespace
}  // namespace cofrix::device
