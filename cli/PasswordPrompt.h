#pragma once

#include <optional>
#include <string>

namespace cofrix::cli {

// The master password: from the terminal without echo, or the first line of standard input
// when that is not a terminal. Never from the command line.
[[nodiscard]] std::optional<std::u16string> ReadPassword(const std::string& prompt);

}  // namespace cofrix::cli
