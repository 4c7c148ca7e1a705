#pragma once

#include <QString>

namespace cofrix::platform {

// Where the programs keep their files. Every folder follows the XDG variables, so a test
// that points them at a temporary home never touches the user's own files. The folders are
// only named here; whoever writes into one creates it.
class Folders {
public:
    Folders() = delete;

    // $XDG_CONFIG_HOME/Cofrix: the settings hives.
    static QString settingsFolder();
    // The desktop program's hive, settingsFolder()/desktop.ini.
    static QString desktopHivePath();
    // The handheld program's hive, settingsFolder()/device.ini.
    static QString deviceHivePath();
    // The user's documents folder (XDG documents folder, ~/Documents by default).
    static QString documentsFolder();
    // $XDG_RUNTIME_DIR, or Qt's private runtime folder when the variable is not set.
    static QString runtimeFolder();
    // $XDG_STATE_HOME/Cofrix, ~/.local/state/Cofrix by default: the error log.
    static QString logFolder();
};

}  // namespace cofrix::platform
