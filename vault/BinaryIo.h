#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "vault/Bytes.h"

namespace cofrix {

// Raised when a read runs past the end of the data.
class EndOfData : public std::runtime_error {
public:
    EndOfData() : std::runtime_error("Unable to read beyond the end of the stream.") {}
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
