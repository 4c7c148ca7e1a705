#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "vault/Bytes.h"

namespace cofrix {

// What a save or a read can refuse besides what the system reports.
enum class FileError {
    ReadOnly = 1,     // the file's owner may not write it: not replaced
    NotRegularFile,   // a device, a pipe or a folder: not read
    TooLarge,         // above kMaxFileSize: not read
    FolderNotSynced,  // replaced, but its folder could not be synced: a power cut may undo it
    Changed,          // another writer kept replacing the file while we saved: not replaced
    NotOwned,         // another user's file, read only by rule: not read
};
const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

// Larger than any vault or exchange file: 100,000 items take about 110 MB.
inline constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{256} * 1024 * 1024;

// The backup of a data file: same folder and name, extension ".bak".
std::filesystem::path BackupPathFor(const std::filesystem::path& dataFile);

// Which file a read found, so that a later step can tell it is still the same one: the same
// inode, and neither written in place nor touched since (size, modified and changed times).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t changed = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct ReadRules {
    // A symbolic link is not followed but refused (FileError::NotRegularFile): for files that
    // others may plant in a shared folder.
    bool noFollow = false;
    // Refuses a file of another user (FileError::NotOwned).
    bool ownOnly = false;
};

// Reads a whole regular file of at most kMaxFileSize bytes; on failure `content` is empty and
// the error tells why. `identity`, when given, receives the file that was read.
[[nodiscard]] std::error_code ReadWholeFile(const std::filesystem::path& file, Bytes& content,
                                            FileIdentity* identity = nullptr, ReadRules rules = {});

// Reads a file as ReadWholeFile does, comparing it with `known` on the way: when it holds
// exactly `known`, `same` is true and `content` stays empty, nothing copied; else `content`
// holds the file.
[[nodiscard]] std::error_code ReadWholeFileUnlessSame(const std::filesystem::path& file,
                                                      std::span<const std::uint8_t> known,
                                                      Bytes& content, bool& same,
                                                      FileIdentity* identity = nullptr);

struct ReplaceRules {
    // A target that is a symbolic link: false writes through to what it names, true replaces
    // the link itself.
    bool replaceLink = false;
    // Refuses a target whose owner may not write it (FileError::ReadOnly).
    bool keepReadOnly = false;
};

// Replaces `target` whole: the content goes to a new file in the target's folder (unnamed until
// it is complete where the file system allows), which is synced and renamed over the target.
// The new file has the mode of the file it replaces, or is owner-only. Content larger than a
// read takes is refused (FileError::TooLarge). Any failure leaves the target as it was and
// removes the new file, except FileError::FolderNotSynced, which comes after the target was
// replaced.
[[nodiscard]] std::error_code ReplaceFileAtomically(const std::filesystem::path& target,
                                                    std::span<const std::uint8_t> content,
                                                    ReplaceRules rules = {});

// What came of replacing the data file of a vault.
struct DataFileReplacement {
    // Nothing was replaced. FileError::Changed: the data file is no longer the one read.
    std::error_code error;
    // The data file was replaced; the backup is as it was.
    std::error_code backupError;
    // Replaced, but the folder of `notSyncedFile` (the data file or the backup) could not be
    // synced (FileError::FolderNotSynced).
    std::error_code notSyncedError;
    std::filesystem::path notSyncedFile;
};

// Replaces the data file with `content`, provided it is still the file read as `read` (or
// still missing, for nullopt) right before it is replaced. The replaced file becomes the backup
// (`oldContent` are its bytes): linked, or copied where no link can be made, and named only once
// the data file is in place, so that a failure leaves the backup as it was and never sharing an
// inode with the data file. The new file has no name until it is complete. Refuses content
// above the size a read takes (FileError::TooLarge) and a read-only data file
// (FileError::ReadOnly) before anything is written. One folder sync where both share a folder.
[[nodiscard]] DataFileReplacement ReplaceDataFile(const std::filesystem::path& dataFile,
                                                  const std::filesystem::path& backupFile,
                                                  std::span<const std::uint8_t> content,
                                                  std::span<const std::uint8_t> oldContent,
                                                  const std::optional<FileIdentity>& read);

// Copies the data file over its backup, the same atomic way. A missing data file gives
// std::errc::no_such_file_or_directory and touches nothing.
[[nodiscard]] std::error_code RefreshBackup(const std::filesystem::path& dataFile,
                                            const std::filesystem::path& backupFile);
// Makes the backup hold `content`, the bytes just read from the data file as `read`: a hard
// link to the data file, renamed over the backup, so nothing is copied and the backup keeps
// those bytes once the data file is replaced. A copy of `content` where no link can be made
// (FAT, another file system), the data file is no longer the one read, or it is not owner-only
// (a backup is never wider than 0600). With `dataReplaceFollows`, a linked backup in the data
// file's own folder leaves the folder's sync to the data file's replacement that comes next:
// one folder sync per save.
[[nodiscard]] std::error_code RefreshBackup(const std::filesystem::path& dataFile,
                                            const std::filesystem::path& backupFile,
                                            std::span<const std::uint8_t> content,
                                            const FileIdentity& read,
                                            bool dataReplaceFollows = false);

// Removes the new files of saves that never finished (killed mid-save) from the data file's
// folder and from its link target's: only ours by name, regular, of this user, older than
// `age`.
void RemoveStaleTemporaries(const std::filesystem::path& dataFile,
                            std::chrono::seconds age = std::chrono::minutes(10));

// What a store could not do with a file, for each program to tell in its own words.
struct FileProblem {
    enum class Step {
        Read,           // reading or merging it failed; nothing changed
        Save,           // the changes were not written
        BackupRefresh,  // the backup was not refreshed; the changes were saved
        FolderSync,     // written, but its folder could not be synced
    };
    Step step = Step::Read;
    std::filesystem::path file;
    std::error_code error;
    // The save went on: told as a warning.
    [[nodiscard]] bool IsWarning() const {
        return step == Step::BackupRefresh || step == Step::FolderSync;
    }
    friend bool operator==(const FileProblem&, const FileProblem&) = default;
};

// Tests stand in for the folder's fsync to make it fail; returns the one in place before.
using FolderSyncCall = int (*)(int fd);
FolderSyncCall SetFolderSyncForTests(FolderSyncCall call);
// Tests stand in for the hard link of the backup (linkat following links) to make it fail.
using HardLinkCall = int (*)(const char* existing, const char* created);
HardLinkCall SetHardLinkForTests(HardLinkCall call);
// Tests stand in for the unnamed new file (open with O_TMPFILE) to refuse it as some file
// systems do, so that a named one is used.
using UnnamedFileCall = int (*)(const char* folder, int flags, unsigned mode);
UnnamedFileCall SetUnnamedFileForTests(UnnamedFileCall call);
// Tests stand in for the renames that put files in place (renameat2 flags, 0 for rename).
using RenameCall = int (*)(const char* from, const char* to, unsigned flags);
RenameCall SetRenameForTests(RenameCall call);
// Called once the new file is written and synced, before it is named and put in place: tests
// stage another writer's delivery there, or a kill.
using BeforeReplaceCall = void (*)(const std::filesystem::path& target);
BeforeReplaceCall SetBeforeReplaceForTests(BeforeReplaceCall call);
// Tests lower the largest file a save writes (kMaxFileSize).
std::uintmax_t SetSaveLimitForTests(std::uintmax_t limit);

}  // namespace cofrix

template <>
struct std::is_error_code_enum<cofrix::FileError> : std::true_type {};
