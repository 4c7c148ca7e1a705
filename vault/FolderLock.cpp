/*
 * Holds an exclusive advisory lock on a folder for the object's lifetime, keeping out only
 * programs that also use flock on it.
 */
#include "vault/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace cofrix {

FolderLock::FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    // The lock belongs to the open file description, so without O_CLOEXEC a program started
    // meanwhile could keep it held.
    m_fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = {errno, std::system_category()};
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Non-blocking, so the deadline can be kept; a zero wait still gets one try.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Read errno before close can overwrite it.
    m_error = {errno, std::system_category()};
    ::close(m_fd);
    m_fd = -1;
}

// Follows a symlink so that link and target lead to the same folder; a bare file name gives ".".
std::filesystem::path LockFolderFor(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path real = file;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) {
        real = std::filesystem::weakly_canonical(file, error);
        if (error) {
            real = file;
        }
    }
    std::filesystem::path folder = real.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

FolderLock::~FolderLock() {
    if (m_fd >= 0) {
        ::close(m_fd);  // releases the lock
    }
}

}  // namespace cofrix
