/*
 * Runs real saves in a temporary folder and disturbs them at chosen moments: another device's file
 * arrives, a rename or a sync fails, the process ends. A Seam puts a test function in place of a
 * step of the save for one scope and restores the former one afterwards. These functions are plain
 * pointers without captures, so they share variables at namespace level with the tests, which must
 * set them before the save starts. The tests then look at the folder itself, comparing bytes,
 * names, inodes and link counts, because a save that fails must leave the file and its backup as
 * they were.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"
#include "vault/FolderLock.h"
#include "vault/SafeSave.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

namespace fs = std::filesystem;

// Hidden files and subfolders are listed too, so a temporary file left behind by a save shows up
// in the comparison.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::set<std::u16string> CategoriesOf(const fs::path& file) {
    std::set<std::u16string> names;
    const auto vault = test::LoadDesktopVault(file, u"pw");
    for (const auto& category : vault->tree.Nodes()) {
        names.insert(category->name);
    }
    return names;
}

// The link itself is looked at, not what it points to, and 0 stands for a file that is not there.
// Comparing inodes tells a file that was left alone from one written anew with the same bytes.
ino_t InodeOf(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Puts a seam in place for one scope.
template <typename Call>
class Seam {
public:
    // Setting the new function returns the one it replaces, which is kept for the destructor.
    // Seams can therefore be nested, and a test that leaves early through an assertion still puts
    // the former function back.
    Seam(Call (*set)(Call), Call call) : m_set(set), m_previous(set(call)) {}
    ~Seam() { m_set(m_previous); }
    // A copy would restore the former function a second time, possibly while another seam is in
    // place.
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

private:
    Call (*m_set)(Call);
    Call m_previous;
};

class SafeSaveTest : public ::testing::Test {
protected:
    fs::path File() const { return dir / "CXData3.pnd"; }
    fs::path Backup() const { return BackupPathFor(File()); }

    // A fresh vault of one category; with `linkedIn`, the data file is a link to it in
    // another folder. Returns the real file.
    fs::path StartOver(bool linkedIn) {
        fs::remove_all(dir / "real");
        // This may be a link whose target has just been deleted. The removal takes the link
        // itself, and a name that does not exist is no error, so the first round works as well.
        fs::remove(File());
        fs::remove(Backup());
        fs::create_directory(dir / "real");
        const fs::path real = linkedIn ? dir / "real" / "CXData3.pnd" : File();
        test::WriteDesktopVault(real, u"pw", {{u"A", 0, {}}});
        if (linkedIn) {
            fs::create_symlink(real, File());
        }
        return real;
    }

    // A later version of the data file, as another device writes it: "D" added.
    fs::path MakeDelivery() {
        fs::create_directory(dir / "other");
        const fs::path other = dir / "other" / "CXData3.pnd";
        // The data file must exist already. The copy shares its content and password, so a later
        // merge can tell that "D" was added and the rest is common.
        fs::copy_file(File(), other);
        auto device = test::LoadDesktopVault(other, u"pw");
        device->tree.InsertCategory(u"D", 2);
        // This save also leaves the version without "D" as the backup in the other folder, and the
        // merge test uses that backup to start each round afresh.
        EXPECT_TRUE(device->store.SaveData(device->tree));
        return other;
    }

    test::TempDir dir;
};

// What the sync service renames into place while a save writes: a fresh copy each time.
fs::path delivered;
int deliveries = 0;
int deliveriesWanted = 0;

void Deliver(const fs::path& target) {
    // A save that finds the file changed tries again and comes through here once more. With one
    // delivery wanted, the second try goes undisturbed; with 100, every try meets a new file.
    if (deliveries >= deliveriesWanted) {
        return;
    }
    ++deliveries;
    const fs::path incoming = target.parent_path() / ".syncthing.CXData3.pnd.tmp";
    // The original is copied, not moved, so it is still there for the next delivery and for
    // comparing afterwards.
    fs::copy_file(delivered, incoming, fs::copy_options::overwrite_existing);
    fs::rename(incoming, target);
}

// The same delivery in the instant between the check and the swap that puts ours in place.
int DeliverThenRename(const char* from, const char* to, unsigned flags) {
    // Only the swap of two files is preceded by a delivery. By then the check has passed, so the
    // save can notice the newcomer only by looking at what the swap brought out.
    if ((flags & RENAME_EXCHANGE) != 0) {
        Deliver(to);
    }
    return flags == 0 ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

TEST_F(SafeSaveTest, ADeliveryDuringASaveIsMergedNotOverwritten) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    delivered = MakeDelivery();
    // The two rounds cover both sides of the check: a delivery before it is found by the check,
    // and one after it only through the swap.
    for (const bool beforeTheCheck : {true, false}) {
        SCOPED_TRACE(beforeTheCheck);
        // The backup in the other folder is the vault before "D" was added, so each round starts
        // with "A" alone on disk.
        fs::copy_file(dir / "other" / "CXData3.bak", File(), fs::copy_options::overwrite_existing);
        fs::remove(Backup());
        auto vault = test::LoadDesktopVault(File(), u"pw");
        vault->tree.InsertCategory(u"B", 1);
        deliveries = 0;
        deliveriesWanted = 1;
        bool saved = false;
        {
            // Only one of the two seams is wanted in a round, but whichever it is has to last for
            // the whole save. An optional allows both and removes the seam at the end of the
            // block.
            std::optional<Seam<BeforeReplaceCall>> hook;
            std::optional<Seam<RenameCall>> rename;
            if (beforeTheCheck) {
                hook.emplace(&SetBeforeReplaceForTests, &Deliver);
            } else {
                rename.emplace(&SetRenameForTests, &DeliverThenRename);
            }
            saved = vault->store.SaveData(vault->tree);
        }
        ASSERT_EQ(deliveries, 1);
        EXPECT_TRUE(saved);
        EXPECT_TRUE(vault->sink.shown.empty());
        EXPECT_EQ(CategoriesOf(File()), (std::set<std::u16string>{u"A", u"B", u"D"}));
        // The backup is the delivered file, the one the merged save replaced.
        EXPECT_EQ(test::ReadFile(Backup()), test::ReadFile(delivered));
        // A second link would mean that the data file shares its content with another name, and a
        // write in place through one would change the other.
        EXPECT_EQ(fs::hard_link_count(File()), 1u);
        EXPECT_EQ(NamesIn(dir.path()),
                  (std::set<std::string>{"CXData3.pnd", "CXData3.bak", "other"}));
    }
}

TEST_F(SafeSaveTest, ASaveThatKeepsMeetingDeliveriesGivesUpWithoutOverwriting) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    delivered = MakeDelivery();
    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"B", 1);
    deliveries = 0;
    deliveriesWanted = 100;
    bool saved = true;
    {
        const Seam<BeforeReplaceCall> seam(&SetBeforeReplaceForTests, &Deliver);
        saved = vault->store.SaveData(vault->tree);
    }
    EXPECT_FALSE(saved);
    // The hook ran four times, once for each try, before the save gave up. The limit of 100 was
    // never reached, so it is the save that sets this number.
    EXPECT_EQ(deliveries, 4);
    EXPECT_EQ(test::ReadFile(File()), test::ReadFile(delivered));
    ASSERT_EQ(vault->sink.shown.size(), 1u);
    EXPECT_EQ(vault->sink.shown[0].problem,
              (FileProblem{FileProblem::Step::Save, File(), FileError::Changed}));

    // Once the deliveries stop, the next save point writes all.
    ASSERT_TRUE(vault->store.SaveData(vault->tree));
    EXPECT_EQ(CategoriesOf(File()), (std::set<std::u16string>{u"A", u"B", u"D"}));
}

TEST_F(SafeSaveTest, ADataFileThatAppearsDuringTheFirstSaveIsNotOverwritten) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    delivered = MakeDelivery();
    const Bytes delivery = test::ReadFile(delivered);
    fs::remove(File());
    deliveries = 0;
    deliveriesWanted = 1;
    const Seam<BeforeReplaceCall> seam(&SetBeforeReplaceForTests, &Deliver);
    const Bytes ours{1, 2, 3};
    // The replacement is called directly, without the store's merging and retrying, so its own
    // answer is seen. The missing identity says that no data file was known, and one that has
    // turned up meanwhile must count as a change.
    const DataFileReplacement replaced = ReplaceDataFile(File(), Backup(), ours, {}, std::nullopt);
    EXPECT_EQ(replaced.error, FileError::Changed);
    EXPECT_EQ(test::ReadFile(File()), delivery);
    EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"CXData3.pnd", "other"}));
}

fs::path otherWriter;
std::error_code otherWritersLock;

void TryTheOtherWritersLock(const fs::path&) {
    // The wait is zero because this runs inside the save that holds the lock, on the same thread.
    // Waiting for the lock here could only run out, as the save cannot go on until the hook
    // returns.
    const FolderLock lock(LockFolderFor(otherWriter), std::chrono::milliseconds(0));
    otherWritersLock = lock.Error();
}

TEST_F(SafeSaveTest, WritersThroughALinkAndThroughTheRealPathTakeTurns) {
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "link");
    const fs::path real = dir / "real" / "CXData3.pnd";
    const fs::path link = dir / "link" / "CXData3.pnd";
    test::WriteDesktopVault(real, u"pw", {{u"A", 0, {}}});
    fs::create_symlink(real, link);
    // The lock belongs to the folder of the real file, whichever path a writer uses. With a lock
    // in each path's own folder, the two writers would not see each other.
    EXPECT_TRUE(fs::equivalent(LockFolderFor(link), dir / "real"));

    // While a save through the link runs, a writer through the real path waits.
    auto throughLink = test::LoadDesktopVault(link, u"pw");
    auto throughReal = test::LoadDesktopVault(real, u"pw");
    throughLink->tree.InsertCategory(u"L", 1);
    throughReal->tree.InsertCategory(u"R", 1);
    otherWriter = real;
    // A cleared error would mean that the lock was obtained, so the check after the save also
    // fails if the hook never ran.
    otherWritersLock.clear();
    {
        const Seam<BeforeReplaceCall> seam(&SetBeforeReplaceForTests, &TryTheOtherWritersLock);
        ASSERT_TRUE(throughLink->store.SaveData(throughLink->tree));
    }
    EXPECT_EQ(otherWritersLock, std::errc::operation_would_block);
    ASSERT_TRUE(throughReal->store.SaveData(throughReal->tree));
    // Reading through the link shows that it is still a link. Had the first save put a plain file
    // in its place, "R", which was saved through the real path, would be missing here.
    EXPECT_EQ(CategoriesOf(link), (std::set<std::u16string>{u"A", u"L", u"R"}));
}

// Fails whatever would put a new data file in place.
int FailRenameOver(const char* from, const char* to, unsigned flags) {
    // Only renames onto the data file fail. Others go through, so whatever the save does with its
    // backup really happens and has to be undone.
    if (fs::path(to).filename() == "CXData3.pnd") {
        errno = EIO;
        return -1;
    }
    return flags == 0 ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

TEST_F(SafeSaveTest, AFailedReplacementLeavesTheOldBackupAndNoExtraLink) {
    fs::create_directory(dir / "real");
    const struct {
        const char* name;
        bool linkedIn;  // the data file is a link into another folder
    } cases[] = {{"same folder", false}, {"linked in", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path real = StartOver(c.linkedIn);
        auto vault = test::LoadDesktopVault(File(), u"pw");
        vault->tree.InsertCategory(u"B", 1);
        // This first save is meant to succeed: it creates the backup that the failed save below
        // must not disturb.
        ASSERT_TRUE(vault->store.SaveData(vault->tree));
        const Bytes before = test::ReadFile(real);
        const Bytes oldBackup = test::ReadFile(Backup());
        const ino_t oldBackupInode = InodeOf(Backup());
        const std::set<std::string> namesBefore = NamesIn(dir.path());

        vault->tree.InsertCategory(u"C", 1);
        bool saved = true;
        {
            const Seam<RenameCall> seam(&SetRenameForTests, &FailRenameOver);
            saved = vault->store.SaveData(vault->tree);
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(vault->sink.shown.size(), 1u);
        EXPECT_EQ(vault->sink.shown[0].problem,
                  (FileProblem{FileProblem::Step::Save, File(), {EIO, std::system_category()}}));
        EXPECT_EQ(test::ReadFile(real), before);
        EXPECT_EQ(test::ReadFile(Backup()), oldBackup);
        // Equal bytes alone would also fit a backup that was removed and written again. The same
        // inode shows that the old one was kept or put back.
        EXPECT_EQ(InodeOf(Backup()), oldBackupInode);
        // A backup made as a hard link raises the count of the data file to 2, so a count of 1
        // shows that the failed save took its link away again.
        EXPECT_EQ(fs::hard_link_count(real), 1u);
        EXPECT_EQ(fs::hard_link_count(Backup()), 1u);
        EXPECT_EQ(NamesIn(dir.path()), namesBefore);
        EXPECT_EQ(NamesIn(dir / "real").size(), c.linkedIn ? 1u : 0u);
    }
}

// Leaving this way runs no destructors and no cleanup, as with a killed process. The exit code 0
// tells the parent that the save got this far; a save that ran to its end gives 1.
void KillTheSave(const fs::path&) {
    ::_exit(0);
}

TEST_F(SafeSaveTest, ASaveKilledBeforeItsNewFileIsNamedLeavesNothingBehind) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"B", 1);
    const Bytes before = test::ReadFile(File());
    const std::set<std::string> namesBefore = NamesIn(dir.path());

    // The child has its own copy of the vault in memory but works on the same folder, so the
    // parent can look at what the child left there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetBeforeReplaceForTests(&KillTheSave);
        (void)vault->store.SaveData(vault->tree);
        ::_exit(1);  // not killed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The new file had no name when the child ended, so the system freed it with the process and
    // there is nothing to clean up.
    EXPECT_EQ(NamesIn(dir.path()), namesBefore);
    EXPECT_EQ(test::ReadFile(File()), before);
}

int refusal = 0;

int RefuseUnnamedFiles(const char*, int, unsigned) {
    errno = refusal;
    return -1;
}

TEST_F(SafeSaveTest, WhereUnnamedFilesAreRefusedANamedOneIsUsed) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    // What file systems without O_TMPFILE answer, and what kernels that predate it do.
    for (const int error : {EOPNOTSUPP, EISDIR, EINVAL}) {
        SCOPED_TRACE(error);
        refusal = error;
        const Bytes before = test::ReadFile(File());
        // The name ends in the last digit of the error number, so each round adds a category of
        // its own: 95, 21 and 22 on common Linux systems give B5, B1 and B2. Distinct names are
        // needed because the set is compared by size below.
        vault->tree.InsertCategory(u"B" + std::u16string(1, u'0' + error % 10), 1);
        bool saved = false;
        {
            const Seam<UnnamedFileCall> seam(&SetUnnamedFileForTests, &RefuseUnnamedFiles);
            saved = vault->store.SaveData(vault->tree);
        }
        EXPECT_TRUE(saved);
        EXPECT_TRUE(vault->sink.shown.empty());
        // Each round's backup is the file that the round before it wrote, so the fallback keeps
        // backups just as the usual way does.
        EXPECT_EQ(test::ReadFile(Backup()), before);
        EXPECT_EQ(CategoriesOf(File()).size(), vault->tree.Nodes().size());
        EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"CXData3.pnd", "CXData3.bak"}));
    }
    // Any other refusal is a failure of its own.
    refusal = EACCES;
    const Seam<UnnamedFileCall> seam(&SetUnnamedFileForTests, &RefuseUnnamedFiles);
    // Missing permission is no sign that unnamed files are unsupported, so the error is passed on
    // and no named file is tried.
    EXPECT_EQ(ReplaceFileAtomically(dir / "x", std::vector<std::uint8_t>{1}),
              std::errc::permission_denied);
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST_F(SafeSaveTest, AVaultTooLargeToOpenAgainIsNeverWritten) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"B", 1);
    ASSERT_TRUE(vault->store.SaveData(vault->tree));
    const Bytes before = test::ReadFile(File());
    const Bytes oldBackup = test::ReadFile(Backup());

    for (int i = 0; i < 10; ++i) {
        vault->tree.InsertCategory(u"filler", 1);
    }
    bool saved = true;
    {
        // The limit lies just above the size of the file on disk, so that file still fits under it
        // while the vault with ten more categories does not.
        const std::uintmax_t previous = SetSaveLimitForTests(before.size() + 136);
        saved = vault->store.SaveData(vault->tree);
        // The limit is put back before the first assertion, since one that ended the test early
        // would leave it in force for the tests that follow.
        SetSaveLimitForTests(previous);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(vault->sink.shown.size(), 1u);
    EXPECT_EQ(vault->sink.shown[0].problem,
              (FileProblem{FileProblem::Step::Save, File(), FileError::TooLarge}));
    EXPECT_EQ(test::ReadFile(File()), before);
    EXPECT_EQ(test::ReadFile(Backup()), oldBackup);
    EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"CXData3.pnd", "CXData3.bak"}));
    // The vault in memory is kept as it was, for a save once items are removed.
    EXPECT_EQ(vault->tree.Nodes().size(), 12u);
    ASSERT_TRUE(vault->store.SaveData(vault->tree));
    EXPECT_EQ(test::LoadDesktopVault(File(), u"pw")->tree.Nodes().size(), 12u);
}

TEST_F(SafeSaveTest, AVaultTooLargeForItsNotMergedCopyWritesNoCopy) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"B", 1);
    // Another password on disk, which nobody gives: ours would go to a copy.
    test::WriteDesktopVault(dir / "new.pnd", u"other", {{u"X", 0, {}}});
    // The file is replaced after the vault was loaded, so the save meets content that its key does
    // not open.
    fs::rename(dir / "new.pnd", File());
    const Bytes onDisk = test::ReadFile(File());
    const std::set<std::string> namesBefore = NamesIn(dir.path());

    const std::uintmax_t previous = SetSaveLimitForTests(64);
    (void)vault->store.SaveData(vault->tree);
    SetSaveLimitForTests(previous);
    EXPECT_EQ(test::ReadFile(File()), onDisk);
    // No new name means that the size limit holds for the copy as well as for the data file.
    EXPECT_EQ(NamesIn(dir.path()), namesBefore);
}

TEST_F(SafeSaveTest, TheHandheldSaysWhyASaveWasRefused) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    delivered = MakeDelivery();
    const Bytes delivery = test::ReadFile(delivered);
    device::DeviceStore store(dir.path());
    Vault tree;
    ASSERT_FALSE(store.OpenDataFile());
    ASSERT_FALSE(store.InitCrypto(u"pw"));
    ASSERT_FALSE(store.Load(tree));
    const Bytes before = test::ReadFile(File());

    const std::uintmax_t previous = SetSaveLimitForTests(64);
    // The handheld's SaveData is true when it failed; the reason is then read from LastFailure.
    EXPECT_TRUE(store.SaveData(tree));
    SetSaveLimitForTests(previous);
    EXPECT_EQ(store.LastFailure(),
              (FileProblem{FileProblem::Step::Save, File(), FileError::TooLarge}));
    EXPECT_EQ(test::ReadFile(File()), before);

    deliveries = 0;
    deliveriesWanted = 100;
    {
        const Seam<BeforeReplaceCall> seam(&SetBeforeReplaceForTests, &Deliver);
        EXPECT_TRUE(store.SaveData(tree));
    }
    // The later failure has taken the place of the earlier one, so LastFailure speaks of the most
    // recent save.
    EXPECT_EQ(store.LastFailure(),
              (FileProblem{FileProblem::Step::Save, File(), FileError::Changed}));
    EXPECT_EQ(test::ReadFile(File()), delivery);
}

// Fails the sync of one folder, found by its inode.
ino_t failingFolder = 0;
int syncs = 0;

int FailOneFolder(int fd) {
    ++syncs;
    struct stat info {};
    // The function is given an open descriptor and no path, so the folder is recognised by its
    // inode. Other folders are really synced.
    if (::fstat(fd, &info) == 0 && info.st_ino == failingFolder) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// This is the answer for a link across file systems, and it makes the save copy the backup instead
// of linking it.
int FailLinks(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

TEST_F(SafeSaveTest, AFolderNotSyncedIsReportedUnderTheFileItHolds) {
    const struct {
        const char* name;
        bool linkedIn;     // the data file is a link into another folder
        bool copyBackup;   // no hard link can be made
        bool backupFails;  // the backup's folder fails, else the data file's
        int folderSyncs;
        bool underBackup;
    } cases[] = {
        {"linked backup", false, false, false, 1, false},
        {"copied backup", false, true, false, 1, false},
        {"data file linked in, its folder", true, false, false, 2, false},
        {"data file linked in, the backup's folder", true, false, true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path real = StartOver(c.linkedIn);
        auto vault = test::LoadDesktopVault(File(), u"pw");
        vault->tree.InsertCategory(u"B", 1);
        // For a linked data file the two folders differ and the failure can hit either one.
        // Without a link both are the same folder, which is why those cases expect a single sync.
        failingFolder = InodeOf(c.backupFails ? dir.path() : real.parent_path());
        syncs = 0;
        bool saved = false;
        {
            const Seam<FolderSyncCall> sync(&SetFolderSyncForTests, &FailOneFolder);
            std::optional<Seam<HardLinkCall>> link;
            if (c.copyBackup) {
                link.emplace(&SetHardLinkForTests, &FailLinks);
            }
            saved = vault->store.SaveData(vault->tree);
        }
        // A folder that was not synced does not undo the save: the new file is in place, and the
        // user is only told that it may not outlast a crash.
        EXPECT_TRUE(saved);
        EXPECT_EQ(syncs, c.folderSyncs);
        ASSERT_EQ(vault->sink.shown.size(), 1u);
        EXPECT_EQ(vault->sink.shown[0].problem,
                  (FileProblem{FileProblem::Step::FolderSync, c.underBackup ? Backup() : File(),
                               FileError::FolderNotSynced}));
        EXPECT_EQ(CategoriesOf(File()).size(), 2u);
        EXPECT_EQ(test::ReadFile(Backup()).empty(), false);
    }
}

TEST_F(SafeSaveTest, AFileIsComparedWithWhatWasKnownWhileItIsRead) {
    // Over several reads' worth, so that a difference can come after equal pieces.
    Bytes known(200'000);
    for (std::size_t i = 0; i < known.size(); ++i) {
        // The second term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte
        // 256 is 1792 + 1, which is 1 in eight bits. A piece compared at the wrong offset would
        // therefore differ.
        known[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    auto changedAt = [&](std::size_t at) {
        Bytes bytes = known;
        bytes[at] ^= 0xff;
        return bytes;
    };
    // All the known bytes match here and the difference is only that the file goes on, so the
    // comparison must not stop as equal where the known content ends.
    Bytes longer = known;
    longer.insert(longer.end(), {1, 2, 3});
    const struct {
        const char* name;
        Bytes known;
        Bytes file;
        bool same;
    } cases[] = {
        {"the same", known, known, true},
        {"first byte changed", known, changedAt(0), false},
        {"changed after equal pieces", known, changedAt(150'000), false},
        {"last byte changed", known, changedAt(known.size() - 1), false},
        {"ends early", known, Bytes(known.begin(), known.begin() + 100'000), false},
        {"grown", known, longer, false},
        {"emptied", known, {}, false},
        {"both empty", {}, {}, true},
        {"a file where nothing was known", {}, known, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(File(), c.file);
        // Both results start out wrong on purpose, one with a stray byte and the other with the
        // opposite of the expected answer, so a call that leaves either untouched fails.
        Bytes content{9};
        bool same = !c.same;
        FileIdentity identity;
        ASSERT_FALSE(ReadWholeFileUnlessSame(File(), c.known, content, same, &identity));
        EXPECT_EQ(same, c.same);
        // Nothing is copied of a file that holds what was known.
        EXPECT_EQ(content, c.same ? Bytes{} : c.file);
        // The size is that of the whole file, even when the first byte already differs.
        EXPECT_EQ(identity.size, c.file.size());
    }
    Bytes content{9};
    bool same = true;
    EXPECT_EQ(ReadWholeFileUnlessSame(dir / "missing", known, content, same),
              std::errc::no_such_file_or_directory);
    // A file that cannot be read is never taken for unchanged, and the stray byte is cleared, so a
    // caller cannot mistake old content for the file's.
    EXPECT_FALSE(same);
    EXPECT_TRUE(content.empty());
}

TEST_F(SafeSaveTest, AnEditInPlaceOfTheSameSizeIsMergedNotOverwritten) {
    const test::PlainItem item{.description = u"x", .modifyDate = 1};
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {item}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"C", 1);
    // Another writer rewrites the file in place: same inode, same size, "A" renamed "B".
    const fs::path other = dir / "other.pnd";
    test::WriteDesktopVault(other, u"pw", {{u"B", 0, {item}}});
    const Bytes edit = test::ReadFile(other);
    // The two names are equally long and the item is the same, so the size gives no hint of the
    // edit. Together with the unchanged inode, this leaves the save to notice it by other means.
    ASSERT_EQ(edit.size(), fs::file_size(File()));
    const ino_t inode = InodeOf(File());
    {
        // This mode writes over the existing bytes without creating a new file, so the inode
        // stays. Closing the file before the save matters too, as it flushes what was written.
        std::FILE* file = std::fopen(File().c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::fwrite(edit.data(), 1, edit.size(), file), edit.size());
        EXPECT_EQ(std::fclose(file), 0);
    }
    ASSERT_EQ(InodeOf(File()), inode);
    ASSERT_TRUE(vault->store.SaveData(vault->tree));
    // "A" is absent because the edited file no longer has it: it was there at the load, so the
    // merge takes it as removed by the other writer and keeps only "B" and the new "C".
    EXPECT_EQ(CategoriesOf(File()), (std::set<std::u16string>{u"B", u"C"}));
    EXPECT_EQ(test::ReadFile(Backup()), edit);
}

}  // namespace
}  // namespace cofrix
