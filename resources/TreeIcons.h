#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace cofrix {

// The ordered picture set behind the icon numbers stored for categories and items.
// The desktop program offers all of them; the handheld program the first DeviceCount.
class TreeIcons {
public:
    static constexpr int Count = 46;
    static constexpr int DeviceCount = 34;

    static bool IsValid(int number) { return number >= 0 && number < Count; }

    // ":/icons/tree/NN.svg"; empty for a number outside the set.
    static QString ResourcePath(int number);

    // A scalable icon; null for a number outside the set.
    static QIcon Icon(int number);

    // The picture at size by size logical pixels, drawn at size * devicePixelRatio device
    // pixels so it stays sharp on dense screens; null for a number outside the set.
    static QPixmap Pixmap(int number, int size, qreal devicePixelRatio = 1.0);
};

}  // namespace cofrix
