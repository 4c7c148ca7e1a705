/*
 * Checks that DeviceStore writes and reads vault files as the desktop code does, loads older
 * formats, rejects wrong passwords and leaves the existing file alone when it cannot save. Many
 * tests build a file with a desktop or legacy writer, bring it in through Open, then save and
 * compare bytes or reopen it. Open fixes the order of calls: OpenDataFile, AcceptsPassword,
 * InitCrypto, Load. A new vault has no file to open, so it goes from InitCrypto to InitNewFile and
 * then SaveData. These calls, apart from AcceptsPassword and InitNewFile, return error codes, so
 * ASSERT_FALSE around them means success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"
#include "vault/PasswordCheck.h"
#include "vault/SafeSave.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix::device {
namespace {

using test::PlainItem;

// Fails at the step where the cipher acquires its provider, so a test can follow that error out
// through InitCrypto.
class FailingProviderCipher : public DeviceCipher {
protected:
    std::error_code AcquireProvider() override {
        return std::make_error_code(std::errc::not_supported);
    }
};

// Opens the documents folder's vault the way the unlock flow does.
struct OpenedVault {
    explicit OpenedVault(const std::filesystem::path& folder) : store(folder) {}
    DeviceStore store;
    // The tree decrypts descriptions through this object's store. The lambda holds this, so an
    // OpenedVault must stay at one address; Open therefore builds it on the heap and hands out a
    // pointer.
    Vault tree{{}, [this](const DescBlock& block) {
                   return store.DecryptString(block.data(), block.size());
               }};
    bool opened = false;
    bool passwordRight = false;
    bool loaded = false;
    std::error_code loadError;
};

// Stops at the first step that fails and leaves the later flags false, so a caller can tell how
// far it came: no file to open, wrong password, or a failed load. loadError is set from Load
// alone; if InitCrypto fails, loaded is false while loadError stays empty.
std::unique_ptr<OpenedVault> Open(const std::filesystem::path& folder, std::u16string_view pwd) {
    auto vault = std::make_unique<OpenedVault>(folder);
    vault->opened = !vault->store.OpenDataFile();
    if (!vault->opened) {
        return vault;
    }
    vault->passwordRight = vault->store.AcceptsPassword(pwd);
    // The key has to be in place before Load, because the tree's callback decrypts with it.
    if (vault->passwordRight && !vault->store.InitCrypto(pwd)) {
        vault->loadError = vault->store.Load(vault->tree);
        vault->loaded = !vault->loadError;
    }
    return vault;
}

std::u16string Text(const DeviceStore& store, std::span<const std::uint8_t> block) {
    return store.DecryptString(block.data(), block.size());
}

class DeviceStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir / "CXData3.pnd"; }
    test::TempDir dir;
};

TEST_F(DeviceStoreTest, ANewVaultIsWrittenOnlyAtTheFirstSaveWithoutABackup) {
    DeviceStore store(dir.path());
    // A missing file is the expected answer for a new vault, not a fatal error; the store can
    // still be keyed and started afresh.
    EXPECT_EQ(store.OpenDataFile(), std::errc::no_such_file_or_directory);
    ASSERT_FALSE(store.InitCrypto(u"first"));
    store.InitNewFile();
    Vault tree;
    tree.InsertCategory(u"General", 0);
    EXPECT_FALSE(std::filesystem::exists(File()));

    ASSERT_FALSE(store.SaveData(tree));
    // One empty category takes 136 bytes, which with the 24 bytes before it and the 5 after it
    // makes 165.
    EXPECT_EQ(test::ReadFile(File()).size(), 165u);
    EXPECT_FALSE(std::filesystem::exists(dir / "CXData3.bak"));

    auto reopened = Open(dir.path(), u"first");
    ASSERT_TRUE(reopened->loaded);
    EXPECT_EQ(reopened->tree.CategoryName(0), u"General");
    // The two passwords differ in the case of one letter, and that is enough to be refused.
    EXPECT_FALSE(Open(dir.path(), u"First")->passwordRight);
}

TEST_F(DeviceStoreTest, BothEnginesWriteTheSameBytesApartFromDates) {
    FieldDescriptions labels;
    // Labels are set for type 3 only, which the item in the second category uses. The last one
    // holds a non-ASCII letter, so the round trip covers more than plain Latin text.
    labels[3] = FieldLabels{u"Site", u"Pass", u"When", u"", u"", u"", u"\u00fcber"};
    test::WriteDesktopVault(
        File(), u"shared",
        {{u"Bank",
          2,
          {{.description = u"Visa", .info = {u"4111", u"1234"}, .note = u"n", .type = 1}}},
         {u"Web", 7, {{.description = u"Mail \u4e2d", .type = 3, .icon = 8}}}},
        labels);
    const Bytes desktopBytes = test::ReadFile(File());

    auto vault = Open(dir.path(), u"shared");
    ASSERT_TRUE(vault->loaded);
    EXPECT_EQ(vault->tree.CategoryName(1), u"Web");
    EXPECT_EQ(vault->tree.Nodes()[1]->items[0]->description, u"Mail \u4e2d");
    EXPECT_EQ(vault->tree.Item(0, 0).noteLength, 1);
    ASSERT_TRUE(vault->store.FieldDescs()[3]);
    EXPECT_EQ((*vault->store.FieldDescs()[3])[6], u"\u00fcber");
    ASSERT_FALSE(vault->store.SaveData(vault->tree));

    // Unchanged items keep their stored date, so the files are equal byte for byte.
    EXPECT_EQ(test::ReadFile(File()), desktopBytes);
    // The backup holds what the file contained before the save, which here is the same bytes
    // again.
    EXPECT_EQ(test::ReadFile(dir / "CXData3.bak"), desktopBytes);

    auto desktop = test::LoadDesktopVault(File(), u"shared");
    ASSERT_EQ(desktop->result, LoadResult::Success);
    // Reads the saved file back with the desktop code, so agreement is shown in both directions
    // and not just by the store rereading itself.
    EXPECT_EQ(test::Decrypt(desktop->store, *desktop->tree.CategoryAt(0).items[0]->record).info[1],
              u"1234");
}

TEST_F(DeviceStoreTest, Version2FilesLoadWithClearCategoryNamesAndSaveAs350) {
    test::LegacyWriter old(200, u"v2");
    old.CategoryCount(1);
    old.Category(u"Plain name", 4, 2);
    old.Item({.description = u"with note", .info = {u"a", u"b"}, .note = u"old note", .type = 2});
    old.Item({.description = u"no note"});
    test::WriteFile(File(), old.Take());

    EXPECT_FALSE(Open(dir.path(), u"V2")->passwordRight);
    auto vault = Open(dir.path(), u"v2");
    ASSERT_TRUE(vault->loaded);
    EXPECT_EQ(vault->tree.CategoryName(0), u"Plain name");
    const ItemRecordView first = vault->tree.Item(0, 0);
    EXPECT_EQ(Text(vault->store, first.info[1]), u"b");
    // The length is in characters: "old note" has 8, and the second item, without a note, has 0.
    EXPECT_EQ(first.noteLength, 8);
    EXPECT_EQ(Text(vault->store, first.note), u"old note");
    // The item was written without a date and loads with 0 in its place.
    EXPECT_EQ(first.modifyDate, 0);
    EXPECT_EQ(vault->tree.Item(0, 1).noteLength, 0);
    // Once keyed, an old file's password is checked against the key, as the lock does.
    EXPECT_TRUE(vault->store.AcceptsPassword(u"v2"));
    EXPECT_FALSE(vault->store.AcceptsPassword(u"V2"));

    ASSERT_FALSE(vault->store.SaveData(vault->tree));
    // The saved size is the 24 and 5 bytes around the content, 136 for the category, 1102 for the
    // item with a note and 590 for the one without. The note thus costs 512 bytes, whatever its
    // length within the block.
    EXPECT_EQ(test::ReadFile(File()).size(), 24u + 136u + 1102u + 590u + 5u);
    auto desktop = test::LoadDesktopVault(File(), u"v2");
    ASSERT_EQ(desktop->result, LoadResult::Success);
    EXPECT_EQ(desktop->tree.CategoryAt(0).name, u"Plain name");
}

TEST_F(DeviceStoreTest, VersionsBelow2xEndEachItemAfterInfo7) {
    test::LegacyWriter old(150, u"pw");
    old.CategoryCount(1);
    old.Category(u"Cat", 1, 2);
    old.Item({.description = u"first", .info = {u"", u"", u"", u"", u"", u"", u"seven"}});
    old.Item({.description = u"second"});
    Bytes bytes = old.Take();
    // Pins the layout the legacy writer produced before the store reads it: 44 bytes would be
    // missing or extra unnoticed otherwise. The sum is 40 bytes of header fields, 136 for the
    // category and two items of 580, 1336 in all.
    ASSERT_EQ(bytes.size(), 4u + 32u + 4u + 136u + 2u * 580u);
    test::WriteFile(File(), bytes);

    auto vault = Open(dir.path(), u"pw");
    ASSERT_TRUE(vault->loaded);
    EXPECT_EQ(vault->tree.CategoryName(0), u"Cat");
    // The second item reads correctly only if the first was taken as exactly 580 bytes; a wrong
    // item size would shift every field after it.
    EXPECT_EQ(vault->tree.Nodes()[0]->items[1]->description, u"second");
    EXPECT_EQ(Text(vault->store, vault->tree.Item(0, 0).info[6]), u"seven");
}

TEST_F(DeviceStoreTest, TruncatedFilesFailKeepThePartialTreeAndAreNeverOverwritten) {
    test::WriteDesktopVault(File(), u"pw",
                            {{u"A", 0, {{.description = u"a1", .note = u"x"}}}, {u"B", 1, {}}});
    const Bytes whole = test::ReadFile(File());
    // Tries each length up to 40 bytes, where the fields before the first category lie, and then
    // every eleventh length, which keeps the number of loads small.
    for (std::size_t cut = 0; cut < whole.size(); cut += (cut < 40 ? 1 : 11)) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        test::WriteFile(File(), part);
        auto vault = Open(dir.path(), u"pw");
        ASSERT_FALSE(vault->loaded) << cut;
        // Where the cut left too little for the password to be accepted, Load never ran and there
        // is no load error to check.
        if (vault->passwordRight) {
            EXPECT_EQ(vault->loadError, std::errc::no_message_available);
        }
        // SaveData reports no error here, yet the next check shows that it wrote nothing. A caller
        // cannot take a clear result after a failed load as proof of a new file.
        EXPECT_FALSE(vault->store.SaveData(vault->tree));
        ASSERT_EQ(test::ReadFile(File()), part) << cut;
    }
}

TEST_F(DeviceStoreTest, ProviderFailureIsPassedOnAndLeavesNoCipher) {
    DeviceStore store(dir.path());
    // The factory has to be set before InitCrypto, which is where the store makes its cipher.
    store.SetCipherFactory([] { return std::make_unique<FailingProviderCipher>(); });
    EXPECT_EQ(store.InitCrypto(u"pw"), std::errc::not_supported);
    EXPECT_EQ(store.Cipher(), nullptr);

    DeviceCipher never;
    // Releasing a cipher that was never opened must be harmless, and encrypting with it must give
    // an error instead of leaving the block silently in clear.
    never.Release();
    Bytes block(8, 0);
    EXPECT_EQ(never.Encrypt(block.data(), block.size()), std::errc::operation_not_permitted);
}

TEST_F(DeviceStoreTest, CipherContextMatchesTheDesktopCipher) {
    DeviceCipher cipher;
    ASSERT_FALSE(cipher.Open(u"Same"));
    EXPECT_EQ(cipher.GetHashValue(), HashPassword(u"Same"));
    EXPECT_EQ(*DeviceCipher::HashPassword(u"Same"), HashPassword(u"Same"));

    const FieldCipher desktop(u"Same");
    // Both buffers start as the same 8 bytes of UTF-16 text, padded with zeros to 64, so that any
    // difference afterwards comes from the ciphers.
    Bytes a = ToUtf16Le(u"text"), b = a;
    a.resize(64, 0), b.resize(64, 0);
    ASSERT_FALSE(cipher.Encrypt(a.data(), a.size()));
    desktop.Crypt(b);
    EXPECT_EQ(a, b);
    ASSERT_FALSE(cipher.Decrypt(a.data(), a.size()));
    // Decrypts the block that the desktop cipher encrypted, to show that each side can read the
    // other's output.
    ASSERT_FALSE(cipher.Decrypt(b.data(), b.size()));
    EXPECT_EQ(a, b);
}

TEST_F(DeviceStoreTest, ChangedPasswordIsTheOnlyOneAcceptedAfterwards) {
    test::WriteDesktopVault(File(), u"old", {{u"A", 0, {{.description = u"item"}}}});
    auto vault = Open(dir.path(), u"old");
    ASSERT_TRUE(vault->loaded);

    // Re-encrypt every block with a store keyed for the new password, then switch.
    DeviceStore rekey(dir.path());
    ASSERT_FALSE(rekey.InitCrypto(u"new"));
    DataItem& record = *vault->tree.Nodes()[0]->items[0]->record;
    Bytes desc(kDescLen);
    // Text reads through vault->store, so this loop of decrypting and sealing again has to finish
    // while that store still holds the old key. Info numbers run from 1 to kNumInfoFields, not
    // from 0.
    ASSERT_TRUE(rekey.EncryptString(Text(vault->store, *record.Desc()), kDescLen, desc.data()));
    record.SetDesc(desc);
    for (int number = 1; number <= kNumInfoFields; ++number) {
        Bytes info(kInfoLen);
        const std::u16string text = Text(vault->store, *record.Info(number));
        ASSERT_TRUE(rekey.EncryptString(text, kInfoLen, info.data()));
        record.SetInfo(number, info);
    }
    // Switches the store's own key and hash; the test has already replaced the record's blocks
    // itself, so the save writes blocks that match the new password.
    ASSERT_FALSE(vault->store.ChangePassword(u"new"));
    EXPECT_EQ(vault->store.PwdHash(), HashPassword(u"new"));
    EXPECT_TRUE(vault->store.AcceptsPassword(u"new"));
    EXPECT_FALSE(vault->store.AcceptsPassword(u"old"));
    ASSERT_FALSE(vault->store.SaveData(vault->tree));

    EXPECT_FALSE(Open(dir.path(), u"old")->passwordRight);
    auto reopened = Open(dir.path(), u"new");
    ASSERT_TRUE(reopened->loaded);
    EXPECT_EQ(reopened->tree.Nodes()[0]->items[0]->description, u"item");
}

// Keys made for the new password, or the password alone: either way a new salt.
TEST_F(DeviceStoreTest, AProtectedVaultsNewPasswordSealsItUnderANewSalt) {
    for (const bool keysGiven : {true, false}) {
        SCOPED_TRACE(keysGiven ? "ChangeKey" : "ChangePassword");
        test::TempDir folder;
        const auto file = folder / "CXData3.pnd";
        test::WriteDesktopVault(file, *test::ProtectedKey(u"old"), {{u"A", 0, {}}});
        auto vault = Open(folder.path(), u"old");
        ASSERT_TRUE(vault->loaded);
        const Bytes before = test::ReadFile(file);

        const auto newKey = test::ProtectedKey(u"new");
        // A clone goes to the store because newKey is needed again below, to check the saved file.
        ASSERT_FALSE(keysGiven ? vault->store.ChangeKey(newKey->Clone())
                               : vault->store.ChangePassword(u"new"));
        ASSERT_TRUE(vault->store.IsProtected());
        EXPECT_TRUE(vault->store.AcceptsPassword(u"new"));
        EXPECT_FALSE(vault->store.AcceptsPassword(u"old"));
        ASSERT_FALSE(vault->store.SaveData(vault->tree));

        const Bytes after = test::ReadFile(file);
        ASSERT_TRUE(IsProtectedFile(after));
        // Only in this pass does the store's key come from newKey, so only here can newKey's
        // envelope be expected to verify the file.
        if (keysGiven) {
            EXPECT_TRUE(newKey->Envelope()->Verifies(after));
        }
        // Compares the 16 bytes at offsets 28 to 43. They must differ, or the save would have kept
        // the old file's salt.
        EXPECT_FALSE(std::equal(before.begin() + 28, before.begin() + 44, after.begin() + 28));
        EXPECT_FALSE(Open(folder.path(), u"old")->passwordRight);
        auto reopened = Open(folder.path(), u"new");
        ASSERT_TRUE(reopened->loaded);
        EXPECT_TRUE(reopened->store.IsProtected());
        EXPECT_EQ(reopened->tree.CategoryName(0), u"A");
    }
}

TEST_F(DeviceStoreTest, TheDataFileIsLockedWhileItIsRead) {
    test::WriteDesktopVault(File(), u"pw", {{u"A", 0, {}}});
    DeviceStore first(dir.path());
    ASSERT_FALSE(first.OpenDataFile());
    // The first store is still alive and has not loaded, so its hold on the file lasts while the
    // second one tries.
    DeviceStore second(dir.path());
    const std::error_code error = second.OpenDataFile();
    EXPECT_TRUE(error);
    // The error must not look like a missing file, since that is the answer that stands for a new
    // vault.
    EXPECT_NE(error, std::errc::no_such_file_or_directory);
}

TEST_F(DeviceStoreTest, SaveFailuresAndABackupNotRefreshedNameTheirFile) {
    DeviceStore store(dir.path());
    ASSERT_FALSE(store.InitCrypto(u"pw"));
    store.InitNewFile();
    Vault tree;
    tree.InsertCategory(u"General", 0);
    ASSERT_FALSE(store.SaveData(tree));
    EXPECT_TRUE(store.LastWarnings().empty());

    // Something else holds the backup's name: the save goes on, and says so.
    const auto backup = dir / "CXData3.bak";
    // A directory cannot be replaced by a backup file, so refreshing fails with EISDIR while the
    // vault itself can still be written.
    std::filesystem::create_directory(backup);
    tree.InsertCategory(u"Second", 1);
    ASSERT_FALSE(store.SaveData(tree));
    EXPECT_FALSE(store.LastFailure());
    ASSERT_EQ(store.LastWarnings().size(), 1u);
    EXPECT_EQ(
        store.LastWarnings()[0],
        (FileProblem{FileProblem::Step::BackupRefresh, backup, {EISDIR, std::system_category()}}));
    // The second category was saved despite the warning: 165 + 136 = 301 bytes.
    EXPECT_EQ(test::ReadFile(File()).size(), 165u + 136u);

    ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
    tree.InsertCategory(u"Third", 2);
    EXPECT_EQ(store.SaveData(tree), FileError::ReadOnly);
    EXPECT_EQ(store.LastFailure(),
              (FileProblem{FileProblem::Step::Save, File(), FileError::ReadOnly}));
    // The size is still 301 although the tree now has three categories, so the refused save left
    // the file as it was.
    EXPECT_EQ(test::ReadFile(File()).size(), 165u + 136u);
}

}  // namespace
}  // namespace cofrix::device
