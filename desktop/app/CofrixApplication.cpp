#include "desktop/app/CofrixApplication.h"

namespace cofrix::desktop {

CofrixApplication::CofrixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CofrixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!errorHandler_) {
            throw;
        }
        errorHandler_(std::current_exception());
        return false;
    }
}

}  // namespace cofrix::desktop
