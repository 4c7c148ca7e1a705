#pragma once

#include <cstdint>
#include <string>

#include "vault/BinaryIo.h"
#include "vault/FieldCipher.h"
#include "vault/ItemLayout.h"
#include "vault/VaultFormat.h"

namespace cofrix {

// Receives the vault's categories and items in file order while the body is read.
class VaultBodySink {
public:
    virtual ~VaultBodySink() = default;
    virtual void OnCategory(std::u16string name, std::int32_t icon) = 0;
    // The record is in the current block encoding; the sink may move it away.
    virtual void OnItem(ItemRecord& item) = 0;
};

// Reads everything after the header: categories, items and, from 3.50, the field
// descriptions. Records of older versions are converted to the current encoding.
// Throws EndOfData when the file ends early.
FieldDescriptions ReadVaultBody(BinaryReader& in, std::int32_t version, Engine engine,
                                const FieldCipher& cipher, VaultBodySink& sink);

// An upper bound of a current file's size, to size the write buffer once.
std::size_t MaxFileSize(std::size_t categories, std::size_t items);

// Writes a version 3.50 file front to back; each engine walks its own tree into it.
class VaultFileWriter {
public:
    VaultFileWriter(const FieldCipher& cipher, std::size_t expectedSize = 0);

    void WriteHeader(const PasswordHash& hash);
    void WriteCategoryCount(std::int32_t count);
    void WriteCategory(std::u16string_view name, std::int32_t icon, std::int32_t itemCount);
    BinaryWriter& Out() { return m_out; }
    void WriteFieldDescriptions(const FieldDescriptions& descriptions);

    Bytes Take() { return m_out.Take(); }

private:
    const FieldCipher& m_cipher;
    BinaryWriter m_out;
};

}  // namespace cofrix
