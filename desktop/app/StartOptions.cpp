/*
 * Turns the argument list into the answer to print and, when the program is to run with a file
 * named, the absolute path of that file.
 */
#include "desktop/app/StartOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace cofrix::desktop {

StartOptions ReadStartOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Desktop Cofrix keeps card numbers, PINs, passwords and notes in one "
                       "encrypted data file.\nWithout FILE it opens the data file it used last."));
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("The data file to open for this run, in place of the remembered one."),
        QStringLiteral("[FILE]"));

    StartOptions options;
    options.answer = platform::ReadCommandLine(parser, arguments, true, 1);
    // When FILE is left out, or the answer says not to run, dataFile stays empty, which main takes
    // as no override of the configured file.
    if (options.answer.run && !options.answer.files.isEmpty()) {
        // The working folder may differ by the time the file is saved or shown.
        options.dataFile = QFileInfo(options.answer.files.front()).absoluteFilePath();
    }
    return options;
}

}  // namespace cofrix::desktop
