#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace cofrix::desktop {

// The application object: it catches what an event handler throws, so no exception unwinds
// into the event loop, and hands it to the fatal-error report.
class CofrixApplication : public QApplication {
    Q_OBJECT

public:
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    CofrixApplication(int& argc, char** argv);

    void SetErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    ErrorHandler m_errorHandler;
};

}  // namespace cofrix::desktop
