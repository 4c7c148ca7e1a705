#include "device/store/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "vault/SafeSave.h"

namespace cofrix::device {

bool StoreFile::OpenExisting(const std::filesystem::path& path) {
    Close();
    m_name = path;
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_lastError = static_cast<std::uint32_t>(errno);
        return false;
    }
    // No sharing while the vault is being read.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_lastError = static_cast<std::uint32_t>(errno);
        Close();
        return false;
    }
    if (auto error = ReadWholeFile(path, m_content)) {
        m_lastError = static_cast<std::uint32_t>(error.default_error_condition().value());
        Close();
        return false;
    }
    m_reader.emplace(m_content);
    return true;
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
bool StoreFile::Try(F&& read) {
    if (!m_reader) {
        m_lastError = EBADF;
        return false;
    }
    try {
        read(*m_reader);
        return true;
    } catch (const EndOfData&) {
        m_lastError = ENODATA;
        return false;
    }
}

bool StoreFile::ReadBytes(std::span<std::uint8_t> out) {
    return Try([&](BinaryReader& in) { in.ReadBytes(out); });
}

bool StoreFile::ReadInt32(std::int32_t& value) {
    return Try([&](BinaryReader& in) { value = in.ReadInt32(); });
}

}  // namespace cofrix::device
