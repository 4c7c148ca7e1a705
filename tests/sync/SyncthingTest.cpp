// The vault carried between the desktop engine and the handheld engine by two real Syncthing
// instances on this machine, as users run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/store/DeviceStore.h"
#include "device/store/ItemRecord.h"
#include "support/TempDir.h"
#include "sync/Syncthing.h"
#include "vault/DataFileSync.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The desktop and handheld sides open the vault with this one password, so no merge here turns on
// a difference of passwords.
constexpr std::u16string_view kPassword = u"shared secret";

// A vault in the clear as sorted lines: "category" and "category|description|fields...".
using Lines = std::vector<std::string>;

std::string Narrow(std::u16string_view text) {
    // The test's texts are ASCII; anything else shows as '?'.
    std::string out;
    // A character beyond the 16-bit range is two units here and so gives two '?'.
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// Joins one item to a comparable line. Empty fields and an empty note still add their '|', so a
// value that slips into the neighbouring field changes the line. Type, icon and dates are left
// out: a difference in those does not fail a comparison.
std::string Line(std::u16string_view category, const PlainItem& item) {
    std::string line = Narrow(category) + "|" + Narrow(item.description);
    for (const auto& info : item.info) {
        // Appended in two steps: GCC 12 takes "|" + string for an overlapping copy.
        line += '|';
        line += Narrow(info);
    }
    return line + "|" + Narrow(item.note);
}

// Order is dropped because the two engines may list the same content differently. Duplicates stay,
// so an item merged in twice still shows as one line too many.
Lines Sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What a vault should read as. A category has a line of its own, so an empty one counts too:
// kFirst gives four lines, "Bank", "Web" and one that begins "Bank|Visa|card|1234" and one that
// begins "Web|Mail|me|pw".
Lines Expected(const std::vector<PlainCategory>& categories) {
    Lines lines;
    for (const auto& category : categories) {
        lines.push_back(Narrow(category.name));
        for (const auto& item : category.items) {
            lines.push_back(Line(category.name, item));
        }
    }
    return Sorted(lines);
}

// The desktop's tree as it stands in memory, not the file; each record is decrypted with the store
// it was loaded by.
Lines Plain(const LoadedDesktopVault& desktop) {
    Lines lines;
    for (const auto& category : desktop.tree.Nodes()) {
        lines.push_back(Narrow(category->name));
        for (const auto& item : category->items) {
            lines.push_back(Line(category->name, Decrypt(desktop.store, *item->record)));
        }
    }
    return Sorted(lines);
}

// The handheld's vault opened as its unlock flow does.
struct Handheld {
    // The steps run in this order and stop at the first that fails, which leaves `loaded` false.
    // AcceptsPassword is true on success, while the other three return an error that is false on
    // success, hence the mixed negations.
    explicit Handheld(const fs::path& folder) : store(folder) {
        loaded = !store.OpenDataFile() && store.AcceptsPassword(kPassword) &&
                 !store.InitCrypto(kPassword) && !store.Load(tree);
    }

    // Puts an item in the tree in memory only; SaveData must follow to get it into the file. The
    // note and date of `plain` are not carried over.
    void Add(int category, const PlainItem& plain) {
        device::ItemRecord record;
        bool fits = store.EncryptString(plain.description, kDescLen, record.mDesc.data());
        for (std::size_t i = 0; i < plain.info.size(); ++i) {
            // The call stands left of `&& fits` so that it runs for every field, even after an
            // earlier one did not fit.
            fits = store.EncryptString(plain.info[i], kInfoLen, record.mInfo[i].data()) && fits;
        }
        // A failure here returns from Add alone: the case is marked as failed but goes on without
        // the item.
        ASSERT_TRUE(fits);
        record.wType = static_cast<std::uint16_t>(plain.type);
        record.wIcon = static_cast<std::uint16_t>(plain.icon);
        // The description is passed in the clear as well, since the record holds it encrypted
        // only.
        tree.InsertItem(tree.CategoryAt(category), std::make_shared<DataItem>(std::move(record)),
                        plain.description);
    }

    Lines Plain() const {
        Lines lines;
        for (int c = 0; c < tree.CategoryCount(); ++c) {
            const std::u16string name = tree.CategoryName(c);
            lines.push_back(Narrow(name));
            for (int i = 0; i < tree.ItemCount(c); ++i) {
                const ItemRecordView record = tree.Item(c, i);
                PlainItem item;
                item.description = store.DecryptString(record.desc.data(), kDescLen);
                for (std::size_t f = 0; f < item.info.size(); ++f) {
                    item.info[f] = store.DecryptString(record.info[f].data(), kInfoLen);
                }
                // Without a note the field stays empty, which gives the same line as an expected
                // item that names none.
                if (record.noteLength > 0) {
                    item.note = store.DecryptString(record.note.data(), kNoteLen);
                }
                lines.push_back(Line(name, item));
            }
        }
        return Sorted(lines);
    }

    device::DeviceStore store;
    Vault tree;
    bool loaded = false;
};

const PlainItem kVisa{.description = u"Visa", .info = {u"card", u"1234"}};
const PlainItem kMail{.description = u"Mail", .info = {u"me", u"pw"}};
// Each case starts from this vault. Bank is category 0 and Web is 1, so the first category added
// later is 2.
const std::vector<PlainCategory> kFirst{{u"Bank", 1, {kVisa}}, {u"Web", 2, {kMail}}};

// Compares whole contents byte by byte. Empty content never counts as the same, so two sides that
// both have nothing do not pass for a finished transfer.
bool SameFile(const fs::path& one, const fs::path& other) {
    const Bytes bytes = ReadFile(one);
    return !bytes.empty() && bytes == ReadFile(other);
}

// Nothing but the vault and its backup: no conflict copy, no vault written beside it.
std::vector<std::string> Strays(const fs::path& folder) {
    // Names are returned rather than a count so that a failed comparison prints what was left
    // behind.
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "CXData3.pnd" && name != "CXData3.bak") {
            strays.push_back(name);
        }
    }
    return strays;
}

// One pair of instances serves the whole suite, and each case keeps to a subfolder of its own so
// that files of different cases do not mix. A step saves on one side, has both sides scan, then
// waits for the other side to hold the same file; nothing is assumed to have arrived before such a
// wait.
class SyncthingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Every wait below ends by this, whatever Syncthing does.
        deadline_ = SteadyClock::now() + 110s;
        syncthing_ = FindSyncthing();
        if (!syncthing_) {
            return;
        }
        root_ = std::make_unique<TempDir>();
        try {
            // Needs deadline_ set already. At most 60 of the 110 seconds go to the start, so the
            // cases keep a share.
            pair_ = std::make_unique<SyncthingPair>(*syncthing_, root_->path(), Within(60s));
        } catch (const std::exception& e) {
            // pair_ stays null, and SetUp fails each case with this text.
            startError_ = e.what();
        }
    }
    static void TearDownTestSuite() {
        // The instances end before the folder that holds their homes is removed.
        pair_.reset();
        root_.reset();
    }

    void SetUp() override {
        // A missing program skips the case, but one that is there and did not start fails it.
        if (!syncthing_) {
            GTEST_SKIP() << "syncthing is not installed";
        }
        ASSERT_TRUE(pair_) << startError_;
        // An earlier case may have ended just after resuming the link, which takes a moment to
        // come back.
        ASSERT_TRUE(WaitUntil(Within(15s), [] { return pair_->Connected(); })) << pair_->LogTails();
        // Each case in its own subfolder of the shared folder.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        a_ = pair_->A().folder / name;
        b_ = pair_->B().folder / name;
        // Only the desktop's subfolder is made here; the handheld's appears when Syncthing carries
        // it over.
        fs::create_directories(a_);
    }

    // Caps a wait by what is left for the suite: 100 seconds in, Within(30s) ends after 10.
    static SteadyClock::time_point Within(std::chrono::seconds limit) {
        return std::min(deadline_, SteadyClock::now() + limit);
    }

    // Writes the first vault on the desktop side and waits until it is on the handheld's.
    void ShareFirstVault(bool protect = false) {
        if (protect) {
            WriteDesktopVault(a_ / "CXData3.pnd", *ProtectedKey(kPassword), kFirst);
        } else {
            WriteDesktopVault(a_ / "CXData3.pnd", kPassword, kFirst);
        }
        // Asks for a scan so that the wait does not depend on when Syncthing would notice the file
        // itself.
        ASSERT_TRUE(pair_->ScanBoth());
        ArriveAt(b_, a_);
    }

    // Waits until `to` holds the vault `from` holds.
    void ArriveAt(const fs::path& to, const fs::path& from) {
        // Holds at once if both files are already equal, so the change must be saved before this
        // is called. A fatal failure leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WaitUntil(Within(30s), [&] {
            return SameFile(to / "CXData3.pnd", from / "CXData3.pnd");
        })) << pair_->LogTails();
    }

    void WaitSettled() {
        // Twice in a row, so a change announced between the two looks is not missed.
        int quiet = 0;
        ASSERT_TRUE(WaitUntil(Within(30s), [&] {
            // One busy look starts the count again: settled, busy, settled, settled counts 1, 0,
            // 1, 2.
            quiet = pair_->Settled() ? quiet + 1 : 0;
            return quiet >= 2;
        })) << pair_->LogTails();
    }

    fs::path a_;
    fs::path b_;
    static inline SteadyClock::time_point deadline_;
    static inline std::optional<fs::path> syncthing_;
    static inline std::unique_ptr<TempDir> root_;
    static inline std::unique_ptr<SyncthingPair> pair_;
    static inline std::string startError_;
};

TEST_F(SyncthingTest, AnEditOnOneSideArrivesAndLoadsOnTheOther) {
    ASSERT_NO_FATAL_FAILURE(ShareFirstVault());
    Handheld handheld(b_);
    ASSERT_TRUE(handheld.loaded);
    EXPECT_EQ(handheld.Plain(), Expected(kFirst));

    const PlainItem pin{.description = u"PIN", .info = {u"", u"0000"}};
    handheld.Add(0, pin);
    // The handheld's SaveData returns an error, so false is success; the desktop's returns true
    // for success.
    ASSERT_FALSE(handheld.store.SaveData(handheld.tree));
    ASSERT_TRUE(pair_->ScanBoth());
    ASSERT_NO_FATAL_FAILURE(ArriveAt(a_, b_));

    auto desktop = LoadDesktopVault(a_ / "CXData3.pnd", kPassword);
    ASSERT_EQ(desktop->result, LoadResult::Success);
    EXPECT_EQ(Plain(*desktop), Expected({{u"Bank", 1, {kVisa, pin}}, {u"Web", 2, {kMail}}}));
}

TEST_F(SyncthingTest, EditsOnBothOpenSidesEndInOneMergedVault) {
    ASSERT_NO_FATAL_FAILURE(ShareFirstVault());
    // Both sides load before either edits, so each tree starts from the first vault.
    auto desktop = LoadDesktopVault(a_ / "CXData3.pnd", kPassword);
    ASSERT_EQ(desktop->result, LoadResult::Success);
    Handheld handheld(b_);
    ASSERT_TRUE(handheld.loaded);

    // The desktop changes a secret; it arrives while the handheld still holds the old file.
    const PlainItem newVisa{.description = u"Visa", .info = {u"card", u"5678"}};
    desktop->tree.CategoryAt(0).items[0]->record = MakeItem(desktop->store, newVisa);
    ASSERT_TRUE(desktop->store.SaveData(desktop->tree));
    ASSERT_TRUE(pair_->ScanBoth());
    ASSERT_NO_FATAL_FAILURE(ArriveAt(b_, a_));

    // The handheld's save merges it instead of overwriting it.
    const PlainItem door{.description = u"Door", .info = {u"", u"7"}};
    handheld.tree.InsertCategory(u"Home", 3);
    // Home was just added behind Bank and Web, so its index is 2.
    handheld.Add(2, door);
    ASSERT_FALSE(handheld.store.SaveData(handheld.tree));
    EXPECT_FALSE(handheld.store.LastFailure());
    ASSERT_TRUE(pair_->ScanBoth());
    ASSERT_NO_FATAL_FAILURE(ArriveAt(a_, b_));
    // The desktop's tree still lacks Home and Door; they come in from the file the handheld saved.
    EXPECT_EQ(desktop->store.RefreshFromDisk(desktop->tree).outcome, SyncResult::Outcome::Merged);

    const Lines merged =
        Expected({{u"Bank", 1, {newVisa}}, {u"Web", 2, {kMail}}, {u"Home", 3, {door}}});
    EXPECT_EQ(Plain(*desktop), merged);
    EXPECT_EQ(handheld.Plain(), merged);
    // Loaded afresh to check the file itself and not only the two trees in memory.
    EXPECT_EQ(Plain(*LoadDesktopVault(a_ / "CXData3.pnd", kPassword)), merged);
    EXPECT_TRUE(desktop->sink.shown.empty());
    // A conflict copy could still be under way, so the folders are looked at only once both sides
    // are quiet.
    ASSERT_NO_FATAL_FAILURE(WaitSettled());
    EXPECT_EQ(Strays(a_), std::vector<std::string>{});
    EXPECT_EQ(Strays(b_), std::vector<std::string>{});
}

// On a protected vault: both sides and the copy are sealed under the same key.
TEST_F(SyncthingTest, EditsWhileTheLinkIsCutMergeFromTheConflictCopy) {
    ASSERT_NO_FATAL_FAILURE(ShareFirstVault(/*protect=*/true));
    auto desktop = LoadDesktopVault(a_ / "CXData3.pnd", kPassword);
    ASSERT_EQ(desktop->result, LoadResult::Success);
    Handheld handheld(b_);
    ASSERT_TRUE(handheld.loaded);

    ASSERT_TRUE(pair_->Pause());
    struct ResumeAtEnd {
        // A failed ASSERT leaves the case early; without this the link would stay cut and later
        // cases would wait for it in vain.
        ~ResumeAtEnd() { pair_->Resume(); }
    } resumeAtEnd;
    // Saving before the link is really down could let one edit through, and there would be no
    // conflict.
    ASSERT_TRUE(WaitUntil(Within(15s), [] { return pair_->Disconnected(); })) << pair_->LogTails();
    const PlainItem amex{.description = u"Amex", .info = {u"card", u"1"}};
    desktop->tree.InsertItem(desktop->tree.CategoryAt(0), MakeItem(desktop->store, amex));
    ASSERT_TRUE(desktop->store.SaveData(desktop->tree));
    const PlainItem door{.description = u"Door", .info = {u"", u"7"}};
    handheld.tree.InsertCategory(u"Home", 3);
    handheld.Add(2, door);
    ASSERT_FALSE(handheld.store.SaveData(handheld.tree));
    // Each side records its own change while cut off. Neither version then follows from the other,
    // which is what makes Syncthing keep a conflict copy.
    ASSERT_TRUE(pair_->ScanBoth());
    ASSERT_TRUE(pair_->Resume());

    // The service keeps the losing version beside the data file, on both sides in the end.
    ASSERT_TRUE(WaitUntil(Within(60s), [&] {
        return FindConflictCopies(a_ / "CXData3.pnd").data.size() == 1 &&
               FindConflictCopies(b_ / "CXData3.pnd").data.size() == 1 &&
               SameFile(a_ / "CXData3.pnd", b_ / "CXData3.pnd");
    })) << pair_->LogTails();

    // The desktop takes in what arrived, merges the copy, saves, then removes the copy.
    EXPECT_NE(desktop->store.RefreshFromDisk(desktop->tree).outcome, SyncResult::Outcome::Failed);
    const fs::path copy = FindConflictCopies(a_ / "CXData3.pnd").data.at(0);
    const SyncResult merge = desktop->store.MergeOtherFile(desktop->tree, copy);
    EXPECT_EQ(merge.outcome, SyncResult::Outcome::Merged);
    // The save comes before the removal: until then the losing edit is in no data file, only in
    // the copy.
    ASSERT_TRUE(desktop->store.SaveData(desktop->tree));
    fs::remove(copy);
    ASSERT_TRUE(pair_->ScanBoth());

    // The removal travels like any other change, so the handheld's side loses its copy too.
    ASSERT_TRUE(WaitUntil(Within(30s), [&] {
        return FindConflictCopies(b_ / "CXData3.pnd").data.empty() &&
               SameFile(a_ / "CXData3.pnd", b_ / "CXData3.pnd");
    })) << pair_->LogTails();
    EXPECT_EQ(handheld.store.RefreshFromDisk(handheld.tree).outcome, SyncResult::Outcome::Merged);
    EXPECT_FALSE(handheld.store.LastFailure());

    const Lines merged =
        Expected({{u"Bank", 1, {kVisa, amex}}, {u"Web", 2, {kMail}}, {u"Home", 3, {door}}});
    EXPECT_EQ(Plain(*desktop), merged);
    EXPECT_EQ(handheld.Plain(), merged);
    Handheld reopened(b_);
    ASSERT_TRUE(reopened.loaded);
    EXPECT_EQ(reopened.Plain(), merged);
    EXPECT_TRUE(reopened.store.IsProtected());
    ASSERT_NO_FATAL_FAILURE(WaitSettled());
    EXPECT_EQ(Strays(a_), std::vector<std::string>{});
    EXPECT_EQ(Strays(b_), std::vector<std::string>{});
}

}  // namespace
}  // namespace cofrix::test
