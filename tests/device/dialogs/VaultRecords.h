#pragma once

#include <QString>

#include <array>
#include <memory>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"

namespace cofrix::device::test {

// A new, keyed vault in a private folder, for dialogs that read and write item records.
struct KeyedStore {
    KeyedStore() : store(dir.path()) {
        store.InitCrypto(u"pw");
        store.InitNewFile();
    }

    // A record as the program holds it: every field encrypted with this vault's key.
    std::unique_ptr<ItemRecord> Record(const QString& description,
                                       const std::array<QString, kNumInfoFields>& info = {},
                                       const QString& note = {}, std::uint16_t type = 0,
                                       std::uint16_t icon = 0, FileTime modified = 0) const {
        auto record = std::make_unique<ItemRecord>();
        store.EncryptString(description.toStdU16String(), kDescLen, record->mDesc.data());
        for (std::size_t i = 0; i < kNumInfoFields; ++i) {
            store.EncryptString(info[i].toStdU16String(), kInfoLen, record->mInfo[i].data());
        }
        if (!note.isEmpty()) {
            store.EncryptString(note.toStdU16String(), kNoteLen, record->mInfoNote.data());
            record->iNoteLength = static_cast<std::int32_t>(note.size());
        }
        record->wType = type;
        record->wIcon = icon;
        record->ModifyDate = modified;
        return record;
    }

    template <std::size_t N>
    QString Text(const std::array<std::uint8_t, N>& block) const {
        return QString::fromStdU16String(store.DecryptString(block.data(), N));
    }

    cofrix::test::TempDir dir;
    DeviceStore store;
};

}  // namespace cofrix::device::test
