#pragma once

#include <QString>
#include <QStringList>

#include "platform/CommandLine.h"

namespace cofrix::desktop {

// The desktop program's command line: --help, --version and an optional data file, which a
// file manager passes when a vault is opened with the program.
struct StartOptions {
    platform::CommandLineAnswer answer;
    // Absolute; empty when none was given.
    QString dataFile;
};

// Reads `arguments`, the program name first. Needs the application's name and version set.
StartOptions ReadStartOptions(const QStringList& arguments);

}  // namespace cofrix::desktop
