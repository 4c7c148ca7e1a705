/*
 * Checks what becomes of an open vault when another device's file replaces the one it was loaded
 * from. A Scene writes and loads our vault, Deliver swaps the file underneath it, and SaveData or
 * RefreshFromDisk then has to merge the two. The tests compare the merged tree, the file on disk,
 * the reported SyncResult and any "not merged" copy left beside it. Delivery has to come after
 * loading, or the store would simply open the other device's file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"
#include "vault/DataStore.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

namespace fs = std::filesystem;
using test::PlainCategory;
using test::PlainItem;

constexpr FileTime kDate = 133'000'000'000'000'000;

// The fixed date keeps two entries with the same description identical. A date taken from the
// clock would make the other device's copy look modified.
PlainItem Entry(std::u16string description) {
    return {.description = std::move(description), .modifyDate = kDate};
}

// Ours: four entries in two categories, each written with a fixed date so that another
// device's copy holds the very same records.
std::vector<PlainCategory> Ours() {
    return {{u"Bank", 1, {Entry(u"Visa"), Entry(u"Giro")}},
            {u"Web", 2, {Entry(u"Mail"), Entry(u"Shop")}}};
}

// "Category/Entry" lines of a vault, sorted.
std::vector<std::u16string> Lines(const DataStore& store, const Vault& model) {
    // A category adds a line of its own, so an empty one is still visible, and sorting makes the
    // result independent of the order in which a merge inserts things. The store has to be the one
    // that holds the key of the model's records.
    std::vector<std::u16string> lines;
    for (const auto& category : model.Nodes()) {
        lines.push_back(category->name);
        for (const auto& item : category->items) {
            lines.push_back(category->name + u"/" + store.DecryptString(*item->record->Desc()));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Loads the file into a fresh store, so the result shows what really reached the disk and not what
// the open vault has in memory. It also proves that the given password opens the file.
std::vector<std::u16string> LinesOf(const fs::path& file, std::u16string_view password = u"pw") {
    const auto vault = test::LoadDesktopVault(file, password);
    EXPECT_EQ(vault->result, LoadResult::Success) << file;
    return Lines(vault->store, vault->tree);
}

// Our vault open in the desktop store, and what its syncs reported.
struct Scene {
    // The file is written first and then loaded, which gives the store a known earlier state to
    // compare a delivered file with. The handler is added after loading and collects the results
    // of later syncs.
    Scene() {
        test::WriteDesktopVault(data, u"pw", Ours());
        vault = test::LoadDesktopVault(data, u"pw");
        EXPECT_EQ(vault->result, LoadResult::Success);
        vault->store.Synced.Add(
            [this](DataStore&, SyncEventArgs& e) { synced.push_back(e.Result); });
    }
    // The Synced handler captures this, so a copied Scene would have its results recorded in the
    // original.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Another device's file, renamed over ours as sync services deliver it.
    void Deliver(std::u16string_view password, const std::vector<PlainCategory>& categories) {
        // Written under another name in the same directory and then renamed, so the data file
        // changes in one step and is not seen half written.
        const fs::path incoming = dir / ".incoming";
        test::WriteDesktopVault(incoming, password, categories);
        fs::rename(incoming, data);
    }

    std::vector<fs::path> NotMergedCopies() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            // Matches the fixed start of the name only, as the rest varies.
            if (entry.path().filename().string().starts_with("CXData3 (not merged ")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // The order matters: data is initialised from dir, and the vault, declared later, is destroyed
    // before the directory is.
    test::TempDir dir;
    fs::path data = dir / "CXData3.pnd";
    std::unique_ptr<test::LoadedDesktopVault> vault;
    std::vector<SyncResult> synced;
};

const std::vector<std::u16string> kOurLines{u"Bank", u"Bank/Giro", u"Bank/Visa",
                                            u"Web",  u"Web/Mail",  u"Web/Shop"};

TEST(OtherVault, AVaultOfAnotherHistoryIsMergedWithoutLosingOurs) {
    // The delivered vaults share no entry with ours. The second case does share the category name
    // "Bank", and its Amex has to join our Visa and Giro there instead of creating a second
    // "Bank".
    const struct {
        const char* name;
        std::u16string password;
        std::vector<PlainCategory> theirs;
        std::vector<std::u16string> merged;
    } cases[] = {
        {"same password",
         u"pw",
         {{u"Phone", 4, {Entry(u"PIN")}}},
         {u"Bank", u"Bank/Giro", u"Bank/Visa", u"Phone", u"Phone/PIN", u"Web", u"Web/Mail",
          u"Web/Shop"}},
        {"another password",
         u"other",
         {{u"Bank", 1, {Entry(u"Amex")}}},
         {u"Bank", u"Bank/Amex", u"Bank/Giro", u"Bank/Visa", u"Web", u"Web/Mail", u"Web/Shop"}},
        {"empty", u"pw", {}, kOurLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        auto& vault = scene.vault;
        // The handler answers with the key that Unlock makes from the password, not with the
        // password itself. It matters for the case written under "other"; the remaining files use
        // our own password.
        vault->store.FilePassword.Add(
            [&c](DataStore&, FilePasswordEventArgs& e) { e.Key = e.Request.Unlock(c.password); });
        int asked = 0;
        vault->store.ConfirmRemovals.Add([&asked](DataStore&, RemovalsEventArgs&) { ++asked; });
        scene.Deliver(c.password, c.theirs);

        ASSERT_TRUE(vault->store.SaveData(vault->tree));

        ASSERT_EQ(scene.synced.size(), 1u);
        EXPECT_EQ(scene.synced[0].outcome, SyncResult::Outcome::Merged);
        EXPECT_TRUE(scene.synced[0].otherVault);
        // All four of our entries are absent from the delivered file, yet that must not count as
        // deleting them, so nobody is asked.
        EXPECT_EQ(asked, 0);
        // Written under our password, which stays.
        EXPECT_EQ(LinesOf(scene.data), c.merged);
        EXPECT_EQ(Lines(vault->store, vault->tree), c.merged);
        EXPECT_TRUE(scene.NotMergedCopies().empty());
    }
}

TEST(OtherVault, AFewEntriesDeletedElsewhereGoWithoutAQuestion) {
    Scene scene;
    auto& vault = scene.vault;
    int asked = 0;
    vault->store.ConfirmRemovals.Add([&asked](DataStore&, RemovalsEventArgs&) { ++asked; });
    // Only Web/Shop is missing, one entry of four. It disappears from the merged file without a
    // question.
    scene.Deliver(u"pw",
                  {{u"Bank", 1, {Entry(u"Visa"), Entry(u"Giro")}}, {u"Web", 2, {Entry(u"Mail")}}});

    ASSERT_TRUE(vault->store.SaveData(vault->tree));

    EXPECT_EQ(asked, 0);
    ASSERT_EQ(scene.synced.size(), 1u);
    EXPECT_FALSE(scene.synced[0].otherVault);
    // Stays 0 although Shop is gone: a deletion this small is not reported in the count, unlike
    // the three of four further down.
    EXPECT_EQ(scene.synced[0].removedItems, 0u);
    EXPECT_EQ(LinesOf(scene.data), (std::vector<std::u16string>{u"Bank", u"Bank/Giro", u"Bank/Visa",
                                                                u"Web", u"Web/Mail"}));
    EXPECT_TRUE(scene.NotMergedCopies().empty());
}

TEST(OtherVault, EntriesChangedElsewhereAreNoDeletions) {
    Scene scene;
    auto& vault = scene.vault;
    int asked = 0;
    vault->store.ConfirmRemovals.Add([&asked](DataStore&, RemovalsEventArgs&) { ++asked; });
    std::vector<PlainCategory> theirs = Ours();
    for (auto& category : theirs) {
        for (auto& item : category.items) {
            // Alters all four records but none of the descriptions. If a changed record were taken
            // for a missing one, this would look like four deletions and four additions, and the
            // question would be asked.
            item.info[1] = u"changed";
        }
    }
    scene.Deliver(u"pw", theirs);

    const SyncResult result = vault->store.RefreshFromDisk(vault->tree);

    EXPECT_EQ(asked, 0);
    EXPECT_EQ(result.removedItems, 0u);
    EXPECT_EQ(Lines(vault->store, vault->tree), kOurLines);
    for (const auto& category : vault->tree.Nodes()) {
        for (const auto& item : category->items) {
            // Info counts from one, so Info(2) reads what was written as info[1]. The other
            // device's value has to win here, as our copy was not edited.
            EXPECT_EQ(vault->store.DecryptString(*item->record->Info(2)), u"changed");
        }
    }
}

TEST(OtherVault, RemovingMostOfTheVaultAsksAndNeverLeavesItNowhere) {
    // Three of our four entries deleted elsewhere, one added.
    const std::vector<PlainCategory> theirs{{u"Bank", 1, {Entry(u"Visa"), Entry(u"Amex")}}};
    const struct {
        const char* name;
        // The outer optional says whether a handler is installed, the inner one is the value given
        // to e.Remove. Passing std::nullopt leaves the outer one empty, while
        // std::optional<bool>(false) is a real answer.
        std::optional<std::optional<bool>> answer;  // none: nobody handles the question
        bool removed;
    } cases[] = {
        {"answered remove", std::optional<bool>(true), true},
        {"answered keep", std::optional<bool>(false), false},
        {"nobody to ask", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        auto& vault = scene.vault;
        std::vector<std::pair<std::size_t, std::size_t>> asked;
        if (c.answer) {
            vault->store.ConfirmRemovals.Add([&](DataStore&, RemovalsEventArgs& e) {
                // Records the numbers at the time of asking. Giro, Mail and Shop are missing, so
                // the pair is 3 of 4; the added Amex does not count as held. Comparing the whole
                // vector also proves that the question came once.
                asked.emplace_back(e.Removing, e.Held);
                e.Remove = *c.answer;
            });
        }
        scene.Deliver(u"pw", theirs);

        const SyncResult result = vault->store.RefreshFromDisk(vault->tree);

        if (c.answer) {
            EXPECT_EQ(asked, (std::vector<std::pair<std::size_t, std::size_t>>{{3, 4}}));
        }
        EXPECT_EQ(result.outcome, SyncResult::Outcome::Merged);
        EXPECT_FALSE(result.otherVault);
        // The counts are the same whatever the answer, so removedItems tells how many entries were
        // missing in the delivered file; removalsKept tells whether they stayed after all.
        EXPECT_EQ(result.removedItems, 3u);
        EXPECT_EQ(result.heldItems, 4u);
        EXPECT_EQ(result.removalsKept, !c.removed);
        const auto copies = scene.NotMergedCopies();
        // When the entries go, our vault as it was is left in one copy beside the data file,
        // readable with our password and without Amex. When they stay, the merged tree already
        // holds everything and no copy is made.
        if (c.removed) {
            EXPECT_EQ(Lines(vault->store, vault->tree),
                      (std::vector<std::u16string>{u"Bank", u"Bank/Amex", u"Bank/Visa"}));
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(result.notMergedCopy, copies[0]);
            EXPECT_EQ(LinesOf(copies[0]), kOurLines);
        } else {
            EXPECT_EQ(
                Lines(vault->store, vault->tree),
                (std::vector<std::u16string>{u"Bank", u"Bank/Amex", u"Bank/Giro", u"Bank/Visa",
                                             u"Web", u"Web/Mail", u"Web/Shop"}));
            EXPECT_TRUE(copies.empty());
            EXPECT_TRUE(result.notMergedCopy.empty());
        }
    }
}

// The handheld asks its host; with no host the copy is written.
class RemovalHost final : public device::DeviceSyncHost {
public:
    // Gives no password. The file delivered in this test is written under the vault's own one.
    std::optional<std::u16string> AskFilePassword(
        const std::function<bool(std::u16string_view)>&) override {
        return std::nullopt;
    }
    // Returning false keeps the entries, like e.Remove = false on the desktop.
    std::optional<bool> ConfirmRemovals(std::size_t removing, std::size_t held) override {
        asked.emplace_back(removing, held);
        return false;
    }
    void Synced(const SyncResult& result) override { synced.push_back(result); }

    std::vector<std::pair<std::size_t, std::size_t>> asked;
    std::vector<SyncResult> synced;
};

// The scene supplies the directory, the file and Deliver; its desktop store takes no part in the
// sync. The handheld store must be opened, given its password and loaded in this order before the
// file is replaced.
TEST(OtherVault, TheHandheldStoreAsksItsHost) {
    Scene scene;
    device::DeviceStore store(scene.dir.path());
    Vault tree;
    ASSERT_FALSE(store.OpenDataFile());
    ASSERT_FALSE(store.InitCrypto(u"pw"));
    ASSERT_FALSE(store.Load(tree));
    RemovalHost host;
    store.SetSyncHost(&host);
    scene.Deliver(u"pw", {{u"Bank", 1, {Entry(u"Visa")}}});

    // Unlike the desktop SaveData, this one returns something that tests false on success.
    ASSERT_FALSE(store.SaveData(tree));

    EXPECT_EQ(host.asked, (std::vector<std::pair<std::size_t, std::size_t>>{{3, 4}}));
    ASSERT_EQ(host.synced.size(), 1u);
    EXPECT_TRUE(host.synced[0].removalsKept);
    // The only delivered entry, Visa, is already ours, so keeping the other three gives back
    // exactly our own lines.
    EXPECT_EQ(LinesOf(scene.data), kOurLines);
    EXPECT_TRUE(scene.NotMergedCopies().empty());
}

}  // namespace
}  // namespace cofrix
