#pragma once

#include <functional>

class QWidget;

namespace cofrix {
class DataStore;
}

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

class LoginForm;

// One lock of the open vault: save, let go of the keys, hide, ask for the password again.
// Once saved, a protected vault keeps only encrypted records until the right password is
// given; the window's panes and every other window of the program stop showing it meanwhile.
class LockCycle {
public:
    // `panes` is what the window hides; its frame, menus, tool bar and status bar stay.
    LockCycle(QWidget& window, QWidget& panes, platform::MessageBoxPresenter& boxes);

    // Saves through `save` (true when written), releases the store's keys after a save that
    // worked, then asks for the password and gives the store its keys again. True once it
    // was given; false when the user cancelled or ran out of tries.
    [[nodiscard]] bool Run(const std::function<bool()>& save, DataStore& store);

private:
    QWidget& m_window;
    QWidget& m_panes;
    platform::MessageBoxPresenter& m_boxes;
};

}  // namespace cofrix::desktop
