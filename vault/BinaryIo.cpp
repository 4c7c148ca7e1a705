/*
 * Converts between integers and little-endian bytes whatever the host's byte order. Each read goes
 * through Take, which checks the bounds and advances the position, so reads must follow the order
 * of the writes.
 */
#include "vault/BinaryIo.h"

#include <cstring>

namespace cofrix {

std::span<const std::uint8_t> BinaryReader::Take(std::size_t count) {
    // Compared with what is left rather than by adding to the position, so a huge count cannot
    // overflow.
    if (count > Remaining()) {
        // A failed read uses up the rest, so later non-empty reads throw too.
        m_position = m_data.size();
        throw EndOfData();
    }
    auto part = m_data.subspan(m_position, count);
    m_position += count;
    return part;
}

std::uint8_t BinaryReader::ReadByte() {
    return Take(1)[0];
}

std::uint16_t BinaryReader::ReadUInt16() {
    auto b = Take(2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::int32_t BinaryReader::ReadInt32() {
    auto b = Take(4);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Works from the top byte down: 01 02 00 00 gives 0x0201, or 513.
        value = (value << 8) | b[static_cast<std::size_t>(i)];
    }
    return static_cast<std::int32_t>(value);
}

std::int64_t BinaryReader::ReadInt64() {
    auto b = Take(8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | b[static_cast<std::size_t>(i)];
    }
    return static_cast<std::int64_t>(value);
}

void BinaryReader::ReadBytes(std::span<std::uint8_t> out) {
    auto part = Take(out.size());
    std::memcpy(out.data(), part.data(), part.size());
}

void BinaryWriter::WriteUInt16(std::uint16_t value) {
    m_buffer.push_back(static_cast<std::uint8_t>(value));
    m_buffer.push_back(static_cast<std::uint8_t>(value >> 8));
}

void BinaryWriter::WriteInt32(std::int32_t value) {
    // Shifted as unsigned, so -2 goes out as FE FF FF FF.
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        m_buffer.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void BinaryWriter::WriteInt64(std::int64_t value) {
    auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        m_buffer.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void BinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

}  // namespace cofrix
