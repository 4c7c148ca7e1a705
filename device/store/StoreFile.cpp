/*
 * Opens the data file under an exclusive lock, reads it whole into memory and serves later reads
 * from that copy, turning the reader's EndOfData into an error code. The descriptor stays open to
 * hold the lock until Close.
 */
#include "device/store/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "vault/SafeSave.h"

namespace cofrix::device {

std::error_code StoreFile::OpenExisting(const std::filesystem::path& path) {
    Close();
    m_name = path;
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        return {errno, std::system_category()};
    }
    // No sharing while the vault is being read.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before Close, whose system call may overwrite errno.
        const std::error_code error(errno, std::system_category());
        Close();
        return error;
    }
    if (std::error_code error = ReadWholeFile(path, m_content)) {
        Close();
        return error;
    }
    m_reader.emplace(m_content);
    return {};
}

void StoreFile::Close() {
    m_reader.reset();
    m_content.clear();
    m_content.shrink_to_fit();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

template <class F>
std::error_code StoreFile::Try(F&& read) {
    // There is no reader before a successful open, after Close, or once TakeContent has moved the
    // bytes out.
    if (!m_reader) {
        return {EBADF, std::system_category()};
    }
    try {
        read(*m_reader);
        return {};
    } catch (const EndOfData&) {
        return {ENODATA, std::system_category()};
    }
}

std::error_code StoreFile::ReadBytes(std::span<std::uint8_t> out) {
    return Try([&](BinaryReader& in) { in.ReadBytes(out); });
}

std::error_code StoreFile::ReadInt32(std::int32_t& value) {
    // When the data runs out the assignment is not reached, so value keeps what it held.
    return Try([&](BinaryReader& in) { value = in.ReadInt32(); });
}

}  // namespace cofrix::device
