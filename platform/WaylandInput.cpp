#include "platform/WaylandInput.h"

#include <QByteArray>
#include <QtGlobal>

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace cofrix::platform {

namespace {

void NoteGlobal(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/,
                const char* interface, std::uint32_t /*version*/) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        *static_cast<bool*>(data) = true;
    }
}

void IgnoreRemoval(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

// Whether the compositor Qt would connect to announces a seat; true when there is none to
// ask, so that nothing changes then.
bool CompositorHasSeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return true;
    }
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener kListener{NoteGlobal, IgnoreRemoval};
    wl_registry_add_listener(registry, &kListener, &seat);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return seat || !answered;
}

}  // namespace

void AvoidSeatlessTextInput() {
    if (qEnvironmentVariableIsSet("QT_IM_MODULE")) {
        return;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("wayland")) {
        return;
    }
    if (!CompositorHasSeat()) {
        qputenv("QT_IM_MODULE", "compose");
    }
}

}  // namespace cofrix::platform
