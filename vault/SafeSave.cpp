#include "vault/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace cofrix {

namespace fs = std::filesystem;

namespace {

std::error_code LastErrno() {
    return {errno, std::system_category()};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int Close() {
        int rc = 0;
        if (fd_ >= 0) {
            rc = ::close(fd_);
            fd_ = -1;
        }
        return rc;
    }

private:
    int fd_;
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

void SyncFolder(const fs::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
}

}  // namespace

fs::path BackupPathFor(const fs::path& dataFile) {
    fs::path backup = dataFile;
    backup.replace_extension(".bak");
    return backup;
}

std::error_code ReadWholeFile(const fs::path& file, Bytes& content) {
    content.clear();
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return LastErrno();
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const auto error = LastErrno();
            content.clear();
            return error;
        }
        if (n == 0) {
            break;
        }
        content.insert(content.end(), chunk, chunk + n);
    }
    return {};
}

std::error_code ReplaceFileAtomically(const fs::path& target,
                                      std::span<const std::uint8_t> content) {
    const fs::path real = ResolveLinks(target);
    fs::path folder = real.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string pattern = (folder / ".cxdsavXXXXXX").string();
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
    if (::fsync(fd.get()) != 0) {
        return fail(LastErrno());
    }
    if (fd.Close() != 0) {
        return fail(LastErrno());
    }
    if (::rename(temporary.c_str(), real.c_str()) != 0) {
        return fail(LastErrno());
    }
    SyncFolder(folder);
    return {};
}

std::error_code RefreshBackup(const fs::path& dataFile, const fs::path& backupFile) {
    Bytes content;
    if (auto error = ReadWholeFile(dataFile, content)) {
        return error;
    }
    return ReplaceFileAtomically(backupFile, content);
}

}  // namespace cofrix
