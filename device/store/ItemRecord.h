#pragma once

#include <algorithm>
#include <cstdint>

#include "vault/Bytes.h"
#include "vault/DataItem.h"
#include "vault/ItemLayout.h"

namespace cofrix::device {

// One item on the handheld: the file's item record itself, which the item editor changes in
// place; the tree holds it as a DataItem.
using cofrix::CopyItemRecord;
using cofrix::ItemRecord;

// A copy of every block and number of a tree's item, for the editor to change.
inline ItemRecord EditableRecord(const DataItem& item) {
    const ItemRecordView view = item.View();
    ItemRecord record;
    std::ranges::copy(view.desc, record.mDesc.begin());
    for (std::size_t field = 0; field < record.mInfo.size(); ++field) {
        std::ranges::copy(view.info[field], record.mInfo[field].begin());
    }
    std::ranges::copy(view.note, record.mInfoNote.begin());
    record.iNoteLength = view.noteLength;
    record.wType = view.type;
    record.wIcon = view.icon;
    record.ModifyDate = view.modifyDate;
    return record;
}

// Puts an edited record back into the tree's item, which stays the same object: its blocks
// copied in (the copies are wiped), its numbers as the record has them.
inline void PutRecord(DataItem& item, const ItemRecord& record) {
    item.SetDesc(Bytes(record.mDesc.begin(), record.mDesc.end()));
    for (int field = 1; field <= kNumInfoFields; ++field) {
        const InfoBlock& block = record.mInfo[static_cast<std::size_t>(field - 1)];
        item.SetInfo(field, Bytes(block.begin(), block.end()));
    }
    // The length as a file stores it, 16 bits.
    item.SetInfoNote(Bytes(record.mInfoNote.begin(), record.mInfoNote.end()),
                     static_cast<std::int16_t>(record.iNoteLength));
    item.wType = static_cast<std::int16_t>(record.wType);
    item.wIcon = static_cast<std::int16_t>(record.wIcon);
    item.ModifyDate = record.ModifyDate;
}

}  // namespace cofrix::device
