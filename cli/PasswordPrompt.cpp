#include "cli/PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "vault/Bytes.h"
#include "vault/TextConvert.h"

namespace cofrix::cli {

namespace {

// The terminal as it was before echo went off, for the signal handlers to put back.
termios savedTerminal{};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Ctrl-C or a kill while the password is typed must not leave the terminal without echo.
// tcsetattr, signal and raise are safe in a handler.
void RestoreAndEnd(int number) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// Puts the terminal back on the ending signals while it lives, then the handlers before.
class EchoGuard {
public:
    explicit EchoGuard(const termios& saved) {
        savedTerminal = saved;
        struct sigaction action {};
        action.sa_handler = &RestoreAndEnd;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            ::sigaction(kEndingSignals[i], &action, &m_previous[i]);
        }
    }
    ~EchoGuard() {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            ::sigaction(kEndingSignals[i], &m_previous[i], nullptr);
        }
    }
    EchoGuard(const EchoGuard&) = delete;
    EchoGuard& operator=(const EchoGuard&) = delete;

private:
    struct sigaction m_previous[std::size(kEndingSignals)]{};
};

std::optional<std::string> ReadLine(int fd) {
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0) {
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
            guard.emplace(saved);
            termios quiet = saved;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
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
