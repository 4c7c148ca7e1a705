/*
 * Moves item records between their binary layout in a file and ItemRecord, and wipes the records
 * it moves out of. ItemReadRuleFor picks a layout from engine and version, and the free
 * ReadItemRecord follows it; the member of that name joins the two for the Device engine and turns
 * an early end of data into false. Writing takes spans from View and produces the current layout
 * alone, so a record with old blocks goes through ConvertOldItemRecord first. That conversion is
 * the one place here where the text of a block is in the clear.
 */
#include "vault/ItemLayout.h"

#include <algorithm>

#include "vault/FieldCipher.h"

namespace cofrix {

// The named `other` is an lvalue, so this delegates to the copy constructor; the source is then
// wiped.
ItemRecord::ItemRecord(ItemRecord&& other) noexcept : ItemRecord(other) {
    other.ClearItemRecord();
}

ItemRecord& ItemRecord::operator=(ItemRecord&& other) noexcept {
    // A record moved onto itself would otherwise be wiped and lost.
    if (this != &other) {
        *this = other;
        other.ClearItemRecord();
    }
    return *this;
}

void ItemRecord::ClearItemRecord() noexcept {
    SecureWipe(mDesc);
    for (auto& block : mInfo) {
        SecureWipe(block);
    }
    SecureWipe(mInfoNote);
    iNoteLength = 0;
    wType = 0;
    wIcon = 0;
    ModifyDate = 0;
}

bool ItemRecord::ReadItemRecord(BinaryReader& file, std::int32_t version) {
    // The two older layouts leave the note length and the date unset, so values from an earlier
    // read would survive without this.
    ClearItemRecord();
    try {
        cofrix::ReadItemRecord(file, ItemReadRuleFor(Engine::Device, version), *this);
    } catch (const EndOfData&) {
        return false;
    }
    return true;
}

void ItemRecord::WriteItemRecord(BinaryWriter& file) const {
    cofrix::WriteItemRecord(file, View());
}

// The spans point into this record, so the view must not outlive it.
ItemRecordView ItemRecord::View() const {
    return {mDesc,     {mInfo[0], mInfo[1], mInfo[2], mInfo[3], mInfo[4], mInfo[5], mInfo[6]},
            mInfoNote, iNoteLength,
            wType,     wIcon,
            ModifyDate};
}

void CopyItemRecord(ItemRecord& dest, const ItemRecord& src) {
    dest = src;
}

ItemReadRule ItemReadRuleFor(Engine engine, std::int32_t version) {
    ItemReadRule rule;
    if (engine == Engine::Device && version == kVersion2) {
        rule.layout = ItemReadRule::Layout::NoteAlways;
    } else if (engine == Engine::Device && version < kVersion2) {
        rule.layout = ItemReadRule::Layout::EndsAfterInfo;
    }
    return rule;
}

void ReadItemRecord(BinaryReader& in, const ItemReadRule& rule, ItemRecord& out) {
    in.ReadBytes(out.mDesc);
    out.wType = in.ReadUInt16();
    out.wIcon = in.ReadUInt16();
    for (auto& block : out.mInfo) {
        in.ReadBytes(block);
    }
    switch (rule.layout) {
        case ItemReadRule::Layout::EndsAfterInfo:
            return;
        case ItemReadRule::Layout::NoteAlways:
            in.ReadBytes(out.mInfoNote);
            return;
        case ItemReadRule::Layout::Current:
            break;
    }
    const std::uint16_t stored = in.ReadUInt16();
    if (stored != 0) {
        // Our writers store at most a block's length. 0x8000 or more comes from a foreign or
        // crafted file whose writer took it as unsigned and wrote the block (none writes a
        // negative length), so both engines read the block and keep a length every writer
        // stores as positive.
        out.iNoteLength = stored < 0x8000 ? stored : static_cast<std::int32_t>(kNoteCharLen);
        in.ReadBytes(out.mInfoNote);
    } else {
        out.iNoteLength = 0;
        out.mInfoNote.fill(0);
    }
    out.ModifyDate = in.ReadInt64();
}

void WriteItemRecord(BinaryWriter& out, const ItemRecordView& item) {
    out.WriteBytes(item.desc);
    out.WriteUInt16(item.type);
    out.WriteUInt16(item.icon);
    for (const auto& block : item.info) {
        out.WriteBytes(block);
    }
    // Narrowed before the test, so that the block follows the number really stored: 65537 is
    // stored as 1 and brings a note, 65536 as 0 and brings none.
    const auto stored = static_cast<std::int16_t>(item.noteLength);
    out.WriteInt16(stored);
    if (stored > 0) {
        out.WriteBytes(item.note);
    }
    out.WriteInt64(item.modifyDate);
}

namespace {

template <std::size_t N>
void ReencodeOldBlock(std::array<std::uint8_t, N>& block, const FieldCipher& cipher) {
    std::u16string text = cipher.DecryptOldString(block);
    cipher.EncryptStringInto(text, block);
    SecureWipe(text);
}

}  // namespace

void ConvertOldItemRecord(ItemRecord& item, const FieldCipher& cipher) {
    ReencodeOldBlock(item.mDesc, cipher);
    for (auto& block : item.mInfo) {
        ReencodeOldBlock(block, cipher);
    }
    // A NoteAlways read leaves the length at 0, with which the writer would drop the block, so the
    // length is taken from the decoded text, in UTF-16 units.
    std::u16string note = cipher.DecryptOldString(item.mInfoNote);
    if (note.empty()) {
        item.iNoteLength = 0;
        item.mInfoNote.fill(0);
    } else {
        item.iNoteLength = static_cast<std::int32_t>(note.size());
        cipher.EncryptStringInto(note, item.mInfoNote);
    }
    SecureWipe(note);
}

}  // namespace cofrix
