#include <functional>
#include <iostream>
#include <map>

#include "cli/Commands.h"
#include "vault/ProcessHardening.h"

namespace {

void PrintUsage() {
    std::cerr << "usage: cofrix-cli COMMAND ...\n"
                 "  info FILE                                   version and counts\n"
                 "  dump [--engine desktop|device] FILE         the decrypted vault as JSON\n"
                 "  resave [--engine desktop|device] IN OUT     load IN, save it as OUT\n"
                 "  export FILE OUT.xml [--encoding NAME]       the vault as XML, NOT encrypted\n"
                 "  import FILE IN.xml                          add IN's categories, then save\n"
                 "  merge FILE OTHER                            merge OTHER's contents into FILE\n"
                 "The master password is read from the terminal, or from standard input.\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything secret is in memory.
    cofrix::HardenProcess();
    using namespace cofrix::cli;
    const std::map<std::string, std::function<int(const Arguments&)>> commands = {
        {"info", RunInfo},     {"dump", RunDump},     {"resave", RunResave},
        {"export", RunExport}, {"import", RunImport}, {"merge", RunMerge},
    };
    if (argc < 2) {
        PrintUsage();
        return 64;
    }
    const auto command = commands.find(argv[1]);
    if (command == commands.end()) {
        PrintUsage();
        return 64;
    }
    try {
        return command->second(Arguments(argv + 2, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "cofrix-cli: " << error.what() << '\n';
        return 1;
    }
}
