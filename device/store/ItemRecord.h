#pragma once

#include "vault/ItemLayout.h"

namespace cofrix::device {

// One item on the handheld, owned by its tree node. Blocks stay encrypted in memory.
struct ItemRecord {
    std::array<std::uint8_t, kDescLen> mDesc{};
    std::array<std::array<std::uint8_t, kInfoLen>, kNumInfoFields> mInfo{};  // Info1 to Info7
    std::array<std::uint8_t, kNoteLen> mInfoNote{};
    std::int32_t iNoteLength = 0;
    std::uint16_t wType = 0;
    std::uint16_t wIcon = 0;
    FileTime ModifyDate = 0;  // local wall-clock time

    ItemRecord() = default;
    ~ItemRecord() { ClearItemRecord(); }
    ItemRecord(const ItemRecord&) = delete;
    ItemRecord& operator=(const ItemRecord&) = delete;

    void ClearItemRecord() noexcept;
    // False when the file ends inside the record.
    [[nodiscard]] bool ReadItemRecord(BinaryReader& file, std::int32_t version);
    void WriteItemRecord(BinaryWriter& file) const;

    [[nodiscard]] RawItemRecord ToRaw() const;
    void FromRaw(RawItemRecord& raw);  // the raw record is wiped
};

void CopyItemRecord(ItemRecord& dest, const ItemRecord& src);

}  // namespace cofrix::device
