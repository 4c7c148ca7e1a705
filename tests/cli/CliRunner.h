#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cofrix::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Where the built cofrix-cli is.
const char* CliPath();

// Runs the built cofrix-cli in `folder` with `input` on its standard input (where the
// password is read when it is not a terminal).
CliRun RunCli(const std::vector<std::string>& args, const std::string& input,
              const std::filesystem::path& folder);

}  // namespace cofrix::test
