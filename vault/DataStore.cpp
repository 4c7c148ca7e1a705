/*
 * Loads an encrypted vault file into its owner through events and saves the owner's tree back
 * through DataFileSync. ReadDataFile parks the bytes and header in m_read; Load takes them, gets
 * the keys through CheckPassword, raises an event for each category and item found, and then hands
 * the bytes to the sync as the base for later merges. The store keeps no tree, so callers pass a
 * VaultView to each save, refresh or merge. m_loadSuccess and m_key decide whether those may run:
 * a lock can drop the keys, and Unlock brings them back.
 */
#include "vault/DataStore.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "vault/BinaryIo.h"
#include "vault/SafeSave.h"
#include "vault/VaultBody.h"

namespace cofrix {

namespace {

// Hands what the reader finds to the store's subscribers.
class EventSink : public VaultBodySink {
public:
    explicit EventSink(DataStore& store) : m_store(store) {}

    void OnCategory(std::u16string name, std::int32_t icon) override {
        CategoryEventArgs args{std::move(name), icon};
        m_store.LoadCategory.Raise(m_store, args);
    }

    // The record is moved into a shared item, so a handler can keep it after the event ends.
    void OnItem(ItemRecord& item) override {
        ItemEventArgs args{std::make_shared<DataItem>(std::move(item))};
        m_store.LoadItem.Raise(m_store, args);
    }

private:
    DataStore& m_store;
};

}  // namespace

// Lets the sync reach the store for the length of one call. It holds only references, so the vault
// view must outlive it. Key and merge changes act on the store at once: an Encode after TakeKey
// uses the new keys, and one after ApplyMerge shows the merged items only if the view reflects the
// tree the handler changed.
class DataStore::Party final : public SyncParty {
public:
    Party(DataStore& store, const VaultView& vault) : m_store(store), m_view(vault) {}

    const VaultView& Ours() override { return m_view; }
    const FieldDescriptions& OurLabels() override { return m_store.m_fieldDescs; }
    const VaultKey& OurKey() override { return m_store.Keys(); }
    std::unique_ptr<VaultKey> AskFileKey(const KeyRequest& request) override {
        FilePasswordEventArgs args{
            request,
            [&request](std::u16string_view pwd) { return request.Unlock(pwd) != nullptr; },
            {},
            nullptr};
        m_store.FilePassword.Raise(m_store, args);
        // Keys from the handler win, which spares a second derivation. With only a password they
        // are derived here; with neither, the null returned means cancelled.
        if (!args.Key && !args.Pwd.empty()) {
            args.Key = request.Unlock(args.Pwd);
        }
        return std::move(args.Key);
    }
    void TakeKey(std::unique_ptr<VaultKey> key) override { m_store.SetKey(std::move(key)); }
    void ApplyMerge(MergePlan& plan) override {
        // Taken before the event, so a handler that reads the store's field descriptions finds the
        // merged ones.
        m_store.m_fieldDescs = plan.fieldDescs;
        MergeEventArgs args{plan};
        m_store.MergeChanges.Raise(m_store, args);
    }
    Bytes Encode() override { return EncodeVault(m_view, m_store.m_fieldDescs, m_store.Keys()); }
    PasswordChoice ChoosePassword(const std::filesystem::path& other) override {
        ChoosePasswordEventArgs args{other};
        m_store.ChoosePassword.Raise(m_store, args);
        return args.Choice;
    }
    std::optional<bool> ConfirmRemovals(std::size_t removing, std::size_t held) override {
        RemovalsEventArgs args{removing, held, std::nullopt};
        m_store.ConfirmRemovals.Raise(m_store, args);
        return args.Remove;
    }

private:
    DataStore& m_store;
    const VaultView& m_view;
};

// m_sync is built from the member, not the parameter, which has been moved from by then;
// m_dataFile must stay declared before it.
DataStore::DataStore(std::filesystem::path dataFile, StoreErrorSink& errors)
    : m_dataFile(std::move(dataFile)),
      m_errors(errors),
      m_sync(m_dataFile, BackupPathFor(m_dataFile), Engine::Desktop) {}

DataStore::~DataStore() {
    Close();
}

LoadResult DataStore::Fail(const std::string& text) {
    m_errors.ReportLoadFailure(text);
    return LoadResult::Failed;
}

LoadResult DataStore::ReadDataFile() {
    // Dropped first, so that after a failure LoadRequest does not offer the header of an earlier
    // read.
    m_read.reset();
    Bytes content;
    if (auto error = ReadWholeFile(m_dataFile, content)) {
        return Fail(error.message());
    }
    KeyRequest request;
    try {
        BinaryReader in(content);
        m_version = in.ReadInt32();
        // Tested before the header is parsed. Unlike the other failures here, this one is not
        // reported to m_errors; the caller learns it from the result alone.
        if (m_version < kOldestDesktopVersion) {
            return LoadResult::VersionNotSupported;
        }
        request.header = VaultHeader::Read(content);
    } catch (const FileFormatError& error) {
        SecureWipe(content);
        return Fail(error.what());
    }
    m_read = ReadFile{std::move(content), std::move(request)};
    return LoadResult::Success;
}

// The reference lasts only until m_read is reset, by Load, Close or another ReadDataFile.
const KeyRequest& DataStore::LoadRequest() const {
    static const KeyRequest kNothingRead;
    return m_read ? m_read->request : kNothingRead;
}

LoadResult DataStore::Load() {
    if (!m_read) {
        if (const LoadResult read = ReadDataFile(); read != LoadResult::Success) {
            return read;
        }
    }
    // What was read serves one attempt: after a refused password, the next Load reads the file
    // again.
    Bytes content = std::move(m_read->content);
    CheckPasswordEventArgs check;
    check.Request = std::move(m_read->request);
    m_read.reset();
    try {
        check.Version = m_version;
        check.Password = check.Request.header.block;
        CheckPassword.Raise(*this, check);
        std::unique_ptr<VaultKey> key = std::move(check.Key);
        // A password counts only when the handler also set CheckPassed; keys it put in Key are
        // taken without that flag.
        if (!key && check.CheckPassed) {
            key = check.Request.Unlock(check.Pwd);
        }
        SecureWipe(check.Pwd);
        // The header has the last word: keys that do not open it are refused whatever the handler
        // reported.
        if (!key || !check.Request.header.OpenedBy(*key)) {
            return LoadResult::AuthenticationFailed;
        }
        // Set before the body is read, so handlers of LoadCategory and LoadItem can already
        // decrypt through the store.
        m_key = std::move(key);

        EventSink sink(*this);
        m_fieldDescs = ReadVaultFile(content, Engine::Desktop, *m_key, sink);
    } catch (const FileFormatError& error) {
        SecureWipe(content);
        return Fail(error.what());
    }
    // Reached only when the whole body was read, so a damaged file never becomes the base that
    // saves merge against.
    m_sync.SetBase(std::move(content), *m_key);
    m_loadSuccess = true;
    return LoadResult::Success;
}

bool DataStore::SaveData(const VaultView& vault) {
    // Locked without keys, nothing can have changed since the lock's save.
    if (!m_loadSuccess || !m_key) {
        return true;
    }
    // A damaged vault in memory was reported and ends the program: nothing more to say.
    const SyncResult result = Sync(vault, true);
    // The vault is on disk, though not in the data file, so this counts as saved when the copy has
    // a path.
    if (result.outcome == SyncResult::Outcome::NotMerged) {
        return !result.notMergedCopy.empty();
    }
    return result.outcome != SyncResult::Outcome::Failed;
}

SyncResult DataStore::RefreshFromDisk(const VaultView& vault) {
    // Locked without keys: the change is merged after the unlock.
    if (!m_loadSuccess || !m_key) {
        return {};
    }
    return Sync(vault, false);
}

SyncResult DataStore::MergeOtherFile(const VaultView& vault, const std::filesystem::path& other) {
    if (!m_loadSuccess) {
        return FailedSync(std::make_error_code(std::errc::operation_not_permitted));
    }
    try {
        // System and memory failures become a result about `other`; a MissingRecord passes through
        // to the handler below, since it concerns the vault in memory and not the copy.
        return CatchSyncFailure(other, [&] {
            Party party(*this, vault);
            return m_sync.MergeOther(other, party);
        });
    } catch (const MissingRecord&) {
        m_errors.ReportFileCorrupt();
        return FailedSync(std::make_error_code(std::errc::invalid_argument));
    }
}

std::vector<std::filesystem::path> DataStore::HeldNotMergedCopies(const VaultView& vault) {
    if (!m_loadSuccess || !m_key) {
        return {};
    }
    Party party(*this, vault);
    return m_sync.HeldNotMergedCopies(party);
}

// Common path of SaveData, RefreshFromDisk and Protect. File problems are reported first, even
// those the save survived, such as a backup not refreshed; Synced follows only when changes from
// elsewhere were merged or left alone.
SyncResult DataStore::Sync(const VaultView& vault, bool write) {
    SyncResult result;
    try {
        result = CatchSyncFailure(m_dataFile, [&] {
            Party party(*this, vault);
            return write ? m_sync.Save(party) : m_sync.Refresh(party);
        });
    } catch (const MissingRecord&) {
        // A damaged vault in memory: reported, and nothing is written.
        m_errors.ReportFileCorrupt();
        return result;
    }
    for (const FileProblem& problem :
         SyncProblems(result, write, m_dataFile, BackupPathFor(m_dataFile))) {
        m_errors.ReportFileProblem(problem);
    }
    if (result.outcome == SyncResult::Outcome::Merged ||
        result.outcome == SyncResult::Outcome::NotMerged) {
        // The event refers to the local result, so a handler must copy what it wants to keep.
        SyncEventArgs args{result};
        Synced.Raise(*this, args);
    }
    return result;
}

// Call it before SetKey: it resets m_version, which SetKey raises to kProtectedVersion for
// protected keys.
void DataStore::InitNewFile() {
    m_loadSuccess = true;
    m_version = iDataVersion;
    m_fieldDescs = {};
}

void DataStore::InitCrypto(std::u16string_view pwd) {
    PasswordHash hash = HashPassword(pwd);
    SetKey(std::make_unique<VaultKey>(hash));
    SecureWipe(hash.data(), hash.size());
}

// Keeps m_version in step with the keys. Protected keys raise it to kProtectedVersion, and
// unprotected ones bring it back from there to kCurrentVersion; any other version stays, as it
// does when the key is null.
void DataStore::SetKey(std::unique_ptr<VaultKey> key) {
    m_key = std::move(key);
    if (m_key && m_key->IsProtected()) {
        m_version = kProtectedVersion;
    } else if (m_key && m_version == kProtectedVersion) {
        m_version = kCurrentVersion;
    }
}

const PasswordHash& DataStore::GetPasswordHash() const {
    static const PasswordHash kNoKey{};
    return m_key ? m_key->Blocks().Hash() : kNoKey;
}

// Works after ReleaseKeys because the sync keeps the base's bytes when its keys go.
KeyRequest DataStore::UnlockRequest() const {
    if (m_key) {
        return {VaultHeader::ForHash(m_key->Blocks().Hash()), std::nullopt};
    }
    try {
        return {VaultHeader::Read(m_sync.Base()), std::nullopt};
    } catch (const FileFormatError&) {
        return {};  // nothing opens it
    }
}

bool DataStore::Unlock(std::unique_ptr<VaultKey> key) {
    if (!key) {
        return false;
    }
    // The keys held stay in use; those given are only compared, then destroyed.
    if (m_key) {
        return HashesEqual(m_key->Blocks().Hash(), key->Blocks().Hash());
    }
    const KeyRequest request = UnlockRequest();
    // An empty block means UnlockRequest had nothing to check against, so no key is accepted.
    if (request.header.block.empty() || !request.header.OpenedBy(*key)) {
        return false;
    }
    m_key = std::move(key);
    m_sync.RestoreBaseKey(*m_key);
    return true;
}

void DataStore::ReleaseKeys() {
    // Without a base, UnlockRequest would have no header to check a password against and the vault
    // could not be opened again. The sync holds keys of its own, so both sets must go.
    if (IsProtected() && m_sync.HasBase()) {
        m_key.reset();
        m_sync.ReleaseKeys();
    }
}

bool DataStore::Protect(const VaultView& vault, std::unique_ptr<VaultKey> key) {
    // Equal hashes mean the same block key, so items already encrypted in memory stay readable
    // under the new keys.
    if (!m_key || !key || !key->IsProtected() ||
        !HashesEqual(m_key->Blocks().Hash(), key->Blocks().Hash())) {
        return false;
    }
    const std::int32_t oldVersion = m_version;
    std::unique_ptr<VaultKey> old = std::exchange(m_key, nullptr);
    // Must come before the save, which encodes with the store's current keys.
    SetKey(std::move(key));
    const SyncResult result = m_loadSuccess ? Sync(vault, true) : SyncResult{};
    // Stricter than SaveData: NotMerged fails here even with a copy written, because the data file
    // itself was left as it was. A store not loaded gives Unchanged and fails too.
    if (result.outcome != SyncResult::Outcome::Written &&
        result.outcome != SyncResult::Outcome::Merged) {
        // Put back directly, not through SetKey, which would turn kProtectedVersion into
        // kCurrentVersion and lose an older version number.
        m_key = std::move(old);
        m_version = oldVersion;
        return false;
    }
    // Done after the save, as it copies the base that save left. A failure is only reported: the
    // data file is already protected, so the result stays true.
    if (const std::error_code error = m_sync.ReplaceBackupWithBase()) {
        m_errors.ReportFileProblem(
            {FileProblem::Step::BackupRefresh, BackupPathFor(m_dataFile), error});
    }
    return true;
}

// Party and the text functions get their keys here, so using them on a locked store throws instead
// of following a null pointer.
const VaultKey& DataStore::Keys() const {
    if (!m_key) {
        throw std::logic_error("the store has no key");
    }
    return *m_key;
}

const FieldCipher& DataStore::Cipher() const {
    return Keys().Blocks();
}

Bytes DataStore::EncryptString(std::u16string_view str, std::size_t size) const {
    return Cipher().EncryptString(str, size);
}

std::u16string DataStore::DecryptString(std::span<const std::uint8_t> textData) const {
    return Cipher().DecryptString(textData);
}

std::u16string DataStore::DecryptString(std::span<const std::uint8_t> textData,
                                        std::size_t length) const {
    return Cipher().DecryptString(textData, length);
}

// May be called more than once; the destructor calls it again.
void DataStore::Close() {
    m_read.reset();
    m_key.reset();
}

}  // namespace cofrix
