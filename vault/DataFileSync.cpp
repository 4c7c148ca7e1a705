#include "vault/DataFileSync.h"

#include <cerrno>
#include <ctime>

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

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

DataFileSync::DataFileSync(fs::path dataFile, fs::path backupFile, Engine engine)
    : dataFile_(std::move(dataFile)), backupFile_(std::move(backupFile)), engine_(engine) {}

DataFileSync::~DataFileSync() {
    SecureWipe(base_);
}

void DataFileSync::SetBase(Bytes content, const PasswordHash& key) {
    SecureWipe(base_);
    base_ = std::move(content);
    baseKey_ = std::make_unique<FieldCipher>(key);
}

fs::path DataFileSync::NotMergedPath() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M%S", &local);
    const std::string name =
        dataFile_.stem().string() + " (not merged " + stamp + ")" + dataFile_.extension().string();
    return FolderOf(dataFile_) / name;
}

SyncResult DataFileSync::Save(SyncParty& party) {
    return Run(party, true);
}

SyncResult DataFileSync::Refresh(SyncParty& party) {
    return Run(party, false);
}

SyncResult DataFileSync::Run(SyncParty& party, bool write) {
    SyncResult result;
    FolderLock lock(FolderOf(dataFile_));
    if (lock.Error()) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = lock.Error();
        return result;
    }
    Bytes disk;
    const std::error_code readError = ReadWholeFile(dataFile_, disk);
    const bool vanished = readError == std::errc::no_such_file_or_directory;
    if (readError && !vanished) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = readError;
        return result;
    }
    std::unique_ptr<FieldCipher> diskKey;
    Merge merge = Merge::None;
    if (!vanished && (!HasBase() || disk != base_)) {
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
        // The backup takes what the data file held, as read under the lock.
        result.backupError = ReplaceFileAtomically(backupFile_, disk);
    }
    SecureWipe(disk);
    if (auto error = ReplaceFileAtomically(dataFile_, content)) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = error;
        SecureWipe(content);
        return result;
    }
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

    std::optional<std::u16string> theirPassword;
    struct WipeTyped {
        std::optional<std::u16string>& typed;
        ~WipeTyped() {
            if (typed) {
                SecureWipe(*typed);
            }
        }
    } wipeTyped{theirPassword};
    if (KeyOpens(header, ourKey)) {
        diskKey = std::make_unique<FieldCipher>(ourKey.Hash());
    } else if (HasBase() && KeyOpens(header, *baseKey_)) {
        // Our password changed since the base, not theirs: no need to ask.
        diskKey = std::make_unique<FieldCipher>(baseKey_->Hash());
    } else {
        theirPassword = party.AskFilePassword(
            [&header](std::u16string_view pwd) { return header.Accepts(pwd); });
        if (!theirPassword || !header.Accepts(*theirPassword)) {
            WriteNotMerged(party, result);
            return Merge::LeftAlone;
        }
        diskKey = std::make_unique<FieldCipher>(*theirPassword);
    }
    VaultContent theirs;
    try {
        theirs = DecodeVault(disk, engine_, *diskKey);
    } catch (const EndOfData&) {
        return Merge::None;  // a damaged file: nothing to merge; a save's backup keeps it
    }
    VaultContent base;
    const FieldCipher* baseKey = baseKey_.get();
    if (HasBase()) {
        try {
            base = DecodeVault(base_, engine_, *baseKey_);
        } catch (const EndOfData&) {
            base = VaultContent{};  // a base that never loaded whole: no common history
        }
    } else {
        baseKey = &ourKey;
    }

    // Our password stands when we changed it (also when both did); else the file's.
    const bool oursChangedPassword = !HashesEqual(ourKey.Hash(), baseKey->Hash());
    const bool theirsChangedPassword = !HashesEqual(diskKey->Hash(), baseKey->Hash());
    const bool takeTheirs = theirPassword && !oursChangedPassword;
    result.keptOurPassword = theirPassword && oursChangedPassword && theirsChangedPassword;
    const FieldCipher& resultKey = takeTheirs ? *diskKey : ourKey;

    MergePlan plan = MergeVaults(base, theirs, party.Ours(), party.OurLabels(),
                                 {*baseKey, *diskKey, ourKey, resultKey});
    result.twoVersions = plan.twoVersions;
    result.oursChanged = plan.oursChanged;
    if (takeTheirs) {
        party.TakePassword(*theirPassword);
    }
    party.ApplyMerge(plan);
    if (plan.ChangesOurs() || result.keptOurPassword) {
        result.outcome = SyncResult::Outcome::Merged;
    }
    return Merge::Done;
}

void DataFileSync::WriteNotMerged(SyncParty& party, SyncResult& result) {
    result.outcome = SyncResult::Outcome::NotMerged;
    Bytes content = party.Encode();
    const fs::path copy = NotMergedPath();
    if (auto error = ReplaceFileAtomically(copy, content)) {
        result.error = error;
    } else {
        result.notMergedCopy = copy;
    }
    SecureWipe(content);
}

}  // namespace cofrix
