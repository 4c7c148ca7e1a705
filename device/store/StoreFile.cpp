#include "device/store/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "vault/SafeSave.h"

namespace cofrix::device {

bool StoreFile::OpenExisting(const std::filesystem::path& path) {
    Close();
    name_ = path;
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        lastError_ = static_cast<std::uint32_t>(errno);
        return false;
    }
    // No sharing while the vault is being read.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        lastError_ = static_cast<std::uint32_t>(errno);
        Close();
        return false;
    }
    if (auto error = ReadWholeFile(path, content_)) {
        lastError_ = static_cast<std::uint32_t>(error.default_error_condition().value());
        Close();
        return false;
    }
    reader_.emplace(content_);
    return true;
}

void StoreFile::Close() {
    reader_.reset();
    content_.clear();
    content_.shrink_to_fit();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

template <class F>
bool StoreFile::Try(F&& read) {
    if (!reader_) {
        lastError_ = EBADF;
        return false;
    }
    try {
        read(*reader_);
        return true;
    } catch (const EndOfData&) {
        lastError_ = ENODATA;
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
