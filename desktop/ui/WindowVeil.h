#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace cofrix::desktop {

// Makes every window of the program but one stop showing what it holds: open menus are
// closed and the contents of every other visible window are hidden. The windows themselves
// stay open, so a dialog keeps what was typed into it until the veil is lifted.
class WindowVeil {
public:
    explicit WindowVeil(const QWidget& keep);
    WindowVeil(const WindowVeil&) = delete;
    WindowVeil& operator=(const WindowVeil&) = delete;

    // Shows the contents again.
    void Lift();
    // Closes the veiled windows instead; a dialog among them ends as cancelled.
    void CloseWindows();

private:
    std::vector<QPointer<QWidget>> m_windows;
    std::vector<QPointer<QWidget>> m_hidden;
};

}  // namespace cofrix::desktop
