#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace cofrix::device {

// How the handheld's windows take the screen they are given: the whole of a phone's, a
// phone-sized window on a desktop, and every full-frame window exactly over the frame.

// The few environment values that tell a phone shell (Phosh, Plasma Mobile) from a desktop.
struct ShellEnvironment {
    QString currentDesktop;       // XDG_CURRENT_DESKTOP, a colon-separated list
    QString plasmaPlatform;       // PLASMA_PLATFORM, "phone:handset" on Plasma Mobile
    QString quickControlsMobile;  // QT_QUICK_CONTROLS_MOBILE, "1" on Plasma Mobile

    [[nodiscard]] static ShellEnvironment FromProcess();
};

[[nodiscard]] bool IsPhoneShell(const ShellEnvironment& shell);

// The smallest frame the windows are laid out for, and the size a desktop opens with.
inline constexpr QSize kSmallestFrame{240, 320};
inline constexpr QSize kDesktopFrame{360, 640};
// A screen whose shorter side is at most this many logical pixels, held upright, is a
// phone's (tablets up to 800 wide included); a landscape screen is a desktop's.
inline constexpr int kPhoneShortSide = 800;

enum class FrameFit { Window, Maximized, FullScreen };

struct FramePlacement {
    FrameFit fit = FrameFit::Window;
    // The window's size before any maximised or full-screen state takes over.
    QSize size;
};

// A phone shell: full screen. A phone-sized screen, or one too small for the smallest frame:
// maximised. Else a resizable window of the desktop size, held within the screen but never
// below the smallest frame. available is the screen's available geometry in logical pixels.
[[nodiscard]] FramePlacement PlaceFrame(const QRect& available, const ShellEnvironment& shell);

struct CoverPlacement {
    QRect geometry;
    // Maximised or full screen as the frame is, for platforms that place windows themselves.
    Qt::WindowStates state;
    // Whether the position is given, or left to the platform with only the size.
    bool positioned = true;
};

// A window that covers the frame: its geometry and state. Where clients cannot place their
// windows (Wayland) the window takes the frame's state and size over its transient parent.
[[nodiscard]] CoverPlacement PlaceOverFrame(const QRect& frameGeometry, Qt::WindowStates frameState,
                                            bool clientPlacesWindows);

}  // namespace cofrix::device
