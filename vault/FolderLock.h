#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>

namespace cofrix {

// An advisory lock on a folder (flock on the folder itself, so no file is added to a synced
// folder): writers on this machine take turns at the files in it.
class FolderLock {
public:
    // Waits up to `wait` for the lock; Error() tells whether it was taken.
    explicit FolderLock(const std::filesystem::path& folder,
                        std::chrono::milliseconds wait = std::chrono::seconds(10));
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    [[nodiscard]] std::error_code Error() const { return m_error; }

private:
    int m_fd = -1;
    std::error_code m_error;
};

// The folder whose lock guards `file`: that of the file it names when it is a symbolic link, so
// that writers through the link and through the real path take turns.
std::filesystem::path LockFolderFor(const std::filesystem::path& file);

}  // namespace cofrix
