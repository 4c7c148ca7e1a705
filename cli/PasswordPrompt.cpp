#include "cli/PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "vault/Bytes.h"
#include "vault/TextConvert.h"

namespace cofrix::cli {

namespace {

// The terminal as it was before echo went off, for the signal handlers to put back, and as
// the prompt wants it, for after a stop.
termios savedTerminal{};
termios quietTerminal{};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Ctrl-C or a kill while the password is typed must not leave the terminal without echo.
// tcsetattr, signal and raise are safe in a handler.
void RestoreAndEnd(int number) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// Ctrl-Z: the shell gets its terminal back with echo on while we are stopped, and the prompt
// takes echo away again once `fg` continues us.
void RestoreAndStop(int number) {
    const int savedErrno = errno;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    struct sigaction stop {};
    struct sigaction ours {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(number, &stop, &ours);
    // The signal is blocked while its handler runs: let the stop through now.
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, number);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
    // Continued.
    ::sigaction(number, &ours, nullptr);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quietTerminal);
    errno = savedErrno;
}

// Puts the terminal back on the ending and stopping signals while it lives, then the handlers
// before.
class EchoGuard {
public:
    EchoGuard(const termios& saved, const termios& quiet) {
        savedTerminal = saved;
        quietTerminal = quiet;
        struct sigaction action {};
        action.sa_handler = &RestoreAndEnd;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            ::sigaction(kEndingSignals[i], &action, &m_previous[i]);
        }
        action.sa_handler = &RestoreAndStop;
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTSTP, &action, &m_previousStop);
    }
    ~EchoGuard() {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            ::sigaction(kEndingSignals[i], &m_previous[i], nullptr);
        }
        ::sigaction(SIGTSTP, &m_previousStop, nullptr);
    }
    EchoGuard(const EchoGuard&) = delete;
    EchoGuard& operator=(const EchoGuard&) = delete;

private:
    struct sigaction m_previous[std::size(kEndingSignals)]{};
    struct sigaction m_previousStop {};
};

std::optional<std::string> ReadLine(int fd) {
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            SecureWipe(line);
            return std::nullopt;
        }
        if (n == 0) {
            if (line.empty()) {
                return std::nullopt;
            }
            break;
        }
        if (c == '\n') {
            break;
        }
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

std::optional<std::u16string> ReadPassword(const std::string& prompt) {
    std::optional<std::string> line;
    if (::isatty(STDIN_FILENO)) {
        std::cerr << prompt << std::flush;
        termios saved{};
        const bool haveTerminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
        std::optional<EchoGuard> guard;
        if (haveTerminal) {
            termios quiet = saved;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            guard.emplace(saved, quiet);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        line = ReadLine(STDIN_FILENO);
        if (haveTerminal) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        }
        std::cerr << '\n';
    } else {
        line = ReadLine(STDIN_FILENO);
    }
    if (!line) {
        return std::nullopt;
    }
    std::u16string password = FromUtf8(*line);
    SecureWipe(*line);
    return password;
}

}  // namespace cofrix::cli
