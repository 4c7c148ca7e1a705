/*
 * Runs one vault command per start of the program. main hardens the process, answers --help and
 * --version itself, and otherwise looks up the first argument in a table of functions and passes
 * the chosen one the arguments after it. What that function returns becomes the exit status; main
 * itself returns 64 for a missing or unknown command, and 1 for a std::runtime_error or failed
 * allocation that came out of the command.
 */
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "cli/Commands.h"
#include "vault/ProcessHardening.h"

namespace {

// The caller picks the stream: standard output when help was asked for, standard error when the
// command line was wrong. Each name in main's command table has its entry here, so the two change
// together.
void PrintUsage(std::ostream& out) {
    out << "usage: cofrix-cli COMMAND ...\n"
           "  info FILE                                   version, key derivation or counts\n"
           "  dump [--engine desktop|device] FILE         the decrypted vault as JSON\n"
           "  resave [--engine desktop|device] [--format protected|3.50] IN OUT\n"
           "                                              load IN, save it as OUT (IN's format\n"
           "                                              unless told; 3.50 is readable by "
           "anyone)\n"
           "  protect [--engine desktop|device] FILE      protect FILE and its backup in place\n"
           "  export FILE OUT.xml [--encoding NAME]       the vault as XML, NOT encrypted\n"
           "  import FILE IN.xml                          add IN's categories, then save\n"
           "  merge [--keep-password ours|copy] FILE OTHER\n"
           "                                              merge OTHER's contents into FILE;\n"
           "                                              OTHER under another password: keep\n"
           "                                              FILE's (ours) or take OTHER's (copy)\n"
           "  --help                                      this text\n"
           "  --version                                   the program's version\n"
           "The master password is read from the terminal, or from standard input.\n"
           "More in the manual page: man cofrix-cli\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything secret is in memory.
    cofrix::HardenProcessOrWarn("cofrix-cli");
    using namespace cofrix::cli;
    const std::map<std::string, std::function<int(const Arguments&)>> commands = {
        {"info", RunInfo},     {"dump", RunDump},   {"resave", RunResave},   {"export", RunExport},
        {"import", RunImport}, {"merge", RunMerge}, {"protect", RunProtect},
    };
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 64;
    }
    // A string_view compares characters; comparing argv[1] itself with a literal would compare two
    // pointers.
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        PrintUsage(std::cout);
        return 0;
    }
    if (first == "--version") {
        std::cout << "cofrix-cli " COFRIX_VERSION "\n";
        return 0;
    }
    const auto command = commands.find(argv[1]);
    if (command == commands.end()) {
        PrintUsage(std::cerr);
        return 64;
    }
    try {
        // The check of argc above makes argv + 2 valid: for "cofrix-cli info" argc is 2, both
        // pointers are equal and the command gets no arguments.
        return command->second(Arguments(argv + 2, argv + argc));
    } catch (const std::runtime_error& error) {
        // What the system or a file refused, told as it is; a logic error is a bug and aborts.
        std::cerr << "cofrix-cli: " << error.what() << '\n';
        return 1;
    } catch (const std::bad_alloc& error) {
        // std::bad_alloc does not derive from std::runtime_error, so it needs its own handler.
        std::cerr << "cofrix-cli: " << error.what() << '\n';
        return 1;
    }
}
