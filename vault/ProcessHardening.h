#pragma once

namespace cofrix {

// Keeps the process's memory, which holds the key and decrypted fields, out of core files and
// away from other processes of the same user (ptrace, /proc/PID/mem, gcore). Called first
// thing by every program; false when the system refused either part.
bool HardenProcess();

}  // namespace cofrix
