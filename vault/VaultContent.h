#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "vault/FieldCipher.h"
#include "vault/ItemLayout.h"
#include "vault/VaultBody.h"
#include "vault/VaultFormat.h"
#include "vault/VaultKey.h"

namespace cofrix {

// A whole vault as plain data: category names in the clear, item records as they stand in the
// file (blocks encrypted with the key of `hash`).
struct VaultContent {
    struct Category {
        std::u16string name;
        std::int32_t icon = 0;
        std::vector<ItemRecord> items;
    };

    std::vector<Category> categories;
    FieldDescriptions fieldDescs;
    PasswordHash hash{};
};

// Reads a whole data file with keys already known to open it: the header, the envelope of a
// protected file, and the body into `sink`. Returns the field descriptions. Throws EndOfData
// for a file that ends early, RefusedFile for a protected file that does not authenticate.
FieldDescriptions ReadVaultFile(std::span<const std::uint8_t> file, Engine engine,
                                const VaultKey& key, VaultBodySink& sink);

// Reads a whole data file with keys already known to open it, as ReadVaultFile.
VaultContent DecodeVault(std::span<const std::uint8_t> file, Engine engine, const VaultKey& key);

// A node of the tree lost its record: the vault in memory is damaged.
class MissingRecord : public std::runtime_error {
public:
    MissingRecord() : std::runtime_error("an item lost its record") {}
};

// The vault in memory as the merge reads it: categories and items in saving order. Throws
// MissingRecord for an item node without a record.
class VaultView {
public:
    virtual ~VaultView() = default;
    [[nodiscard]] virtual int CategoryCount() const = 0;
    [[nodiscard]] virtual std::u16string CategoryName(int category) const = 0;
    [[nodiscard]] virtual std::int32_t CategoryIcon(int category) const = 0;
    [[nodiscard]] virtual int ItemCount(int category) const = 0;
    [[nodiscard]] virtual ItemRecordView Item(int category, int index) const = 0;
};

class ContentView final : public VaultView {
public:
    explicit ContentView(const VaultContent& content) : m_content(content) {}
    [[nodiscard]] int CategoryCount() const override {
        return static_cast<int>(m_content.categories.size());
    }
    [[nodiscard]] std::u16string CategoryName(int category) const override {
        return At(category).name;
    }
    [[nodiscard]] std::int32_t CategoryIcon(int category) const override {
        return At(category).icon;
    }
    [[nodiscard]] int ItemCount(int category) const override {
        return static_cast<int>(At(category).items.size());
    }
    [[nodiscard]] ItemRecordView Item(int category, int index) const override {
        return At(category).items.at(static_cast<std::size_t>(index)).View();
    }

private:
    [[nodiscard]] const VaultContent::Category& At(int category) const {
        return m_content.categories.at(static_cast<std::size_t>(category));
    }
    const VaultContent& m_content;
};

// The version 3.50 image of a vault.
Bytes EncodeVault(const VaultView& vault, const FieldDescriptions& fieldDescs,
                  const FieldCipher& key);
// The file bytes of a vault, as the stores write them: the image, sealed when the key is
// protected.
Bytes EncodeVault(const VaultView& vault, const FieldDescriptions& fieldDescs, const VaultKey& key);

}  // namespace cofrix
