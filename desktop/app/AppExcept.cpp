/*
 * Turns an error nothing else handled into a log entry, a message to the user and a request to end
 * the program. Errors arrive at DispMsg as text or as an exception, which DescribeException first
 * makes into text; after InstallTerminateHandler they also come from std::terminate, through a
 * global pointer to the reporting object. m_reporting marks a report in progress, so that an error
 * raised meanwhile is only logged.
 */
#include "desktop/app/AppExcept.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <cxxabi.h>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "desktop/app/AppRes.h"
#include "desktop/app/AppVersion.h"
#include "platform/Folders.h"
#include "platform/MessageBoxes.h"

namespace cofrix::desktop {

namespace {

AppExcept* gTerminateReporter = nullptr;

// __cxa_demangle allocates with malloc, hence std::free as the deleter. "St13runtime_error"
// becomes "std::runtime_error"; a name it cannot convert is returned unchanged.
QString Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : name);
}

[[noreturn]] void ReportAndEnd() {
    // std::terminate can also be called with no exception active, and then there is nothing to
    // report. Taking the pointer out of the global first keeps a second std::terminate during the
    // report from starting another one.
    if (gTerminateReporter != nullptr && std::current_exception()) {
        AppExcept* reporter = std::exchange(gTerminateReporter, nullptr);
        // There is no event loop to return to: the report ends the process itself.
        reporter->SetExitRequest([] {});
        reporter->DispMsg(std::current_exception());
    }
    // A terminate handler must not return. _Exit ends the process without running static
    // destructors or atexit functions.
    std::_Exit(0);
}

}  // namespace

AppExcept::AppExcept(QString logName, platform::MessageBoxPresenter& boxes)
    : m_logName(std::move(logName)),
      m_boxes(boxes),
      m_exitRequest([] { QCoreApplication::exit(0); }) {
    QFile::remove(LogPath());
}

AppExcept::~AppExcept() {
    // Without this a later std::terminate would use a destroyed object; a pointer to another
    // reporter is left in place.
    if (gTerminateReporter == this) {
        gTerminateReporter = nullptr;
    }
}

QString AppExcept::LogPath() const {
    return platform::Folders::logFolder() + u'/' + m_logName;
}

QString AppExcept::GetAppVersion() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version::Major)
        .arg(version::Minor, 2, 10, QLatin1Char('0'))
        .arg(version::Build, 4, 10, QLatin1Char('0'))
        .arg(version::Private);
}

QString AppExcept::DescribeException(std::exception_ptr error) {
    // Rethrowing gives access to the object behind the exception_ptr. typeid on the reference
    // names the class actually thrown, not std::exception; other types have only a name, so a
    // thrown int gives "int: (no message)".
    try {
        if (error) {
            std::rethrow_exception(error);
        }
        return QStringLiteral("Unknown error");
    } catch (const std::exception& e) {
        return Demangle(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return (type != nullptr ? Demangle(type->name()) : QStringLiteral("Unknown exception")) +
               QStringLiteral(": (no message)");
    }
}

QString AppExcept::ReportText(const QString& errorText) const {
    return QStringLiteral("A fatal error has occurred. Please email %1 to ").arg(LogPath()) +
           SupportAddress() + QStringLiteral(". Error details:\n\n") + errorText;
}

void AppExcept::AppendToLog(const QString& errorText) const {
    QDir().mkpath(platform::Folders::logFolder());
    QFile log(LogPath());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(LogPath(), log.errorString()).toStdString());
    }
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const QString entry = locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                          locale.toString(now.time(), QLocale::LongFormat) + u'\n' +
                          QStringLiteral("Version ") + GetAppVersion() + u'\n' + errorText + u'\n';
    const QByteArray bytes = entry.toUtf8();
    // write may only fill QFile's buffer, so without the flush a full disk could go unnoticed
    // here.
    if (log.write(bytes) != bytes.size() || !log.flush()) {
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(LogPath(), log.errorString()).toStdString());
    }
}

void AppExcept::DispMsg(const QString& errorText) {
    if (m_reporting) {
        // A second failure while the first is on screen: keep it in the log only.
        try {
            AppendToLog(errorText);
        } catch (...) {
        }
        return;
    }
    m_reporting = true;
    // Qt widgets may be used only in the application object's thread; elsewhere the report goes to
    // standard error.
    const bool canShow = QCoreApplication::instance() != nullptr &&
                         QThread::currentThread() == QCoreApplication::instance()->thread();
    try {
        AppendToLog(errorText);
        if (canShow) {
            m_boxes.show(nullptr, AppRes::Caption(), ReportText(errorText), QMessageBox::Critical);
        } else {
            std::cerr << ReportText(errorText).toStdString() << std::endl;
        }
    } catch (const std::exception& failure) {
        // ReportText asks the user to mail the log, so when the log cannot be written, that
        // failure is shown in place of the text. The exit is requested either way.
        if (canShow) {
            m_boxes.show(nullptr, AppRes::Caption(), QString::fromUtf8(failure.what()),
                         QMessageBox::Critical);
        } else {
            std::cerr << failure.what() << std::endl;
        }
    }
    m_reporting = false;
    m_exitRequest();
}

void AppExcept::InstallTerminateHandler() {
    gTerminateReporter = this;
    std::set_terminate(&ReportAndEnd);
}

}  // namespace cofrix::desktop
