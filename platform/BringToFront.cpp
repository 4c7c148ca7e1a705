/*
 * Raises the window first and the active modal dialog after it, so that the dialog ends up on top
 * and takes the activation.
 */
#include "platform/BringToFront.h"

#include <QApplication>
#include <QWidget>

namespace cofrix::platform {

void BringToFront(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
}

}  // namespace cofrix::platform
