#include "desktop/ui/WindowVeil.h"

#include <QApplication>

namespace cofrix::desktop {

namespace {

// Enough for any stack of open submenus; a popup that refuses to close cannot loop forever.
constexpr int kMostPopups = 32;

void ClosePopups() {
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
        windows_.emplace_back(window);
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && !child->isHidden()) {
                child->hide();
                hidden_.emplace_back(child);
            }
        }
    }
}

void WindowVeil::Lift() {
    for (const QPointer<QWidget>& child : hidden_) {
        if (child) {
            child->show();
        }
    }
    hidden_.clear();
    windows_.clear();
}

void WindowVeil::CloseWindows() {
    for (const QPointer<QWidget>& window : windows_) {
        if (window) {
            window->close();
        }
    }
    hidden_.clear();
    windows_.clear();
}

}  // namespace cofrix::desktop
