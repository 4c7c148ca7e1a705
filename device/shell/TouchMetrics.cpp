#include "device/shell/TouchMetrics.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScroller>

#include <algorithm>
#include <cmath>
#include <optional>

#include "device/shell/DeviceSettings.h"

namespace cofrix::device {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Below or above this a reported size is a placeholder, not a measurement.
constexpr double kLeastBelievableDpi = 40.0;
constexpr double kMostBelievableDpi = 2000.0;

}  // namespace

int MinimumTargetHeight(ScreenDensity screen, int fontHeight) {
    const double ratio = screen.devicePixelRatio > 0.0 ? screen.devicePixelRatio : 1.0;
    const double devicePixels = kFingerMillimetres * screen.physicalDpi / kMillimetresPerInch;
    // Rounded up: a target a little too tall costs less than one a finger misses. The small
    // allowance keeps an exact whole number from going up by one through rounding noise.
    const int finger = static_cast<int>(std::ceil(devicePixels / ratio - 1e-6));
    return std::max(finger, fontHeight);
}

ScreenDensity DensityOf(const QScreen& screen) {
    const double ratio = screen.devicePixelRatio();
    double dpi = screen.physicalDotsPerInchY();
    if (!std::isfinite(dpi) || dpi < kLeastBelievableDpi || dpi > kMostBelievableDpi) {
        dpi = screen.logicalDotsPerInchY();
    }
    return {dpi * ratio, ratio};
}

ScreenDensity TargetDensity() {
    if (const std::optional<ScreenDensity>& chosen = Settings().targetDensity) {
        return *chosen;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? DensityOf(*screen) : ScreenDensity{};
}

int TargetHeight(const QFontMetrics& font) {
    return MinimumTargetHeight(TargetDensity(), font.height());
}

void EnableFingerScrolling(QAbstractScrollArea* area) {
    // A flick moves the view smoothly, not a whole row at a time.
    if (auto* view = qobject_cast<QAbstractItemView*>(area)) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
}

}  // namespace cofrix::device
