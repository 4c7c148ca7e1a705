/*
 * Gives tests a real DeviceStore in a temporary folder, keyed with a fixed password, and helpers
 * that turn plain text into encrypted records and back. Record passes its texts through Seal,
 * which encrypts into a fixed-size block and throws if the text does not fit; Text decrypts such a
 * block with the same store, so both directions share one key.
 */
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <stdexcept>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"

namespace cofrix::device::test {

// A new, keyed vault in a private folder, for dialogs that read and write item records.
struct KeyedStore {
    KeyedStore() : store(dir.path()) {
        if (store.InitCrypto(u"pw")) {
            throw std::runtime_error("the test vault could not be keyed");
        }
        store.InitNewFile();
    }

    // A record as the program holds it: every field encrypted with this vault's key.
    std::unique_ptr<ItemRecord> Record(const QString& description,
                                       const std::array<QString, kNumInfoFields>& info = {},
                                       const QString& note = {}, std::uint16_t type = 0,
                                       std::uint16_t icon = 0, FileTime modified = 0) const {
        auto record = std::make_unique<ItemRecord>();
        Seal(description, record->mDesc);
        for (std::size_t i = 0; i < kNumInfoFields; ++i) {
            Seal(info[i], record->mInfo[i]);
        }
        // An empty note leaves the note block and iNoteLength as ItemRecord sets them. Otherwise
        // the length counts UTF-16 units, so "n" gives 1.
        if (!note.isEmpty()) {
            Seal(note, record->mInfoNote);
            record->iNoteLength = static_cast<std::int32_t>(note.size());
        }
        record->wType = type;
        record->wIcon = icon;
        record->ModifyDate = modified;
        return record;
    }

    template <std::size_t N>
    void Seal(const QString& text, std::array<std::uint8_t, N>& block) const {
        if (!store.EncryptString(text.toStdU16String(), N, block.data())) {
            throw std::invalid_argument("a test text does not fit its block");
        }
    }

    template <std::size_t N>
    QString Text(const std::array<std::uint8_t, N>& block) const {
        return QString::fromStdU16String(store.DecryptString(block.data(), N));
    }

    // Must stay above store: members are built in declaration order, and store's initialiser needs
    // this folder's path.
    cofrix::test::TempDir dir;
    DeviceStore store;
};

}  // namespace cofrix::device::test
