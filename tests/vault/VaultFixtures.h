#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vault/BinaryIo.h"
#include "vault/DataStore.h"
#include "vault/Envelope.h"
#include "vault/FieldCipher.h"
#include "vault/Vault.h"
#include "vault/VaultKey.h"

namespace cofrix::test {

// The texts of one item, in the clear.
struct PlainItem {
    std::u16string description = {};
    std::array<std::u16string, 7> info = {};
    std::u16string note = {};
    std::int16_t type = 0;
    std::int16_t icon = 6;
    FileTime modifyDate = 0;  // 0 stamps "now"
};

struct PlainCategory {
    std::u16string name;
    std::int32_t icon = 0;
    std::vector<PlainItem> items;
};

// Records what a store would have shown.
class RecordingSink : public StoreErrorSink {
public:
    void ReportFileProblem(const FileProblem& problem) override { shown.push_back({{}, problem}); }
    void ReportFileCorrupt() override { ++corruptReports; }
    void ReportLoadFailure(const std::string& cause) override { shown.push_back({cause, {}}); }

    struct Shown {
        std::string text;                    // why a load failed
        std::optional<FileProblem> problem;  // or what a save or refresh could not do
    };
    std::vector<Shown> shown;
    int corruptReports = 0;
};

// Encrypts an item's texts with the store's key into a record.
std::shared_ptr<DataItem> MakeItem(const DataStore& store, const PlainItem& plain);

// Derivation settings that take a millisecond, for vaults the tests protect.
inline constexpr KdfParams kTestKdf{1, 8};

// The keys of a protected vault under `password`, derived with kTestKdf.
std::unique_ptr<VaultKey> ProtectedKey(std::u16string_view password);

// Writes a new vault with the desktop engine; returns the vault that was saved.
Vault WriteDesktopVault(const std::filesystem::path& file, std::u16string_view password,
                        const std::vector<PlainCategory>& categories,
                        const FieldDescriptions& labels = {});
// The same with keys given: a protected vault when they are.
Vault WriteDesktopVault(const std::filesystem::path& file, const VaultKey& key,
                        const std::vector<PlainCategory>& categories,
                        const FieldDescriptions& labels = {});

// Writes a vault that ends in the middle of its second category.
void WriteTruncatedVault(const std::filesystem::path& file, std::u16string_view password);

// Loads a vault with the desktop engine, answering the password prompt with `password`.
struct LoadedDesktopVault {
    explicit LoadedDesktopVault(const std::filesystem::path& file) : store(file, sink) {}
    RecordingSink sink;
    DataStore store;
    Vault tree;
    LoadResult result = LoadResult::Failed;
    int passwordPrompts = 0;
};
std::unique_ptr<LoadedDesktopVault> LoadDesktopVault(const std::filesystem::path& file,
                                                     std::u16string_view password);
// Loads a vault with keys already held, as after an unlock that derived them: nothing derived.
std::unique_ptr<LoadedDesktopVault> LoadDesktopVault(const std::filesystem::path& file,
                                                     const VaultKey& key);

// Decrypts a loaded item back to plain texts.
PlainItem Decrypt(const DataStore& store, const DataItem& item);

// Builds files of the older versions, which neither program writes any more.
class LegacyWriter {
public:
    LegacyWriter(std::int32_t version, std::u16string_view password);
    // Only the text's bytes are encrypted; the rest of the block stays zero.
    std::vector<std::uint8_t> OldBlock(std::u16string_view text, std::size_t size) const;
    void CategoryCount(std::int32_t count) { out_.WriteInt32(count); }
    void Category(std::u16string_view name, std::int32_t icon, std::int32_t itemCount);
    void Item(const PlainItem& item, FileTime date = 0);
    Bytes Take() { return out_.Take(); }

private:
    std::int32_t version_;
    FieldCipher cipher_;
    BinaryWriter out_;
};

void WriteFile(const std::filesystem::path& file, const Bytes& content);
Bytes ReadFile(const std::filesystem::path& file);

}  // namespace cofrix::test
