#include "vault/ItemLayout.h"

#include <algorithm>

#include "vault/FieldCipher.h"

namespace cofrix {

void RawItemRecord::Wipe() noexcept {
    SecureWipe(desc);
    for (auto& block : info) {
        SecureWipe(block);
    }
    SecureWipe(note);
    noteLength = 0;
    type = 0;
    icon = 0;
    modifyDate = 0;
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

void ReadItemRecord(BinaryReader& in, const ItemReadRule& rule, RawItemRecord& out) {
    in.ReadBytes(out.desc);
    out.type = in.ReadUInt16();
    out.icon = in.ReadUInt16();
    for (auto& block : out.info) {
        in.ReadBytes(block);
    }
    switch (rule.layout) {
        case ItemReadRule::Layout::EndsAfterInfo:
            return;
        case ItemReadRule::Layout::NoteAlways:
            in.ReadBytes(out.note);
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
        out.noteLength = stored < 0x8000 ? stored : static_cast<std::int32_t>(kNoteCharLen);
        in.ReadBytes(out.note);
    } else {
        out.noteLength = 0;
        out.note.fill(0);
    }
    out.modifyDate = in.ReadInt64();
}

ItemRecordView RawItemRecord::View() const {
    return {desc,      {info[0], info[1], info[2], info[3], info[4], info[5], info[6]},
            note,      noteLength,
            type,      icon,
            modifyDate};
}

void WriteItemRecord(BinaryWriter& out, const ItemRecordView& item) {
    out.WriteBytes(item.desc);
    out.WriteUInt16(item.type);
    out.WriteUInt16(item.icon);
    for (const auto& block : item.info) {
        out.WriteBytes(block);
    }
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

void ConvertOldItemRecord(RawItemRecord& item, const FieldCipher& cipher) {
    ReencodeOldBlock(item.desc, cipher);
    for (auto& block : item.info) {
        ReencodeOldBlock(block, cipher);
    }
    std::u16string note = cipher.DecryptOldString(item.note);
    if (note.empty()) {
        item.noteLength = 0;
        item.note.fill(0);
    } else {
        item.noteLength = static_cast<std::int32_t>(note.size());
        cipher.EncryptStringInto(note, item.note);
    }
    SecureWipe(note);
}

}  // namespace cofrix
