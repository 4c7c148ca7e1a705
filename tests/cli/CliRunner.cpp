/*
 * Starts the built program as a child process with its three standard streams tied to files in a
 * temporary folder, waits for it and returns its exit code and texts. With files instead of pipes,
 * neither side can block on a full pipe. The input is written before the start and the outputs are
 * read only after the wait.
 */
#include "cli/CliRunner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TempDir.h"

namespace cofrix::test {

namespace {

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

const char* CliPath() {
    return COFRIX_CLI;
}

CliRun RunCli(const std::vector<std::string>& args, const std::string& input,
              const std::filesystem::path& folder) {
    // Kept apart from `folder`, so the stream files do not turn up among those a test looks at.
    TempDir streams;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(streams / "in", std::ios::binary) << input;
    const std::string in = (streams / "in").string();
    const std::string out = (streams / "out").string();
    const std::string err = (streams / "err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    const std::string where = folder.string();
    // Makes relative names in `args` resolve inside `folder`.
    posix_spawn_file_actions_addchdir_np(&actions, where.c_str());
    std::vector<std::string> words = {COFRIX_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, so `words` must not change from here until the
    // spawn.
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, COFRIX_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start cofrix-cli");
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
}

}  // namespace cofrix::test
