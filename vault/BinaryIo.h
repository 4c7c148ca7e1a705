#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <system_error>

#include "vault/Bytes.h"

namespace cofrix {

// A file that cannot be read as a vault; what() says why, for the user.
class FileFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file refused for a reason the error code tells (a protected file's header or content).
class RefusedFile : public FileFormatError {
public:
    explicit RefusedFile(std::error_code error)
        : FileFormatError(error.message()), m_error(error) {}
    [[nodiscard]] std::error_code Error() const { return m_error; }

private:
    std::error_code m_error;
};

// Raised when a read runs past the end of the data.
class EndOfData : public FileFormatError {
public:
    EndOfData() : FileFormatError("Unable to read beyond the end of the stream.") {}
};

// Little-endian reader over bytes already in memory.
class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::uint8_t ReadByte();
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::int64_t ReadInt64();
    void ReadBytes(std::span<std::uint8_t> out);

    [[nodiscard]] std::size_t Position() const { return m_position; }
    [[nodiscard]] std::size_t Remaining() const { return m_data.size() - m_position; }

private:
    std::span<const std::uint8_t> Take(std::size_t count);

    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// Little-endian writer that grows a byte buffer.
class BinaryWriter {
public:
    void WriteByte(std::uint8_t value) { m_buffer.push_back(value); }
    void WriteInt16(std::int16_t value) { WriteUInt16(static_cast<std::uint16_t>(value)); }
    void WriteUInt16(std::uint16_t value);
    void WriteInt32(std::int32_t value);
    void WriteInt64(std::int64_t value);
    void WriteBytes(std::span<const std::uint8_t> bytes);

    void Reserve(std::size_t size) { m_buffer.reserve(size); }
    [[nodiscard]] const Bytes& Buffer() const { return m_buffer; }
    Bytes Take() { return std::move(m_buffer); }

private:
    Bytes m_buffer;
};

}  // namespace cofrix
