#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "vault/Bytes.h"
#include "vault/FieldCipher.h"
#include "vault/SafeSave.h"
#include "vault/VaultContent.h"
#include "vault/VaultKey.h"
#include "vault/VaultMerge.h"

namespace cofrix {

// Which password a vault merged with a copy under another password keeps.
enum class PasswordChoice { Ours, Theirs };

// What a store gives the sync of its data file: the vault in memory, and its owner's answers.
class SyncParty {
public:
    virtual ~SyncParty() = default;
    virtual const VaultView& Ours() = 0;
    virtual const FieldDescriptions& OurLabels() = 0;
    virtual const VaultKey& OurKey() = 0;
    // The file on disk no longer opens with our keys: the owner asks for its password and
    // returns the keys `request` gives for it. Null means the user cancelled.
    virtual std::unique_ptr<VaultKey> AskFileKey(const KeyRequest& request) = 0;
    // The merged vault takes the keys of the file on disk (before the plan is applied).
    virtual void TakeKey(std::unique_ptr<VaultKey> key) = 0;
    // Applies the merge to the vault in memory: tree and field descriptions.
    virtual void ApplyMerge(MergePlan& plan) = 0;
    // The data file for the vault in memory as it is now.
    virtual Bytes Encode() = 0;
    // The conflict copy `other` was opened with another password than ours: which one the
    // merged vault keeps.
    virtual PasswordChoice ChoosePassword(const std::filesystem::path& /*other*/) {
        return PasswordChoice::Ours;
    }
    // A merge would remove `removing` of the `held` items in memory, more than half: true to
    // go on, false to keep them all. Nothing means there is nobody to ask.
    virtual std::optional<bool> ConfirmRemovals(std::size_t /*removing*/, std::size_t /*held*/) {
        return std::nullopt;
    }
};

// What came of a save or a refresh, for the owner to tell the user.
struct [[nodiscard]] SyncResult {
    enum class Outcome {
        Unchanged,  // the file on disk was what we last read or wrote
        Written,    // written as it was in memory
        Merged,     // changes made elsewhere were merged in (and written, by a save)
        NotMerged,  // left alone; ours went to `notMergedCopy` (empty when that failed too)
        Failed,     // nothing written; `error` tells why
    };
    Outcome outcome = Outcome::Unchanged;
    std::error_code error;
    // The file or folder `error` is about.
    std::filesystem::path errorFile;
    // A save point's backup could not be refreshed; the save went on.
    std::error_code backupError;
    // Written, but the folder of `notSyncedFile` (the data file, or a backup in a folder of its
    // own) could not be synced (FileError::FolderNotSynced).
    std::error_code notSyncedError;
    std::filesystem::path notSyncedFile;
    std::filesystem::path notMergedCopy;
    std::vector<MergePlan::TwoVersions> twoVersions;
    // Both sides changed the password; the merged vault keeps ours.
    bool keptOurPassword = false;
    // A conflict copy had another password: the one the merged vault keeps.
    std::optional<PasswordChoice> passwordKept;
    // What the merge brought into the vault in memory.
    std::size_t addedCategories = 0;
    std::size_t addedItems = 0;
    // The vault in memory held changes that are not on disk yet.
    bool oursChanged = false;
    // The file on disk held another vault (nothing in common with the base): merged as a
    // conflict copy is, keeping everything each held.
    bool otherVault = false;
    // The merge would have removed more than half of the items held: how many, of how many.
    // Removed: the vault as it was went to `notMergedCopy` first. Kept (`removalsKept`):
    // merged keeping everything both held.
    std::size_t removedItems = 0;
    std::size_t heldItems = 0;
    bool removalsKept = false;
};

// What a save (`write`) or a refresh has to tell besides its outcome, in the order it is told:
// a backup not refreshed, a folder not synced, then the failure. Where the result names no
// file, the data file's.
[[nodiscard]] std::vector<FileProblem> SyncProblems(const SyncResult& result, bool write,
                                                    const std::filesystem::path& dataFile,
                                                    const std::filesystem::path& backupFile);

// A failed save, refresh or merge, for `error` about `file`.
[[nodiscard]] inline SyncResult FailedSync(std::error_code error, std::filesystem::path file = {}) {
    SyncResult result;
    result.outcome = SyncResult::Outcome::Failed;
    result.error = error;
    result.errorFile = std::move(file);
    return result;
}

// Runs a save, refresh or merge about `file`: the failures expected there (the system's,
// memory) become a failed result with their own cause; anything else is a bug and goes on up.
template <class Step>
[[nodiscard]] SyncResult CatchSyncFailure(const std::filesystem::path& file, Step&& step) {
    try {
        return step();
    } catch (const std::system_error& error) {
        return FailedSync(error.code(), file);
    } catch (const std::bad_alloc&) {
        return FailedSync(std::make_error_code(std::errc::not_enough_memory), file);
    }
}

// One data file shared with other programs and devices: remembers the bytes last read or
// written (the base), and never overwrites what another writer put there since, merging it
// instead. Writers on this machine take turns through a lock on the file's folder.
class DataFileSync {
public:
    DataFileSync(std::filesystem::path dataFile, std::filesystem::path backupFile, Engine engine);
    ~DataFileSync();
    DataFileSync(const DataFileSync&) = delete;
    DataFileSync& operator=(const DataFileSync&) = delete;

    // The bytes of the data file as last read or written, and the keys they open with.
    void SetBase(Bytes content, const VaultKey& key);
    [[nodiscard]] bool HasBase() const { return m_hasBase; }
    [[nodiscard]] const Bytes& Base() const { return m_base; }
    // A locked vault keeps no keys: the base's go, its bytes stay.
    void ReleaseKeys() { m_baseKey.reset(); }
    // After an unlock: the keys that opened the vault, kept for the base when they open it.
    void RestoreBaseKey(const VaultKey& key);
    // Writes the base (the data file as just saved) over the backup too, so that no copy in
    // an older format stays beside the data file.
    [[nodiscard]] std::error_code ReplaceBackupWithBase();

    // Writes the vault in memory, merging first what changed on disk since the base.
    [[nodiscard]] SyncResult Save(SyncParty& party);
    // Merges into memory what changed on disk since the base, writing nothing.
    [[nodiscard]] SyncResult Refresh(SyncParty& party);
    // Merges into memory another file of the same vault with no common history (a sync
    // service's conflict copy): all that either holds, identical items once. When the copy has
    // another password the owner chooses which one stays. Writes nothing; NotMerged when its
    // password was not given, Failed when it cannot be read or is no regular file of this user
    // (links are not followed); `error` then says why (CopyError or the system's).
    [[nodiscard]] SyncResult MergeOther(const std::filesystem::path& other, SyncParty& party);

    // Of the "not merged" copies beside the data file (regular files of this user), those
    // whose every category, item and field name the vault in memory holds: merging one would
    // change nothing, so it is not needed any more. A copy that cannot be read, or does not
    // open with our keys, is never among them. Asks nothing, writes nothing.
    [[nodiscard]] std::vector<std::filesystem::path> HeldNotMergedCopies(SyncParty& party) const;

    [[nodiscard]] const std::filesystem::path& DataFile() const { return m_dataFile; }
    // Where a vault that could not be merged goes: beside the data file, named by the time.
    [[nodiscard]] std::filesystem::path NotMergedPath() const;

private:
    enum class Merge { None, Done, LeftAlone };
    void Merge3(const VaultContent& base, const VaultKey& baseKey, const VaultContent& theirs,
                const VaultKey& theirKey, bool theirsAsked, SyncParty& party, SyncResult& result);
    [[nodiscard]] SyncResult Run(SyncParty& party, bool write);
    // Merges `disk` into memory; LeftAlone when it could not be (the result says why).
    Merge MergeWith(const Bytes& disk, SyncParty& party, SyncResult& result,
                    std::unique_ptr<VaultKey>& diskKey);
    void WriteNotMerged(SyncParty& party, SyncResult& result);
    // Whether the vault in memory holds all that `copy` holds; false when unsure.
    [[nodiscard]] bool HoldsAllOf(const std::filesystem::path& copy, SyncParty& party) const;
    // The vault in memory, before a merge removes most of it, to a "not merged" copy. False
    // when that could not be written.
    [[nodiscard]] bool KeepOursBeside(SyncParty& party, SyncResult& result);

    std::filesystem::path m_dataFile;
    std::filesystem::path m_backupFile;
    Engine m_engine;
    Bytes m_base;
    bool m_hasBase = false;
    std::unique_ptr<VaultKey> m_baseKey;
};

// Why a conflict copy was not merged, besides what reading it reports.
enum class CopyError {
    NotAVault = 1,  // no data file of either layout, or a damaged one
    NotOurs,        // a link, a pipe, a folder or another user's file: not opened
    OtherPassword,  // opens with another password, which was not given
};
const std::error_category& CopyErrorCategory();
std::error_code make_error_code(CopyError error);
// What the user is told when `copy` was not merged: the copy named, then why.
std::string CopyNotMergedText(const std::filesystem::path& copy, std::error_code error);

// The sync services' copies made when both devices changed a file, beside it: Syncthing's
// "NAME.sync-conflict-YYYYMMDD-HHMMSS-ID.pnd", others' "conflicted copy" or "conflict" in the
// name. Only regular files of this user; oldest name first.
struct ConflictCopies {
    // Of the data file: to merge.
    std::vector<std::filesystem::path> data;
    // Of its backup ("NAME.sync-conflict-....bak"): nothing to merge, only to remove.
    std::vector<std::filesystem::path> backup;
};
ConflictCopies FindConflictCopies(const std::filesystem::path& dataFile);

}  // namespace cofrix

template <>
struct std::is_error_code_enum<cofrix::CopyError> : std::true_type {};
