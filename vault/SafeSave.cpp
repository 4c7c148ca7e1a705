#include "vault/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>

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

// Puts a hard link to the data file in place of the backup. False, with the backup untouched,
// when that cannot be done and the backup must be copied; `error` is what came after the
// backup was replaced.
bool LinkBackup(const fs::path& dataFile, const fs::path& backupFile, const FileIdentity& read,
                bool dataReplaceFollows, std::error_code& error) {
    struct stat data {};
    // A link shares the mode: only an owner-only file of ours, and only the one that was read.
    if (::stat(dataFile.c_str(), &data) != 0 || !S_ISREG(data.st_mode) ||
        data.st_uid != ::geteuid() || (data.st_mode & 0777) != 0600 || !SameFile(data, read)) {
        return false;
    }
    struct stat backup {};
    if (::lstat(backupFile.c_str(), &backup) == 0 && SameFile(backup, read)) {
        return true;  // a save that failed after its backup left it in place
    }
    const fs::path folder = FolderOf(backupFile);
    fs::path temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = folder / TemporaryName();
        if (hardLink(dataFile.c_str(), temporary.c_str()) == 0) {
            break;
        }
        if (errno != EEXIST || attempt == 10) {
            return false;
        }
    }
    struct stat linked {};
    // The data file may have been replaced since it was checked.
    if (::lstat(temporary.c_str(), &linked) != 0 || !SameFile(linked, read) ||
        ::rename(temporary.c_str(), backupFile.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The data file's replacement syncs this same folder, and renames reach the disk in order.
    std::error_code sameFolderError;
    if (dataReplaceFollows &&
        fs::equivalent(folder, FolderOf(ResolveLinks(dataFile)), sameFolderError)) {
        return true;
    }
    if (!SyncFolder(folder)) {
        error = FileError::FolderNotSynced;
    }
    return true;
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
    const FolderSyncCall previous = folderSync;
    folderSync = call;
    return previous;
}

HardLinkCall SetHardLinkForTests(HardLinkCall call) {
    const HardLinkCall previous = hardLink;
    hardLink = call;
    return previous;
}

std::string FileErrorText(const fs::path& file, std::error_code error) {
    return file.string() + ": " + error.message();
}

std::string NotSavedText(const fs::path& file, std::error_code error) {
    return "The changes were not saved.\n" + FileErrorText(file, error);
}

std::string BackupNotRefreshedText(const fs::path& backup, std::error_code error) {
    if (error == FileError::FolderNotSynced) {
        return FileErrorText(backup, error);
    }
    return "The backup was not refreshed; the changes were saved.\n" + FileErrorText(backup, error);
}

fs::path BackupPathFor(const fs::path& dataFile) {
    fs::path backup = dataFile;
    backup.replace_extension(".bak");
    return backup;
}

std::error_code ReadWholeFile(const fs::path& file, Bytes& content, FileIdentity* identity,
                              ReadRules rules) {
    content.clear();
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
        *identity = {static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
    }
    content.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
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
        // A file that grows while it is read.
        if (content.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
            error = FileError::TooLarge;
            break;
        }
        content.insert(content.end(), chunk, chunk + n);
    }
    // An exchange file is plain text.
    SecureWipe(chunk, sizeof chunk);
    if (error) {
        SecureWipe(content);
        content.clear();
    }
    return error;
}

std::error_code ReplaceFileAtomically(const fs::path& target, std::span<const std::uint8_t> content,
                                      ReplaceRules rules) {
    const fs::path real = rules.replaceLink ? target : ResolveLinks(target);
    const fs::path folder = FolderOf(real);
    // The new file is never wider than the one it replaces; a link replaced gets a new file.
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat old {};
    if (::lstat(real.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (rules.keepReadOnly && (old.st_mode & S_IWUSR) == 0) {
            return FileError::ReadOnly;
        }
        mode = old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    }
    std::string pattern = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (!fd.valid()) {
        return LastErrno();
    }
    const fs::path temporary = pattern;
    auto fail = [&](std::error_code error) {
        fd.Close();
        ::unlink(temporary.c_str());
        return error;
    };
    if (auto error = WriteAll(fd.get(), content)) {
        return fail(error);
    }
    if (::fchmod(fd.get(), mode) != 0) {
        return fail(LastErrno());
    }
    if (::fsync(fd.get()) != 0) {
        return fail(LastErrno());
    }
    if (fd.Close() != 0) {
        return fail(LastErrno());
    }
    if (::rename(temporary.c_str(), real.c_str()) != 0) {
        return fail(LastErrno());
    }
    if (!SyncFolder(folder)) {
        return FileError::FolderNotSynced;
    }
    return {};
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
    std::error_code error;
    if (LinkBackup(dataFile, backupFile, read, dataReplaceFollows, error)) {
        return error;
    }
    // A backup that is a symbolic link is replaced, never what it names.
    return ReplaceFileAtomically(backupFile, content, {.replaceLink = true});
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
