#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "vault/Bytes.h"
#include "vault/DataFileSync.h"
#include "vault/DataItem.h"
#include "vault/Event.h"
#include "vault/FieldCipher.h"
#include "vault/VaultFormat.h"

namespace cofrix {

// Where the store's failures go: the window shows a message box, a test records them.
class StoreErrorSink {
public:
    enum class Severity { Error, Warning };
    virtual ~StoreErrorSink() = default;
    // `text` is the platform's own description of the failure; it never holds a secret.
    virtual void ShowStoreError(const std::string& text, Severity severity) = 0;
    // The vault in memory is damaged: tell the user ("FileCorrupt") and end the program.
    virtual void ReportFileCorrupt() = 0;
};

enum class LoadResult : std::int32_t {
    Success = 0,
    Failed = 1,
    VersionNotSupported = 2,
    FileNotFound = 3,
    AuthenticationFailed = 4,
};

struct CheckPasswordEventArgs {
    bool CheckPassed = false;
    std::int32_t Version = 0;
    Bytes Password;      // the header block as read: check block below 3.50, hash from 3.50
    std::u16string Pwd;  // the handler puts the accepted password here

    ~CheckPasswordEventArgs() {
        SecureWipe(Password);
        SecureWipe(Pwd);
    }
};

struct CategoryEventArgs {
    std::u16string Name;
    std::int32_t IconIndex = 0;
};

struct ItemEventArgs {
    std::shared_ptr<DataItem> AItem;
};

// The file on disk no longer opens with the vault's password: the handler asks for that file's
// password, checks it with `Accepts`, and puts an accepted one in `Pwd` (empty: cancelled).
struct FilePasswordEventArgs {
    std::function<bool(std::u16string_view)> Accepts;
    std::u16string Pwd;

    ~FilePasswordEventArgs() { SecureWipe(Pwd); }
};

// Changes made elsewhere, to be applied to the owner's tree (ApplyMergePlan); the store takes
// the field descriptions itself.
struct MergeEventArgs {
    MergePlan& Plan;
};

// What a save or a refresh did with changes made elsewhere, for the owner to tell the user.
struct SyncEventArgs {
    const SyncResult& Result;
};

// The vault handed to SaveData: the tree's categories in order, each with its items.
class CategoryNodes {
public:
    virtual ~CategoryNodes() = default;
    [[nodiscard]] virtual int CategoryCount() const = 0;
    [[nodiscard]] virtual std::u16string CategoryName(int category) const = 0;
    [[nodiscard]] virtual std::int32_t CategoryIcon(int category) const = 0;
    [[nodiscard]] virtual int ItemCount(int category) const = 0;
    // nullptr stands for a node that lost its record.
    [[nodiscard]] virtual const DataItem* Item(int category, int index) const = 0;
};

// A node of the tree lost its record: the vault in memory is damaged.
class MissingRecord : public std::runtime_error {
public:
    MissingRecord() : std::runtime_error("an item lost its record") {}
};

// The tree as the merge and the writer read it. Throws MissingRecord for a node without one.
class NodesView final : public VaultView {
public:
    explicit NodesView(const CategoryNodes& nodes) : m_nodes(nodes) {}
    [[nodiscard]] int CategoryCount() const override { return m_nodes.CategoryCount(); }
    [[nodiscard]] std::u16string CategoryName(int category) const override {
        return m_nodes.CategoryName(category);
    }
    [[nodiscard]] std::int32_t CategoryIcon(int category) const override {
        return m_nodes.CategoryIcon(category);
    }
    [[nodiscard]] int ItemCount(int category) const override { return m_nodes.ItemCount(category); }
    [[nodiscard]] ItemRecordView Item(int category, int index) const override;

private:
    const CategoryNodes& m_nodes;
};

// The desktop engine for the data file: loads it into its owner through events and writes
// the owner's tree back, refreshing the backup and replacing the file whole.
class DataStore {
public:
    static constexpr std::int32_t iDataVersion = kCurrentVersion;
    static constexpr std::size_t PwdLen = kCheckBlockLen;
    static constexpr std::size_t HashLen = kHashLen;
    static constexpr int NumFields = kNumInfoFields;
    static constexpr std::size_t FieldNameLen = kFieldNameLen;
    static constexpr int NumTypes = kNumTypes;

    DataStore(std::filesystem::path dataFile, StoreErrorSink& errors);
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    Event<DataStore, CheckPasswordEventArgs> CheckPassword;
    Event<DataStore, CategoryEventArgs> LoadCategory;
    Event<DataStore, ItemEventArgs> LoadItem;
    Event<DataStore, FilePasswordEventArgs> FilePassword;
    Event<DataStore, MergeEventArgs> MergeChanges;
    Event<DataStore, SyncEventArgs> Synced;

    LoadResult Load();
    // Writes the vault, merging first what another program or device changed in the file since
    // it was last read or written. False after an input/output error, which was shown. A file
    // that could not be merged is left alone and the vault written beside it (told through
    // Synced); false only when that failed too.
    [[nodiscard]] bool SaveData(const CategoryNodes& nodes);
    // Merges into the tree what changed in the file on disk, writing nothing. Failures are shown.
    SyncResult RefreshFromDisk(const CategoryNodes& nodes);
    // Merges into the tree another file of this vault (a sync service's conflict copy), writing
    // nothing; its password is asked through FilePassword when ours does not open it. Nothing is
    // shown: the caller tells the user.
    SyncResult MergeOtherFile(const CategoryNodes& nodes, const std::filesystem::path& other);
    void InitNewFile();

    FieldDescriptions& GetFieldDescriptions() { return m_fieldDescs; }
    [[nodiscard]] const FieldDescriptions& GetFieldDescriptions() const { return m_fieldDescs; }
    [[nodiscard]] const PasswordHash& GetPasswordHash() const { return m_pwdHash; }

    void InitCrypto(std::u16string_view pwd);
    // Throws std::logic_error while the store has no key, std::invalid_argument for a text
    // longer than the block.
    [[nodiscard]] Bytes EncryptString(std::u16string_view str, std::size_t size) const;
    [[nodiscard]] std::u16string DecryptString(std::span<const std::uint8_t> textData) const;
    [[nodiscard]] std::u16string DecryptString(std::span<const std::uint8_t> textData,
                                               std::size_t length) const;
    static std::size_t GetCryptoStrByteCount(std::span<const std::uint8_t> textData) {
        return OldCiphertextLength(textData);
    }
    void Close();

    [[nodiscard]] bool IsKeyed() const { return m_cipher != nullptr; }
    [[nodiscard]] bool IsLoaded() const { return m_loadSuccess; }
    [[nodiscard]] std::int32_t Version() const { return m_version; }
    [[nodiscard]] const std::filesystem::path& DataFile() const { return m_dataFile; }

private:
    [[nodiscard]] const FieldCipher& Cipher() const;
    LoadResult Fail(const std::string& text);
    class Party;
    SyncResult Sync(const CategoryNodes& nodes, bool write);

    std::filesystem::path m_dataFile;
    StoreErrorSink& m_errors;
    std::int32_t m_version = 0;
    bool m_loadSuccess = false;
    PasswordHash m_pwdHash{};
    FieldDescriptions m_fieldDescs;
    std::unique_ptr<FieldCipher> m_cipher;
    DataFileSync m_sync;
};

}  // namespace cofrix
