/*
 * Runs whole vault files through write, load, change and save in a temporary folder, and checks
 * both the bytes on disk and what is reported. A fixture writes a file, Load raises the password
 * check and then the category and item events that fill a tree, and SaveData turns the tree back
 * into a file, keeping the previous one as the backup. Failing links, failing folder syncs and a
 * full disk are provoked through test hooks and a resource limit; these hold for the whole
 * process, so they are put back before the results are checked.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"
#include "vault/SafeSave.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

using test::PlainCategory;
using test::PlainItem;

// The texts exactly fill their blocks: 64 characters in 128 bytes, 32 in 64 and 256 in 512, so no
// room is left for a terminating zero. The seven info texts differ, from '1' repeated to '7'
// repeated, so swapped blocks would show.
PlainItem FullItem() {
    PlainItem item;
    item.description = std::u16string(64, u'D');
    for (std::size_t i = 0; i < 7; ++i) {
        item.info[i] = std::u16string(32, static_cast<char16_t>(u'1' + i));
    }
    item.note = std::u16string(256, u'\u4e2d');
    item.type = 4;
    item.icon = 45;
    return item;
}

class DataStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir / "CXData3.pnd"; }
    test::TempDir dir;
};

TEST_F(DataStoreTest, EmptyCategoryVaultHasTheDocumentedSize) {
    test::WriteDesktopVault(File(), u"pw", {{u"General", 0, {}}});
    const Bytes bytes = test::ReadFile(File());
    // 4 bytes of version, 16 of password hash, 4 of category count, 136 for the category and 5
    // label flags make 165.
    ASSERT_EQ(bytes.size(), 165u);
    BinaryReader in(bytes);
    EXPECT_EQ(in.ReadInt32(), 350);
    Bytes hash(16);
    in.ReadBytes(hash);
    const PasswordHash expected = HashPassword(u"pw");
    EXPECT_EQ(hash, Bytes(expected.begin(), expected.end()));
    EXPECT_EQ(in.ReadInt32(), 1);
    // The five field-description entries are the last five bytes, all "default labels".
    EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), Bytes(5, 1));
}

TEST_F(DataStoreTest, CustomLabelsTakeAFlagAndSevenBlocks) {
    FieldDescriptions labels;
    // Only entry 2 differs from the defaults. Its flag byte takes the place of the default one, so
    // the file grows by the blocks alone: 7 x 64 = 448. The last label fills its 32 characters,
    // while the others leave padding that has to be dropped on reading.
    labels[2] = FieldLabels{u"A", u"B", u"C", u"D", u"E", u"F", std::u16string(32, u'G')};
    test::WriteDesktopVault(File(), u"pw", {{u"General", 0, {}}}, labels);
    EXPECT_EQ(test::ReadFile(File()).size(), 165u + 448u);

    auto vault = test::LoadDesktopVault(File(), u"pw");
    ASSERT_EQ(vault->result, LoadResult::Success);
    const auto& read = vault->store.GetFieldDescriptions();
    EXPECT_FALSE(read[0]);
    ASSERT_TRUE(read[2]);
    EXPECT_EQ(*read[2], *labels[2]);
}

TEST_F(DataStoreTest, TextsAtFullCapacityRoundTrip) {
    test::WriteDesktopVault(File(), u"pw", {{std::u16string(64, u'C'), 17, {FullItem(), {}}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    ASSERT_EQ(vault->result, LoadResult::Success);
    const auto& category = vault->tree.CategoryAt(0);
    EXPECT_EQ(category.name, std::u16string(64, u'C'));
    EXPECT_EQ(category.icon, 17);
    const PlainItem read = test::Decrypt(vault->store, *category.items.at(0)->record);
    const PlainItem full = FullItem();
    EXPECT_EQ(read.description, full.description);
    EXPECT_EQ(read.info, full.info);
    EXPECT_EQ(read.note, full.note);
    EXPECT_EQ(read.type, 4);
    EXPECT_EQ(read.icon, 45);
    EXPECT_EQ(category.items.at(1)->record->GetNoteLength(), 0);
    // The empty second item's fields are encrypted zeros, never zero bytes.
    EXPECT_NE(*category.items.at(1)->record->Info(3), InfoBlock{});
}

TEST_F(DataStoreTest, LoadRaisesEventsInFileOrderToEverySubscriber) {
    test::WriteDesktopVault(File(), u"pw",
                            {{u"Zeta", 1, {{.description = u"z1"}, {.description = u"z2"}}},
                             {u"Alpha", 2, {{.description = u"a1"}}}});
    test::RecordingSink sink;
    DataStore store(File(), sink);
    std::vector<std::string> seen;
    store.CheckPassword.Add([&](DataStore&, CheckPasswordEventArgs& e) {
        seen.push_back("check " + std::to_string(e.Version) + " " +
                       std::to_string(e.Password.size()));
        // The handler decides: it admits the load without comparing anything, and supplies the
        // password. The item handler below already decrypts, so the key has to be ready before the
        // first item event.
        e.CheckPassed = true;
        e.Pwd = u"pw";
    });
    store.LoadCategory.Add([&](DataStore&, CategoryEventArgs& e) {
        seen.push_back("category " + std::string(e.Name.begin(), e.Name.end()));
    });
    store.LoadItem.Add([&](DataStore& s, ItemEventArgs& e) {
        const auto text = s.DecryptString(*e.AItem->Desc());
        seen.push_back("item " + std::string(text.begin(), text.end()));
    });
    store.LoadItem.Add([&](DataStore&, ItemEventArgs&) { seen.push_back("second"); });

    ASSERT_EQ(store.Load(), LoadResult::Success);
    const std::vector<std::string> expected{"check 350 16",   "category Zeta", "item z1",
                                            "second",         "item z2",       "second",
                                            "category Alpha", "item a1",       "second"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(store.GetPasswordHash(), HashPassword(u"pw"));
}

TEST_F(DataStoreTest, RefusedLoadsReadNoCategoryAndNeverSave) {
    test::WriteDesktopVault(File(), u"pw", {{u"General", 0, {{.description = u"x"}}}});
    const Bytes original = test::ReadFile(File());

    auto wrong = test::LoadDesktopVault(File(), u"PW");
    EXPECT_EQ(wrong->result, LoadResult::AuthenticationFailed);
    EXPECT_TRUE(wrong->tree.Nodes().empty());
    // SaveData returns true although nothing is written: after a refused load there is nothing it
    // may save, and that is not reported as a failure.
    EXPECT_TRUE(wrong->store.SaveData(wrong->tree));

    test::RecordingSink sink;
    DataStore unsubscribed(File(), sink);
    // With no subscriber to check the password, the load is refused, not let through.
    EXPECT_EQ(unsubscribed.Load(), LoadResult::AuthenticationFailed);

    EXPECT_EQ(test::ReadFile(File()), original);
    EXPECT_FALSE(std::filesystem::exists(BackupPathFor(File())));
}

TEST_F(DataStoreTest, MissingFileAndOldVersionsAreReported) {
    auto missing = test::LoadDesktopVault(File(), u"pw");
    EXPECT_EQ(missing->result, LoadResult::Failed);
    ASSERT_EQ(missing->sink.shown.size(), 1u);
    EXPECT_EQ(missing->sink.shown[0].text, "No such file or directory");

    // These versions are turned away before the password is asked for and without a message, so
    // the result alone tells the caller. Zero and negative numbers count as too old.
    for (std::int32_t version : {299, 200, 0, -5}) {
        BinaryWriter out;
        out.WriteInt32(version);
        out.WriteBytes(Bytes(40, 0));
        test::WriteFile(File(), out.Take());
        auto old = test::LoadDesktopVault(File(), u"pw");
        EXPECT_EQ(old->result, LoadResult::VersionNotSupported) << version;
        EXPECT_EQ(old->passwordPrompts, 0);
        EXPECT_TRUE(old->sink.shown.empty());
    }
}

TEST_F(DataStoreTest, AKeyAskedForBeforeTheLoadOpensWhatWasReadWithoutReadingAgain) {
    test::WriteDesktopVault(File(), u"pw", {{u"Read", 0, {}}});
    test::RecordingSink sink;
    DataStore store(File(), sink);
    ASSERT_EQ(store.ReadDataFile(), LoadResult::Success);
    // The key is made from what has already been read, so it can be ready before Load is called.
    std::unique_ptr<VaultKey> key = store.LoadRequest().Unlock(u"pw");
    ASSERT_TRUE(key);
    // Replaced between the read and the load: the load goes on from what was read.
    test::WriteDesktopVault(File(), u"other", {{u"Later", 0, {}}});
    // Only the key is handed over: neither CheckPassed nor Pwd is set, and the load still
    // succeeds. The handler moves the key out, so it can serve one load.
    store.CheckPassword.Add(
        [&key](DataStore&, CheckPasswordEventArgs& e) { e.Key = std::move(key); });
    Vault tree;
    // Attached before Load, since the tree is filled while the load runs.
    tree.Attach(store);
    ASSERT_EQ(store.Load(), LoadResult::Success);
    ASSERT_EQ(tree.Nodes().size(), 1u);
    EXPECT_EQ(tree.CategoryAt(0).name, u"Read");
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(DataStoreTest, TruncatedFilesFailWithoutCrashAndAreNeverOverwritten) {
    test::WriteDesktopVault(
        File(), u"pw",
        {{u"One", 0, {{.description = u"a", .note = u"n"}}}, {u"Two", 3, {{.description = u"b"}}}},
        {std::nullopt, FieldLabels{u"1", u"2", u"3", u"4", u"5", u"6", u"7"}});
    const Bytes whole = test::ReadFile(File());
    // Each length up to 40 is tried, which covers the 24-byte header and the start of the first
    // category, then each seventh. The whole file has 2441 bytes (24 + 2 x 136 + 1102 + 590 +
    // 453), so the last cut, 2434, falls inside the custom labels.
    for (std::size_t cut = 0; cut < whole.size(); cut += (cut < 40 ? 1 : 7)) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        test::WriteFile(File(), part);
        auto vault = test::LoadDesktopVault(File(), u"pw");
        ASSERT_EQ(vault->result, LoadResult::Failed) << cut;
        ASSERT_EQ(vault->sink.shown.size(), 1u);
        EXPECT_EQ(vault->sink.shown[0].text, "Unable to read beyond the end of the stream.");
        EXPECT_TRUE(vault->store.SaveData(vault->tree));
        ASSERT_EQ(test::ReadFile(File()), part) << cut;
    }
}

TEST_F(DataStoreTest, CountsBelowOneMeanNoneAndTrailingBytesAreIgnored) {
    test::WriteDesktopVault(File(), u"pw", {});
    Bytes bytes = test::ReadFile(File());
    // The category count follows the 4-byte version and the 16-byte hash. All bits set is -1 as a
    // signed 32-bit number; read as unsigned it would ask for over four billion categories.
    bytes[20] = 0xFF, bytes[21] = 0xFF, bytes[22] = 0xFF, bytes[23] = 0xFF;  // count -1
    bytes.push_back(0xAB);
    test::WriteFile(File(), bytes);
    auto vault = test::LoadDesktopVault(File(), u"pw");
    EXPECT_EQ(vault->result, LoadResult::Success);
    EXPECT_TRUE(vault->tree.Nodes().empty());
}

ino_t InodeOf(const std::filesystem::path& file) {
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link gives its own inode and not its target's.
    // 0 stands for a name that can't be looked up.
    return ::lstat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool NoTemporariesIn(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".cxdsav", 0) == 0) {
            return false;
        }
    }
    return true;
}

TEST_F(DataStoreTest, SavingKeepsTheBackupOneStepBehindAsTheOldFileItself) {
    auto model = test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    EXPECT_FALSE(std::filesystem::exists(BackupPathFor(File())));
    auto vault = test::LoadDesktopVault(File(), u"pw");
    // Two saves, because the second has to replace a backup that already exists: after B the
    // backup holds A alone, after C it holds A and B. The data file goes from 165 to 301 to 437
    // bytes.
    for (const char16_t* name : {u"B", u"C"}) {
        SCOPED_TRACE(std::string(name, name + 1));
        const Bytes before = test::ReadFile(File());
        const ino_t oldFile = InodeOf(File());
        vault->tree.InsertCategory(name, 1);
        ASSERT_TRUE(vault->store.SaveData(vault->tree));
        EXPECT_EQ(test::ReadFile(BackupPathFor(File())), before);
        EXPECT_EQ(test::ReadFile(File()).size(), before.size() + 136);
        // Linked, not copied: the new file took a new inode and the old one is the backup.
        EXPECT_EQ(InodeOf(BackupPathFor(File())), oldFile);
        EXPECT_NE(InodeOf(File()), oldFile);

        struct stat info {};
        ASSERT_EQ(::stat(File().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // One name each: neither the link made for the backup nor a temporary name is left on
        // either file.
        EXPECT_EQ(info.st_nlink, 1u);
        ASSERT_EQ(::stat(BackupPathFor(File()).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_TRUE(NoTemporariesIn(dir.path()));
    }
}

TEST_F(DataStoreTest, WhereNoLinkCanBeMadeTheBackupIsACopy) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    // FAT, a data file linked in from another file system, a full link count, no links at all.
    static int failure = 0;
    for (const int error : {EPERM, EXDEV, EMLINK, ENOTSUP}) {
        SCOPED_TRACE(error);
        failure = error;
        const Bytes before = test::ReadFile(File());
        vault->tree.InsertCategory(u"B", 1);
        // The hook captures nothing and so takes the error to report from the static variable
        // above. Returning -1 with errno set is how link itself fails.
        const HardLinkCall previous = SetHardLinkForTests([](const char*, const char*) {
            errno = failure;
            return -1;
        });
        const bool saved = vault->store.SaveData(vault->tree);
        // Restored before the checks: a failed ASSERT leaves the test at once and would leave the
        // failing hook in place for the tests after it.
        SetHardLinkForTests(previous);

        EXPECT_TRUE(saved);
        EXPECT_TRUE(vault->sink.shown.empty());
        EXPECT_EQ(test::ReadFile(BackupPathFor(File())), before);
        EXPECT_EQ(test::ReadFile(File()).size(), before.size() + 136);
        struct stat info {};
        ASSERT_EQ(::stat(BackupPathFor(File()).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_TRUE(NoTemporariesIn(dir.path()));
    }
}

TEST_F(DataStoreTest, ABackupTakesTheBytesReadEvenIfTheDataFileWasReplacedSince) {
    test::WriteFile(File(), {1, 2, 3});
    // Mode 0600 on both files leaves identity as the only reason not to link: with another mode
    // the backup would be copied anyway.
    ASSERT_EQ(::chmod(File().c_str(), 0600), 0);
    Bytes read;
    FileIdentity identity;
    // The identity is recorded together with the bytes, so it can tell later whether the name
    // still stands for the file they came from.
    ASSERT_FALSE(ReadWholeFile(File(), read, &identity));
    // Another writer replaces the file between the read and the backup.
    test::WriteFile(dir / "other", {4, 5, 6});
    ASSERT_EQ(::chmod((dir / "other").c_str(), 0600), 0);
    std::filesystem::rename(dir / "other", File());

    // Linking File() now would back up {4, 5, 6}, which the caller never read, so the bytes in
    // hand are written out instead.
    EXPECT_FALSE(RefreshBackup(File(), BackupPathFor(File()), read, identity));
    EXPECT_EQ(test::ReadFile(BackupPathFor(File())), Bytes({1, 2, 3}));
    EXPECT_NE(InodeOf(BackupPathFor(File())), InodeOf(File()));
    EXPECT_TRUE(NoTemporariesIn(dir.path()));
}

TEST_F(DataStoreTest, ADataFileThatIsALinkIsWrittenThrough) {
    const auto real = dir / "real.pnd";
    test::WriteDesktopVault(real, u"pw", {{u"A", 0, {}}});
    // The save has to replace real.pnd and leave the link in place. Replacing the link would split
    // the vault in two, with the new content under the link's name and the old content still in
    // real.pnd.
    std::filesystem::create_symlink(real, File());
    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"B", 1);
    ASSERT_TRUE(vault->store.SaveData(vault->tree));
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    EXPECT_EQ(test::ReadFile(real).size(), 165u + 136u);
}

TEST_F(DataStoreTest, AFailedSaveLeavesTheDataFileAsItWas) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    const Bytes before = test::ReadFile(File());
    auto vault = test::LoadDesktopVault(File(), u"pw");
    // 200 categories of 136 bytes bring the new file to 165 + 27200 = 27365 bytes, well past the
    // 4096 set below.
    for (int i = 0; i < 200; ++i) {
        vault->tree.InsertCategory(u"filler", 1);
    }

    // A disk that fills: the new file cannot grow past a limit the old one fits in.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Past the limit the system sends SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered: without privileges a lowered hard limit could not be raised
    // again.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved_ok = vault->store.SaveData(vault->tree);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved_ok);
    ASSERT_FALSE(vault->sink.shown.empty());
    EXPECT_EQ(vault->sink.shown.back().problem,
              (FileProblem{FileProblem::Step::Save, File(), {EFBIG, std::system_category()}}));
    EXPECT_EQ(test::ReadFile(File()), before);
    // The backup is named only once the data file is replaced: the fixture's save made none.
    EXPECT_FALSE(std::filesystem::exists(BackupPathFor(File())));
    EXPECT_EQ(std::filesystem::hard_link_count(File()), 1u);
    EXPECT_TRUE(NoTemporariesIn(dir.path()));
}

TEST_F(DataStoreTest, ABackupThatIsALinkIsReplacedAndWhatItNamesIsLeftAlone) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    const Bytes first = test::ReadFile(File());
    const auto elsewhere = dir / "elsewhere.txt";
    test::WriteFile(elsewhere, {'k', 'e', 'e', 'p'});
    // Unlike the data file, which is written through a link, the backup's name must be replaced:
    // following it would overwrite a file that has nothing to do with the vault.
    std::filesystem::create_symlink(elsewhere, BackupPathFor(File()));

    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"B", 1);
    ASSERT_TRUE(vault->store.SaveData(vault->tree));
    EXPECT_TRUE(vault->sink.shown.empty());
    EXPECT_EQ(test::ReadFile(elsewhere), Bytes({'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::is_symlink(BackupPathFor(File())));
    EXPECT_EQ(test::ReadFile(BackupPathFor(File())), first);
}

TEST_F(DataStoreTest, ASaveKeepsTheDataFilesModeAndNeverReplacesAReadOnlyOne) {
    for (const ::mode_t mode : {0600, 0640, 0644, 0400, 0444}) {
        SCOPED_TRACE(mode);
        // Each round starts without a backup. From the second round on, the fixture writes over
        // the last round's file and so makes one, which the read-only rounds need: they stat the
        // backup after a save that was refused. A read-only mode therefore can't come first in the
        // list.
        std::filesystem::remove(BackupPathFor(File()));
        test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
        ASSERT_EQ(::chmod(File().c_str(), mode), 0);
        const Bytes before = test::ReadFile(File());
        const Bytes oldBackup = test::ReadFile(BackupPathFor(File()));
        auto vault = test::LoadDesktopVault(File(), u"pw");
        vault->tree.InsertCategory(u"B", 1);
        // The owner's write bit decides. Replacing a file by renaming needs rights on the folder
        // and not on the file, so the system alone wouldn't stop it.
        const bool readOnly = (mode & S_IWUSR) == 0;

        EXPECT_EQ(vault->store.SaveData(vault->tree), !readOnly);
        struct stat info {};
        ASSERT_EQ(::stat(File().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode);
        // A link would share the data file's mode: the backup is copied unless that is 0600.
        ASSERT_EQ(::stat(BackupPathFor(File()).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // A refused save leaves the backup alone.
        EXPECT_EQ(test::ReadFile(BackupPathFor(File())), readOnly ? oldBackup : before);
        if (!readOnly) {
            EXPECT_TRUE(vault->sink.shown.empty());
            continue;
        }
        EXPECT_EQ(test::ReadFile(File()), before);
        ASSERT_EQ(vault->sink.shown.size(), 1u);
        EXPECT_EQ(vault->sink.shown[0].problem,
                  (FileProblem{FileProblem::Step::Save, File(), FileError::ReadOnly}));
        // The change waits in memory for the next save point.
        ASSERT_EQ(::chmod(File().c_str(), mode | S_IWUSR), 0);
        ASSERT_TRUE(vault->store.SaveData(vault->tree));
        EXPECT_EQ(test::LoadDesktopVault(File(), u"pw")->tree.Nodes().size(), 2u);
    }
}

TEST_F(DataStoreTest, AFolderThatCannotBeSyncedIsReportedButTheSaveStands) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"B", 1);
    // By the time the folder is synced the new file already has its name, so SaveData returns true
    // and the error is only reported.
    const FolderSyncCall previous = SetFolderSyncForTests([](int) {
        errno = EIO;
        return -1;
    });
    const bool saved = vault->store.SaveData(vault->tree);
    SetFolderSyncForTests(previous);

    EXPECT_TRUE(saved);
    // The linked backup shares the data file's folder, whose one sync is reported once.
    ASSERT_EQ(vault->sink.shown.size(), 1u);
    EXPECT_EQ(vault->sink.shown[0].problem,
              (FileProblem{FileProblem::Step::FolderSync, File(), FileError::FolderNotSynced}));
    EXPECT_EQ(test::LoadDesktopVault(File(), u"pw")->tree.Nodes().size(), 2u);
}

int folderSyncs = 0;

TEST_F(DataStoreTest, ASaveWithALinkedBackupSyncsTheFolderOnce) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    auto vault = test::LoadDesktopVault(File(), u"pw");
    vault->tree.InsertCategory(u"B", 1);
    folderSyncs = 0;
    const FolderSyncCall previous = SetFolderSyncForTests([](int fd) {
        ++folderSyncs;
        return ::fsync(fd);
    });
    const bool saved = vault->store.SaveData(vault->tree);
    SetFolderSyncForTests(previous);

    EXPECT_TRUE(saved);
    EXPECT_EQ(folderSyncs, 1);
    EXPECT_EQ(std::filesystem::hard_link_count(File()), 1u);
    EXPECT_EQ(test::LoadDesktopVault(File(), u"pw")->tree.Nodes().size(), 2u);
}

TEST_F(DataStoreTest, ASaveRemovesOnlyOurOwnStaleTemporaryFiles) {
    namespace fs = std::filesystem;
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Writes a file last changed either now or an hour ago: age is what separates a leftover from
    // a save still under way.
    auto place = [&](const std::string& name, bool stale) {
        test::WriteFile(dir / name, {1, 2, 3});
        if (stale) {
            fs::last_write_time(dir / name, hourAgo);
        }
        return dir / name;
    };
    // A full match: the prefix, six letters or digits, and old enough.
    const auto stale = place(".cxdsavAb3dE9", true);
    // Each entry misses one condition: too new, five characters after the prefix, seven, a
    // character that is no letter or digit, or the prefix not at the start.
    const auto kept = {
        place(".cxdsavXy7wQ2", false),  // a save that may still be running
        place(".cxdsavAb3dE", true),    // not our name
        place(".cxdsavAb3dE9x", true),     place(".cxdsav-b3dE9", true),
        place("notes.cxdsavAb3dE9", true),
    };
    fs::create_directory(dir / ".cxdsavFolder");
    fs::create_symlink(stale, dir / ".cxdsavLink01");
    const auto foreign = place(".cxdsavOther1", true);
    // Giving a file to another user takes root's rights. Otherwise the file stays our own and
    // nothing is claimed about it at the end.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::lchown(foreign.c_str(), 4242, 4242), 0);
    }

    auto vault = test::LoadDesktopVault(File(), u"pw");
    ASSERT_TRUE(vault->store.SaveData(vault->tree));
    EXPECT_FALSE(fs::exists(stale));
    for (const auto& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::is_directory(dir / ".cxdsavFolder"));
    // The link's target is gone by now, so exists() would say false; is_symlink looks at the link
    // itself.
    EXPECT_TRUE(fs::is_symlink(dir / ".cxdsavLink01"));
    if (root) {
        EXPECT_TRUE(fs::exists(foreign));
    }
}

TEST_F(DataStoreTest, OnlyRegularFilesOfAVaultsSizeAreRead) {
    namespace fs = std::filesystem;
    const auto fifo = dir / "fifo.pnd";
    // Opening a FIFO for reading normally waits for a writer. None comes here, so an ordinary open
    // would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = dir / "huge.pnd";
    test::WriteFile(huge, {});
    fs::resize_file(huge, kMaxFileSize + 1);  // sparse: nothing is written
    const struct {
        fs::path file;
        std::error_code error;
    } cases[] = {
        {"/dev/zero", FileError::NotRegularFile},
        {fifo, FileError::NotRegularFile},
        {dir.path(), FileError::NotRegularFile},
        {huge, FileError::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Starts non-empty so that the check below sees it being emptied.
        Bytes content{1};
        EXPECT_EQ(ReadWholeFile(c.file, content), c.error);
        EXPECT_TRUE(content.empty());
        auto vault = test::LoadDesktopVault(c.file, u"pw");
        EXPECT_EQ(vault->result, LoadResult::Failed);
        ASSERT_EQ(vault->sink.shown.size(), 1u);
        EXPECT_EQ(vault->sink.shown[0].text, c.error.message());
    }
}

// As a signed 16-bit number such a length is negative: 0x8000 is -32768 and 0xFFFF is -1. Taken as
// that, the item could pass for one without a note, and a save could drop its 512-byte block. Both
// engines must instead cut the length to kNoteCharLen and keep the text.
TEST_F(DataStoreTest, ANoteLengthOf0x8000OrMoreReadsAlikeInBothEnginesAndResavesWhole) {
    struct Read {
        std::u16string description, note;
        std::int32_t noteLength;
        bool operator==(const Read&) const = default;
    };
    // Loads with one engine, optionally saving it back at once.
    auto load = [&](Engine engine, bool save) {
        std::vector<Read> items;
        if (engine == Engine::Desktop) {
            auto vault = test::LoadDesktopVault(File(), u"pw");
            EXPECT_EQ(vault->result, LoadResult::Success);
            for (const auto& item : vault->tree.CategoryAt(0).items) {
                const PlainItem plain = test::Decrypt(vault->store, *item->record);
                items.push_back({plain.description, plain.note, item->record->GetNoteLength()});
            }
            EXPECT_TRUE(!save || vault->store.SaveData(vault->tree));
            return items;
        }
        // This store is given the folder, so File() must have the name it looks for there.
        device::DeviceStore store(dir.path());
        Vault tree;
        EXPECT_FALSE(store.OpenDataFile());
        EXPECT_FALSE(store.InitCrypto(u"pw"));
        EXPECT_FALSE(store.Load(tree));
        for (int i = 0; i < tree.ItemCount(0); ++i) {
            const ItemRecordView item = tree.Item(0, i);
            items.push_back({store.DecryptString(item.desc.data(), item.desc.size()),
                             store.DecryptString(item.note.data(), item.note.size()),
                             item.noteLength});
        }
        // The sense is reversed because this SaveData returns an error, false on success, where
        // the desktop one returns true.
        EXPECT_TRUE(!save || !store.SaveData(tree));
        return items;
    };
    // The first length is the cap, not the 3 of its text. The second item shows that reading went
    // on at the right place after the first.
    const std::vector<Read> expected = {{u"first", u"abc", std::int32_t{kNoteCharLen}},
                                        {u"second", u"xyz", 3}};
    // The first item's note length, after the header, the category and the item's fields.
    const std::size_t at =
        4 + kHashLen + 4 + (kDescLen + 8) + kDescLen + 4 + kNumInfoFields * kInfoLen;
    for (const std::uint16_t length : {0x8000, 0x9000, 0xFFFF}) {
        for (const Engine writer : {Engine::Desktop, Engine::Device}) {
            SCOPED_TRACE(testing::Message() << length << " resaved by " << int(writer));
            test::WriteDesktopVault(File(), u"pw",
                                    {{u"A",
                                      0,
                                      {{.description = u"first", .note = u"abc"},
                                       {.description = u"second", .note = u"xyz"}}}});
            Bytes bytes = test::ReadFile(File());
            // With the sizes filled in, at = 4 + 16 + 4 + 136 + 128 + 4 + 448 = 740. The 3 is the
            // length of "abc" and confirms the offset before the length is overwritten.
            ASSERT_EQ(bytes.at(at), 3);
            // Low byte first: 0x9000 is stored as 00 90.
            bytes[at] = static_cast<std::uint8_t>(length & 0xFF);
            bytes[at + 1] = static_cast<std::uint8_t>(length >> 8);
            test::WriteFile(File(), bytes);

            EXPECT_EQ(load(Engine::Desktop, false), expected);
            EXPECT_EQ(load(Engine::Device, false), expected);
            EXPECT_EQ(load(writer, true), expected);
            EXPECT_EQ(load(Engine::Desktop, false), expected);
            EXPECT_EQ(load(Engine::Device, false), expected);
        }
    }
}

TEST_F(DataStoreTest, ANodeWithoutARecordIsReportedAsCorruptAndNothingIsWritten) {
    Vault broken;
    broken.InsertItem(broken.InsertCategory(u"A", 0), nullptr);
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    const Bytes before = test::ReadFile(File());
    auto vault = test::LoadDesktopVault(File(), u"pw");
    // Returns true although nothing is written; the corruption is told through the sink alone.
    EXPECT_TRUE(vault->store.SaveData(broken));
    EXPECT_EQ(vault->sink.corruptReports, 1);
    EXPECT_EQ(test::ReadFile(File()), before);
}

TEST_F(DataStoreTest, Version300FilesLoadWithTheCheckWordAndSaveAs350) {
    test::LegacyWriter old(300, u"Old pass");
    old.CategoryCount(1);
    old.Category(u"Cards", 5, 2);
    PlainItem withNote = FullItem();
    withNote.note = u"remember me";
    old.Item(withNote, 133'000'000'000'000'000LL);
    old.Item({.description = u"bare", .type = 2, .icon = 3});
    test::WriteFile(File(), old.Take());

    // Differs in one capital letter: the password check is case-sensitive for this version too.
    EXPECT_EQ(test::LoadDesktopVault(File(), u"old pass")->result,
              LoadResult::AuthenticationFailed);

    auto vault = test::LoadDesktopVault(File(), u"Old pass");
    ASSERT_EQ(vault->result, LoadResult::Success);
    const auto& items = vault->tree.CategoryAt(0).items;
    const PlainItem read = test::Decrypt(vault->store, *items.at(0)->record);
    EXPECT_EQ(read.description, withNote.description);
    EXPECT_EQ(read.info, withNote.info);
    EXPECT_EQ(read.note, u"remember me");
    EXPECT_EQ(items.at(0)->record->GetNoteLength(), 11);
    EXPECT_EQ(items.at(0)->record->ModifyDate, 133'000'000'000'000'000LL);
    EXPECT_EQ(items.at(1)->record->GetNoteLength(), 0);
    // The older file brings no labels of its own, so each entry stays at its default.
    for (const auto& labels : vault->store.GetFieldDescriptions()) {
        EXPECT_FALSE(labels);
    }

    ASSERT_TRUE(vault->store.SaveData(vault->tree));
    const Bytes saved = test::ReadFile(File());
    // Header with count, the category, the item with a note, the one without, and five default
    // label flags: 1857 bytes, the same layout as for a vault that began as version 350.
    EXPECT_EQ(saved.size(), 24u + 136u + 1102u + 590u + 5u);
    auto reopened = test::LoadDesktopVault(File(), u"Old pass");
    ASSERT_EQ(reopened->result, LoadResult::Success);
    EXPECT_EQ(reopened->store.Version(), 350);
    EXPECT_EQ(
        test::Decrypt(reopened->store, *reopened->tree.CategoryAt(0).items.at(0)->record).note,
        u"remember me");
}

}  // namespace
}  // namespace cofrix
