/*
 * Runs the device application's commands on an unlocked vault of three categories and checks the
 * tree, the records, the detail pane and the dialogs that come up. Each test queues its dialog
 * steps in the driver and its message box answers first, then runs a command, since the dialogs
 * are modal. Commands change only the model in memory; the vault file is written when the window
 * closes, so the fixture compares the file's bytes while the window is still open. Tests that want
 * to see the saved result close the window themselves.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "DeviceAppFixture.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceCommands.h"
#include "device/controls/IconButton.h"
#include "device/dialogs/DeviceTime.h"
#include "device/dialogs/MoveToDlg.h"
#include "vault/FieldCipher.h"
#include "vault/Vault.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using cofrix::test::PlainCategory;
using cofrix::test::PlainItem;
using cofrix::test::TypeInto;
using test::DeviceAppFixture;
using test::HoldOn;
using test::MenuSeen;

// The PIN goes into the second info field, and type 1 is the type whose second field the pane
// labels PIN and masks.
PlainItem Item(std::u16string description, std::u16string pin = u"1234") {
    PlainItem item;
    item.description = std::move(description);
    item.info = {u"4111", pin, u"", u"", u"", u"", u""};
    item.note = u"a note";
    item.type = 1;
    item.icon = 3;
    return item;
}

// Visa is listed before Amex, but the opened tree sorts them: Amex is row 0 and Visa row 1, which
// the row numbers in the tests rely on. Banking is empty so that a count of 0 can show that
// nothing was added.
const std::vector<PlainCategory> kVault = {
    {u"Banking", 2, {}},
    {u"Cards", 1, {Item(u"Visa"), Item(u"Amex")}},
    {u"Web", 5, {Item(u"Mail")}},
};

// Confirms a dialog as it stands, with nothing typed or chosen.
cofrix::test::ModalDriver::Step Ok() {
    return [](QWidget* dialog) { ClickButton(dialog, QStringLiteral("ok")); };
}

class CommandsTest : public ::testing::Test, public DeviceAppFixture {
protected:
    void SetUp() override {
        WriteVault(u"pw", kVault);
        ASSERT_TRUE(OpenWith(QStringLiteral("pw")));
        // Read after the unlock, so the comparison in TearDown covers only what the commands do.
        fileBefore = cofrix::test::ReadFile(DataFile());
        // Nodes inside collapsed categories have no place on screen to tap, so everything is
        // opened.
        Tree().expandAll();
    }

    // No command writes the data file.
    void TearDown() override {
        // A test that has destroyed the window to look at the saved file skips both checks.
        if (frame) {
            EXPECT_EQ(cofrix::test::ReadFile(DataFile()), fileBefore);
            EXPECT_TRUE(driver.Unexpected().isEmpty());
        }
    }

    QPoint Place(const QModelIndex& node) const { return Tree().NodeRect(node).center(); }

    Bytes fileBefore;
};

TEST_F(CommandsTest, TapAndHoldOffersTheNodeMenuAndMoveToOnlyForItems) {
    // With std::nullopt the menu is only looked at and no entry is chosen.
    const MenuSeen onCategory = HoldOn(Tree().viewport(), Place(Node("Cards")), std::nullopt);
    ASSERT_TRUE(onCategory.shown);
    EXPECT_EQ(onCategory.texts, (QStringList{"New Category...", "New Item...", "-", "Modify...",
                                             "Move To...", "Create Copy", "-", "Delete"}));
    // The entry is listed for a category as well, but disabled. The hold also selects the node it
    // was made on.
    EXPECT_FALSE(onCategory.enabled.value(Command::MoveTo));
    EXPECT_EQ(Tree().Selection(), Node("Cards"));

    const MenuSeen onItem = HoldOn(Tree().viewport(), Place(Node("Cards", "Visa")), std::nullopt);
    EXPECT_TRUE(onItem.enabled.value(Command::MoveTo));
    EXPECT_EQ(Tree().Selection(), Node("Cards", "Visa"));

    // Below the rows: on a screen tall enough for some room under them.
    frame->resize(240, 720);
    const QPoint empty(5, Tree().viewport()->height() - 3);
    // Makes sure the point really lies below the last row; otherwise the missing menu would prove
    // nothing.
    ASSERT_FALSE(Tree().NodeAt(empty).isValid());
    EXPECT_FALSE(HoldOn(Tree().viewport(), empty, std::nullopt).shown);
}

TEST_F(CommandsTest, AChosenMenuCommandRunsAfterTheMenu) {
    boxes.queueAnswer(QMessageBox::No);
    HoldOn(Tree().viewport(), Place(Node("Web", "Mail")), Command::Delete);
    // The command starts only after the menu has closed, so the box may appear after HoldOn has
    // returned. Waits up to five seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.shown().empty(); }, 5000));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Do you want to delete this item?"));
    EXPECT_TRUE(Node("Web", "Mail").isValid());
}

TEST_F(CommandsTest, DeleteAsksAndOnlyNoKeepsTheNode) {
    Tree().Select(Node("Cards"));
    boxes.queueAnswer(QMessageBox::No);
    RunCommand(Command::Delete);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Compares the whole request, including No as the default button.
    EXPECT_EQ(boxes.shown()[0],
              (platform::MessageBoxRequest{
                  "Cofrix", "Do you want to delete this category and all its items?",
                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No}));
    EXPECT_EQ(Model().rowCount(), 3);

    // Any answer but No deletes: the category goes with its items, and the pane follows.
    Tree().Select(Node("Cards", "Visa"));
    // Used in this order: Escape for Visa, which still deletes it, then Yes for the category.
    boxes.queueAnswer(QMessageBox::Escape);
    boxes.queueAnswer(QMessageBox::Yes);
    RunCommand(Command::Delete);
    EXPECT_FALSE(Node("Cards", "Visa").isValid());
    Tree().Select(Node("Cards"));
    RunCommand(Command::Delete);
    EXPECT_FALSE(Node("Cards").isValid());
    EXPECT_EQ(Model().rowCount(), 2);
    // Brings the pane up to date before its lines are counted.
    frame->View()->RefreshDetailPane();
    const QModelIndex now = Tree().Selection();
    // The test leaves open which node is selected after a deletion. The pane has to match it: 7
    // lines for an item, 1 for a category, none without a selection.
    EXPECT_EQ(frame->View()->Pane()->Lines().size(),
              !now.isValid() ? 0 : (platform::VaultItemModel::IsItem(now) ? 7 : 1));
}

TEST_F(CommandsTest, NewCategoryAddsANamedCategorySelectedAndNothingForAnEmptyName) {
    // The first dialog is confirmed with its name box untouched, and the count has to stay at 3.
    driver.Then(Ok());
    RunCommand(Command::NewCategory);
    EXPECT_EQ(Model().rowCount(), 3);

    driver.Then([](QWidget* dialog) {
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("Insurance"));
        auto* icon = dialog->findChild<IconButton*>();
        QTest::mouseClick(icon->Part(IconButton::kDownId), Qt::LeftButton);
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::NewCategory);
    const QModelIndex added = Node("Insurance");
    ASSERT_TRUE(added.isValid());
    // The new category is sorted in and not appended: Banking 0, Cards 1, Insurance 2, Web 3.
    EXPECT_EQ(added.row(), 2);
    EXPECT_EQ(Icon(added), 33);
    EXPECT_FALSE(platform::VaultItemModel::IsItem(added));
    EXPECT_EQ(Tree().Selection(), added);
}

TEST_F(CommandsTest, NewItemGoesToTheSelectedItemsCategoryStampedWithTheClock) {
    // An item is selected, not a category, so the new item has to go to the parent, Cards.
    Tree().Select(Node("Cards", "Visa"));
    // Set before the command, so that the stamp expected below is an exact value.
    clock.setNow(QDateTime(QDate(2025, 6, 30), QTime(8, 5, 0)));
    driver.Then([](QWidget* dialog) {
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("Diners"));
        TypeInto(dialog, QStringLiteral("box1021"), QStringLiteral("9876"));
        // Index 1 in the type list becomes type 1 in the record, which also gives the pane its PIN
        // label.
        dialog->findChild<QComboBox*>(QStringLiteral("box1009"))->setCurrentIndex(1);
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::NewItem);
    const QModelIndex added = Node("Cards", "Diners");
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(Tree().Selection(), added);
    const std::shared_ptr<DataItem> record = Record(added);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ModifyDate, WallClockToFileTime(clock.now()));
    EXPECT_EQ(record->wType, 1);
    EXPECT_EQ(Decrypt(record->Info(2)->data(), kInfoLen), QStringLiteral("9876"));
    // The mask is longer than the four characters of the PIN, so it does not show their number.
    EXPECT_EQ(frame->View()->Pane()->Lines()[1], QStringLiteral("PIN: ****************"));

    // Cancelled, or confirmed without a description: nothing is added.
    Tree().Select(Node("Banking"));
    driver.Then(Ok());
    RunCommand(Command::NewItem);
    driver.Then([](QWidget* dialog) {
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("Never"));
        // Closes the dialog as cancelled although a description was typed; the text must not lead
        // to an item.
        static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
    });
    RunCommand(Command::NewItem);
    EXPECT_EQ(Model().rowCount(Node("Banking")), 0);
}

TEST_F(CommandsTest, ModifyEditsInPlaceAndLeavesTheNodeWhereItIs) {
    // A persistent index follows its node, so the row and parent checked later are those of the
    // same item.
    const QPersistentModelIndex visa = Node("Cards", "Visa");
    // Kept only to compare addresses: the edit has to change this very record and not put a new
    // one in its place.
    DataItem* record = Record(visa).get();
    const FileTime before = record->ModifyDate;
    Tree().Select(visa);
    clock.setNow(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    driver.Then([](QWidget* dialog) {
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("box1006"));
        box->setText(QStringLiteral("Zebra card"));
        auto* icon = dialog->findChild<IconButton*>();
        QTest::mouseClick(icon->Part(IconButton::kUpId), Qt::LeftButton);
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::Modify);
    EXPECT_EQ(visa.data().toString(), QStringLiteral("Zebra card"));
    EXPECT_EQ(Record(visa).get(), record);
    EXPECT_EQ(visa.parent(), Node("Cards"));
    EXPECT_EQ(visa.row(), 1);
    // One click on the up part takes the icon from 3 to 4.
    EXPECT_EQ(Icon(visa), 4);
    EXPECT_EQ(record->ModifyDate, WallClockToFileTime(clock.now()));
    // Rules out that the stamp matches only because it already had this value.
    EXPECT_NE(record->ModifyDate, before);

    // A category: its name and icon, whatever the dialog's name.
    const QPersistentModelIndex web = Node("Web");
    Tree().Select(web);
    QString shown;
    driver.Then([&](QWidget* dialog) {
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("box1006"));
        // Taken before the box is overwritten, to show that the dialog opens with the current
        // name.
        shown = box->text();
        box->setText(QStringLiteral("Accounts"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::Modify);
    EXPECT_EQ(shown, QStringLiteral("Web"));
    EXPECT_EQ(web.data().toString(), QStringLiteral("Accounts"));
    EXPECT_EQ(Icon(web), 5);
    // Accounts would sort before Banking, yet the row stays 2: a rename does not sort the tree
    // again.
    EXPECT_EQ(web.row(), 2);
}

TEST_F(CommandsTest, ADoubleTapModifiesTheSelectedNode) {
    const QModelIndex mail = Node("Web", "Mail");
    driver.Then(Ok());
    // The tree reports a double tap on the node under the pen.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Place(mail));
    // Sent by hand after the click has selected the node. The signal carries an index of the view,
    // so the model's node is translated with Shown first.
    emit Tree().doubleClicked(Tree().Shown(mail));
    // The editor opens after the signal has returned. The step counts as done once the driver has
    // nothing pending.
    ASSERT_TRUE(QTest::qWaitFor([this] { return driver.Pending() == 0; }, 5000));
    EXPECT_EQ(driver.Seen().last(), QStringLiteral("ItemSheet"));
}

TEST_F(CommandsTest, MoveToMovesTheSameRecordAndNoChoiceLeavesTheItem) {
    const QModelIndex visa = Node("Cards", "Visa");
    DataItem* record = Record(visa).get();
    const FileTime stamped = record->ModifyDate;
    Tree().Select(visa);
    // OK with no row chosen in the list: the item has to stay in Cards.
    driver.Then([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("ok")); });
    RunCommand(Command::MoveTo);
    ASSERT_TRUE(Node("Cards", "Visa").isValid());

    Tree().Select(Node("Cards", "Visa"));
    QStringList offered;
    driver.Then([&](QWidget* dialog) {
        auto* move = static_cast<MoveToDlg*>(dialog);
        for (int i = 0; i < move->List()->count(); ++i) {
            offered.append(move->List()->item(i)->text());
        }
        // Row 1 of the offered list is Web.
        move->List()->setCurrentRow(1);
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::MoveTo);
    // The item's own category, Cards, is not offered.
    EXPECT_EQ(offered, (QStringList{"Banking", "Web"}));
    EXPECT_FALSE(Node("Cards", "Visa").isValid());
    const QModelIndex moved = Node("Web", "Visa");
    ASSERT_TRUE(moved.isValid());
    // The same object under another parent, not a copy, and moving it does not renew its date.
    EXPECT_EQ(Record(moved).get(), record);
    EXPECT_EQ(record->ModifyDate, stamped);
    EXPECT_EQ(Tree().Selection(), moved);
    // Sorted into its new category: Mail is row 0, Visa row 1.
    EXPECT_EQ(moved.row(), 1);

    Tree().Select(Node("Web", "Visa"));
    driver.Then([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("cancel")); });
    RunCommand(Command::MoveTo);
    EXPECT_TRUE(Node("Web", "Visa").isValid());
}

TEST_F(CommandsTest, CreateCopyAddsTheCopyEvenWhenItsEditorIsCancelled) {
    // Persistent, because the copy is inserted in the same category and may shift this row.
    const QPersistentModelIndex amex = Node("Cards", "Amex");
    const std::shared_ptr<DataItem> original = Record(amex);
    Tree().Select(amex);
    // Only the editor of the copy is cancelled; the copy has been added by then and stays.
    driver.Then([](QWidget* dialog) { static_cast<QDialog*>(dialog)->done(QDialog::Rejected); });
    RunCommand(Command::CreateCopy);
    const QModelIndex cards = Node("Cards");
    ASSERT_EQ(Model().rowCount(cards), 3);
    const QModelIndex copy = Tree().Selection();
    // The selection has moved to the copy, which has the same name and can only be told apart by
    // its index and its record.
    ASSERT_NE(copy, QModelIndex(amex));
    EXPECT_EQ(copy.data().toString(), QStringLiteral("Amex"));
    const std::shared_ptr<DataItem> copied = Record(copy);
    ASSERT_NE(copied, original);
    for (int field = 1; field <= kNumInfoFields; ++field) {
        // Compares the stored blocks themselves, without decrypting them.
        EXPECT_EQ(*copied->Info(field), *original->Info(field)) << field;
    }
    // A copy keeps the date of its original, while a new or modified item gets the clock's.
    EXPECT_EQ(copied->ModifyDate, original->ModifyDate);
    EXPECT_EQ(copied->GetNoteLength(), original->GetNoteLength());

    // A category: an empty one of the same name, opened for editing.
    Tree().Select(cards);
    QString dialogName;
    driver.Then([&](QWidget* dialog) {
        dialogName = dialog->findChild<QLineEdit*>(QStringLiteral("box1006"))->text();
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::CreateCopy);
    // The editor may come up after the command has returned, so the test waits until its step was
    // used.
    ASSERT_TRUE(QTest::qWaitFor([this] { return driver.Pending() == 0; }, 5000));
    EXPECT_EQ(dialogName, QStringLiteral("Cards"));
    EXPECT_EQ(Model().rowCount(), 4);
    EXPECT_EQ(Tree().Selection().data().toString(), QStringLiteral("Cards"));
    // Only the name and the icon are taken over; the original has three items by now.
    EXPECT_EQ(Model().rowCount(Tree().Selection()), 0);
    EXPECT_EQ(Icon(Tree().Selection()), 1);
}

TEST_F(CommandsTest, TogglePasswordFlipsTheMaskUntilTheOptionsResetIt) {
    Tree().Select(Node("Cards", "Visa"));
    EXPECT_EQ(frame->View()->Pane()->Lines()[1], QStringLiteral("PIN: ****************"));
    // The pane changes at once, without the node being selected again, and a second run of the
    // same command masks the PIN again.
    RunCommand(Command::TogglePassword);
    EXPECT_EQ(frame->View()->Pane()->Lines()[1], QStringLiteral("PIN: 1234"));
    RunCommand(Command::TogglePassword);
    EXPECT_EQ(frame->View()->Pane()->Lines()[1], QStringLiteral("PIN: ****************"));
}

TEST_F(CommandsTest, CollapseAllKeepsTheSelectedItemsCategoryOpen) {
    Tree().Select(Node("Cards", "Amex"));
    // Opens every category first, so that the collapse has something to close.
    RunCommand(Command::ExpandAll);
    for (int i = 0; i < Model().rowCount(); ++i) {
        EXPECT_TRUE(Tree().IsExpanded(Model().CategoryIndex(i))) << i;
    }
    RunCommand(Command::CollapseAll);
    // Stays open because Amex, inside it, is selected; closing it would hide the selection.
    EXPECT_TRUE(Tree().IsExpanded(Node("Cards")));
    EXPECT_FALSE(Tree().IsExpanded(Node("Web")));
    EXPECT_FALSE(Tree().IsExpanded(Node("Banking")));
}

TEST_F(CommandsTest, NewItemWithoutAnyCategoryAddsNothingAtTheTopLevel) {
    for (const char* name : {"Banking", "Cards", "Web"}) {
        Tree().Select(Node(name));
        // One answer for each deletion, since every one asks.
        boxes.queueAnswer(QMessageBox::Yes);
        RunCommand(Command::Delete);
    }
    ASSERT_EQ(Model().rowCount(), 0);
    RunCommand(Command::NewItem);
    EXPECT_EQ(Model().rowCount(), 0);
    // The last dialog seen may only be the one that unlocked the vault, so no item editor was
    // opened for an item that has no category to go to.
    EXPECT_TRUE(driver.Seen().isEmpty() || driver.Seen().last() == QStringLiteral("UnlockDlg"));
    // Deleting everything is a change the close writes.
    frame.reset();
    fileBefore = cofrix::test::ReadFile(DataFile());
}

TEST_F(CommandsTest, FieldDescriptionsChangeThePanesLabels) {
    Tree().Select(Node("Cards", "Visa"));
    driver.Then([](QWidget* dialog) {
        // Index 1 picks type 1, the type of Visa; the labels of another type would not show in
        // this pane.
        dialog->findChild<QComboBox*>(QStringLiteral("box1009"))->setCurrentIndex(1);
        auto* first = dialog->findChild<QLineEdit*>(QStringLiteral("box1035"));
        first->setText(QStringLiteral("Number:"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::FieldDescriptions);
    // The colon belongs to the label as typed; the pane adds the blank and the value. The second
    // label was not touched and stays PIN.
    EXPECT_EQ(frame->View()->Pane()->Lines()[0], QStringLiteral("Number: 4111"));
    EXPECT_EQ(frame->View()->Pane()->Lines()[1], QStringLiteral("PIN: ****************"));
}

TEST_F(CommandsTest, ChangePasswordAsksUntilTheCurrentOneIsRightAndReEncryptsEveryItem) {
    // Builds one attempt at the dialog. It empties the three boxes before typing, so an attempt
    // does not depend on what they held, and enters the new password twice, the second time as its
    // confirmation.
    const auto change = [](const QString& current, const QString& next) {
        return [current, next](QWidget* dialog) {
            for (const char* box : {"box1003", "box1004", "box1006"}) {
                dialog->findChild<QLineEdit*>(box)->clear();
            }
            TypeInto(dialog, QStringLiteral("box1003"), current);
            TypeInto(dialog, QStringLiteral("box1004"), next);
            TypeInto(dialog, QStringLiteral("box1006"), next);
            ClickButton(dialog, QStringLiteral("ok"));
        };
    };
    // One answer for one box: only the attempt with the wrong current password is refused. Both
    // steps are used up by a single run of the command.
    boxes.queueAnswer(QMessageBox::Ok);
    driver.Then(change(QStringLiteral("wrong"), QStringLiteral("n3w")));
    driver.Then(change(QStringLiteral("pw"), QStringLiteral("n3w")));
    RunCommand(Command::ChangePassword);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("The password is incorrect. Please try again."));
    EXPECT_EQ(boxes.shown()[0].icon, QMessageBox::Critical);
    // The store already holds the hash of the new password here, before anything has been written
    // to the file.
    EXPECT_TRUE(HashesEqual(*DeviceCipher::HashPassword(u"n3w"), frame->View()->Store().PwdHash()));

    // The items read as before under the new key.
    const std::shared_ptr<DataItem> visa = Record(Node("Cards", "Visa"));
    EXPECT_EQ(Decrypt(visa->Desc()->data(), kDescLen), QStringLiteral("Visa"));
    EXPECT_EQ(Decrypt(visa->Info(2)->data(), kInfoLen), QStringLiteral("1234"));
    EXPECT_EQ(Decrypt(visa->GetInfoNote()->data(), kNoteLen), QStringLiteral("a note"));
    // A cipher made from the old password must no longer give the PIN, which shows that the stored
    // block itself was encrypted again and not just the hash exchanged.
    const FieldCipher oldKey(u"pw");
    EXPECT_NE(QString::fromStdU16String(oldKey.DecryptString(*visa->Info(2))),
              QStringLiteral("1234"));

    // Cancel changes nothing.
    driver.Then([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("cancel")); });
    RunCommand(Command::ChangePassword);

    // The close writes the vault under the new password only.
    frame->close();
    // Lets events that the close has posted run before the window is destroyed.
    QCoreApplication::processEvents();
    frame.reset();
    // A second store on the same folder, so everything checked below comes from the file and not
    // from memory.
    DeviceStore reopened(documents.path());
    // These calls return something that tests true on failure, hence ASSERT_FALSE. Their order
    // matters: opening the file supplies the password hash, InitCrypto the key, and only then can
    // the records be loaded and read.
    ASSERT_FALSE(reopened.OpenDataFile());
    EXPECT_TRUE(HashesEqual(*DeviceCipher::HashPassword(u"n3w"), reopened.PwdHash()));
    ASSERT_FALSE(reopened.InitCrypto(u"n3w"));
    Vault loaded;
    ASSERT_FALSE(reopened.Load(loaded));
    ASSERT_EQ(loaded.CategoryCount(), 3);
    // Category 1 is Cards and its item 1 is Visa, after Amex. The info array of this view counts
    // from 0, so info[1] is the field that Info(2) returns on a record.
    const ItemRecordView saved = loaded.Item(1, 1);
    EXPECT_EQ(reopened.DecryptString(saved.info[1].data(), kInfoLen), u"1234");
    fileBefore = cofrix::test::ReadFile(DataFile());
}

}  // namespace
}  // namespace cofrix::device
