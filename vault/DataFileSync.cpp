#include "vault/DataFileSync.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <initializer_list>
#include <set>
#include <string_view>

#include "vault/BinaryIo.h"
#include "vault/FolderLock.h"
#include "vault/SafeSave.h"

namespace cofrix {

namespace fs = std::filesystem;

namespace {

// What NotMergedPath adds to the data file's stem.
constexpr std::string_view kNotMergedMark = " (not merged ";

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

// The first write and the retries after a delivery came in while it was written.
constexpr int kSaveRounds = 4;

// One more merge of a save that merged deliveries in turn: what each brought adds up.
void AddMerge(SyncResult& total, SyncResult merged) {
    if (merged.outcome != SyncResult::Outcome::Unchanged) {
        total.outcome = merged.outcome;
    }
    if (merged.error) {
        total.error = merged.error;
        total.errorFile = std::move(merged.errorFile);
    }
    if (!merged.notMergedCopy.empty()) {
        total.notMergedCopy = std::move(merged.notMergedCopy);
    }
    total.twoVersions.insert(total.twoVersions.end(), merged.twoVersions.begin(),
                             merged.twoVersions.end());
    total.keptOurPassword = total.keptOurPassword || merged.keptOurPassword;
    total.addedCategories += merged.addedCategories;
    total.addedItems += merged.addedItems;
    total.oursChanged = total.oursChanged || merged.oursChanged;
    total.otherVault = total.otherVault || merged.otherVault;
    if (merged.heldItems != 0) {
        total.removedItems = merged.removedItems;
        total.heldItems = merged.heldItems;
        total.removalsKept = merged.removalsKept;
    }
}

bool IsVaultVersion(std::int32_t version) {
    return (version >= kVersion2 && version <= kCurrentVersion) || version == kProtectedVersion;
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
// deletion. Nor is an entry carried into its category renamed elsewhere.
std::size_t Deletions(const MergePlan& plan, const VaultView& ours, const FieldCipher& ourKey,
                      const FieldCipher& resultKey) {
    using Desc = std::array<std::uint8_t, kDescLen>;
    std::multiset<std::pair<int, Desc>> added;
    std::set<std::pair<int, int>> carried;
    for (const auto& item : plan.addedItems) {
        if (item.from.category >= 0) {
            carried.emplace(item.from.category, item.from.index);
        } else {
            added.emplace(item.category, item.record.mDesc);
        }
    }
    const bool rekey = !HashesEqual(ourKey.Hash(), resultKey.Hash());
    std::size_t deletions = 0;
    for (const auto& ref : plan.removedItems) {
        if (carried.contains({ref.category, ref.index})) {
            continue;
        }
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
            baseEntries.insert(item.mDesc);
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
            std::array<std::uint8_t, kDescLen> desc = item.mDesc;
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
    const std::string name = m_dataFile.stem().string() + std::string(kNotMergedMark) + stamp +
                             ")" + m_dataFile.extension().string();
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
    const fs::path lockFolder = LockFolderFor(m_dataFile);
    FolderLock lock(lockFolder);
    if (lock.Error()) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = lock.Error();
        result.errorFile = lockFolder;
        return result;
    }
    for (int round = 1;; ++round) {
        // Compared with the base while it is read: an unchanged file is not copied.
        Bytes disk;
        bool unchanged = false;
        FileIdentity diskFile;
        const std::error_code readError =
            HasBase() ? ReadWholeFileUnlessSame(m_dataFile, m_base, disk, unchanged, &diskFile)
                      : ReadWholeFile(m_dataFile, disk, &diskFile);
        const bool vanished = readError == std::errc::no_such_file_or_directory;
        if (readError && !vanished) {
            result.outcome = SyncResult::Outcome::Failed;
            result.error = readError;
            result.errorFile = m_dataFile;
            return result;
        }
        std::unique_ptr<VaultKey> diskKey;
        Merge merge = Merge::None;
        if (!vanished && !unchanged) {
            SyncResult merged;
            merge = MergeWith(disk, party, merged, diskKey);
            AddMerge(result, std::move(merged));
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
        // The backup takes what the data file held, as read under the lock: the file itself
        // where it can be linked, so that a save writes the vault once.
        const DataFileReplacement replaced =
            ReplaceDataFile(m_dataFile, m_backupFile, content,
                            unchanged ? std::span<const std::uint8_t>(m_base) : disk,
                            vanished ? std::nullopt : std::optional<FileIdentity>(diskFile));
        if (replaced.error == FileError::Changed && round < kSaveRounds) {
            // Delivered while ours was written: merged like any change on disk, then written.
            if (merge == Merge::Done) {
                SetBase(std::move(disk), *diskKey);
            }
            SecureWipe(disk);
            SecureWipe(content);
            continue;
        }
        SecureWipe(disk);
        result.backupError = replaced.backupError;
        if (replaced.error) {
            result.outcome = SyncResult::Outcome::Failed;
            result.error = replaced.error;
            result.errorFile = m_dataFile;
            SecureWipe(content);
            return result;
        }
        result.notSyncedError = replaced.notSyncedError;  // written all the same
        result.notSyncedFile = replaced.notSyncedFile;
        RemoveStaleTemporaries(m_dataFile);
        SetBase(std::move(content), party.OurKey());
        if (result.outcome != SyncResult::Outcome::Merged) {
            result.outcome = SyncResult::Outcome::Written;
        }
        result.oursChanged = false;
        return result;
    }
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
    const auto refuse = [&result, &other](SyncResult::Outcome outcome, std::error_code error) {
        result.outcome = outcome;
        result.error = error;
        result.errorFile = other;
        return result;
    };
    Bytes bytes;
    // Anyone who can write to a synced folder can plant a copy there: never a link to a file
    // outside it, nor another user's file.
    if (std::error_code error =
            ReadWholeFile(other, bytes, nullptr, {.noFollow = true, .ownOnly = true})) {
        if (error == FileError::NotRegularFile || error == FileError::NotOwned) {
            error = CopyError::NotOurs;
        }
        return refuse(SyncResult::Outcome::Failed, error);
    }
    const VaultKey& ourKey = party.OurKey();
    try {
        const VaultHeader header = VaultHeader::Read(bytes);
        // Any other file would be taken for a vault with another password and asked about.
        if (!IsVaultVersion(header.version)) {
            SecureWipe(bytes);
            return refuse(SyncResult::Outcome::Failed, CopyError::NotAVault);
        }
        bool asked = false;
        const std::unique_ptr<VaultKey> otherKey = KeyFor(header, {&ourKey}, party, asked);
        if (!otherKey) {
            SecureWipe(bytes);
            return refuse(SyncResult::Outcome::NotMerged, CopyError::OtherPassword);
        }
        const VaultContent theirs = DecodeVault(bytes, m_engine, *otherKey);
        SecureWipe(bytes);
        // One side changed the password and the copy cannot tell which: the owner says.
        bool takeTheirs = false;
        if (asked && !HashesEqual(otherKey->Blocks().Hash(), ourKey.Blocks().Hash())) {
            takeTheirs = party.ChoosePassword(other) == PasswordChoice::Theirs;
            result.passwordKept = takeTheirs ? PasswordChoice::Theirs : PasswordChoice::Ours;
        }
        // No common history: with our keys as the base, the copy's stand only when chosen. A
        // protected vault asked for keys that keep it protected (KeyFor).
        Merge3(VaultContent{}, ourKey, theirs, *otherKey, takeTheirs, party, result);
        if (takeTheirs) {
            result.outcome = SyncResult::Outcome::Merged;
        }
    } catch (const FileFormatError&) {
        SecureWipe(bytes);
        return refuse(SyncResult::Outcome::Failed, CopyError::NotAVault);
    }
    return result;
}

namespace {

class CopyErrorCategoryImpl : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "cofrix conflict copy"; }
    [[nodiscard]] std::string message(int value) const override {
        switch (static_cast<CopyError>(value)) {
            case CopyError::NotAVault:
                return "is not a vault, or is damaged";
            case CopyError::NotOurs:
                return "is a link, a folder, a device or another user's file";
            case CopyError::OtherPassword:
                return "opens with another password, which was not given";
        }
        return "cannot be merged";
    }
};

// What the sync services add to a name for a conflict copy, beside the stem and extension.
bool IsConflictName(const std::string& name, const std::string& stem,
                    const std::string& extension) {
    if (name.size() <= stem.size() + extension.size() || name.rfind(stem, 0) != 0 ||
        !name.ends_with(extension)) {
        return false;
    }
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("conflict") != std::string::npos;
}

// The entry itself, never what a link names: a regular file of this user.
bool IsOurRegularFile(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

const std::error_category& CopyErrorCategory() {
    static const CopyErrorCategoryImpl category;
    return category;
}

std::error_code make_error_code(CopyError error) {
    return {static_cast<int>(error), CopyErrorCategory()};
}

std::vector<FileProblem> SyncProblems(const SyncResult& result, bool write,
                                      const fs::path& dataFile, const fs::path& backupFile) {
    const auto named = [&dataFile](const fs::path& file) { return file.empty() ? dataFile : file; };
    std::vector<FileProblem> problems;
    if (result.backupError) {
        problems.push_back({FileProblem::Step::BackupRefresh, backupFile, result.backupError});
    }
    if (result.notSyncedError) {
        problems.push_back(
            {FileProblem::Step::FolderSync, named(result.notSyncedFile), result.notSyncedError});
    }
    if (result.outcome == SyncResult::Outcome::Failed) {
        problems.push_back({write ? FileProblem::Step::Save : FileProblem::Step::Read,
                            named(result.errorFile), result.error});
    }
    return problems;
}

std::string CopyNotMergedText(const fs::path& copy, std::error_code error) {
    const std::string name = copy.filename().string();
    if (error.category() == CopyErrorCategory()) {
        return name + " " + error.message() + "; it was not merged.";
    }
    return name + ": " + error.message() + "; it was not merged.";
}

ConflictCopies FindConflictCopies(const fs::path& dataFile) {
    ConflictCopies copies;
    const std::string stem = dataFile.stem().string();
    const std::string extension = dataFile.extension().string();
    const std::string backupExtension = BackupPathFor(dataFile).extension().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(FolderOf(dataFile), error)) {
        const std::string name = entry.path().filename().string();
        std::vector<fs::path>* list = nullptr;
        if (IsConflictName(name, stem, extension)) {
            list = &copies.data;
        } else if (IsConflictName(name, stem, backupExtension)) {
            list = &copies.backup;
        }
        if (list != nullptr && IsOurRegularFile(entry.path())) {
            list->push_back(entry.path());
        }
    }
    std::sort(copies.data.begin(), copies.data.end());
    std::sort(copies.backup.begin(), copies.backup.end());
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

std::vector<fs::path> DataFileSync::HeldNotMergedCopies(SyncParty& party) const {
    const std::string start = m_dataFile.stem().string() + std::string(kNotMergedMark);
    std::string end(1, ')');
    end += m_dataFile.extension().string();
    std::vector<fs::path> held;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(FolderOf(m_dataFile), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > start.size() + end.size() && name.starts_with(start) &&
            name.ends_with(end) && IsOurRegularFile(entry.path()) &&
            HoldsAllOf(entry.path(), party)) {
            held.push_back(entry.path());
        }
    }
    std::sort(held.begin(), held.end());
    return held;
}

bool DataFileSync::HoldsAllOf(const fs::path& copy, SyncParty& party) const {
    Bytes bytes;
    if (ReadWholeFile(copy, bytes, nullptr, {.noFollow = true, .ownOnly = true})) {
        return false;
    }
    const VaultKey& ourKey = party.OurKey();
    try {
        const VaultHeader header = VaultHeader::Read(bytes);
        // A copy under another password cannot be looked into without asking: it stays.
        if (!IsVaultVersion(header.version) || !header.OpenedBy(ourKey)) {
            SecureWipe(bytes);
            return false;
        }
        const VaultContent copied = DecodeVault(bytes, m_engine, ourKey);
        SecureWipe(bytes);
        const FieldCipher& key = ourKey.Blocks();
        // As a conflict copy is merged: without a base, so that all it holds counts.
        return !MergeVaults(VaultContent{}, copied, party.Ours(), party.OurLabels(),
                            {key, key, key, key})
                    .ChangesOurs();
    } catch (const FileFormatError&) {
        SecureWipe(bytes);
        return false;
    }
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
