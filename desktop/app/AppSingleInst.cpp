/*
 * Connects the program's start to platform::SingleInstance. A new copy calls IsRunning, which
 * either makes it the running copy or sends its request to the one that runs; the running copy
 * calls ActivateOnRequest with its window and from then on answers later requests by coming to the
 * front.
 */
#include "desktop/app/AppSingleInst.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "platform/BringToFront.h"

namespace cofrix::desktop {

AppSingleInst::AppSingleInst(const QString& name) : m_instance(name) {}

bool AppSingleInst::IsRunning(const QString& dataFile) {
    platform::InstancePolicy policy;
    policy.lockWait = std::chrono::milliseconds(50);
    policy.tries = 1;
    using Outcome = platform::SingleInstance::Outcome;
    QStringList request{QStringLiteral("activate")};
    if (!dataFile.isEmpty()) {
        request << dataFile;
    }
    const Outcome outcome = m_instance.start(request, policy);
    // A guard that cannot be created at all does not keep the user out of the program.
    return outcome == Outcome::HandedOver || outcome == Outcome::NotReached;
}

void AppSingleInst::ActivateOnRequest(QWidget* window,
                                      std::function<void(const QString&)> fileAsked) {
    QObject::connect(&m_instance, &platform::SingleInstance::activationRequested, window,
                     [target = QPointer<QWidget>(window),
                      fileAsked = std::move(fileAsked)](const QStringList& request) {
                         ActivateRunningWindow(target);
                         // IsRunning puts "activate" at index 0 and the data file, if there is
                         // one, at index 1, so a request of size 1 asks for the window alone.
                         if (fileAsked && request.size() > 1) {
                             fileAsked(request.at(1));
                         }
                     });
}

void ActivateRunningWindow(QWidget* window) {
    if (window != nullptr && window->isVisible()) {
        platform::BringToFront(window);
        return;
    }
    // With no modal dialog open either, nothing is raised.
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        platform::BringToFront(dialog);
    }
}

}  // namespace cofrix::desktop
