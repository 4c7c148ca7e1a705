/*
 * Runs the built command-line program on fixture vaults and checks exit codes, both output streams
 * and the files left behind. Most tests go through RunCli, where standard input is a file and the
 * password is its first line. The last two are about the password prompt, which needs a real
 * terminal, so they fork the program onto a pseudo-terminal and watch the echo flag from the
 * parent's side. Those two depend on order: a signal is sent only once echo has gone off, since
 * before that there is nothing to restore.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "support/TempDir.h"
#include "vault/SafeSave.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

using test::RunCli;

const std::filesystem::path kFixtures = COFRIX_VAULT_FIXTURES;

class CliCommandsTest : public ::testing::Test {
protected:
    // Works on a copy, so a command that damaged its input could not spoil the fixture for other
    // tests. copy_file throws when the target exists, so a test can ask for each name only once.
    std::filesystem::path Fixture(const char* name) {
        const auto copy = dir / name;
        std::filesystem::copy_file(kFixtures / name, copy);
        return copy;
    }
    test::TempDir dir;
};

TEST_F(CliCommandsTest, InfoNeedsNoPassword) {
    // Standard input is empty here: a command that asked for a password would find the end of the
    // input instead.
    const auto run = RunCli({"info", Fixture("v350.pnd").string()}, "", dir.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "version: 350\ncategories: 2\nitems: 3\ncustom labels: 1\n");
}

TEST_F(CliCommandsTest, HelpAndVersionGoToStandardOutputAndMistakesToErrorOutput) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outStart;  // empty: nothing on standard output
        bool usageOnErr;
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: cofrix-cli COMMAND ...\n", false},
        {{"-h"}, 0, "usage: cofrix-cli COMMAND ...\n", false},
        {{"--version"}, 0, "cofrix-cli " COFRIX_VERSION "\n", false},
        {{}, 64, "", true},
        {{"--verbose"}, 64, "", true},
        {{"frobnicate", "x.pnd"}, 64, "", true},
    };
    for (const Case& c : cases) {
        const auto run = RunCli(c.args, "", dir.path());
        const std::string name = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(run.exitCode, c.exitCode) << name;
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << name;
        // With an empty outStart the prefix check above passes for any output, so this line is
        // what holds the mistakes to an empty standard output.
        EXPECT_EQ(run.out.empty(), c.outStart.empty()) << name;
        // A position of 0 means that the usage opens the error output; a usage text further down
        // does not count.
        EXPECT_EQ(run.err.find("usage: cofrix-cli") == 0, c.usageOnErr) << name;
    }
    // The help names every command and the manual page.
    const std::string help = RunCli({"--help"}, "", dir.path()).out;
    for (const char* text : {"info", "dump", "resave", "protect", "export", "import", "merge",
                             "--version", "man cofrix-cli"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

TEST_F(CliCommandsTest, DumpShowsTheWholeVaultInFileOrder) {
    const auto run = RunCli({"dump", Fixture("v350.pnd").string()}, "fuzz\n", dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["version"], 350);
    EXPECT_EQ(json["categories"][1]["name"], "Cards");
    const auto& item = json["categories"][0]["items"][1];
    EXPECT_EQ(item["note"], "a note");
    EXPECT_EQ(item["noteLength"], 6);
    EXPECT_EQ(item["info"].size(), 7u);
    EXPECT_EQ(item["fileTime"], 133000000000000000LL);
    EXPECT_TRUE(json["fieldDescriptions"][0].is_null());
    EXPECT_EQ(json["fieldDescriptions"][1][0], "L0");

    // The default engine refuses version 200 with exit code 3, as the failures test shows, so this
    // file is read with the device engine. The same note is expected at the same place.
    const auto device =
        RunCli({"dump", "--engine", "device", Fixture("v200.pnd").string()}, "fuzz\n", dir.path());
    ASSERT_EQ(device.exitCode, 0) << device.err;
    EXPECT_EQ(nlohmann::json::parse(device.out)["categories"][0]["items"][1]["note"], "a note");
}

TEST_F(CliCommandsTest, FailuresNameTheFileAndWriteNothing) {
    const auto current = Fixture("v350.pnd");
    const auto old = Fixture("v200.pnd");
    const auto shortFile = dir / "short.pnd";
    Bytes bytes = test::ReadFile(current);
    // Half a file makes either engine run out of data; each reports it in its own words, hence the
    // two cases below.
    bytes.resize(bytes.size() / 2);
    test::WriteFile(shortFile, bytes);
    const auto out = dir / "out.pnd";

    // Exit code 2 stands for a wrong password, 3 for an unsupported version and 1 for a file that
    // is cut short or missing.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string cause;
    } cases[] = {
        {{"resave", current.string(), out.string()}, 2, "wrong password"},
        {{"resave", old.string(), out.string()}, 3, "version 200 is not supported"},
        {{"resave", shortFile.string(), out.string()}, 1, "end of the stream"},
        {{"resave", "--engine", "device", shortFile.string(), out.string()}, 1, "ends early"},
        {{"dump", (dir / "missing.pnd").string()}, 1, "No such file or directory"},
    };
    for (const auto& c : cases) {
        // The wrong password differs from the right one only in the case of its first letter.
        const std::string password = c.cause == "wrong password" ? "Fuzz\n" : "fuzz\n";
        const auto run = RunCli(c.args, password, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.cause;
        EXPECT_NE(run.err.find(".pnd: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
        // The cases share one output path, so it has to be absent after each run for the next
        // check to mean anything.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.cause;
    }
    EXPECT_EQ(test::ReadFile(current), test::ReadFile(kFixtures / "v350.pnd"));
}

TEST_F(CliCommandsTest, ResaveTurnsOldFilesIntoCurrentOnes) {
    for (const char* engine : {"desktop", "device"}) {
        const auto out = dir / (std::string(engine) + ".pnd");
        test::WriteFile(out, {1, 2, 3});  // an older file there becomes the backup
        const auto run =
            RunCli({"resave", "--engine", engine, (kFixtures / "v300.pnd").string(), out.string()},
                   "fuzz\n", dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(test::ReadFile(BackupPathFor(out)), Bytes({1, 2, 3}));
        // The desktop loader opens the output of both engines, so what the device engine writes
        // has to be readable there too.
        auto vault = test::LoadDesktopVault(out, u"fuzz");
        ASSERT_EQ(vault->result, LoadResult::Success) << engine;
        EXPECT_EQ(vault->store.Version(), 350);
        EXPECT_EQ(test::Decrypt(vault->store, *vault->tree.CategoryAt(0).items[1]->record).note,
                  u"a note");
    }
}

TEST_F(CliCommandsTest, EndingThePasswordPromptGivesTheTerminalItsEchoBack) {
    const auto vault = Fixture("v350.pnd");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        int terminal = -1;
        // The child gets the pseudo-terminal as its controlling terminal and standard streams. The
        // parent keeps the other end, through which it can read the terminal's mode even after the
        // child has ended.
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl(test::CliPath(), "cofrix-cli", "dump", vault.c_str(), nullptr);
            ::_exit(127);
        }
        termios mode{};
        auto echoing = [&] {
            // A failed tcgetattr counts as echo off, so the final check that echo is on also needs
            // a readable terminal.
            return ::tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
        };
        // The prompt turns echo off while it waits for the password.
        for (int tries = 0; tries < 10000 && echoing(); ++tries) {
            ::usleep(1000);
        }
        // The wait above gives up after 10000 steps of a millisecond, about ten seconds. Signalled
        // earlier, the program would leave echo on without having restored anything.
        ASSERT_FALSE(echoing());
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The program has to die of the signal itself. Restoring echo and then calling exit would
        // fail here, as WIFSIGNALED would be false.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // waitpid has returned, so the restoring is over and one look is enough.
        EXPECT_TRUE(echoing());
        ::close(terminal);
    }
}

TEST_F(CliCommandsTest, AStopAtThePasswordPromptGivesEchoBackUntilItContinues) {
    const auto vault = Fixture("v350.pnd");
    // A group without a parent in its session ignores Ctrl-Z, so a small shell runs the tool
    // in a group of its own and reports its pid and its stops through a pipe.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    int terminal = -1;
    const pid_t shell = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        // Both sides call setpgid, so the tool has its own group whichever of them runs first.
        const pid_t tool = ::fork();
        if (tool == 0) {
            ::setpgid(0, 0);
            // The new group is in the background until tcsetpgrp succeeds, and that call from a
            // background group raises SIGTTOU, which would stop the tool here.
            std::signal(SIGTTOU, SIG_IGN);
            ::tcsetpgrp(STDIN_FILENO, ::getpid());
            // An ignored signal stays ignored across exec, so the default is put back before the
            // program starts.
            std::signal(SIGTTOU, SIG_DFL);
            ::execl(test::CliPath(), "cofrix-cli", "dump", vault.c_str(), nullptr);
            ::_exit(127);
        }
        ::setpgid(tool, tool);
        [[maybe_unused]] auto sent = ::write(report[1], &tool, sizeof tool);
        // WUNTRACED makes waitpid return for stops as well as for the end. The pipe thus carries
        // the pid first, then one "S" per stop. At the end the shell passes on the tool's exit
        // code; 125 means that a signal killed it, 126 that waiting failed.
        for (int status = 0;;) {
            if (::waitpid(tool, &status, WUNTRACED) != tool) {
                ::_exit(126);
            }
            if (!WIFSTOPPED(status)) {
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
            }
            sent = ::write(report[1], "S", 1);
        }
    }
    ::close(report[1]);
    // Waits ten seconds at most, so a report that does not come fails the test instead of hanging
    // it.
    auto readReport = [&](void* into, std::size_t size) {
        pollfd ready{report[0], POLLIN, 0};
        return ::poll(&ready, 1, 10000) == 1 &&
               ::read(report[0], into, size) == static_cast<ssize_t>(size);
    };
    pid_t tool = 0;
    ASSERT_TRUE(readReport(&tool, sizeof tool));
    termios mode{};
    auto echoing = [&] { return ::tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO) != 0; };
    auto waitFor = [&](bool echo) {
        for (int tries = 0; tries < 10000 && echoing() != echo; ++tries) {
            ::usleep(1000);
        }
        return echoing() == echo;
    };
    ASSERT_TRUE(waitFor(false));
    ::kill(tool, SIGTSTP);
    char stopped = 0;
    ASSERT_TRUE(readReport(&stopped, 1));
    // The "S" is written only after the tool has stopped, so echo has to be back already and no
    // waiting is needed.
    EXPECT_TRUE(echoing());
    ::kill(tool, SIGCONT);
    // Continued, the prompt takes echo away again and still reads the password.
    EXPECT_TRUE(waitFor(false));
    ASSERT_EQ(::write(terminal, "fuzz\n", 5), 5);
    char output[4096];
    // Output is drained before waitpid: a tool blocked on a full terminal buffer would not end.
    // The read fails once the last process has closed its side.
    while (::read(terminal, output, sizeof output) > 0) {
    }
    int status = 0;
    ASSERT_EQ(::waitpid(shell, &status, 0), shell);
    // The shell hands on the tool's exit code, so 0 shows that the password typed after the stop
    // was read and opened the vault.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(report[0]);
    ::close(terminal);
}

}  // namespace
}  // namespace cofrix
