/*
 * Reads and writes the body of a data file: a category count, each category's name block, icon and
 * item count followed by its records, then the labels per item type. ReadVaultBody hands what it
 * reads to a sink in file order, one record at a time. VaultFileWriter checks neither order nor
 * counts: the caller writes the header, the category count, each category followed by as many
 * records through Out() as it announced, then the field descriptions, and calls Take last.
 */
#include "vault/VaultBody.h"

#include <array>

namespace cofrix {

namespace {

std::u16string ReadCategoryName(BinaryReader& in, std::int32_t version, Engine engine,
                                const FieldCipher& cipher) {
    std::array<std::uint8_t, kDescLen> block{};
    in.ReadBytes(block);
    std::u16string name;
    if (version >= kCurrentVersion) {
        name = cipher.DecryptString(block);
    } else if (engine == Engine::Device && version == kVersion2) {
        // Version 2.x kept category names in clear, ended by a zero unit.
        for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
            // Low byte first: the bytes 41 00 give 0x0041, the letter A. A name without a zero
            // unit ends with the block, after 64 units.
            const auto unit = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
            if (unit == u'\0') {
                break;
            }
            name.push_back(unit);
        }
    } else {
        name = cipher.DecryptOldString(block);
    }
    SecureWipe(block);
    return name;
}

FieldDescriptions ReadFieldDescriptions(BinaryReader& in, const FieldCipher& cipher) {
    FieldDescriptions descriptions;
    for (auto& entry : descriptions) {
        // Zero means that labels follow, anything else that the type uses its defaults;
        // WriteFieldDescriptions writes the byte the same way round.
        if (in.ReadByte() != 0) {
            continue;
        }
        FieldLabels labels;
        std::array<std::uint8_t, kFieldNameLen> block{};
        for (auto& label : labels) {
            in.ReadBytes(block);
            label = cipher.DecryptString(block);
        }
        entry = std::move(labels);
    }
    return descriptions;
}

}  // namespace

FieldDescriptions ReadVaultBody(BinaryReader& in, std::int32_t version, Engine engine,
                                const FieldCipher& cipher, VaultBodySink& sink) {
    const ItemReadRule rule = ItemReadRuleFor(engine, version);
    const bool old = version < kCurrentVersion;
    const std::int32_t categories = in.ReadInt32();
    ItemRecord item;
    for (std::int32_t c = 0; c < categories; ++c) {
        std::u16string name = ReadCategoryName(in, version, engine, cipher);
        const std::int32_t icon = in.ReadInt32();
        sink.OnCategory(std::move(name), icon);
        const std::int32_t items = in.ReadInt32();
        for (std::int32_t i = 0; i < items; ++i) {
            // One record serves the whole loop, and the sink may have moved it away or left it
            // filled, so it is cleared before each read.
            item.ClearItemRecord();
            ReadItemRecord(in, rule, item);
            if (old) {
                ConvertOldItemRecord(item, cipher);
            }
            sink.OnItem(item);
        }
    }
    item.ClearItemRecord();
    if (old) {
        return {};
    }
    return ReadFieldDescriptions(in, cipher);
}

std::size_t MaxFileSize(std::size_t categories, std::size_t items) {
    // Counts each item with a note and each type with its own labels: one category and two items
    // give 24 + 136 + 2 * 1102 + 2245 = 4609 bytes.
    return 4 + kHashLen + 4 + categories * (kDescLen + 8) + items * kItemRecordWithNoteLen +
           kNumTypes * (1 + kNumInfoFields * kFieldNameLen);
}

// Keeps a reference to the cipher, which must outlive the writer.
VaultFileWriter::VaultFileWriter(const FieldCipher& cipher, std::size_t expectedSize)
    : m_cipher(cipher) {
    m_out.Reserve(expectedSize);
}

void VaultFileWriter::WriteHeader(const PasswordHash& hash) {
    m_out.WriteInt32(kCurrentVersion);
    m_out.WriteBytes(hash);
}

void VaultFileWriter::WriteCategoryCount(std::int32_t count) {
    m_out.WriteInt32(count);
}

void VaultFileWriter::WriteCategory(std::u16string_view name, std::int32_t icon,
                                    std::int32_t itemCount) {
    std::array<std::uint8_t, kDescLen> block{};
    m_cipher.EncryptStringInto(name, block);
    m_out.WriteBytes(block);
    m_out.WriteInt32(icon);
    m_out.WriteInt32(itemCount);
}

void VaultFileWriter::WriteFieldDescriptions(const FieldDescriptions& descriptions) {
    std::array<std::uint8_t, kFieldNameLen> block{};
    for (const auto& entry : descriptions) {
        if (!entry) {
            m_out.WriteByte(1);
            continue;
        }
        m_out.WriteByte(0);
        for (const auto& label : *entry) {
            m_cipher.EncryptStringInto(label, block);
            m_out.WriteBytes(block);
        }
    }
}

}  // namespace cofrix
