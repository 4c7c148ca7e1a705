/*
 * Blanks windows by hiding their direct child widgets and noting which ones, so that Lift can undo
 * exactly that. Both lists hold QPointers, which turn null when a widget is deleted meanwhile, and
 * both ways of ending the veil empty them.
 */
#include "desktop/ui/WindowVeil.h"

#include <QApplication>

namespace cofrix::desktop {

namespace {

// Enough for any stack of open submenus; a popup that refuses to close cannot loop forever.
constexpr int kMostPopups = 32;

void ClosePopups() {
    // Asks again after each close, as another popup may then be the active one.
    for (int i = 0; i < kMostPopups; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) {
            return;
        }
        popup->close();
    }
}

}  // namespace

WindowVeil::WindowVeil(const QWidget& keep) {
    ClosePopups();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == &keep || !window->isVisible() || window->windowType() == Qt::ToolTip) {
            continue;
        }
        m_windows.emplace_back(window);
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child that was hidden before is not noted, so Lift does not bring it up.
            if (!child->isWindow() && !child->isHidden()) {
                child->hide();
                m_hidden.emplace_back(child);
            }
        }
    }
}

void WindowVeil::Lift() {
    for (const QPointer<QWidget>& child : m_hidden) {
        if (child) {
            child->show();
        }
    }
    m_hidden.clear();
    m_windows.clear();
}

void WindowVeil::CloseWindows() {
    for (const QPointer<QWidget>& window : m_windows) {
        if (window) {
            window->close();
        }
    }
    m_hidden.clear();
    m_windows.clear();
}

}  // namespace cofrix::desktop
