#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace cofrix::platform {
class MessageBoxPresenter;
}

namespace cofrix::desktop {

// The last resort for errors nothing else handled: appends them to the error log in the
// log folder, tells the user where the log is, and asks the program to end.
class AppExcept {
public:
    // Deletes the log left by an earlier run; a failure to delete is ignored.
    AppExcept(QString logName, platform::MessageBoxPresenter& boxes);
    ~AppExcept();
    AppExcept(const AppExcept&) = delete;
    AppExcept& operator=(const AppExcept&) = delete;

    [[nodiscard]] QString LogPath() const;

    // What ending the program means; by default the event loop is asked to exit.
    void SetExitRequest(std::function<void()> exitRequest) {
        m_exitRequest = std::move(exitRequest);
    }

    // Logs and reports the error, then requests the exit.
    void DispMsg(const QString& errorText);
    void DispMsg(std::exception_ptr error) { DispMsg(DescribeException(error)); }
    void OnThreadException(std::exception_ptr error) { DispMsg(error); }
    void OnUnhandledException(std::exception_ptr error) { DispMsg(error); }

    // Routes exceptions that reach std::terminate to this object, which must outlive the
    // process's last chance to throw. The process ends after the report.
    void InstallTerminateHandler();

    // "3.50.0053.5": major, minor with at least two digits, build with at least four, private.
    static QString GetAppVersion();
    // The exception's type and message.
    static QString DescribeException(std::exception_ptr error);
    static QString SupportAddress() { return QStringLiteral("support@cofrix.example"); }

private:
    [[nodiscard]] QString ReportText(const QString& errorText) const;
    void AppendToLog(const QString& errorText) const;

    QString m_logName;
    platform::MessageBoxPresenter& m_boxes;
    std::function<void()> m_exitRequest;
    bool m_reporting = false;
};

}  // namespace cofrix::desktop
