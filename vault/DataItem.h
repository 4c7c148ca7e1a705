#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "vault/BinaryIo.h"
#include "vault/FileTime.h"
#include "vault/ItemLayout.h"
#include "vault/VaultFormat.h"

namespace cofrix {

// One item of the desktop vault. Its texts stay encrypted: the record only moves, copies and
// wipes blocks; the store's cipher turns them into text and back.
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
    [[nodiscard]] const Bytes* Desc() const { return Get(m_desc); }
    // Info1 to Info7, by number 1 to 7.
    [[nodiscard]] const Bytes* Info(int number) const {
        return Get(m_info.at(static_cast<std::size_t>(number - 1)));
    }
    // Replacing wipes the block being replaced first.
    void SetDesc(std::optional<Bytes> block) { Replace(m_desc, std::move(block)); }
    void SetInfo(int number, std::optional<Bytes> block) {
        Replace(m_info.at(static_cast<std::size_t>(number - 1)), std::move(block));
    }

    [[nodiscard]] std::int32_t GetNoteLength() const { return m_noteLength; }
    [[nodiscard]] const Bytes* GetInfoNote() const { return Get(m_infoNote); }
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
    static ItemRecord ReadRaw(BinaryReader& reader, std::int32_t version);
    static const Bytes* Get(const std::optional<Bytes>& block) { return block ? &*block : nullptr; }
    static void Replace(std::optional<Bytes>& field, std::optional<Bytes> block);

    std::optional<Bytes> m_desc;
    std::array<std::optional<Bytes>, kNumInfoFields> m_info;
    std::optional<Bytes> m_infoNote;
    std::int16_t m_noteLength = 0;
};

}  // namespace cofrix
