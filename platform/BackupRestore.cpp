/*
 * Makes the copy complete under a spare name beside the data file, then swaps by two renames: the
 * old file steps aside and the copy takes its name. A failure once the copy exists deletes it and
 * clears keptAs.
 */
#include "platform/BackupRestore.h"

#include <string>

namespace cofrix::platform {

namespace fs = std::filesystem;

namespace {

fs::path FreeName(const fs::path& base) {
    fs::path name = base;
    // The link itself is looked at, so a dangling one counts as taken. With x.damaged and
    // x.damaged2 present, x.damaged3 is returned.
    for (int number = 2; fs::exists(fs::symlink_status(name)); ++number) {
        name = base;
        name += std::to_string(number);
    }
    return name;
}

}  // namespace

std::error_code RestoreBackup(const fs::path& dataFile, const fs::path& backup, fs::path& keptAs) {
    std::error_code error;
    if (!fs::is_regular_file(backup, error)) {
        return error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
    }
    fs::path incoming = dataFile;
    incoming += ".restoring";
    incoming = FreeName(incoming);
    if (!fs::copy_file(backup, incoming, error)) {
        return error;
    }
    fs::permissions(incoming, fs::perms::owner_read | fs::perms::owner_write, error);
    fs::path damaged = dataFile;
    damaged += ".damaged";
    keptAs = FreeName(damaged);
    const bool hadData = fs::exists(fs::symlink_status(dataFile));
    if (!error && hadData) {
        fs::rename(dataFile, keptAs, error);
    }
    if (!error) {
        fs::rename(incoming, dataFile, error);
        if (error && hadData) {
            // Undoes the first rename; its own error code keeps the reason to be returned.
            std::error_code ignored;
            fs::rename(keptAs, dataFile, ignored);
        }
    }
    if (error) {
        std::error_code ignored;
        fs::remove(incoming, ignored);
        keptAs.clear();
    } else if (!hadData) {
        keptAs.clear();
    }
    return error;
}

}  // namespace cofrix::platform
