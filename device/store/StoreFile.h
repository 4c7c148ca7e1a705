#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "vault/BinaryIo.h"
#include "vault/Bytes.h"

namespace cofrix::device {

// The data file while the handheld reads it: opened for reading and writing and locked against
// other users until closed; its bytes are read once and handed out in order.
class StoreFile {
public:
    StoreFile() = default;
    ~StoreFile() { Close(); }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Opens an existing file; false with errno in LastError on failure.
    bool OpenExisting(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Each read is successful only when all requested bytes arrived.
    bool ReadBytes(std::span<std::uint8_t> out);
    bool ReadInt32(std::int32_t& value);

    // The rest of the file, for reading a whole vault body; throws EndOfData.
    BinaryReader& Reader() { return *reader_; }
    // The file's whole content as read; the reader ends with it.
    Bytes TakeContent() {
        reader_.reset();
        return std::move(content_);
    }
    void SetLastError(std::uint32_t error) { lastError_ = error; }

    std::uint32_t LastError() const { return lastError_; }
    const std::filesystem::path& Name() const { return name_; }

private:
    template <class F>
    bool Try(F&& read);

    int fd_ = -1;
    std::filesystem::path name_;
    Bytes content_;
    std::optional<BinaryReader> reader_;
    std::uint32_t lastError_ = 0;
};

}  // namespace cofrix::device
