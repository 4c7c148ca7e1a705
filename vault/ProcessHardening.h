#pragma once

namespace cofrix {

// Keeps the process's memory, which holds the key and decrypted fields, out of core files and
// away from other processes of the same user (ptrace, /proc/PID/mem, gcore). Called first
// thing by every program; false when the system refused either part.
[[nodiscard]] bool HardenProcess();

// HardenProcess for a program's start: a refusal is told on standard error, and the program
// goes on (the vault is still encrypted at rest).
void HardenProcessOrWarn(const char* program);

}  // namespace cofrix
