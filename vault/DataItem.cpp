#include "vault/DataItem.h"

#include <stdexcept>

namespace cofrix {

namespace {

template <std::size_t N>
Bytes TakeBlock(std::array<std::uint8_t, N>& block) {
    Bytes copy(block.begin(), block.end());
    SecureWipe(block);
    return copy;
}

template <std::size_t N>
std::span<const std::uint8_t, N> Block(const std::optional<Bytes>& block) {
    if (!block || block->size() != N) {
        throw std::logic_error("item record is missing a block");
    }
    return std::span<const std::uint8_t, N>(block->data(), N);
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

DataItem::DataItem(ItemRecord&& raw)
    : wType(static_cast<std::int16_t>(raw.wType)),
      wIcon(static_cast<std::int16_t>(raw.wIcon)),
      ModifyDate(raw.ModifyDate),
      m_noteLength(static_cast<std::int16_t>(raw.iNoteLength)) {
    m_desc = TakeBlock(raw.mDesc);
    for (std::size_t i = 0; i < m_info.size(); ++i) {
        m_info[i] = TakeBlock(raw.mInfo[i]);
    }
    m_infoNote = TakeBlock(raw.mInfoNote);
    raw.ClearItemRecord();
}

DataItem::~DataItem() {
    Clear();
}

void DataItem::Replace(std::optional<Bytes>& field, std::optional<Bytes> block) {
    if (field) {
        SecureWipe(*field);
    }
    field = std::move(block);
}

ItemRecordView DataItem::View() const {
    static const std::array<std::uint8_t, kNoteLen> kNoNote{};
    return {Block<kDescLen>(m_desc),
            {Block<kInfoLen>(m_info[0]), Block<kInfoLen>(m_info[1]), Block<kInfoLen>(m_info[2]),
             Block<kInfoLen>(m_info[3]), Block<kInfoLen>(m_info[4]), Block<kInfoLen>(m_info[5]),
             Block<kInfoLen>(m_info[6])},
            m_noteLength > 0 ? Block<kNoteLen>(m_infoNote) : std::span(kNoNote),
            m_noteLength,
            static_cast<std::uint16_t>(wType),
            static_cast<std::uint16_t>(wIcon),
            ModifyDate};
}

void DataItem::Store(BinaryWriter& writer) const {
    WriteItemRecord(writer, View());
}

void DataItem::SetInfoNote(std::optional<Bytes> value, std::int16_t length) {
    if (length > 0) {
        Replace(m_infoNote, std::move(value));
    } else {
        if (m_infoNote) {
            SecureWipe(*m_infoNote);
        }
        if (value) {
            SecureWipe(*value);
        }
    }
    m_noteLength = length;
}

std::unique_ptr<DataItem> DataItem::Clone() const {
    auto copy = std::make_unique<DataItem>();
    copy->m_desc = m_desc;
    copy->m_info = m_info;
    copy->m_infoNote = m_infoNote;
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
    Replace(m_desc, std::nullopt);
    for (auto& info : m_info) {
        Replace(info, std::nullopt);
    }
    if (m_infoNote) {
        SecureWipe(*m_infoNote);
    }
    m_noteLength = 0;
    wType = 0;
    wIcon = 0;
}

}  // namespace cofrix
