/*
 * Supplies the lock-key state behind the CAPS and NUM panels. MakeKeyboardStateProbe picks a probe
 * from the running platform, and an indicator asks it again on each Refresh. Nothing here polls,
 * so the owner has to call Refresh whenever the state may have changed. An unknown state is drawn
 * the same as an unlit lamp.
 */
#include "desktop/ui/KeyboardIndicators.h"

#include <QGuiApplication>

#ifdef COFRIX_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace cofrix::desktop {

namespace {

class NoKeyboardState final : public KeyboardStateProbe {
public:
    [[nodiscard]] std::optional<bool> CapsLock() const override { return std::nullopt; }
    [[nodiscard]] std::optional<bool> NumLock() const override { return std::nullopt; }
};

#ifdef COFRIX_HAVE_XCB
// The core protocol's keyboard control reply holds the lit LEDs: Caps Lock is the first and
// Num Lock the second on the X servers in use.
class X11KeyboardState final : public KeyboardStateProbe {
public:
    explicit X11KeyboardState(xcb_connection_t* connection) : m_connection(connection) {}

    [[nodiscard]] std::optional<bool> CapsLock() const override { return Led(0); }
    [[nodiscard]] std::optional<bool> NumLock() const override { return Led(1); }

private:
    // Each call waits for a round trip to the X server, so the answer is current rather than
    // cached.
    [[nodiscard]] std::optional<bool> Led(int number) const {
        xcb_get_keyboard_control_reply_t* reply = xcb_get_keyboard_control_reply(
            m_connection, xcb_get_keyboard_control(m_connection), nullptr);
        if (reply == nullptr) {
            return std::nullopt;
        }
        // With a led_mask of 2 (binary 10), number 0 gives false and number 1 gives true.
        const bool lit = (reply->led_mask >> number) & 1U;
        // The caller owns an xcb reply and must free it, so the bit is copied out first.
        free(reply);
        return lit;
    }

    xcb_connection_t* m_connection;
};
#endif

}  // namespace

std::unique_ptr<KeyboardStateProbe> MakeKeyboardStateProbe() {
#ifdef COFRIX_HAVE_XCB
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (x11->connection() != nullptr) {
            return std::make_unique<X11KeyboardState>(x11->connection());
        }
    }
#endif
    return std::make_unique<NoKeyboardState>();
}

// The probe is held by reference and must outlive the label.
KeyboardIndicator::KeyboardIndicator(Light light, const KeyboardStateProbe& probe, QWidget* parent)
    : QLabel(light == Light::CapsLock ? QStringLiteral("CAPS") : QStringLiteral("NUM"), parent),
      m_light(light),
      m_probe(probe) {
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFixedWidth(80);
    Refresh();
}

void KeyboardIndicator::Refresh() {
    m_lit = (m_light == Light::CapsLock ? m_probe.CapsLock() : m_probe.NumLock()).value_or(false);
    setEnabled(m_lit);
}

}  // namespace cofrix::desktop
