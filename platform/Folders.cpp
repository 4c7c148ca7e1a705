/*
 * Works out where settings, logs, documents and runtime files go, as path strings. Both hive paths
 * build on settingsFolder, while the log and runtime folders read their XDG variable directly and
 * use a fallback unless it holds an absolute path.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QStandardPaths>

namespace cofrix::platform {

namespace {

const QString kAppFolder = QStringLiteral("Cofrix");

// The XDG base-directory rules ignore a variable that is empty or not an absolute path.
QString XdgFolder(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        // Cleaning drops a trailing slash, "/x/" becoming "/x", so that the names callers append
        // do not follow a double one.
        return QDir::cleanPath(value);
    }
    return QDir::homePath() + u'/' + fallbackUnderHome;
}

}  // namespace

QString Folders::settingsFolder() {
    // The generic location contains no application name, so the hives of both programs land in the
    // same folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           kAppFolder;
}

QString Folders::desktopHivePath() {
    return settingsFolder() + QStringLiteral("/desktop.ini");
}

QString Folders::deviceHivePath() {
    return settingsFolder() + QStringLiteral("/device.ini");
}

QString Folders::documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString Folders::runtimeFolder() {
    const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString Folders::logFolder() {
    // Qt 6.4 has no state location of its own.
    return XdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + u'/' + kAppFolder;
}

}  // namespace cofrix::platform
