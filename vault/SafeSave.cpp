#include "vault/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace cofrix {

namespace fs = std::filesystem;

namespace {

std::error_code LastErrno() {
    return {errno, std::system_category()};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    int Close() {
        int rc = 0;
        if (m_fd >= 0) {
            rc = ::close(m_fd);
            m_fd = -1;
        }
        return rc;
    }

private:
    int m_fd;
};

std::error_code WriteAll(int fd, std::span<const std::uint8_t> content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastErrno();
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

fs::path ResolveLinks(const fs::path& target) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) {
            return resolved;
        }
    }
    return target;
}

FolderSyncCall folderSync = &::fsync;

// A data file that is a symbolic link is backed up as what it names.
int LinkFollowing(const char* existing, const char* created) {
    return ::linkat(AT_FDCWD, existing, AT_FDCWD, created, AT_SYMLINK_FOLLOW);
}
HardLinkCall hardLink = &LinkFollowing;

int OpenUnnamed(const char* folder, int flags, unsigned mode) {
    return ::open(folder, flags, static_cast<mode_t>(mode));
}
UnnamedFileCall unnamedFile = &OpenUnnamed;

int RenameFile(const char* from, const char* to, unsigned flags) {
    return flags == 0 ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}
RenameCall renameFile = &RenameFile;
BeforeReplaceCall beforeReplace = nullptr;
std::uintmax_t saveLimit = kMaxFileSize;

bool SyncFolder(const fs::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.valid() && folderSync(dir.get()) == 0;
}

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

constexpr std::string_view kTemporaryPrefix = ".cxdsav";
constexpr std::size_t kTemporarySuffixLength = 6;  // what mkstemp puts for "XXXXXX"

bool IsOurTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporarySuffixLength ||
        !name.starts_with(kTemporaryPrefix)) {
        return false;
    }
    for (const char c : name.substr(kTemporaryPrefix.size())) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

// A free name of our temporaries, so that a link left by a killed save is removed later.
std::string TemporaryName() {
    static constexpr std::string_view kChars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    std::string name(kTemporaryPrefix);
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) {
        name += kChars[pick(random)];
    }
    return name;
}

bool SameFile(const struct stat& info, const FileIdentity& identity) {
    return static_cast<std::uint64_t>(info.st_dev) == identity.device &&
           static_cast<std::uint64_t>(info.st_ino) == identity.inode;
}

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size), Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

// A new file that takes its place only once complete: unnamed (O_TMPFILE) while it is written
// where the file system allows it, so that a killed save leaves nothing in a synced folder.
// Removed unless placed.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { Discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Writes and syncs `content` as a new file in `folder`.
    std::error_code Write(const fs::path& folder, std::span<const std::uint8_t> content,
                          mode_t mode) {
        Discard();
        m_folder = folder;
        int fd = unnamedFile(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                return LastErrno();
            }
            // No unnamed files here: a named one, which RemoveStaleTemporaries finds after a kill.
            std::string pattern = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
            fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd < 0) {
                return LastErrno();
            }
            m_name = pattern;
        }
        m_fd.Reset(fd);
        if (auto error = WriteAll(m_fd.get(), content)) {
            return error;
        }
        if (::fchmod(m_fd.get(), mode) != 0 || ::fsync(m_fd.get()) != 0) {
            return LastErrno();
        }
        return {};
    }

    // Links `existing` (following links) under a temporary name in `folder`; false when no
    // link can be made there.
    bool Link(const fs::path& existing, const fs::path& folder) {
        Discard();
        for (int attempt = 0; attempt <= 10; ++attempt) {
            fs::path name = folder / TemporaryName();
            if (hardLink(existing.c_str(), name.c_str()) == 0) {
                m_folder = folder;
                m_name = std::move(name);
                return true;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        return false;
    }

    // Gives the written file a temporary name: a rename needs one.
    std::error_code Name() {
        if (m_name.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
            for (int attempt = 0;; ++attempt) {
                fs::path name = m_folder / TemporaryName();
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                    0) {
                    m_name = std::move(name);
                    break;
                }
                if (errno != EEXIST || attempt == 10) {
                    return LastErrno();
                }
            }
        }
        if (m_fd.Close() != 0) {
            return LastErrno();
        }
        return {};
    }

    [[nodiscard]] const fs::path& TemporaryPath() const { return m_name; }

    std::error_code PlaceAt(const fs::path& target) {
        if (renameFile(m_name.c_str(), target.c_str(), 0) != 0) {
            return LastErrno();
        }
        m_name.clear();
        return {};
    }

    // The name now holds what the file replaced, which is not ours to remove.
    void Forget() { m_name.clear(); }

    void Discard() {
        m_fd.Close();
        if (!m_name.empty()) {
            ::unlink(m_name.c_str());
            m_name.clear();
        }
    }

private:
    FileDescriptor m_fd{-1};
    fs::path m_folder;
    fs::path m_name;
};

// The mode of a file that replaces `real`: never wider than the one it replaces; a link
// replaced gets an owner-only file.
std::error_code NewFileMode(const fs::path& real, bool keepReadOnly, mode_t& mode) {
    mode = S_IRUSR | S_IWUSR;
    struct stat old {};
    if (::lstat(real.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (keepReadOnly && (old.st_mode & S_IWUSR) == 0) {
            return FileError::ReadOnly;
        }
        mode = old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    }
    return {};
}

// Whether the data file can be its own backup: a link shares the mode, so only an owner-only
// file of ours, and only the one that was read.
bool LinkableAsBackup(const fs::path& dataFile, const FileIdentity& read) {
    struct stat data {};
    return ::stat(dataFile.c_str(), &data) == 0 && S_ISREG(data.st_mode) &&
           data.st_uid == ::geteuid() && (data.st_mode & 0777) == 0600 && SameFile(data, read);
}

// Makes `backup` a file ready to take the backup's name: a hard link to the data file as read,
// or a copy of `content` where no link can be made. False when there is nothing to place:
// the backup already is that file, or `error` says why no copy could be written.
bool PrepareBackup(const fs::path& dataFile, const fs::path& backupFile,
                   std::span<const std::uint8_t> content, const FileIdentity& read,
                   PendingFile& backup, std::error_code& error) {
    struct stat current {};
    if (::lstat(backupFile.c_str(), &current) == 0 && SameFile(current, read)) {
        return false;  // left so by a save that failed after linking it
    }
    const fs::path folder = FolderOf(backupFile);
    if (LinkableAsBackup(dataFile, read) && backup.Link(dataFile, folder)) {
        struct stat linked {};
        // The data file may have been replaced since it was checked.
        if (::lstat(backup.TemporaryPath().c_str(), &linked) == 0 && SameFile(linked, read)) {
            return true;
        }
        backup.Discard();
    }
    // A backup is never wider than owner-only.
    error = backup.Write(folder, content, S_IRUSR | S_IWUSR);
    if (!error) {
        error = backup.Name();
    }
    if (error) {
        backup.Discard();
        return false;
    }
    return true;
}

// The data file is still the one read (or still missing).
bool StillAsRead(const fs::path& real, const std::optional<FileIdentity>& read) {
    struct stat info {};
    if (::stat(real.c_str(), &info) != 0) {
        return !read && errno == ENOENT;
    }
    return read && IdentityOf(info) == *read;
}

// Puts the written file in place of `real`. Swapped with it rather than renamed over it where
// the file system can, so that what comes out is checked: another writer's file that arrived
// since StillAsRead goes back in place (FileError::Changed), and so does a missing file that
// appeared.
std::error_code PutInPlace(PendingFile& file, const fs::path& real,
                           const std::optional<FileIdentity>& read) {
    const fs::path temporary = file.TemporaryPath();
    const char* name = temporary.c_str();
    if (!read) {
        if (renameFile(name, real.c_str(), RENAME_NOREPLACE) == 0) {
            file.Forget();
            return {};
        }
        if (errno == EEXIST) {
            return FileError::Changed;
        }
    } else if (renameFile(name, real.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat out {};
        if (::lstat(name, &out) == 0 && SameFile(out, *read)) {
            file.Discard();  // the file read, kept by the backup
            return {};
        }
        if (renameFile(name, real.c_str(), RENAME_EXCHANGE) == 0) {
            return FileError::Changed;
        }
        // Ours stays in place; theirs is left under the temporary name rather than removed.
        const std::error_code error = LastErrno();
        file.Forget();
        return error;
    } else if (errno == ENOENT) {
        return FileError::Changed;  // removed since it was read
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return LastErrno();
    }
    return file.PlaceAt(real);
}

void RemoveStaleIn(const fs::path& folder, std::chrono::seconds age) {
    const auto before = std::chrono::system_clock::now() - age;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const fs::path& path = entry.path();
        if (!IsOurTemporaryName(path.filename().string())) {
            continue;
        }
        struct stat info {};
        // lstat: a link of that name is not ours to follow.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid()) {
            continue;
        }
        const auto modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
        if (modified < before) {
            ::unlink(path.c_str());
        }
    }
}

class FileErrorCategoryImpl : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "cofrix file"; }
    [[nodiscard]] std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
            case FileError::ReadOnly:
                return "The file is read-only; allow its owner to write it and save again";
            case FileError::NotRegularFile:
                return "Not a regular file";
            case FileError::TooLarge:
                return "The file is larger than 256 MB, more than any vault holds";
            case FileError::FolderNotSynced:
                return "Written, but its folder could not be synced; a power cut may undo it";
            case FileError::Changed:
                return "Another program (a sync service?) kept replacing the file while it was "
                       "saved; its version was left in place. Save again";
            case FileError::NotOwned:
                return "The file belongs to another user";
        }
        return "Unknown file error";
    }
    [[nodiscard]] std::error_condition default_error_condition(int value) const noexcept override {
        switch (static_cast<FileError>(value)) {
            case FileError::ReadOnly:
                return std::errc::permission_denied;
            case FileError::NotRegularFile:
                return std::errc::invalid_argument;
            case FileError::TooLarge:
                return std::errc::file_too_large;
            case FileError::FolderNotSynced:
                return std::errc::io_error;
            case FileError::Changed:
                return std::errc::resource_unavailable_try_again;
            case FileError::NotOwned:
                return std::errc::permission_denied;
        }
        return {value, *this};
    }
};

}  // namespace

const std::error_category& FileErrorCategory() {
    static const FileErrorCategoryImpl category;
    return category;
}

std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), FileErrorCategory()};
}

FolderSyncCall SetFolderSyncForTests(FolderSyncCall call) {
    return std::exchange(folderSync, call);
}

HardLinkCall SetHardLinkForTests(HardLinkCall call) {
    return std::exchange(hardLink, call);
}

UnnamedFileCall SetUnnamedFileForTests(UnnamedFileCall call) {
    return std::exchange(unnamedFile, call);
}

RenameCall SetRenameForTests(RenameCall call) {
    return std::exchange(renameFile, call);
}

BeforeReplaceCall SetBeforeReplaceForTests(BeforeReplaceCall call) {
    return std::exchange(beforeReplace, call);
}

std::uintmax_t SetSaveLimitForTests(std::uintmax_t limit) {
    const std::uintmax_t previous = saveLimit;
    saveLimit = limit;
    return previous;
}

fs::path BackupPathFor(const fs::path& dataFile) {
    fs::path backup = dataFile;
    backup.replace_extension(".bak");
    return backup;
}

namespace {

// Reads a whole regular file, comparing it with `known` while it is read: only once it differs
// are its bytes copied, so a file that still holds `known` costs no copy of it.
std::error_code ReadComparing(const fs::path& file, std::span<const std::uint8_t> known,
                              Bytes& content, bool& same, FileIdentity* identity, ReadRules rules) {
    content.clear();
    same = false;
    // No blocking open of a pipe: only a regular file is read at all.
    FileDescriptor fd(::open(
        file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rules.noFollow ? O_NOFOLLOW : 0)));
    if (!fd.valid()) {
        return rules.noFollow && errno == ELOOP ? make_error_code(FileError::NotRegularFile)
                                                : LastErrno();
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return LastErrno();
    }
    if (!S_ISREG(info.st_mode)) {
        return FileError::NotRegularFile;
    }
    if (rules.ownOnly && info.st_uid != ::geteuid()) {
        return FileError::NotOwned;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
        return FileError::TooLarge;
    }
    if (identity != nullptr) {
        *identity = IdentityOf(info);
    }
    std::uint8_t chunk[65536];
    std::size_t matched = 0;  // bytes read that equal the start of `known`, not copied
    bool copying = false;
    std::error_code error;
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = LastErrno();
            break;
        }
        if (n == 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(n);
        // A file that grows while it is read.
        if (matched + content.size() + size > kMaxFileSize) {
            error = FileError::TooLarge;
            break;
        }
        if (!copying) {
            if (size <= known.size() - matched &&
                std::memcmp(chunk, known.data() + matched, size) == 0) {
                matched += size;
                continue;
            }
            copying = true;
            content.reserve(std::max(static_cast<std::size_t>(info.st_size), matched + size));
            content.assign(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(matched));
            matched = 0;
        }
        content.insert(content.end(), chunk, chunk + size);
    }
    // An exchange file is plain text.
    SecureWipe(chunk, sizeof chunk);
    if (error) {
        SecureWipe(content);
        content.clear();
        return error;
    }
    same = !copying && matched == known.size();
    if (!copying && !same) {
        // A file that ended early holds the start of `known`.
        content.assign(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(matched));
    }
    return {};
}

}  // namespace

std::error_code ReadWholeFile(const fs::path& file, Bytes& content, FileIdentity* identity,
                              ReadRules rules) {
    bool same = false;
    return ReadComparing(file, {}, content, same, identity, rules);
}

std::error_code ReadWholeFileUnlessSame(const fs::path& file, std::span<const std::uint8_t> known,
                                        Bytes& content, bool& same, FileIdentity* identity) {
    return ReadComparing(file, known, content, same, identity, {});
}

std::error_code ReplaceFileAtomically(const fs::path& target, std::span<const std::uint8_t> content,
                                      ReplaceRules rules) {
    // Nothing is written that could not be read again.
    if (content.size() > saveLimit) {
        return FileError::TooLarge;
    }
    const fs::path real = rules.replaceLink ? target : ResolveLinks(target);
    const fs::path folder = FolderOf(real);
    mode_t mode = 0;
    if (auto error = NewFileMode(real, rules.keepReadOnly, mode)) {
        return error;
    }
    PendingFile file;
    if (auto error = file.Write(folder, content, mode)) {
        return error;
    }
    if (beforeReplace != nullptr) {
        beforeReplace(real);
    }
    if (auto error = file.Name()) {
        return error;
    }
    if (auto error = file.PlaceAt(real)) {
        return error;
    }
    if (!SyncFolder(folder)) {
        return FileError::FolderNotSynced;
    }
    return {};
}

DataFileReplacement ReplaceDataFile(const fs::path& dataFile, const fs::path& backupFile,
                                    std::span<const std::uint8_t> content,
                                    std::span<const std::uint8_t> oldContent,
                                    const std::optional<FileIdentity>& read) {
    DataFileReplacement result;
    if (content.size() > saveLimit) {
        result.error = FileError::TooLarge;
        return result;
    }
    const fs::path real = ResolveLinks(dataFile);
    const fs::path folder = FolderOf(real);
    mode_t mode = 0;
    result.error = NewFileMode(real, /*keepReadOnly=*/true, mode);
    if (result.error) {
        return result;
    }
    PendingFile data;
    result.error = data.Write(folder, content, mode);
    if (result.error) {
        return result;
    }
    if (beforeReplace != nullptr) {
        beforeReplace(real);
    }
    result.error = data.Name();
    if (result.error) {
        return result;
    }
    // Sync services take no lock: one may have put a newer file in place while ours was
    // written, which a rename would throw away.
    if (!StillAsRead(real, read)) {
        result.error = FileError::Changed;
        return result;
    }
    // After the check: a link changes the data file's ctime.
    PendingFile backup;
    bool backupPending = false;
    if (read) {
        backupPending =
            PrepareBackup(dataFile, backupFile, oldContent, *read, backup, result.backupError);
    }
    result.error = PutInPlace(data, real, read);
    if (result.error) {
        result.backupError.clear();
        return result;
    }
    // Named only now, so that a failed save leaves the old backup and never one that shares
    // the data file's inode (an in-place copy over the data file would change both).
    if (backupPending) {
        result.backupError = backup.PlaceAt(backupFile);
        backupPending = !result.backupError;
    }
    // Renames reach the disk in order: one sync where both share a folder.
    if (!SyncFolder(folder)) {
        result.notSyncedError = FileError::FolderNotSynced;
        result.notSyncedFile = dataFile;
    }
    std::error_code sameFolder;
    const fs::path backupFolder = FolderOf(backupFile);
    if (backupPending && !fs::equivalent(backupFolder, folder, sameFolder) &&
        !SyncFolder(backupFolder) && !result.notSyncedError) {
        result.notSyncedError = FileError::FolderNotSynced;
        result.notSyncedFile = backupFile;
    }
    return result;
}

std::error_code RefreshBackup(const fs::path& dataFile, const fs::path& backupFile) {
    Bytes content;
    FileIdentity read;
    if (auto error = ReadWholeFile(dataFile, content, &read)) {
        return error;
    }
    return RefreshBackup(dataFile, backupFile, content, read);
}

std::error_code RefreshBackup(const fs::path& dataFile, const fs::path& backupFile,
                              std::span<const std::uint8_t> content, const FileIdentity& read,
                              bool dataReplaceFollows) {
    PendingFile backup;
    std::error_code error;
    if (!PrepareBackup(dataFile, backupFile, content, read, backup, error)) {
        return error;
    }
    // A backup that is a symbolic link is replaced, never what it names.
    if (auto placeError = backup.PlaceAt(backupFile)) {
        return placeError;
    }
    // The data file's replacement syncs this same folder, and renames reach the disk in order.
    const fs::path folder = FolderOf(backupFile);
    std::error_code sameFolderError;
    if (dataReplaceFollows &&
        fs::equivalent(folder, FolderOf(ResolveLinks(dataFile)), sameFolderError)) {
        return {};
    }
    if (!SyncFolder(folder)) {
        return FileError::FolderNotSynced;
    }
    return {};
}

void RemoveStaleTemporaries(const fs::path& dataFile, std::chrono::seconds age) {
    const fs::path folder = FolderOf(dataFile);
    RemoveStaleIn(folder, age);
    // A data file that is a link is replaced in its target's folder.
    const fs::path realFolder = FolderOf(ResolveLinks(dataFile));
    std::error_code error;
    if (!fs::equivalent(folder, realFolder, error) && !error) {
        RemoveStaleIn(realFolder, age);
    }
}

}  // namespace cofrix
