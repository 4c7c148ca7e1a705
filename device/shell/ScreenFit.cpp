/*
 * Decides how the program's frame sits on the screen, from the desktop's environment variables and
 * the available area. PlaceFrame asks IsPhoneShell first, so a phone shell gets full screen at any
 * size. Otherwise an upright screen with a short side up to kPhoneShortSide, or a screen below
 * kSmallestFrame, gets a maximized frame, and the rest get a window. PlaceOverFrame describes a
 * window that covers that frame.
 */
#include "device/shell/ScreenFit.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace cofrix::device {

ShellEnvironment ShellEnvironment::FromProcess() {
    return {qEnvironmentVariable("XDG_CURRENT_DESKTOP"), qEnvironmentVariable("PLASMA_PLATFORM"),
            qEnvironmentVariable("QT_QUICK_CONTROLS_MOBILE")};
}

bool IsPhoneShell(const ShellEnvironment& shell) {
    // A list such as "Phosh:GNOME" is split so that a whole entry has to match and not a part of
    // one.
    const QStringList desktops = shell.currentDesktop.split(u':', Qt::SkipEmptyParts);
    if (desktops.contains(QStringLiteral("Phosh"), Qt::CaseInsensitive)) {
        return true;
    }
    if (shell.plasmaPlatform.contains(QStringLiteral("phone"), Qt::CaseInsensitive)) {
        return true;
    }
    const QString mobile = shell.quickControlsMobile.trimmed().toLower();
    // KDE is also the name on an ordinary desktop, so it counts as a phone only together with the
    // mobile switch.
    return desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive) &&
           (mobile == QStringLiteral("1") || mobile == QStringLiteral("true"));
}

FramePlacement PlaceFrame(const QRect& available, const ShellEnvironment& shell) {
    const QSize screen = available.size();
    if (IsPhoneShell(shell)) {
        return {FrameFit::FullScreen, screen};
    }
    const bool upright = screen.height() >= screen.width();
    const bool phoneSized = upright && std::min(screen.width(), screen.height()) <= kPhoneShortSide;
    const bool tooSmall =
        screen.width() < kSmallestFrame.width() || screen.height() < kSmallestFrame.height();
    if (phoneSized || tooSmall) {
        return {FrameFit::Maximized, screen};
    }
    // The screen is at least kSmallestFrame here, so growing to that size cannot push the window
    // past the screen.
    return {FrameFit::Window, kDesktopFrame.boundedTo(screen).expandedTo(kSmallestFrame)};
}

CoverPlacement PlaceOverFrame(const QRect& frameGeometry, Qt::WindowStates frameState,
                              bool clientPlacesWindows) {
    // Only maximized and full screen carry over; a minimized or active flag of the frame is
    // dropped.
    return {frameGeometry, frameState & (Qt::WindowMaximized | Qt::WindowFullScreen),
            clientPlacesWindows};
}

}  // namespace cofrix::device
