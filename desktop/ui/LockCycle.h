#pragma once

#include <functional>

#include "vault/FieldCipher.h"

class QWidget;

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

class LoginForm;

// One lock of the open vault: save, hide, ask for the password again. Nothing in memory is
// cleared; the window's panes and every other window of the program only stop showing it
// until the right password is given.
class LockCycle {
public:
    // `panes` is what the window hides; its frame, menus, tool bar and status bar stay.
    LockCycle(QWidget& window, QWidget& panes, platform::MessageBoxPresenter& boxes);

    // Saves through `save`, then asks for the password whose hash is `hash`. True once it was
    // given; false when the user cancelled or ran out of tries.
    bool Run(const std::function<void()>& save, const PasswordHash& hash);

private:
    QWidget& m_window;
    QWidget& m_panes;
    platform::MessageBoxPresenter& m_boxes;
};

}  // namespace cofrix::desktop
