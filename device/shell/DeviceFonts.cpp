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
    font.setPixelSize(std::max(1, PointHeightToPixels(description.height, ScreenDpi())));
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
        child->setFont(font);
    }
    return font;
}

}  // namespace cofrix::device
