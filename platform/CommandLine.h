#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace cofrix::platform {

// What a window program does after reading its command line: go on with `files`, or end at
// once with `exitCode` after printing `output` (standard output) and `error` (standard error).
struct CommandLineAnswer {
    bool run = true;
    int exitCode = 0;
    QString output;
    QString error;
    QStringList files;
};

// The exit status for a command line the program cannot use, as cofrix-cli has it.
inline constexpr int kUsageExitCode = 64;

// Reads `arguments` (the program name first) with `parser`, to which this adds --help and
// --version. With `strict`, an unknown option or more than `maxFiles` files is a mistake;
// without, they are left for the program (the handheld hands them to its running copy).
CommandLineAnswer ReadCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                  bool strict, qsizetype maxFiles);

// True when the command line asks for --help or --version, which are answered before any
// window system is reached, so that they work without a display.
[[nodiscard]] bool AsksForTextOnly(int argc, const char* const* argv);

// `arguments` without the options the window system takes for itself (-platform NAME, -style
// NAME, -reverse...), for reading the program's own before that system is started.
[[nodiscard]] QStringList WithoutWindowSystemOptions(const QStringList& arguments);

// Prints the answer's texts; true when the program goes on.
[[nodiscard]] bool PrintAnswer(const CommandLineAnswer& answer);

}  // namespace cofrix::platform
