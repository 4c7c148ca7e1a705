#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "device/store/DeviceCipher.h"
#include "device/store/StoreFile.h"
#include "vault/BinaryIo.h"
#include "vault/DataFileSync.h"
#include "vault/Vault.h"
#include "vault/VaultFormat.h"
#include "vault/VaultKey.h"

namespace cofrix::device {

inline constexpr char kDataFileName[] = "CXData3.pnd";
inline constexpr char kBackupFileName[] = "CXData3.bak";

// The owner's part when the data file was changed elsewhere.
class DeviceSyncHost {
public:
    virtual ~DeviceSyncHost() = default;
    // The file on disk opens with another password: ask for it, checking each try with
    // `accepts`. Nothing means the user cancelled.
    virtual std::optional<std::u16string> AskFilePassword(
        const std::function<bool(std::u16string_view)>& accepts) = 0;
    // The same, returning the keys `request` gives for the accepted password, so that a
    // protected file's key is derived once (and off the interface thread where the host can).
    virtual std::unique_ptr<VaultKey> AskFileKey(const KeyRequest& request);
    // A merge would remove `removing` of the `held` items, more than half: true to go on,
    // false to keep them all; nothing when there is nobody to ask (the vault as it was is
    // then written beside the data file first).
    virtual std::optional<bool> ConfirmRemovals(std::size_t /*removing*/, std::size_t /*held*/) {
        return std::nullopt;
    }
    // Changes made elsewhere were merged into the tree, or could not be.
    virtual void Synced(const SyncResult& result) = 0;
    // The conflict copy being merged has another password: which one the vault keeps.
    virtual PasswordChoice ChoosePassword(const std::filesystem::path& /*copy*/) {
        return PasswordChoice::Ours;
    }
};

// The handheld's engine for the data file in its documents folder.
class DeviceStore {
public:
    using CipherFactory = std::function<std::unique_ptr<DeviceCipher>()>;

    // The vault "CXData3.pnd" in the documents folder, its backup "CXData3.bak" beside it.
    explicit DeviceStore(const std::filesystem::path& documentsFolder);
    // A vault at another place, for tools that work on a named file.
    DeviceStore(std::filesystem::path dataFile, std::filesystem::path backupFile);
    ~DeviceStore();
    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;

    // Tests swap in a cipher whose provider cannot be acquired.
    void SetCipherFactory(CipherFactory factory) { m_cipherFactory = std::move(factory); }

    // Opens and reads the data file; the cause when it cannot (ENOENT: there is none yet).
    [[nodiscard]] std::error_code OpenDataFile();
    // Sets up the keys for a typed password: for a protected file opened, those its header
    // gives (a derivation: slow); otherwise the block key of the password.
    [[nodiscard]] std::error_code InitCrypto(std::u16string_view pwd);
    // Takes keys made elsewhere: those UnlockRequest gave, or a new vault's.
    [[nodiscard]] std::error_code TakeKey(std::unique_ptr<VaultKey> key);
    // A protected vault stays protected: new keys under a new salt (a derivation: slow).
    [[nodiscard]] std::error_code ChangePassword(std::u16string_view newPwd);
    // A new password's keys (VaultKey::Create), which the vault is written with from now on.
    [[nodiscard]] std::error_code ChangeKey(std::unique_ptr<VaultKey> key);
    // What a typed password is checked against: the file opened, the keys held, or after
    // ReleaseKeys the data file as last read or written.
    [[nodiscard]] KeyRequest UnlockRequest() const;
    // Takes the keys of a password that UnlockRequest accepted; while keys are held they stay
    // and the keys given must be for the same password. False when they do not open the vault.
    [[nodiscard]] bool Unlock(std::unique_ptr<VaultKey> key);
    // At a lock, after a successful save: a protected vault lets go of its keys.
    void ReleaseKeys();
    // Protects a vault in an old format: takes the keys (same password, with an envelope),
    // saves, and replaces the backup with the protected file. The cause when it was not saved
    // (LastFailure names the file); the old keys then stay.
    [[nodiscard]] std::error_code Protect(VaultNodes& tree, std::unique_ptr<VaultKey> key);
    [[nodiscard]] bool IsProtected() const { return Keys() && Keys()->IsProtected(); }
    [[nodiscard]] bool IsKeyed() const { return Keys() != nullptr; }
    [[nodiscard]] const VaultKey* Keys() const { return m_cipher ? m_cipher->Keys() : nullptr; }
    [[nodiscard]] bool CheckOldPassword() const;
    // Whether a typed password is the vault's, for opening (called before InitCrypto), the
    // lock and the password change: checked against UnlockRequest (a derivation for a
    // protected file whose keys are not held), so the key in memory stays as it is. Hashes
    // are compared in constant time and the typed password's is wiped.
    [[nodiscard]] bool AcceptsPassword(std::u16string_view typed) const;
    // Reads the opened file into the tree through AddCategory and AddItem, each record moved
    // in; the cause when it stops (ENODATA: cut short), what was read so far staying in the
    // tree.
    [[nodiscard]] std::error_code Load(VaultNodes& tree);
    // Writes the vault, merging into the tree first what another program or device changed in
    // the file since it was last read or written. A file that could not be merged is left
    // alone and the vault written beside it (told to the host). The cause when nothing was
    // written, not even beside it.
    [[nodiscard]] std::error_code SaveData(VaultNodes& tree);
    // Merges into the tree what changed in the file on disk, writing nothing.
    [[nodiscard]] SyncResult RefreshFromDisk(VaultNodes& tree);
    // Merges into the tree another file of this vault (a sync service's conflict copy), writing
    // nothing; its password is asked through the host when ours does not open it.
    [[nodiscard]] SyncResult MergeOtherFile(VaultNodes& tree, const std::filesystem::path& other);
    // The "not merged" copies beside the data file whose contents the tree now holds all of
    // (DataFileSync::HeldNotMergedCopies); none while the vault is not open.
    [[nodiscard]] std::vector<std::filesystem::path> HeldNotMergedCopies(VaultNodes& tree);
    // Without a host, a file with another password is never merged.
    void SetSyncHost(DeviceSyncHost* host) { m_host = host; }
    void InitNewFile();

    // False when the text does not fit or there is no key.
    [[nodiscard]] bool EncryptString(std::u16string_view text, std::size_t size,
                                     std::uint8_t* block) const;
    std::u16string DecryptString(const std::uint8_t* block, std::size_t size) const;
    std::u16string DecryptOldString(const std::uint8_t* block, std::size_t size) const;

    // What the last save or refresh could not do, with which file, for the window to tell: a
    // failure (nothing written; also a protected file refused at reading), and warnings beside
    // a save that went on (a backup not refreshed, a folder not synced).
    [[nodiscard]] const std::optional<FileProblem>& LastFailure() const { return m_failure; }
    [[nodiscard]] const std::vector<FileProblem>& LastWarnings() const { return m_warnings; }
    [[nodiscard]] std::int32_t Version() const { return m_version; }
    [[nodiscard]] const PasswordHash& PwdHash() const { return m_pwdHash; }
    [[nodiscard]] bool IsLoaded() const { return m_loadSuccess; }
    [[nodiscard]] const std::filesystem::path& DataPath() const { return m_dataPath; }
    FieldDescriptions& FieldDescs() { return m_fieldDescs; }
    [[nodiscard]] const FieldDescriptions& FieldDescs() const { return m_fieldDescs; }
    [[nodiscard]] const DeviceCipher* Cipher() const { return m_cipher.get(); }

private:
    class Party;
    // Closes the file and gives why it could not be read (a refused protected file says why
    // in LastFailure too).
    [[nodiscard]] std::error_code ReadFailed(const FileFormatError& error);
    [[nodiscard]] const FieldCipher* Key() const;
    [[nodiscard]] SyncResult Sync(VaultNodes& tree, bool write);
    void Describe(const SyncResult& result, bool write);

    std::filesystem::path m_dataFile;
    std::filesystem::path m_backupFile;
    CipherFactory m_cipherFactory;
    std::unique_ptr<DeviceCipher> m_cipher;
    std::filesystem::path m_dataPath;
    std::int32_t m_version = 0;
    std::optional<FileProblem> m_failure;
    std::vector<FileProblem> m_warnings;
    std::array<std::uint8_t, kCheckBlockLen> m_checkBlock{};
    VaultHeader m_header;
    PasswordHash m_pwdHash{};
    bool m_loadSuccess = false;
    StoreFile m_file;
    FieldDescriptions m_fieldDescs;
    DataFileSync m_sync;
    DeviceSyncHost* m_host = nullptr;
};

}  // namespace cofrix::device
