#pragma once

namespace cofrix::device {

// How dense a screen's pixels are: device pixels per inch of glass, and how many device
// pixels make one logical pixel.
struct ScreenDensity {
    double physicalDpi = 96.0;
    double devicePixelRatio = 1.0;
};

}  // namespace cofrix::device
