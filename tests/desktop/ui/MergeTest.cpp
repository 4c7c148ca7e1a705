/*
 * Drives an open main form while the data file beneath it is replaced, then checks what reached
 * the tree, what the user was asked and what lies on disk. A delivery writes a vault under a
 * temporary name and renames it over the data file; SettleUntil then runs the event loop and moves
 * the test clock until the form has reacted. Message boxes take their answers from boxes_ and
 * modal dialogs take theirs from a ModalDriver, so both must be set up before the step that opens
 * them. ReadBack opens the file afresh, which separates what was saved from what the form merely
 * shows.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "WindowFixture.h"
#include "desktop/ui/CateForm.h"
#include "desktop/ui/ItemForm.h"
#include "platform/Clock.h"
#include "platform/DataFileWatcher.h"
#include "vault/SafeSave.h"

using namespace cofrix;
using namespace cofrix::desktop;
using namespace cofrix::desktop::test;
using cofrix::test::PlainCategory;
using cofrix::test::PlainItem;

namespace {

// Must differ from kPassword: the tests use it to force a password prompt, and one of them
// compares the two to decide whether to script that prompt.
const std::u16string kTheirPassword = u"Elsewhere 2";

// The numbers 1 and 2 are icon numbers. Visa's info[0] shows up as row 1 of the detail list and as
// Info(1), because row 0 is the description and the info fields count from 1 there.
std::vector<PlainCategory> Standard() {
    PlainItem visa;
    visa.description = u"Visa";
    visa.info[0] = u"4111 1111";
    PlainItem mail;
    mail.description = u"Mail";
    return {{u"Bank", 1, {visa}}, {u"Web", 2, {mail}}};
}

class MergeTest : public WindowFixture {
protected:
    // Sits in the data file's own directory, so the rename stays within one file system and
    // replaces the data file in a single step.
    std::filesystem::path Incoming() const { return dir_.path() / ".CXData3.pnd.sync-tmp"; }

    // Another device's copy of the file as it is now, changed, delivered the way sync services
    // do it: a new file renamed over the old one.
    void DeliverChanged(const std::function<void(Vault&)>& change) {
        // copy_file throws if its target exists. The rename at the end of each delivery takes the
        // temporary name away again, so one test can deliver more than once.
        std::filesystem::copy_file(DataFile(), Incoming());
        {
            // The inner block ends the life of `other`, and with it the store on the temporary
            // file, before that file is renamed.
            const auto other = ReadBack(Incoming());
            change(other->tree);
            // ASSERT leaves this helper, not the calling test: after a failed save the rename is
            // skipped, the data file stays as it was, and the test runs on into its own wait.
            ASSERT_TRUE(other->store->SaveData(other->tree));
        }
        std::filesystem::rename(Incoming(), DataFile());
    }
    // Builds the vault from scratch instead of from the current file, so its records are new ones
    // even where their text equals ours, and it may carry another password. DeliverChanged is the
    // one to use for an edit of the same vault.
    void DeliverWritten(const std::u16string& password, const std::vector<PlainCategory>& vault) {
        cofrix::test::WriteDesktopVault(Incoming(), password, vault);
        std::filesystem::rename(Incoming(), DataFile());
    }

    // Lets the watcher hear of the change and the settle time pass, until `done`: the settle
    // timer runs on the test clock, so its time passes once the watcher has armed it.
    bool SettleUntil(const std::function<bool()>& done) {
        // Two clocks are at work: the 5000 is real milliseconds, the limit for file notifications
        // to arrive, while the settle second passes only on the test clock.
        return QTest::qWaitFor(
            [&] {
                for (platform::ManualTimer* timer : clock_.timers()) {
                    // The settle timer is recognised by its one-second interval. If that interval
                    // changes, this test must change with it, or the clock stands still and every
                    // wait that needs it runs out.
                    if (timer->isActive() && timer->interval() == std::chrono::seconds(1)) {
                        clock_.advance(std::chrono::seconds(1));
                        // Advancing can run handlers that arm or drop timers, so the list is not
                        // walked any further; the next poll fetches it again.
                        break;
                    }
                }
                // Asked after the advance, so what a timer handler did is seen in the same poll.
                return done();
            },
            5000);
    }

    // Waits for the window's watcher to report a settled change, and lets the window take it.
    bool WatcherReports(const MainForm& form) {
        // Found by type among the form's children. Without a watcher the answer is false, which
        // fails the caller's assertion instead of waiting for nothing.
        auto* watcher = form.findChild<platform::DataFileWatcher*>();
        if (watcher == nullptr) {
            return false;
        }
        // The spy counts from here on. A change delivered just before the call is still caught,
        // since its settle time cannot pass until SettleUntil moves the clock.
        QSignalSpy reports(watcher, &platform::DataFileWatcher::changed);
        const bool reported = SettleUntil([&] { return !reports.isEmpty(); });
        // Runs what the signal left queued, so that a caller checking that nothing happened does
        // not check too early.
        QCoreApplication::processEvents();
        return reported;
    }

    static QString Status(const MainForm& form) {
        return form.statusBar()->findChild<QLabel*>(QStringLiteral("ReadyPanel"))->text();
    }

    // Matches names such as "CXData3 (not merged 2026-12-13 101500).pnd" but not the data file or
    // its conflict copies. Directory order is unspecified, so callers check the count before they
    // use the first entry.
    std::vector<std::filesystem::path> NotMergedCopies() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            if (entry.path().filename().string().starts_with("CXData3 (not merged ")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

// Gives the other side a change that is easy to spot: a category absent from Standard(), with an
// icon number of its own, listed between Bank and Web.
void AddTravel(Vault& vault) {
    vault.InsertCategory(u"Travel", 7);
}

TEST_F(MergeTest, FileReplacedElsewhereShowsUpInTheTreeAndTheNextSaveKeepsBoth) {
    auto form = Open(Standard());
    // Expansion and selection are set before the delivery so that the merge has something to lose.
    form->Tree()->SetExpanded(Find(*form, QStringLiteral("Bank")), true);
    Select(*form, QStringLiteral("Visa"));

    DeliverChanged(AddTravel);
    ASSERT_TRUE(SettleUntil([&] { return Find(*form, QStringLiteral("Travel")).isValid(); }));

    // Where the user was stays as it was; the status line tells what happened.
    EXPECT_EQ(Node(*form, QStringLiteral("Travel"))
                  .data(platform::VaultItemModel::IconNumberRole)
                  .toInt(),
              7);
    EXPECT_EQ(form->Tree()->SelectedNode(), Find(*form, QStringLiteral("Visa")));
    EXPECT_TRUE(form->Tree()->IsExpanded(Find(*form, QStringLiteral("Bank"))));
    EXPECT_EQ(Rows(*form).at(0).value.toStdString(), "Visa");
    EXPECT_EQ(Status(*form).toStdString(), "Merged changes made elsewhere");
    EXPECT_TRUE(boxes_.shown().empty());

    // The second half makes a change of ours after the merge. Adding a category saves, and that
    // save must write Home as well as the Travel that came from elsewhere.
    Select(*form, QStringLiteral("Web"));
    {
        // Trigger does not return until the dialog is closed, so the step that fills it in must be
        // in place beforehand.
        ModalDriver driver({[](QWidget* dialog) {
            auto* editor = qobject_cast<CateForm*>(dialog);
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor->NameBox(), QStringLiteral("Home"));
            QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
        }});
        Trigger(*form, "NewCate");
        // Shows that the step really ran; if no dialog had opened, its assertions would have been
        // passed over in silence.
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_EQ(
        ReadBack(DataFile())->Lines(),
        (std::vector<std::u16string>{u"Bank", u"  Visa", u"Home", u"Travel", u"Web", u"  Mail"}));
    EXPECT_TRUE(NotMergedCopies().empty());
}

// A rename elsewhere reaches the tree as a removed and an added category: what was selected in
// it, and whether it was open, follow it to its new name.
TEST_F(MergeTest, ACategoryRenamedElsewhereKeepsTheSelectionOnWhatItHeld) {
    // With Visa selected, the selection stays on the item under its new parent. With Bank
    // selected, it moves to Money, and the first detail row is empty because a category has no
    // details.
    struct Case {
        const char* selected;
        const char* expected;
        const char* firstRow;  // the detail list shows an item, not a category
    };
    for (const Case& c : {Case{"Visa", "Visa", "Visa"}, Case{"Bank", "Money", ""}}) {
        SCOPED_TRACE(c.selected);
        auto form = Open(Standard());
        form->Tree()->SetExpanded(Find(*form, QStringLiteral("Bank")), true);
        Select(*form, QString::fromLatin1(c.selected));

        // Category 0 is Bank. Its items are untouched, so what it held is the link between the old
        // name and the new.
        DeliverChanged([](Vault& vault) { vault.CategoryAt(0).name = u"Money"; });
        ASSERT_TRUE(SettleUntil([&] { return Find(*form, QStringLiteral("Money")).isValid(); }));

        EXPECT_FALSE(Find(*form, QStringLiteral("Bank")).isValid());
        EXPECT_EQ(form->Tree()->SelectedNode(), Find(*form, QString::fromLatin1(c.expected)));
        EXPECT_TRUE(form->Tree()->IsExpanded(Find(*form, QStringLiteral("Money"))));
        EXPECT_EQ(Rows(*form).at(0).value.toStdString(), c.firstRow);
        form->close();
    }
}

TEST_F(MergeTest, AConflictCopyIsOfferedOnceAndYesMergesSavesAndRemovesIt) {
    auto form = Open(Standard());
    const auto declined = dir_.path() / "CXData3.sync-conflict-20261213-101500-AAAAAAA.pnd";
    const auto merged = dir_.path() / "CXData3.sync-conflict-20261213-101600-BBBBBBB.pnd";
    // Each copy gets a category of its own, so the tree later tells which one was merged: Garden
    // belongs to the declined copy, Travel to the accepted one.
    for (const auto& copy : {declined, merged}) {
        std::filesystem::copy_file(DataFile(), copy);
        const auto other = ReadBack(copy);
        if (copy == merged) {
            AddTravel(other->tree);
        } else {
            other->tree.InsertCategory(u"Garden", 3);
        }
        ASSERT_TRUE(other->store->SaveData(other->tree));
        // That save kept a backup of the copy, which would read as a copy of our backup.
        std::filesystem::remove(BackupPathFor(copy));
    }
    // Answers are used in the order queued, and the copy stamped 101500 is asked about first, so
    // No goes to it and Yes to the one stamped 101600.
    boxes_.queueAnswer(QMessageBox::No);
    boxes_.queueAnswer(QMessageBox::Yes);

    // The data file itself was not replaced: the copies appearing beside it are enough to bring on
    // the questions.
    ASSERT_TRUE(SettleUntil([&] { return Find(*form, QStringLiteral("Travel")).isValid(); }));

    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(boxes_.shown().size(), 2u);
    EXPECT_TRUE(boxes_.shown()[0].text.startsWith(
        QStringLiteral("Another version of your vault was found beside it")));
    EXPECT_TRUE(boxes_.shown()[0].text.contains(QStringLiteral("101500-AAAAAAA")));
    EXPECT_FALSE(Find(*form, QStringLiteral("Garden")).isValid());
    EXPECT_FALSE(std::filesystem::exists(merged));
    EXPECT_TRUE(std::filesystem::exists(declined));
    // Nothing in the test asked for a save, so Travel on disk shows that the merge saved by
    // itself.
    EXPECT_EQ(ReadBack(DataFile())->Lines(),
              (std::vector<std::u16string>{u"Bank", u"  Visa", u"Travel", u"Web", u"  Mail"}));
    // Once a run: the copy answered No waits for the next start.
    DeliverChanged([](Vault&) {});
    // The file was replaced with the same content, which still counts as a report. The window thus
    // had its chance to ask again, and the count of two means something.
    ASSERT_TRUE(WatcherReports(*form));
    EXPECT_EQ(boxes_.shown().size(), 2u);
}

TEST_F(MergeTest, TheBackupsConflictCopiesAreOfferedInOneQuestionAndYesRemovesThem) {
    const auto first = dir_.path() / "CXData3.sync-conflict-20261213-101500-AAAAAAA.bak";
    const auto second = dir_.path() / "CXData3.sync-conflict-20261213-101600-BBBBBBB.bak";
    const auto backup = dir_.path() / "CXData3.bak";
    // All three files hold the same filler, so only their names tell the copies from the backup
    // proper.
    for (const auto& file : {first, second, backup}) {
        cofrix::test::WriteFile(file, Bytes(64, 1));
    }
    // Queued before Open, because the copies are already there and the question comes with the
    // start.
    boxes_.queueAnswer(QMessageBox::Yes);

    auto form = Open(Standard());

    // Plain qWaitFor, without moving the test clock: this offer does not hang on a file change
    // settling.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !std::filesystem::exists(first) && !std::filesystem::exists(second); }, 5000));
    ASSERT_EQ(boxes_.shown().size(), 1u);
    const QString asked = boxes_.shown()[0].text;
    EXPECT_TRUE(asked.startsWith(
        QStringLiteral("The synchronisation service also made copies of the backup")));
    EXPECT_TRUE(asked.contains(QStringLiteral("101500-AAAAAAA.bak")));
    EXPECT_TRUE(asked.contains(QStringLiteral("101600-BBBBBBB.bak")));
    EXPECT_TRUE(std::filesystem::exists(backup));
}

// Once a merge succeeds, "not merged" copies the vault now holds all of are offered for removal
// in one question; a copy holding more stays, unasked.
TEST_F(MergeTest, AfterAMergeNotMergedCopiesTheVaultHoldsAreOfferedAndYesRemovesThem) {
    auto form = Open(Standard());
    const auto held = dir_.path() / "CXData3 (not merged 2026-12-13 101500).pnd";
    const auto more = dir_.path() / "CXData3 (not merged 2026-12-13 101600).pnd";
    // `held` is an exact copy of the data file, so the vault has all of it. `more` gains Travel
    // below, which the vault lacks.
    std::filesystem::copy_file(DataFile(), held);
    std::filesystem::copy_file(DataFile(), more);
    {
        const auto copy = ReadBack(more);
        AddTravel(copy->tree);
        ASSERT_TRUE(copy->store->SaveData(copy->tree));
    }
    boxes_.queueAnswer(QMessageBox::Yes);

    // Any successful merge would do; Home merely gives it something to bring in.
    DeliverChanged([](Vault& vault) { vault.InsertCategory(u"Home", 4); });
    ASSERT_TRUE(SettleUntil([&] { return !std::filesystem::exists(held); }));

    ASSERT_EQ(boxes_.shown().size(), 1u);
    const QString asked = boxes_.shown()[0].text;
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Copies of your vault that could not be merged")));
    EXPECT_TRUE(asked.contains(QStringLiteral("101500")));
    EXPECT_FALSE(asked.contains(QStringLiteral("101600")));
    EXPECT_TRUE(std::filesystem::exists(more));
    // The copy holding more is left alone in both senses: its file stays and its Travel is not
    // pulled into the vault.
    EXPECT_FALSE(Find(*form, QStringLiteral("Travel")).isValid());
}

TEST_F(MergeTest, ChangeArrivingDuringAnEditIsMergedAfterOkWithNothingLost) {
    auto form = Open(Standard());
    Select(*form, QStringLiteral("Visa"));
    // Starts as true so that the check after the dialog fails if the step never got as far as
    // setting it.
    bool seenWhileEditing = true;
    {
        // This whole step runs inside the editor's own event loop, so the delivery, the settling
        // and the watcher's report all happen while the dialog is open.
        ModalDriver driver({[&](QWidget* dialog) {
            auto* editor = qobject_cast<ItemForm*>(dialog);
            ASSERT_NE(editor, nullptr);
            DeliverChanged(AddTravel);
            // The change settles with the editor still open: nothing may change under it.
            ASSERT_TRUE(WatcherReports(*form));
            seenWhileEditing = Find(*form, QStringLiteral("Travel")).isValid();
            // Typing would otherwise add to the text already there; with it selected, "4111 1111"
            // becomes "9876".
            editor->InfoBox(1)->selectAll();
            QTest::keyClicks(editor->InfoBox(1), QStringLiteral("9876"));
            QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
        }});
        Trigger(*form, "Modify");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_FALSE(seenWhileEditing);
    // No wait here: the held-back merge must be complete by the time Trigger returns.
    EXPECT_TRUE(Find(*form, QStringLiteral("Travel")).isValid());
    EXPECT_EQ(Rows(*form).at(1).value.toStdString(), "9876");

    const auto saved = ReadBack(DataFile());
    EXPECT_EQ(saved->Lines(),
              (std::vector<std::u16string>{u"Bank", u"  Visa", u"Travel", u"Web", u"  Mail"}));
    // Record(0, 0) is Visa, the first item of Bank. Our edit and their Travel must both be in the
    // same file.
    EXPECT_EQ(saved->Text(saved->tree.Record(0, 0).Info(1)), u"9876");
}

TEST_F(MergeTest, AnotherPasswordIsAskedForAndTheRightOneMerges) {
    auto form = Open(Standard());
    Select(*form, QStringLiteral("Visa"));
    std::vector<PlainCategory> theirs = Standard();
    theirs.push_back({u"Travel", 7, {}});

    QString prompt;
    // Set up before the delivery, because the password prompt opens from within SettleUntil while
    // the test itself is waiting.
    ModalDriver driver({[&](QWidget* dialog) {
        auto* login = qobject_cast<LoginForm*>(dialog);
        ASSERT_NE(login, nullptr);
        prompt = login->Prompt();
        QTest::keyClicks(login->PasswordEntry(), QString::fromStdU16String(kTheirPassword));
        QTest::mouseClick(login->OkButton(), Qt::LeftButton);
    }});
    DeliverWritten(kTheirPassword, theirs);
    ASSERT_TRUE(SettleUntil([&] { return Find(*form, QStringLiteral("Travel")).isValid(); }));
    EXPECT_TRUE(prompt.contains(QStringLiteral("now has another password")));
    // Their Visa, written anew, took the place of ours: the selection fell back to its category.
    EXPECT_EQ(form->Tree()->SelectedNode(), Find(*form, QStringLiteral("Bank")));
    Select(*form, QStringLiteral("Visa"));
    EXPECT_EQ(Rows(*form).at(1).value.toStdString(), "4111 1111");

    // The vault took the file's password: the next save writes with it.
    form->close();
    EXPECT_EQ(ReadBack(DataFile(), kTheirPassword)->Lines(),
              (std::vector<std::u16string>{u"Bank", u"  Visa", u"Travel", u"Web", u"  Mail"}));
    EXPECT_TRUE(NotMergedCopies().empty());
}

TEST_F(MergeTest, CancelledPasswordLeavesTheirFileAndWritesOursBesideIt) {
    auto form = Open(Standard());
    // A change of ours not on disk yet: deleting saves nothing.
    Select(*form, QStringLiteral("Mail"));
    // Answers the question that deleting asks.
    boxes_.queueAnswer(QMessageBox::Yes);
    Trigger(*form, "Del");

    int asked = 0;
    const ModalDriver::Step cancel = [&asked](QWidget* dialog) {
        ++asked;
        auto* login = qobject_cast<LoginForm*>(dialog);
        ASSERT_NE(login, nullptr);
        QTest::mouseClick(login->CancelButton(), Qt::LeftButton);
    };
    // A second prompt would be a fault; it is answered so that the test ends all the same.
    ModalDriver driver({cancel, cancel});
    // Drops the deletion's question from the record. Left there, it would end the wait below at
    // once and spoil the count of boxes.
    boxes_.clearShown();
    boxes_.queueAnswer(QMessageBox::Ok);
    boxes_.queueAnswer(QMessageBox::Ok);
    DeliverWritten(kTheirPassword, {{u"Travel", 7, {}}});
    // Taken after the rename, so these are the bytes of their file; the later comparison shows
    // that cancelling wrote nothing over it.
    const Bytes theirBytes = FileBytes();
    ASSERT_TRUE(SettleUntil([&] { return !boxes_.shown().empty(); }));

    const auto copies = NotMergedCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].extension(), ".pnd");
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_TRUE(boxes_.shown()[0].text.contains(QString::fromStdString(copies[0].string())));
    EXPECT_EQ(FileBytes(), theirBytes);
    // The copy opens with our password and lacks Mail, so it was written from the vault in memory,
    // unsaved deletion included, and not from an older file.
    EXPECT_EQ(ReadBack(copies[0])->Lines(),
              (std::vector<std::u16string>{u"Bank", u"  Visa", u"Web"}));
    EXPECT_FALSE(Find(*form, QStringLiteral("Travel")).isValid());

    // Writing the copy beside the file is no new change: the user is not asked again.
    ASSERT_TRUE(WatcherReports(*form));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(boxes_.shown().size(), 1u);
}

TEST_F(MergeTest, AnotherVaultRenamedOntoTheFileIsMergedKeepingAllOfOurs) {
    PlainItem pin;
    pin.description = u"PIN";
    const std::vector<PlainCategory> phone{{u"Phone", 4, {pin}}};
    const std::vector<std::u16string> both{u"Bank",  u"  Visa", u"Phone",
                                           u"  PIN", u"Web",    u"  Mail"};
    // In each case the delivered vault shares no item with ours. The empty one matters most: taken
    // as an edit of our vault it would mean that everything was deleted, yet all of ours must
    // stay.
    const struct {
        const char* name;
        std::u16string password;
        std::vector<PlainCategory> theirs;
        std::vector<std::u16string> merged;
    } cases[] = {
        {"same password", kPassword, phone, both},
        {"another password", kTheirPassword, phone, both},
        {"empty", kPassword, {}, {u"Bank", u"  Visa", u"Web", u"  Mail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = Open(Standard());
        boxes_.clearShown();
        boxes_.queueAnswer(QMessageBox::Ok);
        // The driver begins without steps and gets one only when the passwords differ, so a prompt
        // is expected in the second case alone.
        ModalDriver driver;
        if (c.password != kPassword) {
            driver.Then([&c](QWidget* dialog) {
                auto* login = qobject_cast<LoginForm*>(dialog);
                ASSERT_NE(login, nullptr);
                QTest::keyClicks(login->PasswordEntry(), QString::fromStdU16String(c.password));
                QTest::mouseClick(login->OkButton(), Qt::LeftButton);
            });
        }
        DeliverWritten(c.password, c.theirs);
        ASSERT_TRUE(SettleUntil([&] { return !boxes_.shown().empty(); }));

        ASSERT_EQ(boxes_.shown().size(), 1u);
        EXPECT_EQ(boxes_.shown()[0].text.toStdString(),
                  "CXData3.pnd was replaced by another vault; both were merged, keeping "
                  "everything each held.");
        // Saved at once, under our password.
        EXPECT_EQ(ReadBack(DataFile())->Lines(), c.merged);
        EXPECT_TRUE(NotMergedCopies().empty());
        form->close();
        // Read again after closing, since closing may save. In the second case too the file still
        // opens with our password, unlike a changed copy of our own vault, whose new password is
        // taken over.
        EXPECT_EQ(ReadBack(DataFile())->Lines(), c.merged);
    }
}

TEST_F(MergeTest, AMergeThatWouldDeleteMostOfTheVaultAsksFirst) {
    std::vector<PlainCategory> three = Standard();
    PlainItem giro;
    giro.description = u"Giro";
    three[0].items.push_back(giro);
    const std::vector<std::u16string> ours{u"Bank", u"  Giro", u"  Visa", u"Web", u"  Mail"};
    // No must come first: both rounds share one directory, and the copy that Yes leaves behind
    // would break the check that No leaves none.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "delete" : "keep");
        auto form = Open(three);
        boxes_.clearShown();
        boxes_.queueAnswer(answer);
        if (answer == QMessageBox::Yes) {
            boxes_.queueAnswer(QMessageBox::Ok);  // what was deleted, and where ours went
        }
        // Visa and Mail deleted elsewhere; Giro stays.
        DeliverChanged([](Vault& vault) {
            // Erasing all but the last entry leaves Giro, which was added after Visa. Lines()
            // lists Giro first, so its order is not the order of storage.
            auto& bank = vault.CategoryAt(0).items;
            bank.erase(bank.begin(), bank.end() - 1);
            vault.CategoryAt(1).items.clear();
        });
        // Waits for the queue to run empty, not for a first box: one answer for No, but two for
        // Yes, where the closing notice must have been shown as well.
        ASSERT_TRUE(SettleUntil([&] { return boxes_.pendingAnswers() == 0; }));

        // The vault held Visa, Giro and Mail, and the delivery lacks Visa and Mail, hence 2 of the
        // 3. The emptied category Web is not counted and survives the merge.
        EXPECT_EQ(boxes_.shown()[0].text.toStdString(),
                  "The data file was changed elsewhere, and merging it would delete 2 of the 3 "
                  "items in this vault.\n\nDelete them? This vault as it is now is first saved "
                  "beside the data file. No keeps every item.");
        form->close();
        const auto copies = NotMergedCopies();
        if (answer == QMessageBox::Yes) {
            EXPECT_EQ(ReadBack(DataFile())->Lines(),
                      (std::vector<std::u16string>{u"Bank", u"  Giro", u"Web"}));
            ASSERT_EQ(copies.size(), 1u);
            ASSERT_EQ(boxes_.shown().size(), 2u);
            EXPECT_EQ(boxes_.shown()[1].text.toStdString(),
                      "Changes made elsewhere deleted 2 of the 3 items in this vault. The vault "
                      "as it was is kept in:\n\n" +
                          copies[0].string());
            // The copy holds all three items, as they were before the deletion was accepted.
            EXPECT_EQ(ReadBack(copies[0])->Lines(), ours);
        } else {
            EXPECT_EQ(ReadBack(DataFile())->Lines(), ours);
            EXPECT_TRUE(copies.empty());
            EXPECT_EQ(boxes_.shown().size(), 1u);
        }
    }
}

}  // namespace
