#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "vault/Bytes.h"
#include "vault/ItemLayout.h"

namespace cofrix {

class DataItem;
class Vault;
class FieldCipher;

// Moving items from one key to another, for a password change and for a merge with a vault
// under another password. A block is decrypted and encrypted again in place: its clear bytes
// stay exactly as they were, the zeros after the text included, and nothing can fail.

// Whether the record's note block counts: only when the note length, taken as the 16-bit value
// a file stores, is above zero, as the writers do.
[[nodiscard]] bool HasNote(const ItemRecord& record);

void RekeyBlock(std::span<std::uint8_t> block, const FieldCipher& from, const FieldCipher& to);

// The description, every field and, when the record has a note, the note block.
void RekeyRecord(ItemRecord& record, const FieldCipher& from, const FieldCipher& to);

// The blocks of one desktop item in another key, made beside the item, so that a whole vault is
// re-encrypted before any item changes. Whatever is not put into the item is wiped.
class StagedRekey {
public:
    StagedRekey(DataItem& item, const FieldCipher& from, const FieldCipher& to);
    ~StagedRekey();
    StagedRekey(StagedRekey&&) noexcept = default;
    StagedRekey& operator=(StagedRekey&&) noexcept = default;
    StagedRekey(const StagedRekey&) = delete;
    StagedRekey& operator=(const StagedRekey&) = delete;

    // Puts the new blocks into the item. A block it lacks stays absent; an item without a note
    // keeps its length as read (0, or below for a file that wrote one), with an empty note.
    // Once only.
    void Apply() noexcept;

private:
    DataItem* m_item;
    std::optional<Bytes> m_desc;
    std::array<std::optional<Bytes>, kNumInfoFields> m_info;
    std::optional<Bytes> m_note;
    std::int16_t m_noteLength = 0;
};

// Every item of a vault in another key, for a password change. The new blocks are made beside
// the items first and put in together, so a failure part-way leaves every item as it was.
void RekeyVault(const Vault& vault, const FieldCipher& from, const FieldCipher& to);

}  // namespace cofrix
