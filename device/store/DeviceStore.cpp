/*
 * Keeps a vault between its data file and the tree in memory. The usual order is OpenDataFile for
 * the header, InitCrypto for the key, then Load for the tree; saves and refreshes do nothing until
 * Load or InitNewFile has set m_loadSuccess. From then on the disk is reached through m_sync,
 * which calls back into Party for the tree, the field labels and the key. Sync passes its result
 * to Describe, which leaves it in m_failure and m_warnings. ReleaseKeys drops the keys of a
 * protected vault but keeps the sync's base, and Unlock checks the next key against that base.
 */
#include "device/store/DeviceStore.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "vault/SafeSave.h"
#include "vault/VaultBody.h"

namespace cofrix::device {

namespace {

// Fills the tree as the reader finds it, each item under the category read last.
class FillSink final : public VaultBodySink {
public:
    explicit FillSink(VaultNodes& tree) : m_tree(tree) {}

    void OnCategory(std::u16string name, std::int32_t icon) override {
        m_category = m_tree.AddCategory(name, icon);
    }
    void OnItem(ItemRecord& item) override { m_tree.AddItem(m_category, item); }

private:
    VaultNodes& m_tree;
    // Null until the first category is read, so the reader must report a category before its
    // items.
    MergeTarget::Node m_category = nullptr;
};

std::error_code SystemError(int number) {
    return {number, std::system_category()};
}

// Why a save wrote nothing: a failure always has a cause.
std::error_code NotWrittenCause(const SyncResult& result) {
    // An empty error code means success to callers, so a failed save without a cause of its own is
    // reported as an I/O error.
    return result.error ? result.error : std::make_error_code(std::errc::io_error);
}

}  // namespace

std::unique_ptr<VaultKey> DeviceSyncHost::AskFileKey(const KeyRequest& request) {
    // The check only answers yes or no and its key is thrown away, so the accepted password is
    // unlocked once more below to get the key.
    std::optional<std::u16string> typed = AskFilePassword(
        [&request](std::u16string_view pwd) { return request.Unlock(pwd) != nullptr; });
    if (!typed) {
        return nullptr;
    }
    WipeOnExit wipe(*typed);
    return request.Unlock(*typed);
}

// What the sync sees of the store during one call. OurKey and Encode dereference the store's key
// unchecked, so a Party is made only after Key() has been found non-null. It holds references to
// the store and the tree and must not outlive the call.
class DeviceStore::Party final : public SyncParty {
public:
    Party(DeviceStore& store, VaultNodes& tree) : m_store(store), m_tree(tree) {}

    const VaultView& Ours() override { return m_tree; }
    const FieldDescriptions& OurLabels() override { return m_store.m_fieldDescs; }
    const VaultKey& OurKey() override { return *m_store.Keys(); }
    std::unique_ptr<VaultKey> AskFileKey(const KeyRequest& request) override {
        return m_store.m_host ? m_store.m_host->AskFileKey(request) : nullptr;
    }
    // There is no return value to carry an error, so a key that cannot be taken leaves as an
    // exception.
    void TakeKey(std::unique_ptr<VaultKey> key) override {
        if (const std::error_code error = m_store.ChangeKey(std::move(key))) {
            throw std::system_error(error);
        }
    }
    // Labels and tree change together, because Encode writes both into the same file.
    void ApplyMerge(MergePlan& plan) override {
        m_store.m_fieldDescs = plan.fieldDescs;
        ApplyMergePlan(plan, m_tree);
        m_tree.MergeDone();
    }
    Bytes Encode() override { return EncodeVault(m_tree, m_store.m_fieldDescs, *m_store.Keys()); }
    // Without a host there is nobody to ask, and the store's own password stands.
    PasswordChoice ChoosePassword(const std::filesystem::path& other) override {
        return m_store.m_host ? m_store.m_host->ChoosePassword(other) : PasswordChoice::Ours;
    }
    // An empty answer means that nobody decided, which is kept apart from a plain no.
    std::optional<bool> ConfirmRemovals(std::size_t removing, std::size_t held) override {
        return m_store.m_host ? m_store.m_host->ConfirmRemovals(removing, held) : std::nullopt;
    }

private:
    DeviceStore& m_store;
    VaultNodes& m_tree;
};

DeviceStore::DeviceStore(const std::filesystem::path& documentsFolder)
    : DeviceStore(documentsFolder / kDataFileName, documentsFolder / kBackupFileName) {}

// m_sync is built from the two path members and not from the parameters, which are already moved
// from; the paths must therefore stay declared before it in the class.
DeviceStore::DeviceStore(std::filesystem::path dataFile, std::filesystem::path backupFile)
    : m_dataFile(std::move(dataFile)),
      m_backupFile(std::move(backupFile)),
      m_cipherFactory([] { return std::make_unique<DeviceCipher>(); }),
      m_sync(m_dataFile, m_backupFile, Engine::Device) {}

// The hash and the check block are plain buffers and must be wiped by hand; the key is released by
// the cipher's own destructor.
DeviceStore::~DeviceStore() {
    m_file.Close();
    SecureWipe(m_pwdHash.data(), m_pwdHash.size());
    SecureWipe(m_checkBlock);
}

std::error_code DeviceStore::OpenDataFile() {
    m_dataPath = m_dataFile;
    // A file read anew is checked against its own header until its key is set up.
    m_cipher.reset();
    if (const std::error_code error = m_file.OpenExisting(m_dataPath)) {
        return error;
    }
    try {
        m_header = VaultHeader::Read(m_file.Content());
        m_version = m_header.version;
        // The header block means different things by version. An old file keeps a check block
        // there, to be decrypted by CheckOldPassword; a current one keeps the password hash. A
        // protected file gives neither, and its hash is set from the key in TakeKey.
        if (m_version < kCurrentVersion) {
            std::copy_n(m_header.block.begin(), m_checkBlock.size(), m_checkBlock.begin());
        } else if (!m_header.IsProtected()) {
            std::copy_n(m_header.block.begin(), m_pwdHash.size(), m_pwdHash.begin());
        }
    } catch (const FileFormatError& error) {
        return ReadFailed(error);
    }
    return {};
}

// Sets up the key for a typed password. For a protected file without a key yet, the password must
// unlock the header, and a wrong one fails here. Otherwise a key is made from whatever was typed,
// and success says nothing about the password being right.
std::error_code DeviceStore::InitCrypto(std::u16string_view pwd) {
    if (!IsKeyed() && m_header.IsProtected()) {
        std::error_code error;
        std::unique_ptr<VaultKey> key = UnlockRequest().Unlock(pwd, &error);
        return key ? TakeKey(std::move(key)) : error;
    }
    // Dropped before the new cipher is opened, so a failure from here on leaves the store without
    // a key.
    m_cipher.reset();
    auto cipher = m_cipherFactory();
    if (!cipher) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    if (const std::error_code error = cipher->Open(pwd)) {
        return error;
    }
    m_cipher = std::move(cipher);
    // An old file holds no hash, so it comes from the new key. For a current file m_pwdHash stays
    // as read from the header.
    if (m_version < kCurrentVersion) {
        m_pwdHash = m_cipher->GetHashValue();
    }
    return {};
}

// Puts a ready key in place of the held one. Unlike InitCrypto it sets m_pwdHash from the key
// whatever the version.
std::error_code DeviceStore::TakeKey(std::unique_ptr<VaultKey> key) {
    m_cipher.reset();
    auto cipher = m_cipherFactory();
    if (!cipher) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    if (const std::error_code error = cipher->Open(std::move(key))) {
        return error;
    }
    m_cipher = std::move(cipher);
    m_pwdHash = m_cipher->GetHashValue();
    return {};
}

std::error_code DeviceStore::ChangePassword(std::u16string_view newPwd) {
    if (IsProtected()) {
        // Never a silent step down to the old format: a new salt and a derivation (slow).
        std::error_code error;
        std::unique_ptr<VaultKey> key = VaultKey::Create(newPwd, Keys()->Envelope()->Kdf(), error);
        return key ? ChangeKey(std::move(key)) : error;
    }
    const std::error_code error = InitCrypto(newPwd);
    // InitCrypto updates the hash only for old versions; after a change of password the current
    // version needs it too.
    if (!error) {
        m_pwdHash = m_cipher->GetHashValue();
    }
    return error;
}

std::error_code DeviceStore::ChangeKey(std::unique_ptr<VaultKey> key) {
    // Read before the move, which leaves key null.
    const bool protect = key && key->IsProtected();
    const std::error_code error = TakeKey(std::move(key));
    // Before a load, m_version still describes the file on disk and must not follow the key.
    if (!error && m_loadSuccess) {
        m_version = protect ? kProtectedVersion : kCurrentVersion;
    }
    return error;
}

// Chooses what a password is tested against. With a key held it is that key's hash; before a load,
// the header just read; when loaded but locked, the header of the sync's base, since the hash has
// been wiped.
KeyRequest DeviceStore::UnlockRequest() const {
    if (IsKeyed()) {
        return {VaultHeader::ForHash(m_pwdHash), std::nullopt};
    }
    if (!m_loadSuccess) {
        return {m_header, std::nullopt};
    }
    try {
        return {VaultHeader::Read(m_sync.Base()), std::nullopt};
    } catch (const FileFormatError&) {
        return {};  // nothing opens it
    }
}

bool DeviceStore::Unlock(std::unique_ptr<VaultKey> key) {
    if (!key) {
        return false;
    }
    // With a key already held this is only a comparison: the offered key is dropped and nothing
    // changes.
    if (IsKeyed()) {
        return HashesEqual(m_pwdHash, key->Blocks().Hash());
    }
    const KeyRequest request = UnlockRequest();
    // An empty block comes from a base that could not be read, and no key may pass for it.
    if (request.header.block.empty() || !request.header.OpenedBy(*key)) {
        return false;
    }
    const VaultKey* held = nullptr;
    // A non-empty error code is true, so this branch is the failure.
    if (TakeKey(std::move(key))) {
        return false;
    }
    // The parameter has been moved from; the key now belongs to m_cipher and is fetched from
    // there.
    held = Keys();
    // ReleaseKeys took the base's key as well, so it has to be given back before the next sync.
    m_sync.RestoreBaseKey(*held);
    return true;
}

void DeviceStore::ReleaseKeys() {
    // All three are needed to get back in: once the hash is wiped, UnlockRequest has only the
    // base's header to test a password against. In other cases the keys stay.
    if (IsProtected() && m_loadSuccess && m_sync.HasBase()) {
        m_cipher.reset();
        SecureWipe(m_pwdHash.data(), m_pwdHash.size());
        m_sync.ReleaseKeys();
    }
}

std::error_code DeviceStore::Protect(VaultNodes& tree, std::unique_ptr<VaultKey> key) {
    // Equal hashes show that the new key belongs to the password in use, so protecting cannot
    // change the password by accident.
    if (!IsKeyed() || !key || !key->IsProtected() ||
        !HashesEqual(m_pwdHash, key->Blocks().Hash())) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // Cloned first, because ChangeKey destroys the held key and a failed save needs it back.
    std::unique_ptr<VaultKey> old = Keys()->Clone();
    const std::int32_t oldVersion = m_version;
    if (const std::error_code error = ChangeKey(std::move(key))) {
        return error;
    }
    const SyncResult result = m_loadSuccess ? Sync(tree, true) : SyncResult{};
    // Only these two outcomes count as the protected file being in place. After NotMerged or
    // Failed the old key is put back.
    if (result.outcome != SyncResult::Outcome::Written &&
        result.outcome != SyncResult::Outcome::Merged) {
        // The version goes back only together with the key, so that the two keep matching.
        if (!TakeKey(std::move(old))) {
            m_version = oldVersion;
        }
        return NotWrittenCause(result);
    }
    // The protected data file is already written by now, so a backup that cannot be replaced gives
    // a warning and not a failure.
    if (const std::error_code error = m_sync.ReplaceBackupWithBase()) {
        m_warnings = {{FileProblem::Step::BackupRefresh, m_backupFile, error}};
    }
    return {};
}

// For old files, whose header holds an encrypted word and no hash: the password is right when the
// block decrypts to kCheckWord. Needs InitCrypto first; without a key the answer is false.
bool DeviceStore::CheckOldPassword() const {
    const FieldCipher* key = Key();
    if (key == nullptr) {
        return false;
    }
    std::u16string word = key->DecryptOldString(m_checkBlock);
    const bool right = word == kCheckWord;
    SecureWipe(word);
    return right;
}

// Makes a key only to see whether it can be made; the store's own key and hash stay untouched.
bool DeviceStore::AcceptsPassword(std::u16string_view typed) const {
    return UnlockRequest().Unlock(typed) != nullptr;
}

std::error_code DeviceStore::ReadFailed(const FileFormatError& error) {
    m_file.Close();
    // A refused file brings its own error, which is also kept in m_failure; other format errors
    // become ENODATA and leave m_failure as it was.
    if (const auto* refused = dynamic_cast<const RefusedFile*>(&error)) {
        m_failure = FileProblem{FileProblem::Step::Read, m_dataFile, refused->Error()};
        return refused->Error();
    }
    return SystemError(ENODATA);
}

std::error_code DeviceStore::Load(VaultNodes& tree) {
    const VaultKey* key = Keys();
    if (key == nullptr || !m_file.IsOpen()) {
        m_file.Close();
        return SystemError(EBADF);
    }
    try {
        FillSink sink(tree);
        m_fieldDescs = ReadVaultFile(m_file.Content(), Engine::Device, *key, sink);
    } catch (const FileFormatError& error) {
        return ReadFailed(error);
    }
    // The bytes just read become the base for later syncs. They are moved out, not copied, so this
    // comes before the file is closed.
    m_sync.SetBase(m_file.TakeContent(), *key);
    m_file.Close();
    m_loadSuccess = true;
    return {};
}

std::error_code DeviceStore::SaveData(VaultNodes& tree) {
    // Locked without keys, nothing can have changed since the lock's save.
    if (!m_loadSuccess || (!IsKeyed() && m_sync.HasBase())) {
        return {};
    }
    const SyncResult result = Sync(tree, true);
    // NotMerged still counts as saved when a copy is named, since our data went there. Without a
    // copy it is a failure, as Failed is.
    const bool written = result.outcome == SyncResult::Outcome::NotMerged
                             ? !result.notMergedCopy.empty()
                             : result.outcome != SyncResult::Outcome::Failed;
    if (written) {
        return {};
    }
    return NotWrittenCause(result);
}

SyncResult DeviceStore::RefreshFromDisk(VaultNodes& tree) {
    // Locked without keys: the change is merged after the unlock.
    if (!m_loadSuccess || (!IsKeyed() && m_sync.HasBase())) {
        return {};
    }
    return Sync(tree, false);
}

// Goes past Sync, so neither Describe nor the host's Synced is called; the caller learns the
// outcome from the returned result alone.
SyncResult DeviceStore::MergeOtherFile(VaultNodes& tree, const std::filesystem::path& other) {
    if (!m_loadSuccess || Key() == nullptr) {
        return FailedSync(std::make_error_code(std::errc::operation_not_permitted));
    }
    return CatchSyncFailure(other, [&] {
        Party party(*this, tree);
        return m_sync.MergeOther(other, party);
    });
}

std::vector<std::filesystem::path> DeviceStore::HeldNotMergedCopies(VaultNodes& tree) {
    if (!m_loadSuccess || Key() == nullptr) {
        return {};
    }
    Party party(*this, tree);
    return m_sync.HeldNotMergedCopies(party);
}

SyncResult DeviceStore::Sync(VaultNodes& tree, bool write) {
    if (Key() == nullptr) {
        // A missing key is described like any other failure, so m_failure does not keep the
        // outcome of an earlier sync.
        const SyncResult result = FailedSync(SystemError(EBADF));
        Describe(result, write);
        return result;
    }
    const SyncResult result = CatchSyncFailure(m_dataFile, [&] {
        Party party(*this, tree);
        return write ? m_sync.Save(party) : m_sync.Refresh(party);
    });
    Describe(result, write);
    // Told after Describe, so a host that looks at the store's failure and warnings sees those of
    // this sync.
    if (m_host && (result.outcome == SyncResult::Outcome::Merged ||
                   result.outcome == SyncResult::Outcome::NotMerged)) {
        m_host->Synced(result);
    }
    return result;
}

void DeviceStore::Describe(const SyncResult& result, bool write) {
    // Both are cleared first and so speak of the latest sync only.
    m_failure.reset();
    m_warnings.clear();
    for (FileProblem& problem : SyncProblems(result, write, m_dataFile, m_backupFile)) {
        if (problem.IsWarning()) {
            m_warnings.push_back(std::move(problem));
        } else {
            m_failure = std::move(problem);
        }
    }
}

void DeviceStore::InitNewFile() {
    m_dataPath = m_dataFile;
    // Nothing was loaded, but saves are refused without this flag.
    m_loadSuccess = true;
    m_version = IsProtected() ? kProtectedVersion : kCurrentVersion;
    // The key may be set up before the new file; its hash is then taken over here.
    if (m_cipher) {
        m_pwdHash = m_cipher->GetHashValue();
    }
    m_fieldDescs = {};
}

const FieldCipher* DeviceStore::Key() const {
    return m_cipher ? m_cipher->Key() : nullptr;
}

bool DeviceStore::EncryptString(std::u16string_view text, std::size_t size,
                                std::uint8_t* block) const {
    const FieldCipher* key = Key();
    // Each UTF-16 unit takes two bytes: a block of 8 holds four units, and five would need 10 and
    // are refused before anything is written.
    if (key == nullptr || text.size() * 2 > size) {
        return false;
    }
    key->EncryptStringInto(text, {block, size});
    return true;
}

// Without a key the result is empty, just as for an empty text; callers who must tell them apart
// check Key() first.
std::u16string DeviceStore::DecryptString(const std::uint8_t* block, std::size_t size) const {
    const FieldCipher* key = Key();
    return key ? key->DecryptString({block, size}) : std::u16string();
}

std::u16string DeviceStore::DecryptOldString(const std::uint8_t* block, std::size_t size) const {
    const FieldCipher* key = Key();
    return key ? key->DecryptOldString({block, size}) : std::u16string();
}

}  // namespace cofrix::device
