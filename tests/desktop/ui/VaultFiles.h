#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vault/VaultFormat.h"

namespace cofrix::desktop::test {

struct TestItem {
    std::u16string description;
    std::int16_t type = 0;
    std::int16_t icon = 0;
    std::array<std::u16string, 7> info;
    std::u16string note;
    std::int64_t modifyDate = 0;  // FileTime; 0 stamps "now"
};

struct TestCategory {
    std::u16string name;
    std::int32_t icon = 0;
    std::vector<TestItem> items;
};

// Writes a current (3.50) vault with the categories in the order given.
void WriteVault(const std::filesystem::path& path, const std::u16string& password,
                const std::vector<TestCategory>& categories,
                const FieldDescriptions& descriptions = {});

// Writes a 3.00 vault without categories: its header holds the check block.
void WriteVersion300(const std::filesystem::path& path, const std::u16string& password);

// Writes the start of a file of the given (old) version.
void WriteVersionOnly(const std::filesystem::path& path, std::int32_t version);

// Writes a vault that ends in the middle of its second category.
void WriteTruncatedVault(const std::filesystem::path& path, const std::u16string& password);

}  // namespace cofrix::desktop::test
