// Both stores on protected vaults: each reads what the other writes, a save seals under the
// key held, merges never step down to the old format, and a locked vault holds no keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "device/store/DeviceStore.h"
#include "device/store/ItemRecord.h"
#include "support/TempDir.h"
#include "vault/SafeSave.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

using test::PlainCategory;
using test::PlainItem;

const std::filesystem::path kFixtures = COFRIX_VAULT_FIXTURES;
constexpr char16_t kPassword[] = u"pw";

PlainItem Item(std::u16string description) {
    // A fixed date: the same item written twice is the same record.
    return {.description = std::move(description), .note = u"n", .modifyDate = 1};
}

// Deliveries are built from this list too, with the same fixed dates, so a merge finds Visa and
// PIN on both sides as equal records and keeps one of each.
const std::vector<PlainCategory> kShared = {{u"Bank", 1, {Item(u"Visa"), Item(u"PIN")}}};

// The caller gets a copy, so kShared stays the common ancestor of both sides. With(u"Theirs")
// holds Visa, PIN and Theirs; merged with a vault that added Ours, it must come to exactly four
// items.
std::vector<PlainCategory> With(std::u16string added) {
    std::vector<PlainCategory> vault = kShared;
    vault[0].items.push_back(Item(std::move(added)));
    return vault;
}

// What another device puts in the folder: a whole file, renamed into place.
void Deliver(const std::filesystem::path& file, const VaultKey& key,
             const std::vector<PlainCategory>& vault) {
    // The temporary lies in the same folder as its target, so the rename stays within one file
    // system and replaces the data file in one step. A store reading the folder never meets a half
    // written file.
    const auto temporary = file.parent_path() / ".delivered.tmp";
    test::WriteDesktopVault(temporary, key, vault);
    std::filesystem::rename(temporary, file);
}

// This key has no envelope: it is made from the password's hash alone, with no salt. A file
// written with it is in the old format, and SealedUnder is false for it.
std::unique_ptr<VaultKey> OldKey(std::u16string_view password) {
    return std::make_unique<VaultKey>(HashPassword(password));
}

// Every item's description, category first, sorted; nothing when the file does not load.
std::vector<std::u16string> Contents(const test::LoadedDesktopVault& vault) {
    std::vector<std::u16string> all;
    for (const auto& category : vault.tree.Nodes()) {
        for (const auto& item : category->items) {
            all.push_back(category->name + u"/" + vault.store.DecryptString(*item->record->Desc()));
        }
    }
    // A merge may place items in another order than the test names them, so both sides of a
    // comparison are sorted. Repeats are kept: an item merged in twice shows up twice and fails
    // the test.
    std::sort(all.begin(), all.end());
    return all;
}

// Loading the file afresh from its password checks what reached the disk, apart from whatever the
// store that saved it still has in memory.
std::vector<std::u16string> Contents(const std::filesystem::path& file) {
    auto vault = test::LoadDesktopVault(file, kPassword);
    EXPECT_EQ(vault->result, LoadResult::Success);
    return Contents(*vault);
}

// The result has the form and order that Contents gives, so callers may name the items in any
// order: Visa, PIN becomes "Bank/PIN", "Bank/Visa".
std::vector<std::u16string> Listed(std::initializer_list<const char16_t*> items) {
    std::vector<std::u16string> all;
    for (const char16_t* item : items) {
        all.push_back(std::u16string(u"Bank/") + item);
    }
    std::sort(all.begin(), all.end());
    return all;
}

// The envelope is tested before it is used because a key of the old kind has none. Verifies then
// ties the file to this very key; the format check alone would also pass a file sealed under
// another salt.
bool SealedUnder(const Bytes& file, const VaultKey& key) {
    return IsProtectedFile(file) && key.Envelope() && key.Envelope()->Verifies(file);
}

// The handheld engine as its unlock flow drives it; asks for another file's password through
// its host.
struct DeviceSide : device::DeviceSyncHost {
    DeviceSide(const std::filesystem::path& folder, std::u16string_view password,
               std::u16string_view filePassword = u"")
        : store(folder), typed(filePassword) {
        // The store keeps a pointer to this object as its host, so a DeviceSide has to stay where
        // it was built for as long as the store is in use.
        store.SetSyncHost(this);
        // The steps depend on each other in this order, and the first to fail ends the chain with
        // loaded still false. OpenDataFile, InitCrypto and Load return something that is true on
        // failure, hence the negations; AcceptsPassword is true on success.
        loaded = !store.OpenDataFile() && store.AcceptsPassword(password) &&
                 !store.InitCrypto(password) && !store.Load(tree);
    }
    // The count goes up before the password is tried, so a refused answer counts as a prompt as
    // well. The password is handed over only once the store's own check has accepted it; otherwise
    // the host answers with nothing.
    std::optional<std::u16string> AskFilePassword(
        const std::function<bool(std::u16string_view)>& accepts) override {
        ++prompts;
        return accepts(typed) ? std::optional(typed) : std::nullopt;
    }
    void Synced(const SyncResult& result) override { synced.push_back(result.outcome); }

    device::DeviceStore store;
    Vault tree;
    std::u16string typed;
    bool loaded = false;
    int prompts = 0;
    std::vector<SyncResult::Outcome> synced;
};

// Adds an item to the handheld's first category, encrypted with its block key.
void AddItem(DeviceSide& side, std::u16string_view description) {
    device::ItemRecord record;
    // The description is encrypted straight into the record's fixed field, which needs the store
    // to be keyed already. A failed assertion leaves only this helper, not the calling test, and
    // the item is then missing from the contents compared later.
    ASSERT_TRUE(side.store.EncryptString(description, record.mDesc.size(), record.mDesc.data()));
    record.ModifyDate = 1;
    side.tree.InsertItem(side.tree.CategoryAt(0), std::make_shared<DataItem>(std::move(record)),
                         std::u16string(description));
}

void AddItem(test::LoadedDesktopVault& side, std::u16string_view description) {
    side.tree.InsertItem(side.tree.CategoryAt(0),
                         test::MakeItem(side.store, Item(std::u16string(description))));
}

class ProtectedStoreTest : public ::testing::Test {
protected:
    // The handheld store is given only the folder and finds the file by this name, so both engines
    // work on the same file.
    std::filesystem::path File() const { return dir / "CXData3.pnd"; }
    test::TempDir dir;
    // Each call of ProtectedKey makes a salt of its own, even for the same password. Tests that
    // check which key sealed a file must therefore compare with this one object and not make the
    // key again.
    std::unique_ptr<VaultKey> key = test::ProtectedKey(kPassword);
};

TEST_F(ProtectedStoreTest, EachEngineLoadsWhatTheOtherWrote) {
    test::WriteDesktopVault(File(), *key, kShared);

    DeviceSide device(dir.path(), kPassword);
    ASSERT_TRUE(device.loaded);
    EXPECT_TRUE(device.store.IsProtected());
    EXPECT_EQ(device.store.Version(), kProtectedVersion);
    AddItem(device, u"Amex");
    // The two engines report in opposite ways: the handheld's SaveData is true when it failed, the
    // desktop's is true when it succeeded.
    ASSERT_FALSE(device.store.SaveData(device.tree));
    EXPECT_TRUE(SealedUnder(test::ReadFile(File()), *key));

    // Loading by password instead of by the key object makes the desktop derive the key from the
    // salt the handheld wrote, so a lost or altered salt would show here.
    auto desktop = test::LoadDesktopVault(File(), kPassword);
    ASSERT_EQ(desktop->result, LoadResult::Success);
    EXPECT_EQ(desktop->store.Version(), kProtectedVersion);
    EXPECT_EQ(Contents(*desktop), Listed({u"Visa", u"PIN", u"Amex"}));

    // A new vault of the handheld is protected from its first save.
    test::TempDir other;
    device::DeviceStore fresh(other.path());
    // The key is taken before the new file is set up and saved. There is no data file in this
    // folder yet, so the format of the first save can come only from the key.
    ASSERT_FALSE(fresh.TakeKey(test::ProtectedKey(kPassword)));
    fresh.InitNewFile();
    Vault tree;
    tree.InsertCategory(u"Bank", 1);
    ASSERT_FALSE(fresh.SaveData(tree));
    EXPECT_TRUE(IsProtectedFile(test::ReadFile(other / "CXData3.pnd")));
    EXPECT_EQ(test::LoadDesktopVault(other / "CXData3.pnd", kPassword)->result,
              LoadResult::Success);
}

// K stays in memory: every save seals under the same salt and key, with a new nonce.
TEST_F(ProtectedStoreTest, SavingSealsUnderTheKeyHeldWithANewNonce) {
    test::WriteDesktopVault(File(), *key, kShared);
    // The desktop is handed the key itself while the handheld derives it from the password. Both
    // must end up sealing under the same one.
    auto desktop = test::LoadDesktopVault(File(), *key);
    ASSERT_EQ(desktop->result, LoadResult::Success);
    DeviceSide device(dir.path(), kPassword);
    ASSERT_TRUE(device.loaded);

    // The wrappers bring both engines to one meaning, true for saved, so the loop can treat them
    // alike.
    const std::function<bool()> saves[] = {[&] { return desktop->store.SaveData(desktop->tree); },
                                           [&] { return !device.store.SaveData(device.tree); }};
    for (const auto& save : saves) {
        // The file is read again in each pass, so the handheld's save is compared with what the
        // desktop has just written, not with the first file.
        const Bytes before = test::ReadFile(File());
        ASSERT_TRUE(save());
        const Bytes after = test::ReadFile(File());
        EXPECT_TRUE(SealedUnder(after, *key));
        // The first 44 bytes, which include the salt, must stay as they were. The 24 bytes from 44
        // to 67 are the nonce and must differ. As neither tree was changed, this also shows that a
        // save without edits still writes a new file.
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 44, after.begin()));
        EXPECT_FALSE(std::equal(before.begin() + 44, before.begin() + 68, after.begin() + 44));
    }
}

TEST_F(ProtectedStoreTest, AnOldFileOnDiskMergesIntoAProtectedVaultWhichStaysProtected) {
    test::WriteDesktopVault(File(), *key, kShared);
    auto desktop = test::LoadDesktopVault(File(), kPassword);
    ASSERT_EQ(desktop->result, LoadResult::Success);
    AddItem(*desktop, u"Ours");
    // The delivery comes after the load and the edit, so the store learns of it only while saving.
    // The file is under the same password, and what the vault already holds is enough to open it
    // without asking.
    Deliver(File(), *OldKey(kPassword), With(u"Theirs"));

    ASSERT_TRUE(desktop->store.SaveData(desktop->tree));

    EXPECT_EQ(desktop->passwordPrompts, 1);  // the load's only
    EXPECT_TRUE(SealedUnder(test::ReadFile(File()), *key));
    EXPECT_EQ(Contents(File()), Listed({u"Visa", u"PIN", u"Ours", u"Theirs"}));

    // The handheld alike.
    DeviceSide device(dir.path(), kPassword);
    ASSERT_TRUE(device.loaded);
    AddItem(device, u"Mine");
    Deliver(File(), *OldKey(kPassword), With(u"Yours"));
    ASSERT_FALSE(device.store.SaveData(device.tree));
    EXPECT_EQ(device.prompts, 0);
    EXPECT_TRUE(SealedUnder(test::ReadFile(File()), *key));
    // Ours and Theirs are gone on purpose. They were in the file the handheld loaded but not in
    // the one delivered later, so the merge takes them as deleted there, while Mine is new here
    // and Yours is new there.
    EXPECT_EQ(Contents(File()), Listed({u"Visa", u"PIN", u"Mine", u"Yours"}));
}

// A file protected elsewhere has a salt of its own: its password is asked for, and the merged
// vault is written under its key.
TEST_F(ProtectedStoreTest, AFileProtectedElsewhereIsAskedForAndTheMergeIsWrittenProtected) {
    test::WriteDesktopVault(File(), kPassword, kShared);
    // The vault is put together by hand so that the password for the load and the one for a
    // foreign file during a save go through separate handlers, and only the second is counted.
    test::LoadedDesktopVault desktop(File());
    desktop.tree.Attach(desktop.store);
    desktop.store.CheckPassword.Add(
        [](DataStore&, CheckPasswordEventArgs& e) { e.Key = e.Request.Unlock(kPassword); });
    int prompts = 0;
    desktop.store.FilePassword.Add([&prompts](DataStore&, FilePasswordEventArgs& e) {
        ++prompts;
        EXPECT_TRUE(e.Request.Derives());
        e.Key = e.Request.Unlock(kPassword);
    });
    ASSERT_EQ(desktop.store.Load(), LoadResult::Success);
    // The vault has to start in the old format, or finding it protected after the save would prove
    // nothing.
    ASSERT_FALSE(desktop.store.IsProtected());
    AddItem(desktop, u"Ours");
    Deliver(File(), *key, With(u"Theirs"));

    ASSERT_TRUE(desktop.store.SaveData(desktop.tree));

    EXPECT_EQ(prompts, 1);
    // The store itself has moved to the new format and not just the file, so its later saves are
    // sealed too.
    EXPECT_TRUE(desktop.store.IsProtected());
    EXPECT_EQ(desktop.store.Version(), kProtectedVersion);
    EXPECT_TRUE(SealedUnder(test::ReadFile(File()), *key));
    EXPECT_EQ(Contents(File()), Listed({u"Visa", u"PIN", u"Ours", u"Theirs"}));

    // The handheld holds the vault under one salt; another device protected it again under
    // another: the host is asked, and the file written under the key it gave.
    DeviceSide device(dir.path(), kPassword, kPassword);
    ASSERT_TRUE(device.loaded);
    AddItem(device, u"Mine");
    // The password is the same but the salt is new, so the key the handheld holds does not open
    // this file and the host has to be asked.
    const auto resalted = test::ProtectedKey(kPassword);
    Deliver(File(), *resalted, With(u"Yours"));
    ASSERT_FALSE(device.store.SaveData(device.tree));
    EXPECT_EQ(device.prompts, 1);
    EXPECT_TRUE(SealedUnder(test::ReadFile(File()), *resalted));
    EXPECT_EQ(Contents(File()), Listed({u"Visa", u"PIN", u"Mine", u"Yours"}));
}

TEST_F(ProtectedStoreTest, ALockedVaultHoldsNoKeysAndOnlyItsPasswordUnlocksIt) {
    test::WriteDesktopVault(File(), *key, kShared);
    auto desktop = test::LoadDesktopVault(File(), kPassword);
    ASSERT_EQ(desktop->result, LoadResult::Success);
    DeviceSide device(dir.path(), kPassword);
    ASSERT_TRUE(device.loaded);

    // Both engines save while they still hold their keys. The handheld loaded before the desktop
    // saved, so its own save already meets a file that has changed since.
    ASSERT_TRUE(desktop->store.SaveData(desktop->tree));
    desktop->store.ReleaseKeys();
    EXPECT_FALSE(desktop->store.IsKeyed());
    ASSERT_FALSE(device.store.SaveData(device.tree));
    device.store.ReleaseKeys();
    EXPECT_FALSE(device.store.IsKeyed());

    struct Side {
        const char* name;
        std::function<KeyRequest()> request;
        std::function<bool(std::unique_ptr<VaultKey>)> unlock;
        std::function<bool()> save;
    };
    const Side sides[] = {
        {"desktop", [&] { return desktop->store.UnlockRequest(); },
         [&](std::unique_ptr<VaultKey> k) { return desktop->store.Unlock(std::move(k)); },
         [&] { return desktop->store.SaveData(desktop->tree); }},
        {"device", [&] { return device.store.UnlockRequest(); },
         [&](std::unique_ptr<VaultKey> k) { return device.store.Unlock(std::move(k)); },
         [&] { return !device.store.SaveData(device.tree); }}};
    // Another device writes while both are locked: merged at the save after the unlock.
    Deliver(File(), *key, With(u"Meanwhile"));
    // The order matters for the contents: the desktop unlocks first and merges the delivery, and
    // the handheld then merges with the file the desktop wrote.
    for (const Side& engine : sides) {
        SCOPED_TRACE(engine.name);
        const KeyRequest request = engine.request();
        EXPECT_TRUE(request.Derives());
        std::error_code error;
        // A wrong password yields no key and sets the error, and the request stays usable: the
        // same one unlocks with the right password below.
        EXPECT_FALSE(request.Unlock(u"wrong", &error));
        EXPECT_EQ(error, EnvelopeError::WrongPassword);
        // A null key is refused like a wrong one, so the result of a failed request can be passed
        // on without a test in between.
        EXPECT_FALSE(engine.unlock(nullptr));
        EXPECT_FALSE(engine.unlock(OldKey(kPassword)));  // the block key alone opens nothing
        EXPECT_FALSE(engine.unlock(test::ProtectedKey(kPassword)));  // another salt
        ASSERT_TRUE(engine.unlock(request.Unlock(kPassword)));
        ASSERT_TRUE(engine.save());
        EXPECT_TRUE(SealedUnder(test::ReadFile(File()), *key));
    }
    EXPECT_EQ(Contents(*desktop), Listed({u"Visa", u"PIN", u"Meanwhile"}));
    // Visa and PIN keep places 0 and 1 and the merged item comes after them at 2. Decrypting it
    // shows that the unlocked handheld can read records again.
    ASSERT_EQ(device.tree.ItemCount(0), 3);
    EXPECT_EQ(device.store.DecryptString(device.tree.Item(0, 2).desc.data(), kDescLen),
              u"Meanwhile");

    // A vault in the old format keeps its keys: its file holds the block key anyway.
    test::TempDir old;
    test::WriteDesktopVault(old / "CXData3.pnd", kPassword, kShared);
    auto unprotected = test::LoadDesktopVault(old / "CXData3.pnd", kPassword);
    unprotected->store.ReleaseKeys();
    EXPECT_TRUE(unprotected->store.IsKeyed());
}

TEST_F(ProtectedStoreTest, ProtectingKeepsTheContentAndLeavesNoReadableBackup) {
    // The fixture is opened as a copy, so the stored file is never written to. What it holds is
    // noted before any protecting, to compare with at the end.
    const std::vector<std::u16string> fixture = [] {
        test::TempDir copy;
        std::filesystem::copy_file(kFixtures / "v350.pnd", copy / "CXData3.pnd");
        auto vault = test::LoadDesktopVault(copy / "CXData3.pnd", u"fuzz");
        return Contents(*vault);
    }();
    // Contents gives an empty list for a file that did not load, and two empty lists would compare
    // as equal below.
    ASSERT_FALSE(fixture.empty());

    for (const bool handheld : {false, true}) {
        SCOPED_TRACE(handheld ? "device" : "desktop");
        test::TempDir folder;
        const auto file = folder / "CXData3.pnd";
        std::filesystem::copy_file(kFixtures / "v350.pnd", file);
        const auto newKey = test::ProtectedKey(u"fuzz");
        if (handheld) {
            DeviceSide device(folder.path(), u"fuzz");
            ASSERT_TRUE(device.loaded);
            // A key made from another password must be refused. Sealing under it would leave a
            // vault that its own password no longer opens.
            EXPECT_TRUE(device.store.Protect(device.tree, test::ProtectedKey(u"other")));
            ASSERT_FALSE(device.store.Protect(device.tree, newKey->Clone()));
            EXPECT_TRUE(device.store.IsProtected());
        } else {
            auto desktop = test::LoadDesktopVault(file, u"fuzz");
            ASSERT_EQ(desktop->result, LoadResult::Success);
            EXPECT_FALSE(desktop->store.Protect(desktop->tree, test::ProtectedKey(u"other")));
            EXPECT_FALSE(desktop->store.IsProtected());
            ASSERT_TRUE(desktop->store.Protect(desktop->tree, newKey->Clone()));
            EXPECT_EQ(desktop->store.Version(), kProtectedVersion);
            EXPECT_TRUE(desktop->sink.shown.empty());
        }
        const Bytes written = test::ReadFile(file);
        EXPECT_TRUE(SealedUnder(written, *newKey));
        // A backup normally holds the file that was replaced. Here that would be the old format,
        // which carries the block key, so after protecting the backup must equal the new sealed
        // file.
        EXPECT_EQ(test::ReadFile(BackupPathFor(file)), written);
        auto reread = test::LoadDesktopVault(file, u"fuzz");
        ASSERT_EQ(reread->result, LoadResult::Success);
        EXPECT_EQ(Contents(*reread), fixture);
    }
}

TEST_F(ProtectedStoreTest, ADamagedBodyFailsTheLoadShowingNothingOfIt) {
    test::WriteDesktopVault(File(), *key, kShared);
    Bytes damaged = test::ReadFile(File());
    // One flipped bit, 200 bytes into the sealed body, is enough. The header stays whole, so the
    // password still fits and the failure is reported as damage, not as a wrong password.
    damaged[kEnvelopeHeaderLen + 200] ^= 0x04;
    test::WriteFile(File(), damaged);

    auto desktop = test::LoadDesktopVault(File(), kPassword);
    EXPECT_EQ(desktop->result, LoadResult::Failed);
    EXPECT_TRUE(desktop->tree.Nodes().empty());
    ASSERT_EQ(desktop->sink.shown.size(), 1u);
    EXPECT_EQ(desktop->sink.shown[0].text, std::error_code(EnvelopeError::Damaged).message());
    EXPECT_TRUE(desktop->store.SaveData(desktop->tree));  // writes nothing

    DeviceSide device(dir.path(), kPassword);
    EXPECT_FALSE(device.loaded);
    EXPECT_EQ(device.tree.CategoryCount(), 0);
    EXPECT_EQ(device.store.LastFailure(),
              (FileProblem{FileProblem::Step::Read, File(), EnvelopeError::Damaged}));
    // The damaged file is left byte for byte as it was, by both failed loads and by the save after
    // the first, so it can still be examined or restored.
    EXPECT_EQ(test::ReadFile(File()), damaged);
}

}  // namespace
}  // namespace cofrix
