#pragma once

#include <QString>

#include <functional>

#include "platform/SingleInstance.h"

class QWidget;

namespace cofrix::desktop {

// Lets one copy of the program run per user. A copy started while another runs asks that one
// to come forward and then ends.
class AppSingleInst {
public:
    static constexpr const char* kMutexName = "Cofrix{B6921AD8-184A-4f42-BB67-286CCA1E5F56}";

    explicit AppSingleInst(const QString& name = QString::fromLatin1(kMutexName));

    // Tries for 50 ms to become the running copy. True when another copy runs; that copy has
    // then been handed the data file this copy was started with (if any) and asked to bring
    // its window forward.
    [[nodiscard]] bool IsRunning(const QString& dataFile = QString());
    void Release() { m_instance.release(); }

    // In the running copy: each request of a later copy brings `window` forward, or, while
    // the window is not shown yet, the dialog in front (the unlock or chooser dialog). A data
    // file in the request is left alone (the open vault stays open) and handed to `fileAsked`.
    void ActivateOnRequest(QWidget* window,
                           std::function<void(const QString&)> fileAsked = nullptr);

    platform::SingleInstance& Instance() { return m_instance; }

private:
    platform::SingleInstance m_instance;
};

// Brings the running copy's window, or the dialog it is showing, to the front.
void ActivateRunningWindow(QWidget* window);

}  // namespace cofrix::desktop
