#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "vault/Bytes.h"
#include "vault/DataFileSync.h"
#include "vault/DataItem.h"
#include "vault/Event.h"
#include "vault/FieldCipher.h"
#include "vault/VaultContent.h"
#include "vault/VaultFormat.h"
#include "vault/VaultKey.h"

namespace cofrix {

// Where the store's failures go: the window shows a message box, a test records them.
class StoreErrorSink {
public:
    virtual ~StoreErrorSink() = default;
    // What a save or a refresh could not do with which file, and why; the program puts it in
    // its own words (a warning when the save went on). It never holds a secret.
    virtual void ReportFileProblem(const FileProblem& problem) = 0;
    // The vault in memory is damaged: tell the user ("FileCorrupt") and end the program.
    virtual void ReportFileCorrupt() = 0;
    // Load could not read the data file, for `cause` (no secret either): a window says which
    // file, and what it does next.
    virtual void ReportLoadFailure(const std::string& cause) = 0;
};

enum class [[nodiscard]] LoadResult : std::int32_t{
    Success = 0, Failed = 1, VersionNotSupported = 2, FileNotFound = 3, AuthenticationFailed = 4,
};

struct CheckPasswordEventArgs {
    bool CheckPassed = false;
    std::int32_t Version = 0;
    Bytes Password;      // the header block as read: check block below 3.50, hash from 3.50
    std::u16string Pwd;  // the handler puts the accepted password here, or
    // the keys that Request gave for the accepted password (no second derivation).
    KeyRequest Request;
    std::unique_ptr<VaultKey> Key;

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

// The file on disk no longer opens with the vault's keys: the handler asks for that file's
// password and puts the keys that `Request` gives for it in `Key` (none: cancelled). A handler
// may instead check a password with `Accepts` and put it in `Pwd`.
struct FilePasswordEventArgs {
    const KeyRequest& Request;
    std::function<bool(std::u16string_view)> Accepts;
    std::u16string Pwd;
    std::unique_ptr<VaultKey> Key;

    ~FilePasswordEventArgs() { SecureWipe(Pwd); }
};

// A merge would remove more than half of the items in the tree: the handler sets `Remove`,
// true to go on, false to keep them all. Left unset, nobody was asked: the merge goes on and
// the vault as it was is written beside the data file first.
struct RemovalsEventArgs {
    std::size_t Removing = 0;
    std::size_t Held = 0;
    std::optional<bool> Remove;
};

// Changes made elsewhere, to be applied to the owner's tree (ApplyMergePlan); the store takes
// the field descriptions itself.
struct MergeEventArgs {
    MergePlan& Plan;
};

// A conflict copy being merged has another password than the vault: the handler puts in
// `Choice` which one the merged vault keeps (ours when nobody answers).
struct ChoosePasswordEventArgs {
    const std::filesystem::path& Copy;
    PasswordChoice Choice = PasswordChoice::Ours;
};

// What a save or a refresh did with changes made elsewhere, for the owner to tell the user.
struct SyncEventArgs {
    const SyncResult& Result;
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
    Event<DataStore, RemovalsEventArgs> ConfirmRemovals;
    Event<DataStore, MergeEventArgs> MergeChanges;
    Event<DataStore, SyncEventArgs> Synced;
    Event<DataStore, ChoosePasswordEventArgs> ChoosePassword;

    // The first part of Load, for an owner that asks for the password before loading: reads
    // the data file and its header, with Load's failures reported as Load reports them. After
    // Success, LoadRequest is what the typed password is checked against, and the next Load
    // goes on from what was read here, without reading the file again.
    [[nodiscard]] LoadResult ReadDataFile();
    [[nodiscard]] const KeyRequest& LoadRequest() const;
    [[nodiscard]] LoadResult Load();
    // Writes the vault, merging first what another program or device changed in the file since
    // it was last read or written. False after an input/output error, which was shown. A file
    // that could not be merged is left alone and the vault written beside it (told through
    // Synced); false only when that failed too.
    [[nodiscard]] bool SaveData(const VaultView& vault);
    // Merges into the tree what changed in the file on disk, writing nothing. Failures are shown.
    [[nodiscard]] SyncResult RefreshFromDisk(const VaultView& vault);
    // Merges into the tree another file of this vault (a sync service's conflict copy), writing
    // nothing; its password is asked through FilePassword when ours does not open it, and then
    // which password stays through ChoosePassword. Nothing is shown: the caller tells the user.
    [[nodiscard]] SyncResult MergeOtherFile(const VaultView& vault,
                                            const std::filesystem::path& other);
    // The "not merged" copies beside the data file whose contents the tree now holds all of
    // (DataFileSync::HeldNotMergedCopies); none while the vault is not open.
    [[nodiscard]] std::vector<std::filesystem::path> HeldNotMergedCopies(const VaultView& vault);
    void InitNewFile();

    FieldDescriptions& GetFieldDescriptions() { return m_fieldDescs; }
    [[nodiscard]] const FieldDescriptions& GetFieldDescriptions() const { return m_fieldDescs; }
    // The block key's hash; all zero while the store holds no keys.
    [[nodiscard]] const PasswordHash& GetPasswordHash() const;

    // Keys for the old format from a password (a vault written as version 3.50).
    void InitCrypto(std::u16string_view pwd);
    // Takes the vault's keys: a new vault's, a new password's, or a protected format's.
    void SetKey(std::unique_ptr<VaultKey> key);
    [[nodiscard]] const VaultKey* Key() const { return m_key.get(); }
    [[nodiscard]] bool IsProtected() const { return m_key && m_key->IsProtected(); }

    // What a typed password is checked against to open the vault again after a lock: the
    // keys held, or once released, the data file as last read or written.
    [[nodiscard]] KeyRequest UnlockRequest() const;
    // Takes the keys of a password that UnlockRequest accepted. While the store still holds
    // its keys they stay, and the keys given must be for the same password. False when they
    // do not open the vault.
    [[nodiscard]] bool Unlock(std::unique_ptr<VaultKey> key);
    // At a lock, after a successful save: a protected vault lets go of its keys (the block
    // key and the envelope's), keeping only encrypted records. A vault in the old format
    // keeps them: its file holds the block key anyway.
    void ReleaseKeys();
    // Protects a vault in an old format: takes the keys (same password, with an envelope),
    // saves, and replaces the backup with the protected file. False, the failure shown, when
    // it was not saved; the keys are then the old ones again.
    [[nodiscard]] bool Protect(const VaultView& vault, std::unique_ptr<VaultKey> key);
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

    [[nodiscard]] bool IsKeyed() const { return m_key != nullptr; }
    [[nodiscard]] bool IsLoaded() const { return m_loadSuccess; }
    [[nodiscard]] std::int32_t Version() const { return m_version; }
    [[nodiscard]] const std::filesystem::path& DataFile() const { return m_dataFile; }

private:
    [[nodiscard]] const VaultKey& Keys() const;
    [[nodiscard]] const FieldCipher& Cipher() const;
    LoadResult Fail(const std::string& text);
    // What ReadDataFile read, until Load takes it.
    struct ReadFile {
        Bytes content;
        KeyRequest request;
    };
    class Party;
    [[nodiscard]] SyncResult Sync(const VaultView& vault, bool write);

    std::filesystem::path m_dataFile;
    StoreErrorSink& m_errors;
    std::int32_t m_version = 0;
    bool m_loadSuccess = false;
    FieldDescriptions m_fieldDescs;
    std::optional<ReadFile> m_read;
    std::unique_ptr<VaultKey> m_key;
    DataFileSync m_sync;
};

}  // namespace cofrix
