#pragma once

#include <filesystem>
#include <span>
#include <system_error>

#include "vault/Bytes.h"

namespace cofrix {

// The backup of a data file: same folder and name, extension ".bak".
std::filesystem::path BackupPathFor(const std::filesystem::path& dataFile);

// Reads a whole file; on failure `content` is empty and the error tells why.
std::error_code ReadWholeFile(const std::filesystem::path& file, Bytes& content);

// Replaces `target` whole: the content goes to a new owner-only file in the target's folder,
// which is synced and renamed over the target. Any failure leaves the target as it was and
// removes the new file. A target that is a symbolic link is written through to what it names.
std::error_code ReplaceFileAtomically(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> content);

// Copies the data file over its backup, the same atomic way. A missing data file gives
// std::errc::no_such_file_or_directory and touches nothing.
std::error_code RefreshBackup(const std::filesystem::path& dataFile,
                              const std::filesystem::path& backupFile);

}  // namespace cofrix
