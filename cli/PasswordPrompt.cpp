#include "cli/PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "vault/Bytes.h"
#include "vault/TextConvert.h"

namespace cofrix::cli {

namespace {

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
        if (haveTerminal) {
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
