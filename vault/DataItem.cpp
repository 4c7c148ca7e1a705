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

RawItemRecord DataItem::ReadRaw(BinaryReader& reader, std::int32_t version) {
    RawItemRecord raw;
    try {
        ReadItemRecord(reader, ItemReadRuleFor(Engine::Desktop, version), raw);
    } catch (...) {
        raw.Wipe();
        throw;
    }
    return raw;
}

DataItem::DataItem(BinaryReader& reader, std::int32_t version)
    : DataItem(ReadRaw(reader, version)) {}

DataItem::DataItem(RawItemRecord&& raw)
    : wType(static_cast<std::int16_t>(raw.type)),
      wIcon(static_cast<std::int16_t>(raw.icon)),
      ModifyDate(raw.modifyDate),
      iNoteLength(static_cast<std::int16_t>(raw.noteLength)) {
    mDesc = TakeBlock(raw.desc);
    for (std::size_t i = 0; i < mInfo.size(); ++i) {
        mInfo[i] = TakeBlock(raw.info[i]);
    }
    mInfoNote = TakeBlock(raw.note);
    raw.Wipe();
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
    return {Block<kDescLen>(mDesc),
            {Block<kInfoLen>(mInfo[0]), Block<kInfoLen>(mInfo[1]), Block<kInfoLen>(mInfo[2]),
             Block<kInfoLen>(mInfo[3]), Block<kInfoLen>(mInfo[4]), Block<kInfoLen>(mInfo[5]),
             Block<kInfoLen>(mInfo[6])},
            iNoteLength > 0 ? Block<kNoteLen>(mInfoNote) : std::span(kNoNote),
            iNoteLength,
            static_cast<std::uint16_t>(wType),
            static_cast<std::uint16_t>(wIcon),
            ModifyDate};
}

void DataItem::Store(BinaryWriter& writer) const {
    WriteItemRecord(writer, View());
}

void DataItem::SetInfoNote(std::optional<Bytes> value, std::int16_t length) {
    if (length > 0) {
        Replace(mInfoNote, std::move(value));
    } else {
        if (mInfoNote) {
            SecureWipe(*mInfoNote);
        }
        if (value) {
            SecureWipe(*value);
        }
    }
    iNoteLength = length;
}

std::unique_ptr<DataItem> DataItem::Clone() const {
    auto copy = std::make_unique<DataItem>();
    copy->mDesc = mDesc;
    copy->mInfo = mInfo;
    copy->mInfoNote = mInfoNote;
    copy->iNoteLength = iNoteLength;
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
    Replace(mDesc, std::nullopt);
    for (auto& info : mInfo) {
        Replace(info, std::nullopt);
    }
    if (mInfoNote) {
        SecureWipe(*mInfoNote);
    }
    iNoteLength = 0;
    wType = 0;
    wIcon = 0;
}

}  // namespace cofrix
