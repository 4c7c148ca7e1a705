#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "vault/BinaryIo.h"
#include "vault/FileTime.h"
#include "vault/VaultFormat.h"

namespace cofrix {

class FieldCipher;

// The parts of an item record to write, wherever a record keeps them.
struct ItemRecordView {
    std::span<const std::uint8_t, kDescLen> desc;
    std::array<std::span<const std::uint8_t, kInfoLen>, kNumInfoFields> info;
    std::span<const std::uint8_t, kNoteLen> note;
    std::int32_t noteLength = 0;
    std::uint16_t type = 0;
    std::uint16_t icon = 0;
    FileTime modifyDate = 0;
};

// The encrypted blocks of a record.
using DescBlock = std::array<std::uint8_t, kDescLen>;
using InfoBlock = std::array<std::uint8_t, kInfoLen>;
using NoteBlock = std::array<std::uint8_t, kNoteLen>;

// One item record as it stands in the file: blocks, numbers and the date, nothing decoded.
// The blocks stay encrypted in memory. A record is wiped when destroyed and when moved from,
// so the copies the merge makes leave nothing behind.
struct ItemRecord {
    DescBlock mDesc{};
    std::array<InfoBlock, kNumInfoFields> mInfo{};  // Info1 to Info7
    NoteBlock mInfoNote{};
    std::int32_t iNoteLength = 0;
    std::uint16_t wType = 0;
    std::uint16_t wIcon = 0;
    // The handheld stamps its local wall-clock time here, the desktop UTC: both kept as read.
    FileTime ModifyDate = 0;

    ItemRecord() = default;
    ~ItemRecord() { ClearItemRecord(); }
    ItemRecord(const ItemRecord&) = default;
    ItemRecord& operator=(const ItemRecord&) = default;
    ItemRecord(ItemRecord&& other) noexcept;
    ItemRecord& operator=(ItemRecord&& other) noexcept;

    void ClearItemRecord() noexcept;
    // Reads a record of file version `version` as the handheld does. False when the file ends
    // inside the record; the fields read before the end are kept.
    [[nodiscard]] bool ReadItemRecord(BinaryReader& file, std::int32_t version);
    void WriteItemRecord(BinaryWriter& file) const;
    [[nodiscard]] ItemRecordView View() const;
};

// Every field of `src`, for a copy of the item.
void CopyItemRecord(ItemRecord& dest, const ItemRecord& src);

// How a record of a given file version is laid out, for the engine reading it.
struct ItemReadRule {
    enum class Layout {
        Current,        // note length, the note when there is one, the date
        NoteAlways,     // version 2.x: always a note block, no length, no date
        EndsAfterInfo,  // the handheld's reading of versions below 2.x
    };
    // In the current layout a note block follows any length but 0, for both engines.
    Layout layout = Layout::Current;
};

ItemReadRule ItemReadRuleFor(Engine engine, std::int32_t version);

void ReadItemRecord(BinaryReader& in, const ItemReadRule& rule, ItemRecord& out);

// Writes the current layout. The note block follows only when noteLength, taken as the 16-bit
// value stored, is above zero.
void WriteItemRecord(BinaryWriter& out, const ItemRecordView& item);

// Brings a record read from a file older than 3.50 to the current block encoding.
void ConvertOldItemRecord(ItemRecord& item, const FieldCipher& cipher);

}  // namespace cofrix
