/*
 * Checks how an open vault takes in changes that other devices make to its file, to copies beside
 * it or to its password. SetUp() opens a small vault; a test queues its dialog steps and box
 * answers, puts a changed file in the folder and calls Settle(), which waits for the real folder
 * watcher and then moves the manual clock on. Results are read in two places: the tree through
 * Node(), and the disk through ReadBack(), which opens the file with a store of its own. Replies
 * must be queued before Settle(), because the merge and its questions can run inside it.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "DeviceAppFixture.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceCommands.h"
#include "device/app/DiskSync.h"
#include "device/shell/DeviceStrings.h"
#include "vault/Vault.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using cofrix::test::PlainItem;
using cofrix::test::TypeInto;
using std::chrono::seconds;
using test::DeviceAppFixture;
namespace fs = std::filesystem;

// Category name to the descriptions of its items, in file order.
using Contents = std::map<std::u16string, std::vector<std::u16string>>;

// The user goes into the first info field, so it ends the first line of the pane when the item is
// selected.
PlainItem Item(std::u16string description, std::u16string user) {
    PlainItem item;
    item.description = std::move(description);
    item.info = {std::move(user), u"s3cret", u"", u"", u"", u"", u""};
    return item;
}

// Gives nullopt if any step fails, so a wrong password and a damaged file look the same to the
// caller. The store gets its own backup name, which keeps the vault's real backup out of it.
std::optional<Contents> ReadBack(const fs::path& file, std::u16string_view password) {
    DeviceStore store(file, file.parent_path() / "readback.bak");
    Vault tree;
    if (store.OpenDataFile() || store.InitCrypto(password) || store.Load(tree)) {
        return std::nullopt;
    }
    Contents contents;
    for (int c = 0; c < tree.CategoryCount(); ++c) {
        // The lookup creates the entry even when the category has no items, so an empty "Bank"
        // still appears in the result. The map sorts by name, so the order of categories is not
        // compared, but the order of items is.
        auto& items = contents[tree.CategoryName(c)];
        for (int i = 0; i < tree.ItemCount(c); ++i) {
            const ItemRecordView record = tree.Item(c, i);
            // The record holds the description encrypted, so only the store that unlocked this
            // file can turn it back into text.
            items.push_back(store.DecryptString(record.desc.data(), kDescLen));
        }
    }
    return contents;
}

class MergeTest : public ::testing::Test, public DeviceAppFixture {
protected:
    // The common start: "Web" with one item, an empty "Bank" and the password "pw". If opening
    // fails here, gtest skips the test body.
    void SetUp() override {
        settings.iLockTime = 60000;
        WriteVault(u"pw", {{u"Web", 0, {Item(u"Mail", u"alice")}}, {u"Bank", 0, {}}});
        ASSERT_TRUE(OpenWith(QStringLiteral("pw")));
    }

    // Another device adds an item to a category, as a sync service delivers it: a new file
    // beside the data file, renamed over it. Returns the bytes delivered.
    Bytes Deliver(const std::u16string& category, const std::u16string& description) {
        const fs::path incoming = documents.path() / ".incoming.tmp";
        WriteChanged(incoming, category, description);
        return RenameOver(incoming);
    }

    // Another device renames a category, delivered likewise.
    void DeliverRenamed(const std::u16string& category, const std::u16string& name) {
        const fs::path incoming = documents.path() / ".incoming.tmp";
        WriteChanged(incoming, [&](DeviceStore&, Vault& tree) {
            // Only the name changes and the items stay in the same node, so the file differs from
            // the old one just by what the category is called.
            for (auto& held : tree.Nodes()) {
                if (held->name == category) {
                    held->name = name;
                }
            }
        });
        RenameOver(incoming);
    }

    // The data file as the other device changed it, at `target`.
    void WriteChanged(const fs::path& target, const std::u16string& category,
                      const std::u16string& description) {
        WriteChanged(target, [&](DeviceStore& other, Vault& tree) {
            ItemRecord record;
            // Encrypted by the store that has this file open, so the new record can be read with
            // the same password as its neighbours.
            EXPECT_TRUE(other.EncryptString(description, kDescLen, record.mDesc.data()));
            for (int c = 0; c < tree.CategoryCount(); ++c) {
                if (tree.CategoryName(c) == category) {
                    // The description is passed in plain form as well, because the record itself
                    // holds it only encrypted.
                    tree.InsertItem(tree.CategoryAt(c),
                                    std::make_shared<DataItem>(std::move(record)), description);
                    break;
                }
            }
        });
    }

    // Starts from the current data file, so the change has the same base as the open window, or as
    // the delivery before it. The target name must be free, because copy_file throws if it exists;
    // RenameOver() frees the incoming name again.
    void WriteChanged(const fs::path& target,
                      const std::function<void(DeviceStore&, Vault&)>& change) {
        fs::copy_file(DataFile(), target);
        {
            // Stands for the other device, with its own store and backup name. The block closes
            // this store before the backup it may have left is removed from the folder.
            DeviceStore other(target, documents.path() / ".incoming.bak");
            Vault tree;
            EXPECT_FALSE(other.OpenDataFile());
            EXPECT_FALSE(other.InitCrypto(u"pw"));
            EXPECT_FALSE(other.Load(tree));
            // The change runs after the load, when the store can encrypt for this file, and before
            // the save that writes it.
            change(other, tree);
            EXPECT_FALSE(other.SaveData(tree));
        }
        fs::remove(documents.path() / ".incoming.bak");
    }

    // The other device changed the password and added "Savings" to "Bank".
    Bytes DeliverWithPassword(std::u16string_view password) {
        const fs::path incoming = documents.path() / ".incoming.tmp";
        // Written from nothing under the new password, so the contents that both sides share have
        // to be listed again.
        cofrix::test::WriteDesktopVault(
            incoming, password,
            {{u"Web", 0, {Item(u"Mail", u"alice")}}, {u"Bank", 0, {Item(u"Savings", u"bob")}}});
        return RenameOver(incoming);
    }

    Bytes RenameOver(const fs::path& incoming) {
        // Read before the rename, since afterwards the open window may write to the data file at
        // any event. The rename puts a finished file in place, so the watcher does not meet a
        // half-written one.
        Bytes delivered = cofrix::test::ReadFile(incoming);
        fs::rename(incoming, DataFile());
        return delivered;
    }

    // Waits until the watcher has seen a change, then lets its settle time pass.
    void Settle() {
        // The settle timer is known by being active with an interval of one second. Until it is
        // armed, the watcher has not yet reported the change, and moving the clock would have no
        // effect.
        const auto armed = [this] {
            for (platform::ManualTimer* timer : clock.timers()) {
                if (timer->isActive() && timer->interval() == seconds(1)) {
                    return true;
                }
            }
            return false;
        };
        // This wait is in real time, because the notice comes from the file system. A failed
        // ASSERT leaves only this helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(QTest::qWaitFor(armed, 5000));
        clock.advance(seconds(1));
        // Runs the work that the expired timer left in the event queue.
        QCoreApplication::processEvents();
    }

    QLabel* Note() const { return frame->View()->Sync().Note(); }

    // Gives the first match in directory order, which is unspecified, so it suits tests that
    // expect one such copy or none.
    std::optional<fs::path> NotMergedCopy() const {
        for (const auto& entry : fs::directory_iterator(documents.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("CXData3 (not merged") && name.ends_with(").pnd")) {
                return entry.path();
            }
        }
        return std::nullopt;
    }
};

TEST_F(MergeTest, AChangeDeliveredElsewhereShowsOnceSettledAndTheLockSaveKeepsBothSides) {
    // Adds a category that exists only in the open window, so the later save has something from
    // both sides to keep.
    driver.Then([](QWidget* dialog) {
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("Ours"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::NewCategory);
    ASSERT_TRUE(Node("Ours").isValid());
    Tree().SetExpanded(Node("Web"), true);
    // "Forum" will sort above "Mail" and push it from row 0 to row 1. A persistent index moves
    // along, whereas a plain one would then point at the wrong item.
    const QPersistentModelIndex mail = Node("Web", "Mail");
    Tree().Select(mail);

    const Bytes delivered = Deliver(u"Web", u"Forum");
    Settle();

    ASSERT_TRUE(Node("Web", "Forum").isValid());
    EXPECT_EQ(Tree().Selection(), mail);
    EXPECT_TRUE(Tree().IsExpanded(Node("Web")));
    // The pane must still show the selected item after the rows around it have changed.
    EXPECT_TRUE(frame->View()->Pane()->Lines().first().endsWith(QStringLiteral(" alice")));
    EXPECT_TRUE(boxes.shown().empty());
    // A refresh writes nothing: the lock and the close stay the save points.
    EXPECT_EQ(cofrix::test::ReadFile(DataFile()), delivered);

    ASSERT_TRUE(Note()->isVisible());
    EXPECT_EQ(Note()->text(), texts::MergedNote());
    EXPECT_TRUE(frame->View()->rect().contains(Note()->geometry()));
    clock.advance(DiskSync::kNoteTime);
    EXPECT_FALSE(Note()->isVisible());

    // The lock saves and then asks for the password, so the step has to be queued before the
    // command runs.
    driver.Then(EnterPassword(QStringLiteral("pw")));
    RunCommand(Command::Lock);
    ASSERT_FALSE(frame->View()->IsLocked());
    // "Forum" and "Mail" are in sorted order here, though "Mail" was in the file first.
    const Contents expected{{u"Bank", {}}, {u"Ours", {}}, {u"Web", {u"Forum", u"Mail"}}};
    EXPECT_EQ(ReadBack(DataFile(), u"pw"), expected);
}

// Once a merge succeeds, "not merged" copies the vault now holds all of are offered for removal
// in one question; a copy holding more stays, unasked.
TEST_F(MergeTest, AfterAMergeNotMergedCopiesTheVaultHoldsAreOfferedAndYesRemovesThem) {
    const fs::path held = documents.path() / "CXData3 (not merged 2026-12-13 101500).pnd";
    const fs::path more = documents.path() / "CXData3 (not merged 2026-12-13 101600).pnd";
    // Copied before the delivery, so it holds nothing beyond what the vault has. The other copy
    // also has "Savings", which the vault lacks.
    fs::copy_file(DataFile(), held);
    WriteChanged(more, u"Bank", u"Savings");
    boxes.queueAnswer(QMessageBox::Yes);

    Deliver(u"Web", u"Forum");
    Settle();

    // The question follows the merge, so the removal may come after Settle() has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(held); }, 5000));
    ASSERT_EQ(boxes.shown().size(), 1U);
    // The count of 1 shows that the fuller copy was left out of the question, and the checks below
    // show that it was neither removed nor merged.
    EXPECT_EQ(boxes.shown()[0].text, texts::HeldCopiesFound(1));
    EXPECT_TRUE(fs::exists(more));
    EXPECT_FALSE(Node("Bank", "Savings").isValid());
}

TEST_F(MergeTest, AChangeArrivingWhileTheEditorIsOpenIsMergedAfterItClosesWithNothingLost) {
    const QPersistentModelIndex mail = Node("Web", "Mail");
    Tree().Select(mail);
    // Starts true so that the check fails if the dialog step never runs.
    bool mergedWhileOpen = true;
    // The delivery happens inside the step, so the whole settle time passes with the editor still
    // open. The tree must not change under the item being edited.
    driver.Then([&](QWidget* dialog) {
        Deliver(u"Web", u"Forum");
        Settle();
        mergedWhileOpen = Node("Web", "Forum").isValid();
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("box1006"));
        box->setText(QStringLiteral("Webmail"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::Modify);
    EXPECT_FALSE(mergedWhileOpen);

    // The merge that was held back starts by itself after the editor closes, so the test waits for
    // it without another delivery.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Node("Web", "Forum").isValid(); }, 5000));
    // The old index still points at the renamed item, so the edit changed the node in place and
    // the merge did not replace it.
    EXPECT_EQ(Node("Web", "Webmail"), mail);
    EXPECT_EQ(Tree().Selection(), mail);

    Close();
    const Contents expected{{u"Bank", {}}, {u"Web", {u"Forum", u"Webmail"}}};
    EXPECT_EQ(ReadBack(DataFile(), u"pw"), expected);
}

// A rename elsewhere reaches the tree as a removed and an added category: what was selected in
// it, and whether it was open, follow it to its new name.
TEST_F(MergeTest, ACategoryRenamedElsewhereKeepsTheSelectionOnWhatItHeld) {
    struct Case {
        const char* from;
        const char* to;
        const char* selected;  // an item of the category, or empty for the category
    };
    // The order of the rounds matters: the second renames "Internet", which exists only because
    // the first gave "Web" that name.
    for (const Case& c : {Case{"Web", "Internet", "Mail"}, Case{"Internet", "Online", ""}}) {
        SCOPED_TRACE(c.to);
        Tree().SetExpanded(Node(c.from), true);
        Tree().Select(Node(c.from, c.selected));

        DeliverRenamed(QString::fromLatin1(c.from).toStdU16String(),
                       QString::fromLatin1(c.to).toStdU16String());
        Settle();

        ASSERT_TRUE(Node(c.to).isValid());
        EXPECT_FALSE(Node(c.from).isValid());
        EXPECT_EQ(Tree().Selection(), Node(c.to, c.selected));
        EXPECT_TRUE(Tree().IsExpanded(Node(c.to)));
    }
}

TEST_F(MergeTest, AChangeArrivingWhileLockedIsMergedOnceUnlocked) {
    Tree().SetExpanded(Node("Web"), true);
    Tree().Select(Node("Web", "Mail"));
    bool mergedWhileLocked = true;
    driver.Then([&](QWidget* dialog) {
        // Two deliveries are covered by one settle. The second starts from the file the first put
        // in place, so it carries both the new item and the new name.
        Deliver(u"Bank", u"Savings");
        DeliverRenamed(u"Web", u"Internet");
        Settle();
        // Read before the password goes in, while the window is still locked.
        mergedWhileLocked = Node("Bank", "Savings").isValid();
        EnterPassword(QStringLiteral("pw"))(dialog);
    });
    RunCommand(Command::Lock);
    EXPECT_FALSE(mergedWhileLocked);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Node("Bank", "Savings").isValid(); }, 5000));
    // The item selected before the lock went with its renamed category; it stays selected.
    EXPECT_EQ(Tree().Selection(), Node("Internet", "Mail"));
    EXPECT_TRUE(Tree().IsExpanded(Node("Internet")));
}

TEST_F(MergeTest, AFileWithAnotherPasswordMergesWithThatPasswordWhichTheVaultThenTakes) {
    QString prompt;
    // Tries our own password first, which does not open their file. The prompt has to be read
    // here, as the dialog is gone once the merge is done.
    driver.Then([&](QWidget* dialog) {
        prompt = dialog->findChild<QLabel*>(QStringLiteral("prompt"))->text();
        EnterPassword(QStringLiteral("pw"))(dialog);
    });
    boxes.queueAnswer(QMessageBox::Ok);  // the wrong password
    driver.Then(EnterPassword(QStringLiteral("new")));
    DeliverWithPassword(u"new");
    Settle();

    ASSERT_TRUE(QTest::qWaitFor([this] { return Node("Bank", "Savings").isValid(); }, 5000));
    EXPECT_EQ(prompt, texts::OtherFilePassword());
    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown()[0].text, LoadDeviceString(ids::kWrongPassword));

    // The merged vault has the other device's password from now on.
    driver.Then(EnterPassword(QStringLiteral("new")));
    RunCommand(Command::Lock);
    ASSERT_FALSE(frame->View()->IsLocked());
    // The lock saved the merged vault, and the file now opens with their password.
    EXPECT_TRUE(ReadBack(DataFile(), u"new").has_value());
}

TEST_F(MergeTest, CancellingTheOtherPasswordLeavesTheirFileAndWritesOursBesideIt) {
    // This category is not in their file, so the copy written beside it can be told from theirs by
    // its contents.
    driver.Then([](QWidget* dialog) {
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("Ours"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::NewCategory);
    driver.Then(Cancel());
    boxes.queueAnswer(QMessageBox::Ok);
    const Bytes theirs = DeliverWithPassword(u"new");
    Settle();

    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.shown().empty(); }, 5000));
    const std::optional<fs::path> copy = NotMergedCopy();
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(boxes.shown()[0].text.contains(QString::fromStdU16String(copy->u16string())));
    // Their file must stay byte for byte, since without its password nothing in it could be
    // merged. Our state goes to the copy instead, still under our password.
    EXPECT_EQ(cofrix::test::ReadFile(DataFile()), theirs);
    const Contents ours{{u"Bank", {}}, {u"Ours", {}}, {u"Web", {u"Mail"}}};
    EXPECT_EQ(ReadBack(*copy, u"pw"), ours);
    EXPECT_FALSE(Node("Bank", "Savings").isValid());

    // Writing the copy touched the folder; the same file is not asked about again.
    Settle();
    // Nothing pending means the queued cancel was used, and nothing unexpected means no second
    // prompt came up.
    EXPECT_EQ(driver.Pending(), 0U);
    EXPECT_TRUE(driver.Unexpected().isEmpty());
    EXPECT_EQ(boxes.shown().size(), 1U);
}

TEST_F(MergeTest, AConflictCopyIsOfferedOnceAndYesMergesSavesAndRemovesIt) {
    const fs::path kept = documents.path() / "CXData3.sync-conflict-20261213-101500-AAAAAAA.pnd";
    const fs::path merged = documents.path() / "CXData3.sync-conflict-20261213-101600-BBBBBBB.pnd";
    // The answers go by the order of the copies: the one stamped 101500 is asked about first and
    // gets No, the one stamped 101600 gets Yes.
    boxes.queueAnswer(QMessageBox::No);
    boxes.queueAnswer(QMessageBox::Yes);
    WriteChanged(kept, u"Bank", u"Savings");
    WriteChanged(merged, u"Web", u"Forum");
    Settle();

    ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.shown().size() >= 2; }, 5000));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("101500-AAAAAAA")));
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("101600-BBBBBBB")));
    ASSERT_TRUE(Node("Web", "Forum").isValid());
    EXPECT_FALSE(Node("Bank", "Savings").isValid());
    EXPECT_FALSE(fs::exists(merged));
    EXPECT_TRUE(fs::exists(kept));
    // No lock or close comes before this read: taking in a copy saves at once, so the copy is not
    // removed while its contents are only in memory.
    const Contents expected{{u"Bank", {}}, {u"Web", {u"Forum", u"Mail"}}};
    EXPECT_EQ(ReadBack(DataFile(), u"pw"), expected);

    // Asked once a run: the copy answered No waits for the next start.
    Settle();
    EXPECT_EQ(boxes.shown().size(), 2U);
}

TEST_F(MergeTest, ACopyUnderAnotherPasswordIsNamedAndThePasswordChosenStays) {
    const fs::path copy = documents.path() / "CXData3.sync-conflict-20261213-101500-AAAAAAA.pnd";
    const QString name = QString::fromStdString(copy.filename().string());
    QString prompt;
    driver.Then([&](QWidget* dialog) {
        prompt = dialog->findChild<QLabel*>(QStringLiteral("prompt"))->text();
        EnterPassword(QStringLiteral("new"))(dialog);
    });
    boxes.queueAnswer(QMessageBox::Yes);  // merge it
    boxes.queueAnswer(QMessageBox::No);   // the copy's password
    boxes.queueAnswer(QMessageBox::Ok);   // told so
    cofrix::test::WriteDesktopVault(
        copy, u"new",
        {{u"Web", 0, {Item(u"Mail", u"alice")}}, {u"Bank", 0, {Item(u"Savings", u"bob")}}});
    Settle();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(copy); }, 5000));
    EXPECT_TRUE(Node("Bank", "Savings").isValid());
    EXPECT_EQ(prompt, texts::CopyPassword(name));
    ASSERT_EQ(boxes.shown().size(), 3U);
    EXPECT_EQ(boxes.shown()[1].text, texts::ChooseCopyPassword(name));
    // The two buttons carry their own texts, so No here is a choice and not a refusal: it takes
    // the copy's password, as the last check confirms by opening the file with it.
    EXPECT_EQ(boxes.shown()[1].buttonTexts.size(), 2U);
    EXPECT_TRUE(boxes.shown()[2].text.endsWith(texts::TookCopyPassword()));
    EXPECT_TRUE(ReadBack(DataFile(), u"new").has_value());
}

TEST_F(MergeTest, AnotherVaultRenamedOntoTheFileIsMergedAndTheLockSaveKeepsOurs) {
    // Shares nothing with the open vault. Read as an edit of our file, it would mean that "Web"
    // and "Bank" were deleted; the expected result keeps them and adds "Phone".
    const std::vector<cofrix::test::PlainCategory> phone{{u"Phone", 0, {Item(u"PIN", u"me")}}};
    const Contents both{{u"Bank", {}}, {u"Phone", {u"PIN"}}, {u"Web", {u"Mail"}}};
    const struct {
        const char* name;
        std::u16string password;
        std::vector<cofrix::test::PlainCategory> theirs;
        Contents merged;
    } cases[] = {
        {"same password", u"pw", phone, both},
        {"another password", u"new", phone, both},
        {"empty", u"pw", {}, {{u"Bank", {}}, {u"Web", {u"Mail"}}}},
    };
    bool reopen = false;  // the first case takes the window SetUp opened
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives false in the first round and true from then on, so the later rounds start over
        // with a fresh window and file.
        if (std::exchange(reopen, true)) {
            Close();
            frame.reset();
            WriteVault(u"pw", {{u"Web", 0, {Item(u"Mail", u"alice")}}, {u"Bank", 0, {}}});
            ASSERT_TRUE(OpenWith(QStringLiteral("pw")));
        }
        // Shown boxes add up over the rounds, and the check below looks at the first one.
        boxes.clearShown();
        boxes.queueAnswer(QMessageBox::Ok);
        if (c.password != u"pw") {
            driver.Then(EnterPassword(QString::fromStdU16String(c.password)));
        }
        const fs::path incoming = documents.path() / ".incoming.tmp";
        cofrix::test::WriteDesktopVault(incoming, c.password, c.theirs);
        RenameOver(incoming);
        Settle();

        ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.shown().empty(); }, 5000));
        EXPECT_EQ(boxes.shown()[0].text, texts::OtherVaultMerged(QStringLiteral("CXData3.pnd")));
        EXPECT_EQ(driver.Pending(), 0U);
        // Our password stays in force even when theirs was different, unlike a changed password on
        // the same vault.
        driver.Then(EnterPassword(QStringLiteral("pw")));
        RunCommand(Command::Lock);
        ASSERT_FALSE(frame->View()->IsLocked());
        EXPECT_EQ(ReadBack(DataFile(), u"pw"), c.merged);
        EXPECT_FALSE(NotMergedCopy().has_value());
    }
}

TEST_F(MergeTest, AMergeThatWouldDeleteMostOfTheVaultAsksAndNoKeepsEverything) {
    Close();
    frame.reset();
    WriteVault(u"pw",
               {{u"Web", 0, {Item(u"Mail", u"alice"), Item(u"Forum", u"al"), Item(u"Shop", u"a")}},
                {u"Bank", 0, {}}});
    ASSERT_TRUE(OpenWith(QStringLiteral("pw")));
    boxes.queueAnswer(QMessageBox::No);
    const fs::path incoming = documents.path() / ".incoming.tmp";
    WriteChanged(incoming, [](DeviceStore&, Vault& tree) {
        // "Web" was written as the first category, so it is node 0 in the loaded tree.
        auto& web = tree.Nodes()[0]->items;
        web.erase(web.begin(), web.begin() + 2);  // Mail and Forum deleted there
    });
    RenameOver(incoming);
    Settle();

    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.shown().empty(); }, 5000));
    // Two of the three items would go. "Bank" has none, so it adds nothing to either number.
    EXPECT_EQ(boxes.shown()[0].text, texts::ConfirmRemovals(2, 3));
    ASSERT_TRUE(Node("Web", "Mail").isValid());
    driver.Then(EnterPassword(QStringLiteral("pw")));
    RunCommand(Command::Lock);
    // After No the next save puts our items over their file, so the deletions made elsewhere do
    // not last, and no separate copy is needed.
    const Contents ours{{u"Bank", {}}, {u"Web", {u"Forum", u"Mail", u"Shop"}}};
    EXPECT_EQ(ReadBack(DataFile(), u"pw"), ours);
    EXPECT_FALSE(NotMergedCopy().has_value());
}

}  // namespace
}  // namespace cofrix::device
