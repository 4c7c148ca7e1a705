/*
 * Carries one item record between the file's stream and the fields in memory. Reading fills a
 * RawItemRecord under the device engine's layout rule for the file's version and then passes it to
 * FromRaw; writing hands the fields over directly, with no raw record between. Clearing wipes the
 * blocks as well as zeroing the numbers.
 */
#include "device/store/ItemRecord.h"

namespace cofrix::device {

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
    RawItemRecord raw;
    try {
        // Qualified, because the member of the same name hides the free function.
        cofrix::ReadItemRecord(file, ItemReadRuleFor(Engine::Device, version), raw);
    } catch (const EndOfData&) {
        // A record cut short still replaces the fields and raw is still wiped; the false result
        // alone tells the caller.
        FromRaw(raw);
        return false;
    }
    FromRaw(raw);
    return true;
}

void ItemRecord::WriteItemRecord(BinaryWriter& file) const {
    cofrix::WriteItemRecord(file,
                            {mDesc,
                             {mInfo[0], mInfo[1], mInfo[2], mInfo[3], mInfo[4], mInfo[5], mInfo[6]},
                             mInfoNote,
                             iNoteLength,
                             wType,
                             wIcon,
                             ModifyDate});
}

RawItemRecord ItemRecord::ToRaw() const {
    RawItemRecord raw;
    raw.desc = mDesc;
    raw.info = mInfo;
    raw.note = mInfoNote;
    raw.noteLength = iNoteLength;
    raw.type = wType;
    raw.icon = wIcon;
    raw.modifyDate = ModifyDate;
    return raw;
}

// Wipes raw once copied, hence the non-const reference; callers cannot use its contents
// afterwards.
void ItemRecord::FromRaw(RawItemRecord& raw) {
    mDesc = raw.desc;
    mInfo = raw.info;
    mInfoNote = raw.note;
    iNoteLength = raw.noteLength;
    wType = raw.type;
    wIcon = raw.icon;
    ModifyDate = raw.modifyDate;
    raw.Wipe();
}

void CopyItemRecord(ItemRecord& dest, const ItemRecord& src) {
    dest.mDesc = src.mDesc;
    dest.mInfo = src.mInfo;
    dest.mInfoNote = src.mInfoNote;
    dest.iNoteLength = src.iNoteLength;
    dest.wType = src.wType;
    dest.wIcon = src.wIcon;
    dest.ModifyDate = src.ModifyDate;
}

}  // namespace cofrix::device
