#pragma once

#include "device/shell/ScreenDensity.h"

class QAbstractScrollArea;
class QFontMetrics;
class QScreen;

namespace cofrix::device {

// A fingertip on the glass: anything tapped is at least this tall.
inline constexpr double kFingerMillimetres = 7.0;

// The smallest height, in logical pixels, of a control a finger taps on that screen: a
// fingertip, and never less than a line of text fontHeight pixels high.
[[nodiscard]] int MinimumTargetHeight(ScreenDensity screen, int fontHeight);

// A screen's density as Qt reports it (physical dots per inch in logical pixels, times the
// ratio); a screen that reports no sensible size counts as its logical resolution.
[[nodiscard]] ScreenDensity DensityOf(const QScreen& screen);

// What targets are sized for: the settings' targetDensity when set, else the primary
// screen's.
[[nodiscard]] ScreenDensity TargetDensity();

// MinimumTargetHeight for TargetDensity and a font.
[[nodiscard]] int TargetHeight(const QFontMetrics& font);

// A finger drags the area's contents and flicks them on. Only touches do: a mouse or stylus
// press still selects, holds for the context menu and drags the scroll bar as before.
void EnableFingerScrolling(QAbstractScrollArea* area);

}  // namespace cofrix::device
