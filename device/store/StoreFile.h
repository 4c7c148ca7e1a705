#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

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

    // Opens an existing file; on failure the cause, the system's errno kept.
    [[nodiscard]] std::error_code OpenExisting(const std::filesystem::path& path);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }

    // Each read is successful only when all requested bytes arrived (else ENODATA).
    [[nodiscard]] std::error_code ReadBytes(std::span<std::uint8_t> out);
    [[nodiscard]] std::error_code ReadInt32(std::int32_t& value);

    // The rest of the file, for reading a whole vault body; throws EndOfData.
    BinaryReader& Reader() { return *m_reader; }
    // The file's whole content as read.
    [[nodiscard]] std::span<const std::uint8_t> Content() const { return m_content; }
    // The file's whole content as read; the reader ends with it.
    Bytes TakeContent() {
        m_reader.reset();
        return std::move(m_content);
    }
    [[nodiscard]] const std::filesystem::path& Name() const { return m_name; }

private:
    template <class F>
    [[nodiscard]] std::error_code Try(F&& read);

    int m_fd = -1;
    std::filesystem::path m_name;
    Bytes m_content;
    std::optional<BinaryReader> m_reader;
};

}  // namespace cofrix::device
