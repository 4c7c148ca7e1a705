/*
 * Holds one vault item as fixed-size encrypted blocks, with a presence bit for each. Records read
 * from a file are moved in whole, setters replace single blocks through Put, and Store writes what
 * View assembles. Type, icon, date and note length live outside m_record, so View takes them from
 * the item's own fields. Blocks are wiped when replaced and again at destruction.
 */
#include "vault/DataItem.h"

#include <algorithm>
#include <stdexcept>

namespace cofrix {

namespace {

template <std::size_t N>
std::span<const std::uint8_t, N> Present(const std::array<std::uint8_t, N>* block) {
    if (block == nullptr) {
        throw std::logic_error("item record is missing a block");
    }
    return *block;
}

}  // namespace

DataItem::DataItem() : ModifyDate(FileTimeNowUtc()) {}

ItemRecord DataItem::ReadRaw(BinaryReader& reader, std::int32_t version) {
    ItemRecord raw;
    ReadItemRecord(reader, ItemReadRuleFor(Engine::Desktop, version), raw);
    return raw;
}

DataItem::DataItem(BinaryReader& reader, std::int32_t version)
    : DataItem(ReadRaw(reader, version)) {}

// The numbers are read from `raw` before the move empties it, which relies on the public fields
// being declared ahead of m_record. The note length comes last, from the moved record.
DataItem::DataItem(ItemRecord&& raw)
    : wType(static_cast<std::int16_t>(raw.wType)),
      wIcon(static_cast<std::int16_t>(raw.wIcon)),
      ModifyDate(raw.ModifyDate),
      m_record(std::move(raw)),
      m_noteLength(static_cast<std::int16_t>(m_record.iNoteLength)) {
    // A record from a file counts as having all its blocks, even a note of length 0.
    m_present.set();
    m_record.iNoteLength = 0;
    m_record.wType = 0;
    m_record.wIcon = 0;
    m_record.ModifyDate = 0;
}

DataItem::~DataItem() {
    Clear();
}

// Number 1 gives index 0 and 7 gives 6; 0 and 8 throw.
std::size_t DataItem::InfoIndex(int number) {
    if (number < 1 || number > kNumInfoFields) {
        throw std::out_of_range("no such item field");
    }
    return static_cast<std::size_t>(number - 1);
}

template <std::size_t N>
void DataItem::Put(std::array<std::uint8_t, N>& target, std::size_t slot,
                   std::optional<Bytes> block) {
    // Checked before the target is touched, so a refused block leaves the old one and its presence
    // bit as they were.
    if (block && block->size() != N) {
        SecureWipe(*block);
        throw std::invalid_argument("item block of the wrong size");
    }
    SecureWipe(target);
    m_present.set(slot, block.has_value());
    if (block) {
        std::ranges::copy(*block, target.begin());
        SecureWipe(*block);
    }
}

void DataItem::SetDesc(std::optional<Bytes> block) {
    Put(m_record.mDesc, kDescSlot, std::move(block));
}

void DataItem::SetInfo(int number, std::optional<Bytes> block) {
    const std::size_t index = InfoIndex(number);
    Put(m_record.mInfo[index], kFirstInfoSlot + index, std::move(block));
}

ItemRecordView DataItem::View() const {
    // Static, so that a span on it outlives this call. A note length of 0 or less is written as
    // this zeroed block, whether a note is present or not.
    static const NoteBlock kNoNote{};
    return {Present(Desc()),
            {Present(Info(1)), Present(Info(2)), Present(Info(3)), Present(Info(4)),
             Present(Info(5)), Present(Info(6)), Present(Info(7))},
            m_noteLength > 0 ? Present(GetInfoNote()) : std::span(kNoNote),
            m_noteLength,
            static_cast<std::uint16_t>(wType),
            static_cast<std::uint16_t>(wIcon),
            ModifyDate};
}

void DataItem::Store(BinaryWriter& writer) const {
    WriteItemRecord(writer, View());
}

void DataItem::SetInfoNote(std::optional<Bytes> value, std::int16_t length) {
    // Put may throw; the length is set only afterwards, so the old note and its length stay
    // together.
    if (length > 0) {
        Put(m_record.mInfoNote, kNoteSlot, std::move(value));
    } else {
        SecureWipe(m_record.mInfoNote);
        if (value) {
            SecureWipe(*value);
        }
    }
    m_noteLength = length;
}

std::unique_ptr<DataItem> DataItem::Clone() const {
    auto copy = std::make_unique<DataItem>();
    copy->m_record = m_record;
    copy->m_present = m_present;
    copy->m_noteLength = m_noteLength;
    copy->wType = wType;
    copy->wIcon = wIcon;
    return copy;
}

void DataItem::ClearField(Bytes* field) noexcept {
    if (field != nullptr) {
        SecureWipe(*field);
    }
}

void DataItem::Clear() noexcept {
    // The note keeps its place, wiped: an item read from a file always has one.
    m_record.ClearItemRecord();
    // The mask keeps the note's bit but never sets it: a new item without a note still has none.
    m_present &= decltype(m_present)().set(kNoteSlot);
    m_noteLength = 0;
    wType = 0;
    wIcon = 0;
}

}  // namespace cofrix
