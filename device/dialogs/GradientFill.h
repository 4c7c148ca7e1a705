#pragma once

#include <QColor>
#include <QRect>

#include <vector>

class QPainter;

namespace cofrix::device {

enum class GradientDirection { Vertical, Horizontal };

// One solid band of a two-colour gradient.
struct GradientBand {
    QRect rect;
    QColor color;

    bool operator==(const GradientBand&) const = default;
};

inline constexpr int kGradientBands = 64;

// The bands that fill rect from the second colour (bottom, or left) to the first colour (top,
// or right) in 64 steps; bands of no height or width are left out.
std::vector<GradientBand> GradientBands(const QRect& rect, const QColor& first,
                                        const QColor& second, GradientDirection direction);

// Paints the bands of GradientBands.
void GradientFill(QPainter& painter, const QRect& rect, const QColor& first, const QColor& second,
                  GradientDirection direction);

}  // namespace cofrix::device
