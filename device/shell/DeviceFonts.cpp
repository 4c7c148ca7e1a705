/*
 * Turns a font height in tenths of a point into a QFont sized in whole pixels for the primary
 * screen. CreatePointFont does this for both the view font and the dialog font: it scales the
 * height by the application font, converts it at the screen's dpi, and smooths the glyphs only
 * when asked. The hive's ClearType value is read again for each view or dialog font, so a changed
 * switch shows in the next one built.
 */
#include "device/shell/DeviceFonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

#include "device/shell/DeviceSettings.h"

namespace cofrix::device {

namespace {

const QString kTahoma = QStringLiteral("Tahoma");
constexpr int kDialogFontHeight = 80;

double ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// The handheld's sizes were set against its system font of 8 points; they grow or shrink
// with the application font, which follows the system's font size here.
double SystemFontScale(double dpi) {
    const QFont system = QGuiApplication::font();
    // pointSizeF is -1 for a font that was set in pixels; its points are then worked back from the
    // pixel size.
    const double points =
        system.pointSizeF() > 0 ? system.pointSizeF() : system.pixelSize() * 72.0 / dpi;
    return points > 0 ? points * 10.0 / kDialogFontHeight : 1.0;
}

}  // namespace

bool IsClearTypeEnabled(const QString& hivePath) {
    RegistryKey key(hivePath.isEmpty() ? DeviceHivePath() : hivePath);
    if (!key.Open(QString::fromLatin1(kShellKey))) {
        return false;
    }
    return key.ReadDword(QStringLiteral("ClearType"), 0) == 1;
}

int PointHeightToPixels(int tenthsOfPoint, double dpi) {
    return static_cast<int>(std::trunc(dpi * tenthsOfPoint / 720.0 + 0.5));
}

QFont CreatePointFont(const FontDescription& description) {
    QFont font(description.face);
    const double dpi = ScreenDpi();
    // With a 10-point application font the scale is 10 * 10 / 80 = 1.25, so 80 becomes 100; at 96
    // dpi that is 13.83 before truncation, hence 13 pixels.
    const auto height = static_cast<int>(std::lround(description.height * SystemFontScale(dpi)));
    font.setPixelSize(std::max(1, PointHeightToPixels(height, dpi)));
    font.setWeight(description.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(description.clearType ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

QFont CreateViewFont(const DeviceSettings& settings, const QString& hivePath) {
    return CreatePointFont(
        {kTahoma, settings.fontHeight, settings.bold ? 700 : 400, IsClearTypeEnabled(hivePath)});
}

QFont SetDialogFont(QWidget* dialog, const QString& hivePath) {
    const QFont font =
        CreatePointFont({kTahoma, kDialogFontHeight, 400, IsClearTypeEnabled(hivePath)});
    dialog->setFont(font);
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        // Set on each child too, since a font that a child was given of its own would win over the
        // dialog's.
        child->setFont(font);
    }
    return font;
}

}  // namespace cofrix::device
