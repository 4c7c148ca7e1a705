#include "vault/DataFileSync.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <initializer_list>
#include <set>

#include "vault/BinaryIo.h"
#include "vault/FolderLock.h"
#include "vault/SafeSave.h"

namespace cofrix {

namespace fs = std::filesystem;

namespace {

// The keys of a file: those we hold when they open it, else the owner's answer. Null when the
// owner gave no password that opens it. A vault we keep protected asks for keys that keep it so.
std::unique_ptr<VaultKey> KeyFor(const VaultHeader& header,
                                 std::initializer_list<const VaultKey*> held, SyncParty& party,
                                 bool& asked) {
    asked = false;
    for (const VaultKey* key : held) {
        if (key != nullptr && header.OpenedBy(*key)) {
            return key->Clone();
        }
    }
    const VaultKey& ours = party.OurKey();
    KeyRequest request{header, std::nullopt};
    if (ours.IsProtected()) {
        request.protect = ours.Envelope()->Kdf();
    }
    std::unique_ptr<VaultKey> key = party.AskFileKey(request);
    if (!key || !header.OpenedBy(*key)) {
        return nullptr;
    }
    asked = true;
    return key;
}

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::size_t ItemsIn(const VaultView& vault) {
    std::size_t items = 0;
    for (int c = 0; c < vault.CategoryCount(); ++c) {
        items += static_cast<std::size_t>(std::max(0, vault.ItemCount(c)));
    }
    return items;
}

// The entries of ours the plan deletes. An entry changed elsewhere is removed and its new
// version added under the same description in the same category: that is an edit, not a
// deletion.
std::size_t Deletions(const MergePlan& plan, const VaultView& ours, const FieldCipher& ourKey,
                      const FieldCipher& resultKey) {
    using Desc = std::array<std::uint8_t, kDescLen>;
    std::multiset<std::pair<int, Desc>> added;
    for (const auto& item : plan.addedItems) {
        added.emplace(item.category, item.record.desc);
    }
    const bool rekey = !HashesEqual(ourKey.Hash(), resultKey.Hash());
    std::size_t deletions = 0;
    for (const auto& ref : plan.removedItems) {
        std::pair<int, Desc> key{ref.category, {}};
        const auto desc = ours.Item(ref.category, ref.index).desc;
        std::copy(desc.begin(), desc.end(), key.second.begin());
        if (rekey) {
            ourKey.Crypt(key.second);
            resultKey.Crypt(key.second);
        }
        if (const auto edit = added.find(key); edit != added.end()) {
            added.erase(edit);
        } else {
            ++deletions;
        }
    }
    return deletions;
}

// Whether `theirs` comes from `base`: it still holds an entry of the base (by description:
// an entry edited since keeps it), or, when the base held none, one of its categories. A vault
// of another history shares neither, and a three-way merge would take all the base held as
// deleted on its side.
bool DescendsFrom(const VaultContent& theirs, const FieldCipher& theirKey, const VaultContent& base,
                  const FieldCipher& baseKey) {
    std::set<std::array<std::uint8_t, kDescLen>> baseEntries;
    std::set<std::u16string> baseNames;
    for (const auto& category : base.categories) {
        baseNames.insert(category.name);
        for (const auto& item : category.items) {
            baseEntries.insert(item.desc);
        }
    }
    if (baseEntries.empty()) {
        return baseNames.empty() ||
               std::any_of(theirs.categories.begin(), theirs.categories.end(),
                           [&](const auto& category) { return baseNames.contains(category.name); });
    }
    // Blocks compare in one key: theirs are brought into the base's.
    const bool rekey = !HashesEqual(theirKey.Hash(), baseKey.Hash());
    for (const auto& category : theirs.categories) {
        for (const auto& item : category.items) {
            std::array<std::uint8_t, kDescLen> desc = item.desc;
            if (rekey) {
                theirKey.Crypt(desc);
                baseKey.Crypt(desc);
            }
            if (baseEntries.contains(desc)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

DataFileSync::DataFileSync(fs::path dataFile, fs::path backupFile, Engine engine)
    : m_dataFile(std::move(dataFile)), m_backupFile(std::move(backupFile)), m_engine(engine) {}

DataFileSync::~DataFileSync() {
    SecureWipe(m_base);
}

void DataFileSync::SetBase(Bytes content, const VaultKey& key) {
    SecureWipe(m_base);
    m_base = std::move(content);
    m_hasBase = true;
    m_baseKey = key.Clone();
}

void DataFileSync::RestoreBaseKey(const VaultKey& key) {
    try {
        if (m_hasBase && VaultHeader::Read(m_base).OpenedBy(key)) {
            m_baseKey = key.Clone();
        }
    } catch (const FileFormatError&) {
        // A base that never loaded whole has no keys to restore.
    }
}

std::error_code DataFileSync::ReplaceBackupWithBase() {
    const std::error_code error =
        ReplaceFileAtomically(m_backupFile, m_base, {.replaceLink = true});
    return error == FileError::FolderNotSynced ? std::error_code() : error;
}

fs::path DataFileSync::NotMergedPath() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M%S", &local);
    const std::string name = m_dataFile.stem().string() + " (not merged " + stamp + ")" +
                             m_dataFile.extension().string();
    return FolderOf(m_dataFile) / name;
}

SyncResult DataFileSync::Save(SyncParty& party) {
    return Run(party, true);
}

SyncResult DataFileSync::Refresh(SyncParty& party) {
    return Run(party, false);
}

SyncResult DataFileSync::Run(SyncParty& party, bool write) {
    SyncResult result;
    FolderLock lock(FolderOf(m_dataFile));
    if (lock.Error()) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = lock.Error();
        result.errorFile = FolderOf(m_dataFile);
        return result;
    }
    Bytes disk;
    FileIdentity diskFile;
    const std::error_code readError = ReadWholeFile(m_dataFile, disk, &diskFile);
    const bool vanished = readError == std::errc::no_such_file_or_directory;
    if (readError && !vanished) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = readError;
        result.errorFile = m_dataFile;
        return result;
    }
    std::unique_ptr<VaultKey> diskKey;
    Merge merge = Merge::None;
    if (!vanished && (!HasBase() || disk != m_base)) {
        merge = MergeWith(disk, party, result, diskKey);
        if (merge == Merge::LeftAlone) {
            SecureWipe(disk);
            return result;
        }
    }
    if (!write) {
        if (merge == Merge::Done) {
            SetBase(std::move(disk), *diskKey);
        }
        SecureWipe(disk);
        return result;
    }

    Bytes content = party.Encode();
    if (!vanished) {
        // The backup takes what the data file held, as read under the lock: the file itself
        // where it can be linked, so that a save writes the vault once.
        result.backupError =
            RefreshBackup(m_dataFile, m_backupFile, disk, diskFile, /*dataReplaceFollows=*/true);
    }
    SecureWipe(disk);
    const std::error_code error =
        ReplaceFileAtomically(m_dataFile, content, {.keepReadOnly = true});
    if (error == FileError::FolderNotSynced) {
        result.notSyncedError = error;  // written all the same
    } else if (error) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = error;
        result.errorFile = m_dataFile;
        SecureWipe(content);
        return result;
    }
    RemoveStaleTemporaries(m_dataFile);
    SetBase(std::move(content), party.OurKey());
    if (result.outcome != SyncResult::Outcome::Merged) {
        result.outcome = SyncResult::Outcome::Written;
    }
    result.oursChanged = false;
    return result;
}

DataFileSync::Merge DataFileSync::MergeWith(const Bytes& disk, SyncParty& party, SyncResult& result,
                                            std::unique_ptr<VaultKey>& diskKey) {
    const VaultKey& ourKey = party.OurKey();
    VaultHeader header;
    try {
        header = VaultHeader::Read(disk);
    } catch (const FileFormatError&) {
        return Merge::None;  // not a vault: nothing to merge; a save's backup keeps its bytes
    }

    // Our password changed since the base, not theirs: the base's key opens it, no need to ask.
    bool asked = false;
    diskKey = KeyFor(header, {&ourKey, m_baseKey.get()}, party, asked);
    if (!diskKey) {
        WriteNotMerged(party, result);
        return Merge::LeftAlone;
    }

    VaultContent theirs;
    try {
        theirs = DecodeVault(disk, m_engine, *diskKey);
    } catch (const FileFormatError&) {
        return Merge::None;  // a damaged file: nothing to merge; a save's backup keeps it
    }
    VaultContent base;
    const VaultKey* baseKey = &ourKey;
    if (HasBase() && m_baseKey) {
        baseKey = m_baseKey.get();
        try {
            base = DecodeVault(m_base, m_engine, *m_baseKey);
        } catch (const FileFormatError&) {
            base = VaultContent{};  // a base that never loaded whole: no common history
        }
    }
    if (!DescendsFrom(theirs, diskKey->Blocks(), base, baseKey->Blocks())) {
        // Another vault renamed onto ours (a first sync, a copy, a restore): merged as a
        // conflict copy is, nothing of either lost, our password kept.
        result.otherVault = true;
        Merge3(VaultContent{}, ourKey, theirs, *diskKey, false, party, result);
        return Merge::Done;
    }
    Merge3(base, *baseKey, theirs, *diskKey, asked, party, result);
    return Merge::Done;
}

void DataFileSync::Merge3(const VaultContent& base, const VaultKey& baseKey,
                          const VaultContent& theirs, const VaultKey& theirKey, bool theirsAsked,
                          SyncParty& party, SyncResult& result) {
    const VaultKey& ourKey = party.OurKey();
    // Our password stands when we changed it (also when both did); else the file's.
    const bool oursChangedPassword = !HashesEqual(ourKey.Blocks().Hash(), baseKey.Blocks().Hash());
    const bool theirsChangedPassword =
        !HashesEqual(theirKey.Blocks().Hash(), baseKey.Blocks().Hash());
    const bool takeTheirs = theirsAsked && !oursChangedPassword;
    result.keptOurPassword = theirsAsked && oursChangedPassword && theirsChangedPassword;
    const FieldCipher& resultKey = takeTheirs ? theirKey.Blocks() : ourKey.Blocks();

    MergePlan plan = MergeVaults(base, theirs, party.Ours(), party.OurLabels(),
                                 {baseKey.Blocks(), theirKey.Blocks(), ourKey.Blocks(), resultKey});
    const std::size_t held = ItemsIn(party.Ours());
    const std::size_t removing = Deletions(plan, party.Ours(), ourKey.Blocks(), resultKey);
    if (removing > 0 && removing * 2 > held) {
        // Most of the vault would go: whatever the answer, the vault as it was stays on disk,
        // beside the data file or whole in the merged vault.
        result.removedItems = removing;
        result.heldItems = held;
        const std::optional<bool> remove = party.ConfirmRemovals(removing, held);
        if (remove == false || !KeepOursBeside(party, result)) {
            result.removalsKept = true;
            MergePlan keepAll =
                MergeVaults(VaultContent{}, theirs, party.Ours(), party.OurLabels(),
                            {baseKey.Blocks(), theirKey.Blocks(), ourKey.Blocks(), resultKey});
            std::swap(plan, keepAll);
        }
    }
    result.twoVersions = plan.twoVersions;
    result.oursChanged = plan.oursChanged;
    result.addedCategories = plan.addedCategories.size();
    result.addedItems = plan.addedItems.size();
    // Also when the other side protected the vault under the same password: never step down.
    const bool theyProtected = !ourKey.IsProtected() && theirKey.IsProtected() &&
                               HashesEqual(ourKey.Blocks().Hash(), theirKey.Blocks().Hash());
    if (takeTheirs || theyProtected) {
        party.TakeKey(theirKey.Clone());
    }
    party.ApplyMerge(plan);
    // The user hears of another vault and of removals held back, also when nothing changed.
    if (plan.ChangesOurs() || result.keptOurPassword || result.otherVault ||
        result.removedItems > 0) {
        result.outcome = SyncResult::Outcome::Merged;
    }
}

SyncResult DataFileSync::MergeOther(const fs::path& other, SyncParty& party) {
    SyncResult result;
    Bytes bytes;
    if (auto error = ReadWholeFile(other, bytes)) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = error;
        return result;
    }
    const VaultKey& ourKey = party.OurKey();
    try {
        const VaultHeader header = VaultHeader::Read(bytes);
        bool asked = false;
        const std::unique_ptr<VaultKey> otherKey = KeyFor(header, {&ourKey}, party, asked);
        if (!otherKey) {
            result.outcome = SyncResult::Outcome::NotMerged;
            SecureWipe(bytes);
            return result;
        }
        const VaultContent theirs = DecodeVault(bytes, m_engine, *otherKey);
        SecureWipe(bytes);
        // No common history; the merged vault keeps our password.
        Merge3(VaultContent{}, ourKey, theirs, *otherKey, false, party, result);
    } catch (const FileFormatError&) {
        SecureWipe(bytes);
        result.outcome = SyncResult::Outcome::Failed;
        result.error = std::make_error_code(std::errc::illegal_byte_sequence);
    }
    return result;
}

std::vector<fs::path> FindConflictCopies(const fs::path& dataFile) {
    std::vector<fs::path> copies;
    const std::string stem = dataFile.stem().string();
    const std::string extension = dataFile.extension().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(FolderOf(dataFile), error)) {
        const std::string name = entry.path().filename().string();
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::error_code kind;
        if (name.size() <= stem.size() + extension.size() || name.rfind(stem, 0) != 0 ||
            !name.ends_with(extension) || lower.find("conflict") == std::string::npos ||
            !entry.is_regular_file(kind)) {
            continue;
        }
        copies.push_back(entry.path());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

void DataFileSync::WriteNotMerged(SyncParty& party, SyncResult& result) {
    result.outcome = SyncResult::Outcome::NotMerged;
    Bytes content = party.Encode();
    const fs::path copy = NotMergedPath();
    if (auto error = ReplaceFileAtomically(copy, content);
        error && error != FileError::FolderNotSynced) {
        result.error = error;
        result.errorFile = copy;
    } else {
        result.notMergedCopy = copy;
    }
    SecureWipe(content);
}

bool DataFileSync::KeepOursBeside(SyncParty& party, SyncResult& result) {
    const SyncResult::Outcome outcome = result.outcome;
    WriteNotMerged(party, result);
    result.outcome = outcome;
    if (result.notMergedCopy.empty()) {
        // Nothing is removed then: the merge keeps all, and there is no failure to report.
        result.error.clear();
        result.errorFile.clear();
        return false;
    }
    return true;
}

}  // namespace cofrix
