/*
 * notify wraps Qt's own delivery of an event: an exception goes to the stored error handler and
 * false is returned, or it is rethrown while no handler is set.
 */
#include "desktop/app/CofrixApplication.h"

namespace cofrix::desktop {

CofrixApplication::CofrixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CofrixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!m_errorHandler) {
            throw;
        }
        m_errorHandler(std::current_exception());
        return false;
    }
}

}  // namespace cofrix::desktop
