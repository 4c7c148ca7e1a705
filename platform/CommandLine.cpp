/*
 * Turns a command line into an answer and prints it in a separate step. ReadCommandLine() lets
 * help win over version, and both over mistakes; PrintAnswer() then writes the texts and hands
 * back whether to go on. AsksForTextOnly() works on the raw arguments and
 * WithoutWindowSystemOptions() on a list, so neither needs a parser.
 */
#include "platform/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>
#include <string_view>

namespace cofrix::platform {

CommandLineAnswer ReadCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                  bool strict, qsizetype maxFiles) {
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // An unknown option stops nothing here: --help and --version still count beside it.
    const bool parsed = parser.parse(arguments);

    CommandLineAnswer answer;
    // The help option also registers --help-all, but under an option of its own, so that is asked
    // for by name.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        answer.run = false;
        answer.output = parser.helpText();
        return answer;
    }
    if (parser.isSet(version)) {
        answer.run = false;
        answer.output = QCoreApplication::applicationName() + u' ' +
                        QCoreApplication::applicationVersion() + u'\n';
        return answer;
    }
    answer.files = parser.positionalArguments();
    // Without strict a failed parse is passed over, and the files go back uncounted.
    if (!strict) {
        return answer;
    }
    QString mistake;
    if (!parsed) {
        mistake = parser.errorText();
    } else if (answer.files.size() > maxFiles) {
        // Names only the surplus: with maxFiles 1 and the files a, b and c, the message lists "b
        // c".
        mistake =
            QStringLiteral("Too many arguments: %1").arg(answer.files.mid(maxFiles).join(u' '));
    }
    if (!mistake.isEmpty()) {
        answer.run = false;
        answer.exitCode = kUsageExitCode;
        answer.error = QCoreApplication::applicationName() + QStringLiteral(": ") + mistake +
                       QStringLiteral("\nTry '") + QCoreApplication::applicationName() +
                       QStringLiteral(" --help'.\n");
    }
    return answer;
}

bool AsksForTextOnly(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // What follows "--" is a file name, even if it is spelled "-v".
        if (argument == "--") {
            break;
        }
        for (const std::string_view asked :
             {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (argument == asked) {
                return true;
            }
        }
    }
    return false;
}

QStringList WithoutWindowSystemOptions(const QStringList& arguments) {
    // QGuiApplication's and QApplication's own, as their documentation lists them.
    static const QStringList withValue = {
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-geometry"),
        QStringLiteral("-qwindowtitle"),    QStringLiteral("-title"),
        QStringLiteral("-qwindowicon"),     QStringLiteral("-icon"),
        QStringLiteral("-display"),         QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),      QStringLiteral("-session"),
        QStringLiteral("-qmljsdebugger")};
    static const QStringList alone = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                      QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            // The "--" is kept with the rest, so that a parser reading the result still takes what
            // follows as files.
            kept += arguments.mid(i);
            break;
        }
        // Both spellings: "-style NAME" and "--style=NAME".
        const QString option = argument.startsWith(QStringLiteral("--"))
                                   ? argument.mid(1).section(u'=', 0, 0)
                                   : argument.section(u'=', 0, 0);
        // Here option has one dash and no value: "--style=NAME" has become "-style". The first
        // argument is the program name and stays, whatever it is.
        if (i > 0 && withValue.contains(option)) {
            // Without "=" the value is the next argument and goes too: "-style NAME a.pnd" leaves
            // "a.pnd". If the option comes last, the step past the end just finishes the loop.
            if (!argument.contains(u'=')) {
                ++i;
            }
            continue;
        }
        if (i > 0 && alone.contains(argument)) {
            continue;
        }
        kept += argument;
    }
    return kept;
}

bool PrintAnswer(const CommandLineAnswer& answer) {
    if (!answer.output.isEmpty()) {
        std::fputs(answer.output.toLocal8Bit().constData(), stdout);
        // Flushed before the error text is written, so that the two keep their order when both
        // streams go to one place.
        std::fflush(stdout);
    }
    if (!answer.error.isEmpty()) {
        std::fputs(answer.error.toLocal8Bit().constData(), stderr);
    }
    return answer.run;
}

}  // namespace cofrix::platform
