#pragma once

class QWidget;

namespace cofrix::platform {

// Shows window, restoring it when minimised (a maximised window stays maximised), raises and
// activates it; a modal dialog open in front of it, such as a password prompt, comes forward
// with it.
void BringToFront(QWidget* window);

}  // namespace cofrix::platform
