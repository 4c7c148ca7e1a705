#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>

#include "vault/BinaryIo.h"
#include "vault/FileTime.h"
#include "vault/ItemLayout.h"
#include "vault/VaultFormat.h"

namespace cofrix {

// One item of the desktop vault: the vault's one item record, with which of its blocks were
// given (a new item has none until its form is filled in). Its texts stay encrypted: the item
// only moves, copies and wipes blocks; the store's cipher turns them into text and back.
class DataItem {
public:
    static constexpr std::size_t DescLen = kDescLen;
    static constexpr std::size_t InfoLen = kInfoLen;
    static constexpr std::size_t NoteLen = kNoteLen;
    static constexpr std::size_t DescCharLen = kDescCharLen;
    static constexpr std::size_t InfoCharLen = kInfoCharLen;
    static constexpr std::size_t NoteCharLen = kNoteCharLen;

    // A new empty record: every block absent, stamped now.
    DataItem();
    // Reads one record of a file of the given version (300 and above). Throws EndOfData.
    DataItem(BinaryReader& reader, std::int32_t version);
    // Takes a record read by the shared reader; the raw record is wiped.
    explicit DataItem(ItemRecord&& raw);
    ~DataItem();

    DataItem(const DataItem&) = delete;
    DataItem& operator=(const DataItem&) = delete;

    // Writes the record in the current layout. Throws std::logic_error when a block is absent.
    void Store(BinaryWriter& writer) const;
    // The record's blocks and numbers as written. Throws std::logic_error when a block is absent.
    [[nodiscard]] ItemRecordView View() const;

    // The blocks themselves (not copies); nullptr when absent.
    [[nodiscard]] const DescBlock* Desc() const {
        return m_present.test(kDescSlot) ? &m_record.mDesc : nullptr;
    }
    // Info1 to Info7, by number 1 to 7.
    [[nodiscard]] const InfoBlock* Info(int number) const {
        const std::size_t index = InfoIndex(number);
        return m_present.test(kFirstInfoSlot + index) ? &m_record.mInfo[index] : nullptr;
    }
    // The block given is copied in and then wiped; the one replaced is wiped first. Throws
    // std::invalid_argument for a block of another size than the record's.
    void SetDesc(std::optional<Bytes> block);
    void SetInfo(int number, std::optional<Bytes> block);

    [[nodiscard]] std::int32_t GetNoteLength() const { return m_noteLength; }
    [[nodiscard]] const NoteBlock* GetInfoNote() const {
        return m_present.test(kNoteSlot) ? &m_record.mInfoNote : nullptr;
    }
    // A length above 0 takes `value` as the note block; otherwise the note is wiped in place.
    void SetInfoNote(std::optional<Bytes> value, std::int16_t length);

    // Independent copies of every present block, the same type, icon and note length, stamped now.
    [[nodiscard]] std::unique_ptr<DataItem> Clone() const;

    static void ClearField(Bytes* field) noexcept;
    // Wipes every block and the numbers; the date stays.
    void Clear() noexcept;

    std::int16_t wType = 0;
    std::int16_t wIcon = 0;
    // Time of creation or last change, kept as coordinated universal time; views show it local.
    FileTime ModifyDate = 0;

private:
    // Where each block's presence is kept in m_present.
    static constexpr std::size_t kDescSlot = 0;
    static constexpr std::size_t kFirstInfoSlot = 1;
    static constexpr std::size_t kNoteSlot = kFirstInfoSlot + kNumInfoFields;

    static ItemRecord ReadRaw(BinaryReader& reader, std::int32_t version);
    static std::size_t InfoIndex(int number);
    template <std::size_t N>
    void Put(std::array<std::uint8_t, N>& target, std::size_t slot, std::optional<Bytes> block);

    // Only the blocks are kept here; type, icon and date are the fields above.
    ItemRecord m_record;
    std::bitset<kNoteSlot + 1> m_present;
    std::int16_t m_noteLength = 0;
};

}  // namespace cofrix
