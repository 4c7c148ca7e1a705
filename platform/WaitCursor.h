#pragma once

#include <QApplication>
#include <QCursor>

namespace cofrix::platform {

// The wait cursor for as long as a long step runs, restored however the step ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace cofrix::platform
