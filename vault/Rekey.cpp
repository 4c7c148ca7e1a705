/*
 * Moves encrypted blocks from one key to another, either in place for an ItemRecord or staged
 * beside a DataItem. RekeyVault first builds a StagedRekey for every item that has a record, then
 * applies them all. The work that can fail, such as allocating the copies, lies in the first pass;
 * Apply is noexcept.
 */
#include "vault/Rekey.h"

#include <vector>

#include "vault/Vault.h"

#include <utility>

#include "vault/DataItem.h"
#include "vault/FieldCipher.h"

namespace cofrix {

namespace {

template <std::size_t N>
std::optional<Bytes> RekeyedCopy(const std::array<std::uint8_t, N>* block, const FieldCipher& from,
                                 const FieldCipher& to) {
    if (block == nullptr) {
        return std::nullopt;
    }
    Bytes copy(block->begin(), block->end());
    RekeyBlock(copy, from, to);
    return copy;
}

void Wipe(std::optional<Bytes>& block) noexcept {
    if (block) {
        SecureWipe(*block);
    }
}

}  // namespace

// A length of 40000 reads as -25536 in 16 bits, so it counts as no note.
bool HasNote(const ItemRecord& record) {
    return static_cast<std::int16_t>(record.iNoteLength) > 0;
}

// Crypt works in both directions: the first call takes off the old encryption, the second puts on
// the new. Between them the block is in the clear.
void RekeyBlock(std::span<std::uint8_t> block, const FieldCipher& from, const FieldCipher& to) {
    from.Crypt(block);
    to.Crypt(block);
}

void RekeyRecord(ItemRecord& record, const FieldCipher& from, const FieldCipher& to) {
    RekeyBlock(record.mDesc, from, to);
    for (auto& block : record.mInfo) {
        RekeyBlock(block, from, to);
    }
    if (HasNote(record)) {
        RekeyBlock(record.mInfoNote, from, to);
    }
}

StagedRekey::StagedRekey(DataItem& item, const FieldCipher& from, const FieldCipher& to)
    : m_item(&item), m_desc(RekeyedCopy(item.Desc(), from, to)) {
    // DataItem numbers its fields from 1, the array from 0.
    for (int field = 1; field <= kNumInfoFields; ++field) {
        m_info[static_cast<std::size_t>(field - 1)] = RekeyedCopy(item.Info(field), from, to);
    }
    // HasNote's rule: a DataItem keeps its note length as the 16-bit value stored.
    if (item.GetNoteLength() > 0 && item.GetInfoNote() != nullptr) {
        m_note = RekeyedCopy(item.GetInfoNote(), from, to);
        m_noteLength = static_cast<std::int16_t>(item.GetNoteLength());
    } else if (item.GetNoteLength() < 0) {
        m_noteLength = static_cast<std::int16_t>(item.GetNoteLength());
    }
}

StagedRekey::~StagedRekey() {
    Wipe(m_desc);
    for (auto& block : m_info) {
        Wipe(block);
    }
    Wipe(m_note);
}

// Each exchange hands the block over and leaves nothing for the destructor to wipe. The note is
// set even when absent, so a second call would replace it with an empty one under the old length.
void StagedRekey::Apply() noexcept {
    if (m_desc) {
        m_item->SetDesc(std::exchange(m_desc, std::nullopt));
    }
    for (int field = 1; field <= kNumInfoFields; ++field) {
        auto& block = m_info[static_cast<std::size_t>(field - 1)];
        if (block) {
            m_item->SetInfo(field, std::exchange(block, std::nullopt));
        }
    }
    m_item->SetInfoNote(std::exchange(m_note, std::nullopt), m_noteLength);
}

// The vault is const, yet its items change through the pointers it holds. No item may be removed
// or moved between the two loops, as each StagedRekey keeps its item's address.
void RekeyVault(const Vault& vault, const FieldCipher& from, const FieldCipher& to) {
    std::vector<StagedRekey> staged;
    for (const auto& category : vault.Nodes()) {
        for (const auto& item : category->items) {
            if (item->record) {
                staged.emplace_back(*item->record, from, to);
            }
        }
    }
    for (StagedRekey& item : staged) {
        item.Apply();
    }
}

}  // namespace cofrix
