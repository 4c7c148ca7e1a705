#include "vault/DataFileSync.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <initializer_list>

#include "vault/BinaryIo.h"
#include "vault/FolderLock.h"
#include "vault/SafeSave.h"

namespace cofrix {

namespace fs = std::filesystem;

namespace {

// Whether a key opens a file with this header, without knowing the password behind the key.
bool KeyOpens(const VaultHeader& header, const FieldCipher& key) {
    if (header.version >= kCurrentVersion) {
        return header.HasHash(key.Hash());
    }
    std::u16string word = key.DecryptOldString(header.block);
    const bool right = word == kCheckWord;
    SecureWipe(word);
    return right;
}

// A password typed for another file, wiped when it goes.
struct TypedPassword {
    std::optional<std::u16string> value;
    ~TypedPassword() {
        if (value) {
            SecureWipe(*value);
        }
    }
};

// The key of a file: one of those we hold when it opens the file, else the owner's answer.
// Null when the owner gave no password that opens it.
std::unique_ptr<FieldCipher> KeyFor(const VaultHeader& header,
                                    std::initializer_list<const FieldCipher*> held,
                                    SyncParty& party, TypedPassword& typed) {
    for (const FieldCipher* key : held) {
        if (key != nullptr && KeyOpens(header, *key)) {
            return std::make_unique<FieldCipher>(key->Hash());
        }
    }
    typed.value =
        party.AskFilePassword([&header](std::u16string_view pwd) { return header.Accepts(pwd); });
    if (!typed.value || !header.Accepts(*typed.value)) {
        return nullptr;
    }
    return std::make_unique<FieldCipher>(*typed.value);
}

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

DataFileSync::DataFileSync(fs::path dataFile, fs::path backupFile, Engine engine)
    : m_dataFile(std::move(dataFile)), m_backupFile(std::move(backupFile)), m_engine(engine) {}

DataFileSync::~DataFileSync() {
    SecureWipe(m_base);
}

void DataFileSync::SetBase(Bytes content, const PasswordHash& key) {
    SecureWipe(m_base);
    m_base = std::move(content);
    m_baseKey = std::make_unique<FieldCipher>(key);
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
    std::unique_ptr<FieldCipher> diskKey;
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
            SetBase(std::move(disk), diskKey->Hash());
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
    SetBase(std::move(content), party.OurKey().Hash());
    if (result.outcome != SyncResult::Outcome::Merged) {
        result.outcome = SyncResult::Outcome::Written;
    }
    result.oursChanged = false;
    return result;
}

DataFileSync::Merge DataFileSync::MergeWith(const Bytes& disk, SyncParty& party, SyncResult& result,
                                            std::unique_ptr<FieldCipher>& diskKey) {
    const FieldCipher& ourKey = party.OurKey();
    VaultHeader header;
    try {
        header = VaultHeader::Read(disk);
    } catch (const EndOfData&) {
        return Merge::None;  // not a vault: nothing to merge; a save's backup keeps its bytes
    }

    // Our password changed since the base, not theirs: the base's key opens it, no need to ask.
    TypedPassword theirPassword;
    diskKey = KeyFor(header, {&ourKey, m_baseKey.get()}, party, theirPassword);
    if (!diskKey) {
        WriteNotMerged(party, result);
        return Merge::LeftAlone;
    }

    VaultContent theirs;
    try {
        theirs = DecodeVault(disk, m_engine, *diskKey);
    } catch (const EndOfData&) {
        return Merge::None;  // a damaged file: nothing to merge; a save's backup keeps it
    }
    VaultContent base;
    const FieldCipher* baseKey = &ourKey;
    if (HasBase()) {
        baseKey = m_baseKey.get();
        try {
            base = DecodeVault(m_base, m_engine, *m_baseKey);
        } catch (const EndOfData&) {
            base = VaultContent{};  // a base that never loaded whole: no common history
        }
    }
    Merge3(base, *baseKey, theirs, *diskKey, theirPassword.value, party, result);
    return Merge::Done;
}

void DataFileSync::Merge3(const VaultContent& base, const FieldCipher& baseKey,
                          const VaultContent& theirs, const FieldCipher& theirKey,
                          const std::optional<std::u16string>& theirPassword, SyncParty& party,
                          SyncResult& result) {
    const FieldCipher& ourKey = party.OurKey();
    // Our password stands when we changed it (also when both did); else the file's.
    const bool oursChangedPassword = !HashesEqual(ourKey.Hash(), baseKey.Hash());
    const bool theirsChangedPassword = !HashesEqual(theirKey.Hash(), baseKey.Hash());
    const bool takeTheirs = theirPassword && !oursChangedPassword;
    result.keptOurPassword = theirPassword && oursChangedPassword && theirsChangedPassword;
    const FieldCipher& resultKey = takeTheirs ? theirKey : ourKey;

    MergePlan plan = MergeVaults(base, theirs, party.Ours(), party.OurLabels(),
                                 {baseKey, theirKey, ourKey, resultKey});
    result.twoVersions = plan.twoVersions;
    result.oursChanged = plan.oursChanged;
    result.addedCategories = plan.addedCategories.size();
    result.addedItems = plan.addedItems.size();
    if (takeTheirs) {
        party.TakePassword(*theirPassword);
    }
    party.ApplyMerge(plan);
    if (plan.ChangesOurs() || result.keptOurPassword) {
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
    const FieldCipher& ourKey = party.OurKey();
    try {
        const VaultHeader header = VaultHeader::Read(bytes);
        TypedPassword typed;
        const std::unique_ptr<FieldCipher> otherKey = KeyFor(header, {&ourKey}, party, typed);
        if (!otherKey) {
            result.outcome = SyncResult::Outcome::NotMerged;
            SecureWipe(bytes);
            return result;
        }
        const VaultContent theirs = DecodeVault(bytes, m_engine, *otherKey);
        SecureWipe(bytes);
        // No common history; the merged vault keeps our password.
        Merge3(VaultContent{}, ourKey, theirs, *otherKey, std::nullopt, party, result);
    } catch (const EndOfData&) {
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

}  // namespace cofrix
