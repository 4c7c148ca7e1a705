/*
 * Checks how the desktop store takes in a second version of its vault that a sync service left
 * beside the data file. The fixture writes a small vault to a fresh folder; the merge cases put a
 * copy next to it, then open the data file through Owner, which answers the store's questions
 * about passwords and records that they were asked. A merge changes the tree in memory, so
 * SaveData has to come before the file is read again. The remaining cases merge nothing: they
 * check which files are found as copies, and which set-aside copies the vault already holds in
 * full.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "vault/DataFileSync.h"
#include "vault/DataStore.h"
#include "vault/SafeSave.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

namespace fs = std::filesystem;
using test::PlainCategory;

// The copy holds all of ours and one category more, so the number of categories tells the result:
// one is untouched, two is merged.
const std::vector<PlainCategory> kOurs{{u"Bank", 1, {{.description = u"Visa"}}}};
const std::vector<PlainCategory> kTheirs{{u"Bank", 1, {{.description = u"Visa"}}},
                                         {u"Home", 3, {{.description = u"Door"}}}};

// A vault written with this key reads back as not protected, unlike one written with
// test::ProtectedKey.
std::unique_ptr<VaultKey> PlainKey(std::u16string_view password) {
    std::error_code error;
    return VaultKey::Create(password, std::nullopt, error);
}

// The desktop store on the data file, answering the copy's password prompt and the choice.
struct Owner {
    // The handlers keep `this`, so an Owner must stay where it was built. The answers are captured
    // by value because the parameters are gone by the time a merge asks.
    Owner(const fs::path& file, const VaultKey& key, std::u16string copyPassword,
          PasswordChoice choice)
        : vault(test::LoadDesktopVault(file, key)) {
        vault->store.FilePassword.Add([this, copyPassword](DataStore&, FilePasswordEventArgs& e) {
            ++prompts;
            // An empty password leaves the event as it came, which stands for an owner who gives
            // none; the prompt is counted all the same.
            if (!copyPassword.empty()) {
                e.Pwd = copyPassword;
            }
        });
        vault->store.ChoosePassword.Add([this, choice](DataStore&, ChoosePasswordEventArgs& e) {
            // Only the file name is kept, so that it compares without the temporary folder's path.
            choices.push_back(e.Copy.filename().string());
            e.Choice = choice;
        });
    }
    SyncResult Merge(const fs::path& copy) {
        return vault->store.MergeOtherFile(vault->tree, copy);
    }
    [[nodiscard]] std::size_t Categories() const { return vault->tree.Nodes().size(); }

    std::unique_ptr<test::LoadedDesktopVault> vault;
    int prompts = 0;
    std::vector<std::string> choices;
};

class ConflictCopyTest : public ::testing::Test {
protected:
    // The members below are set before this body runs, in their order: `file` and `copy` need
    // `dir`, and the write needs `file` and `key`.
    ConflictCopyTest() { test::WriteDesktopVault(file, *key, kOurs); }

    test::TempDir dir;
    fs::path file = dir / "CXData3.pnd";
    fs::path copy = dir / "CXData3.sync-conflict-20261214-101500-AAAAAAA.pnd";
    std::unique_ptr<VaultKey> key = PlainKey(u"pw");
};

TEST_F(ConflictCopyTest, OnlyARegularVaultOfThisUserIsMergedAndARefusalNamesTheCopy) {
    test::TempDir outside;
    // A good vault under the right password, so being reached through a link is the one reason to
    // refuse it.
    test::WriteDesktopVault(outside / "elsewhere.pnd", u"pw", kTheirs);
    const struct {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: cannot be set up here
        // Whether FindConflictCopies lists the file. It can list one that the merge then refuses,
        // as the last two rows show.
        bool offered;
        SyncResult::Outcome outcome;
        CopyError error;
        // The message after the file name; null where the row does not check it.
        const char* says;
    } cases[] = {
        {"symbolic link out of the folder",
         [&](const fs::path& at) {
             fs::create_symlink(outside / "elsewhere.pnd", at);
             return true;
         },
         false, SyncResult::Outcome::Failed, CopyError::NotOurs,
         " is a link, a folder, a device or another user's file; it was not merged."},
        {"pipe", [](const fs::path& at) { return ::mkfifo(at.c_str(), 0600) == 0; }, false,
         SyncResult::Outcome::Failed, CopyError::NotOurs, nullptr},
        {"folder", [](const fs::path& at) { return fs::create_directory(at); }, false,
         SyncResult::Outcome::Failed, CopyError::NotOurs, nullptr},
        {"another user's vault",
         [](const fs::path& at) {
             test::WriteDesktopVault(at, u"pw", kTheirs);
             // Giving a file away needs root, so for other users this returns false and the row is
             // skipped.
             return ::geteuid() == 0 && ::chown(at.c_str(), 65534, 65534) == 0;
         },
         false, SyncResult::Outcome::Failed, CopyError::NotOurs, nullptr},
        {"another password, not given",
         [](const fs::path& at) {
             test::WriteDesktopVault(at, u"other", kTheirs);
             return true;
         },
         true, SyncResult::Outcome::NotMerged, CopyError::OtherPassword,
         " opens with another password, which was not given; it was not merged."},
        {"not a vault",
         [](const fs::path& at) {
             // A regular file with a fitting name, so it is listed; only reading it shows that it
             // is no vault.
             test::WriteFile(at, Bytes(200, 'x'));
             return true;
         },
         true, SyncResult::Outcome::Failed, CopyError::NotAVault,
         " is not a vault, or is damaged; it was not merged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One row leaves a folder, which may need more than a plain remove. A link is removed
        // itself, not its target.
        fs::remove_all(copy);
        if (!c.make(copy)) {
            std::cout << "[  SKIPPED ] " << c.name << ": needs root\n";
            continue;
        }
        EXPECT_EQ(FindConflictCopies(file).data.size(), c.offered ? 1u : 0u);

        // No password is given, so the copy under "other" stays closed.
        Owner owner(file, *key, u"", PasswordChoice::Ours);
        const SyncResult result = owner.Merge(copy);

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.error, make_error_code(c.error)) << result.error.message();
        // A refused copy must leave the tree as it was, and must not get as far as the choice of
        // password.
        EXPECT_EQ(owner.Categories(), kOurs.size());
        EXPECT_TRUE(owner.choices.empty());
        if (c.says != nullptr) {
            EXPECT_EQ(CopyNotMergedText(copy, result.error), copy.filename().string() + c.says);
        }
    }
}

TEST_F(ConflictCopyTest, TheOwnerChoosesWhichPasswordStaysAndAProtectedVaultStaysProtected) {
    const struct {
        const char* name;
        PasswordChoice choice;
        bool protectedVault;
        // The one password that must open the saved file; the other of "pw" and "new" must then
        // fail.
        std::u16string opensWith;
    } cases[] = {
        {"ours", PasswordChoice::Ours, false, u"pw"},
        {"the copy's", PasswordChoice::Theirs, false, u"new"},
        {"the copy's, protected", PasswordChoice::Theirs, true, u"new"},
        {"ours, protected", PasswordChoice::Ours, true, u"pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<VaultKey> ours =
            c.protectedVault ? test::ProtectedKey(u"pw") : key->Clone();
        // Each row writes the data file anew, since the row before saved a merged vault, perhaps
        // under "new".
        fs::remove(file);
        test::WriteDesktopVault(file, *ours, kOurs);
        // The copy in the old format: taking its password must not take its format.
        test::WriteDesktopVault(copy, u"new", kTheirs);
        Owner owner(file, *ours, u"new", c.choice);

        const SyncResult result = owner.Merge(copy);
        // The password kept takes effect in the file with this save, and the checks below read the
        // file.
        ASSERT_TRUE(owner.vault->store.SaveData(owner.vault->tree));

        EXPECT_EQ(result.outcome, SyncResult::Outcome::Merged) << result.error.message();
        EXPECT_EQ(result.passwordKept, c.choice);
        // The data file's key does not open the copy, so its password is asked for, and once is
        // enough.
        EXPECT_EQ(owner.prompts, 1);
        EXPECT_EQ(owner.choices, std::vector<std::string>{copy.filename().string()});
        Bytes saved;
        ASSERT_FALSE(ReadWholeFile(file, saved));
        // Protection follows our vault: with "the copy's, protected" the password becomes "new"
        // and the file stays protected although the copy was not.
        EXPECT_EQ(VaultHeader::Read(saved).IsProtected(), c.protectedVault);
        const auto reread = test::LoadDesktopVault(file, c.opensWith);
        ASSERT_EQ(reread->result, LoadResult::Success);
        EXPECT_EQ(reread->tree.Nodes().size(), kTheirs.size());
        // For a row that keeps "new", "pw" must no longer open the file, and the other way round.
        EXPECT_NE(test::LoadDesktopVault(file, c.opensWith == u"pw" ? u"new" : u"pw")->result,
                  LoadResult::Success);
    }
}

TEST_F(ConflictCopyTest, TheSameOrNoPasswordAsksNoChoice) {
    test::WriteDesktopVault(copy, u"pw", kTheirs);
    // Owner would answer Theirs if asked, so an unset passwordKept shows that the question never
    // came up. The data file's own key opens the copy, so there is no prompt either.
    Owner owner(file, *key, u"", PasswordChoice::Theirs);

    const SyncResult result = owner.Merge(copy);

    EXPECT_EQ(result.outcome, SyncResult::Outcome::Merged);
    EXPECT_FALSE(result.passwordKept.has_value());
    EXPECT_EQ(owner.prompts, 0);
    EXPECT_TRUE(owner.choices.empty());
}

TEST_F(ConflictCopyTest, TheBackupsCopiesAreFoundApartFromTheDataFiles) {
    for (const char* name :
         {"CXData3.bak", "CXData3.sync-conflict-20261214-101500-AAAAAAA.bak",
          "CXData3.sync-conflict-20261214-101600-BBBBBBB.bak", "Other.sync-conflict-1-2-C.bak",
          "CXData3.sync-conflict-20261214-101700-CCCCCCC.pnd"}) {
        // Eight zero bytes are enough because copies are found without their content being read as
        // a vault.
        test::WriteFile(dir / name, Bytes(8, 0));
    }
    // The name fits, but it is a link, so it must be missing from the result.
    fs::create_symlink(dir / "CXData3.bak", dir / "CXData3.sync-conflict-20261214-101800-D.bak");

    const ConflictCopies found = FindConflictCopies(file);

    EXPECT_EQ(found.data,
              std::vector<fs::path>{dir / "CXData3.sync-conflict-20261214-101700-CCCCCCC.pnd"});
    // The order counts in this comparison. The backup itself and the copy belonging to "Other" are
    // left out.
    EXPECT_EQ(found.backup,
              (std::vector<fs::path>{dir / "CXData3.sync-conflict-20261214-101500-AAAAAAA.bak",
                                     dir / "CXData3.sync-conflict-20261214-101600-BBBBBBB.bak"}));
}

// A "not merged" copy goes only when the vault holds everything it holds; one that cannot be
// looked into, or holds anything more, stays.
TEST_F(ConflictCopyTest, NotMergedCopiesAreHeldOnlyWhenTheVaultHoldsAllTheyHold) {
    const fs::path held = dir / "CXData3 (not merged 2026-12-14 101500).pnd";
    const fs::path older = dir / "CXData3 (not merged 2026-12-14 101600).pnd";
    // Fixed dates: an item is its whole record, the date with it.
    const test::PlainItem visa{.description = u"Visa", .modifyDate = 1000};
    const test::PlainItem door{.description = u"Door", .modifyDate = 1000};
    const std::vector<PlainCategory> ours{{u"Bank", 1, {visa}}};
    const std::vector<PlainCategory> more{{u"Bank", 1, {visa}}, {u"Home", 3, {door}}};
    // The category is there but has no item, so the vault holds everything in it.
    const std::vector<PlainCategory> empty{{u"Bank", 1, {}}};
    test::WriteDesktopVault(file, *key, ours);
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool held;
    } cases[] = {
        {"fully held", [&](const fs::path& p) { test::WriteDesktopVault(p, *key, ours); }, true},
        {"less than the vault", [&](const fs::path& p) { test::WriteDesktopVault(p, *key, empty); },
         true},
        {"partly held", [&](const fs::path& p) { test::WriteDesktopVault(p, *key, more); }, false},
        {"another password", [&](const fs::path& p) { test::WriteDesktopVault(p, u"other", ours); },
         false},
        {"unreadable", [](const fs::path& p) { test::WriteFile(p, Bytes(64, 7)); }, false},
        {"a link to a held copy", [&](const fs::path& p) { fs::create_symlink(held, p); }, false},
    };
    // Written before the loop because the link row points to it, and it is expected in every row.
    test::WriteDesktopVault(held, *key, ours);
    // Its content is held, but its name belongs to another data file, so no row expects it.
    test::WriteDesktopVault(dir / "Other (not merged 2026-12-14 101500).pnd", *key, ours);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Where the row before made a link, this removes the link and leaves `held` in place.
        fs::remove(older);
        c.make(older);
        const auto vault = test::LoadDesktopVault(file, *key);
        std::vector<fs::path> expected{held};
        if (c.held) {
            expected.push_back(older);
        }
        EXPECT_EQ(vault->store.HeldNotMergedCopies(vault->tree), expected);
        // Looking writes and removes nothing.
        EXPECT_TRUE(fs::exists(fs::symlink_status(older)));
        // The "partly held" copy has two categories; still having one shows that looking did not
        // merge it in.
        EXPECT_EQ(vault->tree.Nodes().size(), 1u);
    }
}

}  // namespace
}  // namespace cofrix
