/*
 * Cuts a rectangle into solid bands and paints them in turn, starting at the second colour's edge.
 * Each edge is worked out from the full extent, and a band ends by the same formula with which the
 * next begins, so rounding leaves no gap or overlap.
 */
#include "device/dialogs/GradientFill.h"

#include <QPainter>

namespace cofrix::device {

namespace {

// Division rounding towards minus infinity.
int FloorDiv(long long numerator, int denominator) {
    long long quotient = numerator / denominator;
    // C++ division truncates towards zero: -65 / 64 gives -1 with a remainder, and the step down
    // makes it -2.
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) {
        --quotient;
    }
    return static_cast<int>(quotient);
}

// Band 0 is exactly the second colour, but the last band stops just short of the first: from 0 to
// 255, band 63 gives 16065 / 64 = 251.
int Channel(int first, int second, int band) {
    return FloorDiv(static_cast<long long>(kGradientBands) * second +
                        static_cast<long long>(band) * (first - second),
                    kGradientBands);
}

}  // namespace

std::vector<GradientBand> GradientBands(const QRect& rect, const QColor& first,
                                        const QColor& second, GradientDirection direction) {
    // Edges as right and bottom exclusive bounds.
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    std::vector<GradientBand> bands;
    bands.reserve(kGradientBands);
    for (int i = 0; i < kGradientBands; ++i) {
        QRect band;
        if (direction == GradientDirection::Vertical) {
            const long long h = bottom - top;
            const int from = bottom - FloorDiv(h * (i + 1), kGradientBands);
            const int to = bottom - FloorDiv(h * i, kGradientBands);
            band = QRect(QPoint(left, from), QPoint(right - 1, to - 1));
        } else {
            const long long w = right - left;
            const int from = left + FloorDiv(w * i, kGradientBands);
            const int to = left + FloorDiv(w * (i + 1), kGradientBands);
            band = QRect(QPoint(from, top), QPoint(to - 1, bottom - 1));
        }
        // Happens when the side is shorter than 64 pixels. At height 10, band 0 starts and ends at
        // bottom and is dropped, while band 6 (70 / 64 = 1) fills the lowest row.
        if (band.width() <= 0 || band.height() <= 0) {
            continue;
        }
        const QColor color(Channel(first.red(), second.red(), i),
                           Channel(first.green(), second.green(), i),
                           Channel(first.blue(), second.blue(), i));
        bands.push_back({band, color});
    }
    return bands;
}

void GradientFill(QPainter& painter, const QRect& rect, const QColor& first, const QColor& second,
                  GradientDirection direction) {
    for (const GradientBand& band : GradientBands(rect, first, second, direction)) {
        painter.fillRect(band.rect, band.color);
    }
}

}  // namespace cofrix::device
