#pragma once

#include <filesystem>
#include <system_error>

namespace cofrix::platform {

// Puts the backup in the data file's place after the data file could not be read. The
// unreadable file is not thrown away: it is renamed beside it, to `keptAs` (the data file's
// name with ".damaged", numbered if that is taken). The copy is written to a new file and
// renamed over, readable by its owner only. On failure nothing has moved.
[[nodiscard]] std::error_code RestoreBackup(const std::filesystem::path& dataFile,
                                            const std::filesystem::path& backup,
                                            std::filesystem::path& keptAs);

}  // namespace cofrix::platform
