#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace cofrix::device {

struct DeviceSettings;

// A font as the handheld describes it: height in tenths of a point.
struct FontDescription {
    QString face;
    int height = 0;
    int weight = 400;  // 400 normal, 700 bold
    bool clearType = false;
};

// The shell's "ClearType" switch in the settings hive (the handheld's own when empty).
[[nodiscard]] bool IsClearTypeEnabled(const QString& hivePath = {});

// Pixel height of a font of the given height in tenths of a point on a screen of dpi dots
// per inch, rounded half up.
int PointHeightToPixels(int tenthsOfPoint, double dpi);

// The font of the description on the primary screen, its height taken relative to the
// handheld's 8-point system font: at another application font size it scales alike.
QFont CreatePointFont(const FontDescription& description);

// The tree and pane font: "Tahoma" at the settings' height and weight.
QFont CreateViewFont(const DeviceSettings& settings, const QString& hivePath = {});

// Builds the dialog font, "Tahoma" at the application font's size, and puts it on the dialog and
// every child widget that exists now.
QFont SetDialogFont(QWidget* dialog, const QString& hivePath = {});

}  // namespace cofrix::device
