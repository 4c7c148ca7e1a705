/*
 * Starts the device program's main window against a vault file and checks the tree, the pane, the
 * message boxes and the bytes left on disk. Replies are queued before the call that needs them:
 * driver.Then holds a step for the next password dialog and boxes.queueAnswer a reply for the next
 * message box, because Open() runs through those dialogs before it returns. The tests then read
 * the tree through Model(), the pane through Lines() and the reported errors through
 * boxes.shown(). What reached the disk is compared after Close() or frame.reset(), so that
 * anything written while the window goes away counts too.
 */
#include <QImage>
#include <QLineEdit>

#include <QTest>
#include <QToolTip>
#include <cerrno>

#include <gtest/gtest.h>

#include "DeviceAppFixture.h"
#include "device/app/CategoryTree.h"
#include "device/app/DetailPane.h"
#include "device/shell/DeviceStrings.h"
#include "vault/PasswordCheck.h"
#include "vault/Vault.h"

namespace cofrix::device {
namespace {

using cofrix::test::PlainCategory;
using cofrix::test::PlainItem;
using test::DeviceAppFixture;

const QString kWrongPassword = QStringLiteral("The password is incorrect. Please try again.");

// Holds the whole request, so comparing a shown box with it also checks the title, the icon, the
// buttons and the default button, not just the text.
platform::MessageBoxRequest ErrorBox(const QString& text) {
    return {QStringLiteral("Cofrix"), text, QMessageBox::Critical, QMessageBox::Ok,
            QMessageBox::NoButton};
}

// Reads one level of the tree in row order, which is the order on the screen. An invalid parent
// gives the categories, a category's index gives its items.
QStringList Labels(const QModelIndex& parent, const QAbstractItemModel& model) {
    QStringList labels;
    for (int i = 0; i < model.rowCount(parent); ++i) {
        labels.append(model.index(i, 0, parent).data().toString());
    }
    return labels;
}

// The seven info values are matched to labels by position: the user comes first and the secret
// second, at index 1. The fourth and sixth are empty, so a test can see that an empty value still
// gets its line.
PlainItem LoginItem() {
    PlainItem item;
    item.description = u"Mail";
    item.info = {u"alice", u"s3cret", u"01/2030", u"", u"mail.example.org", u"", u"helpdesk"};
    item.type = 3;
    item.icon = 4;
    return item;
}

class MainScreenTest : public ::testing::Test, public DeviceAppFixture {};

TEST_F(MainScreenTest, AFirstStartCreatesGeneralAndWritesTheFileOnlyAtTheClose) {
    // The dialog exists only while Open() runs, so its state is copied out from inside the step
    // and checked afterwards. It starts false, so the test also fails if the step does not run.
    bool currentGreyed = false;
    driver.Then([&](QWidget* dialog) {
        currentGreyed = !dialog->findChild<QLineEdit*>(QStringLiteral("box1003"))->isEnabled();
        ChooseFirstPassword(QStringLiteral("2580"))(dialog);
    });
    ASSERT_TRUE(Open());
    EXPECT_TRUE(currentGreyed);
    EXPECT_EQ(driver.Seen(), QStringList{QStringLiteral("ChgPwdDlg")});

    // With no file to read, the tree gets one category of its own, already selected, so the pane
    // has a count to show from the start.
    CategoryTree* tree = frame->View()->Tree();
    ASSERT_EQ(Model().rowCount(), 1);
    const QModelIndex general = Model().CategoryIndex(0);
    EXPECT_EQ(general.data().toString(), QStringLiteral("General"));
    EXPECT_EQ(Icon(general), 0);
    EXPECT_FALSE(general.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(tree->Selection(), general);
    EXPECT_EQ(frame->View()->Pane()->Lines(), QStringList{QStringLiteral("Number of Items: 0")});
    // The chosen password and the new category live in memory only at this point. The file must
    // appear with Close() and not before.
    EXPECT_FALSE(std::filesystem::exists(DataFile()));
    EXPECT_TRUE(boxes.shown().empty());

    Close();
    EXPECT_TRUE(Closed());
    ASSERT_TRUE(std::filesystem::exists(DataFile()));
    // A second store reads the file back from disk, so nothing the window still holds can hide a
    // bad save. These calls return an error code that converts to true on failure, hence
    // ASSERT_FALSE for success.
    DeviceStore store(documents.path());
    ASSERT_FALSE(store.OpenDataFile());
    ASSERT_FALSE(store.InitCrypto(u"2580"));
    EXPECT_TRUE(HashesEqual(*DeviceCipher::HashPassword(u"2580"), store.PwdHash()));
    Vault saved;
    ASSERT_FALSE(store.Load(saved));
    ASSERT_EQ(saved.CategoryCount(), 1);
    EXPECT_EQ(saved.CategoryName(0), u"General");
}

// The directory is made after Open(), so the start still finds the name free and takes the
// first-password path. Only the save at the close meets the obstacle, and the window must close
// even so.
TEST_F(MainScreenTest, ASaveThatFailsAtTheCloseIsReportedNotSwallowed) {
    driver.Then(ChooseFirstPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    // Something else took the data file's name: the vault cannot replace it.
    std::filesystem::create_directory(DataFile());
    boxes.queueAnswer(QMessageBox::Ok);
    Close();
    EXPECT_TRUE(Closed());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0],
              ErrorBox(QStringLiteral("The changes were not saved.\n%1: Not a regular file")
                           .arg(QString::fromStdString(DataFile().string()))));
    // The failed save must leave whatever holds the name in place.
    EXPECT_TRUE(std::filesystem::is_directory(DataFile()));
}

TEST_F(MainScreenTest, CancellingTheFirstPasswordClosesWithoutAFile) {
    driver.Then(Cancel());
    EXPECT_FALSE(Open());
    EXPECT_TRUE(Closed());
    // Destroying the window comes before the look at the folder, so a write from its teardown
    // would be caught as well.
    frame.reset();
    EXPECT_FALSE(std::filesystem::exists(DataFile()));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainScreenTest, UnlocksOnALaterAttemptAndShowsTheVaultSortedAsAPersonExpects) {
    // The categories are written out of order, and plain code unit order would give Cards,
    // banking, zeta, Äpfel. The expected order ignores case and puts Ä with A: Äpfel, banking,
    // Cards, zeta.
    WriteVault(u"open sesame", {{u"banking", 2, {}},
                                {u"Cards",
                                 1,
                                 {{.description = u"beta"},
                                  {.description = u"Alpha"},
                                  {.description = u"gamma"},
                                  {.description = u"Beta"}}},
                                {u"\u00c4pfel", 5, {}},
                                {u"zeta", 0, {}}});
    boxes.queueAnswer(QMessageBox::Ok);
    QString secondRunBox;
    driver.Then(EnterPassword(QStringLiteral("open says me")));
    // The second step reads the box before it types anything, which shows that the rejected
    // password is still there for the person to correct.
    driver.Then([&](QWidget* dialog) {
        secondRunBox = dialog->findChild<QLineEdit*>(QStringLiteral("box1002"))->text();
        EnterPassword(QStringLiteral("open sesame"))(dialog);
    });
    ASSERT_TRUE(Open());
    EXPECT_EQ(secondRunBox, QStringLiteral("open says me"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0], ErrorBox(kWrongPassword));

    const CategoryTree& tree = *frame->View()->Tree();
    EXPECT_EQ(Labels({}, Model()),
              (QStringList{QStringLiteral("\u00c4pfel"), QStringLiteral("banking"),
                           QStringLiteral("Cards"), QStringLiteral("zeta")}));
    // Row 2 is Cards after sorting, though it was second in the file. "beta" and "Beta" differ
    // only in case, so either may come first and both are compared in lower case.
    const QStringList items = Labels(Model().CategoryIndex(2), Model());
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], QStringLiteral("Alpha"));
    EXPECT_EQ(items[1].toLower(), QStringLiteral("beta"));
    EXPECT_EQ(items[2].toLower(), QStringLiteral("beta"));
    EXPECT_EQ(items[3], QStringLiteral("gamma"));
    // The selection starts on the first row as sorted, Äpfel, and not on the first category in the
    // file. Äpfel has no items, which gives the count of 0.
    EXPECT_EQ(tree.Selection(), Model().CategoryIndex(0));
    EXPECT_EQ(frame->View()->Pane()->Lines(), QStringList{QStringLiteral("Number of Items: 0")});
}

TEST_F(MainScreenTest, ThreeWrongPasswordsCloseTheProgramAndLeaveTheFileAsItWas) {
    WriteVault(u"right", {{u"General", 0, {LoginItem()}}});
    // Taken before the program runs, so that the comparison at the end covers every byte of the
    // file.
    const Bytes before = cofrix::test::ReadFile(DataFile());
    // Each wrong attempt uses up one dialog step and one box answer, so three of each are queued.
    // The third failure ends Open() with false instead of a fourth prompt.
    for (int i = 0; i < 3; ++i) {
        boxes.queueAnswer(QMessageBox::Ok);
        driver.Then(EnterPassword(QStringLiteral("wrong%1").arg(i)));
    }
    EXPECT_FALSE(Open());
    EXPECT_TRUE(Closed());
    EXPECT_EQ(boxes.shown(), std::vector<platform::MessageBoxRequest>(3, ErrorBox(kWrongPassword)));
    // No part of the vault may reach the tree without the right password.
    EXPECT_EQ(Model().rowCount(), 0);
    frame.reset();
    EXPECT_EQ(cofrix::test::ReadFile(DataFile()), before);
    EXPECT_FALSE(std::filesystem::exists(documents / "CXData3.bak"));
}

// The one box comes from the wrong password before it. Cancelling adds no message of its own and
// does not wait for the remaining attempts.
TEST_F(MainScreenTest, CancelAtThePromptClosesAtOnce) {
    WriteVault(u"right", {{u"General", 0, {}}});
    const Bytes before = cofrix::test::ReadFile(DataFile());
    driver.Then(EnterPassword(QStringLiteral("wrong")));
    driver.Then(Cancel());
    boxes.queueAnswer(QMessageBox::Ok);
    EXPECT_FALSE(Open());
    EXPECT_EQ(boxes.shown().size(), 1u);
    frame.reset();
    EXPECT_EQ(cofrix::test::ReadFile(DataFile()), before);
}

// Fails only where the provider is acquired and inherits the rest, so the error takes the same way
// through the program as a real one from the platform.
class FailingProviderCipher : public DeviceCipher {
protected:
    std::error_code AcquireProvider() override {
        return std::make_error_code(std::errc::not_supported);
    }
};

TEST(MainScreen, CryptographyThatCannotBeSetUpClosesTheProgramOnBothPaths) {
    // The two rounds reach the cipher differently: an existing file asks for its password, a
    // missing one asks for a first password. Each round has its own fixture, because the second
    // must start without the file the first one wrote.
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing);
        DeviceAppFixture run;
        if (existing) {
            run.WriteVault(u"pw", {{u"General", 0, {}}});
            run.driver.Then(DeviceAppFixture::EnterPassword(QStringLiteral("pw")));
        } else {
            run.driver.Then(DeviceAppFixture::ChooseFirstPassword(QStringLiteral("pw")));
        }
        run.boxes.queueAnswer(QMessageBox::Ok);
        // The factory has to be set between Start(), which gives the window and its store, and
        // Open(), which runs the password dialog and needs the cipher.
        run.Start().View()->Store().SetCipherFactory(
            [] { return std::make_unique<FailingProviderCipher>(); });
        EXPECT_FALSE(run.Open());
        EXPECT_TRUE(run.Closed());
        ASSERT_EQ(run.boxes.shown().size(), 1u);
        EXPECT_EQ(run.boxes.shown()[0], ErrorBox(LoadDeviceString(300)));
        run.frame.reset();
        // The file is there afterwards exactly when it was there before: the old one is not
        // removed and no new one is made.
        EXPECT_EQ(std::filesystem::exists(run.DataFile()), existing);
    }
}

TEST_F(MainScreenTest, AFailedLoadShowsItsErrorAndWhatWasReadButNeverWritesTheFile) {
    // Two items are needed so that one can be read whole before the cut is reached in the other.
    PlainItem second = LoginItem();
    second.description = u"Second";
    WriteVault(u"pw", {{u"Mail", 0, {LoginItem(), second}}, {u"Other", 0, {}}});
    Bytes content = cofrix::test::ReadFile(DataFile());
    // Cut the file in the middle of the second item: header, category count, the category,
    // the first item (no note), half the second.
    content.resize(4 + kHashLen + 4 + (kDescLen + 8) + kItemRecordLen + kItemRecordLen / 2);
    cofrix::test::WriteFile(DataFile(), content);
    boxes.queueAnswer(QMessageBox::Ok);
    driver.Then(EnterPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The file, the cause, and what follows: no backup here, so a read-only run.
    EXPECT_TRUE(
        boxes.shown()[0].text.startsWith(QStringLiteral("CXData3.pnd could not be read: Error: ")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Read only: nothing is saved.")));
    EXPECT_EQ(boxes.shown()[0].icon, QMessageBox::Critical);
    // The cut also takes away all of "Other", which followed the second item. One category with
    // one complete item is what can be read, and the half item must not show up as a row.
    ASSERT_EQ(Model().rowCount(), 1);
    EXPECT_EQ(Labels(Model().CategoryIndex(0), Model()), QStringList{QStringLiteral("Mail")});

    Close();
    frame.reset();
    // The tree now holds less than the file once did, so a save would make the loss final. The cut
    // bytes must therefore come through both the close and the teardown unchanged.
    EXPECT_EQ(cofrix::test::ReadFile(DataFile()), content);
}

TEST_F(MainScreenTest, AFailedLoadWithABackupSaysTheBackupIsOfferedNext) {
    WriteVault(u"pw", {{u"Mail", 0, {LoginItem()}}});
    Bytes content = cofrix::test::ReadFile(DataFile());
    // Ten bytes less leaves the last record incomplete, so the load fails near its end.
    content.resize(content.size() - 10);
    cofrix::test::WriteFile(DataFile(), content);
    // The backup gets the same damaged bytes. That is enough here, because it only has to exist to
    // be offered and the offer is declined.
    cofrix::test::WriteFile(documents / "CXData3.bak", content);
    // Answers are used in order: Ok for the error, then No to the offer of the backup.
    boxes.queueAnswer(QMessageBox::Ok);
    boxes.queueAnswer(QMessageBox::No);
    driver.Then(EnterPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(
        boxes.shown()[0].text.startsWith(QStringLiteral("CXData3.pnd could not be read: ")));
    EXPECT_TRUE(boxes.shown()[0].text.endsWith(QStringLiteral("Its backup is offered next.")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("CXData3.bak")));
    // Declined: what was read, read only.
    EXPECT_TRUE(frame->View()->IsReadOnly());
}

TEST(MainScreen, AFileThatExistsButCannotBeReadIsReportedAndLeftAlone) {
    // Two ways to be unreadable: the name belongs to a directory, or the file has only two bytes.
    for (const bool directory : {true, false}) {
        SCOPED_TRACE(directory);
        DeviceAppFixture run;
        if (directory) {
            std::filesystem::create_directory(run.DataFile());
        } else {
            cofrix::test::WriteFile(run.DataFile(), Bytes{0x5e, 0x01});
        }
        run.boxes.queueAnswer(QMessageBox::Ok);
        EXPECT_FALSE(run.Open());
        EXPECT_TRUE(run.Closed());
        ASSERT_EQ(run.boxes.shown().size(), 1u);
        EXPECT_TRUE(
            run.boxes.shown()[0].text.startsWith(QStringLiteral("CXData3.pnd cannot be opened: ")))
            << run.boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(run.boxes.shown()[0].text.contains(QStringLiteral("Cofrix closes")));
        EXPECT_EQ(run.boxes.shown()[0].icon, QMessageBox::Critical);
        // The failure comes before any password dialog, since there is nothing a password could
        // unlock.
        EXPECT_TRUE(run.driver.Seen().isEmpty());
        run.frame.reset();
        if (directory) {
            EXPECT_TRUE(std::filesystem::is_directory(run.DataFile()));
        } else {
            EXPECT_EQ(cofrix::test::ReadFile(run.DataFile()), (Bytes{0x5e, 0x01}));
        }
    }
}

TEST_F(MainScreenTest, AnOlderFileUnlocksThroughItsCheckBlock) {
    std::filesystem::copy_file(std::filesystem::path(COFRIX_VAULT_FIXTURES) / "v300.pnd",
                               DataFile());
    boxes.queueAnswer(QMessageBox::Ok);
    // The first attempt differs only in the case of one letter and must be refused, which accounts
    // for the single box. The second then opens the file with its two categories.
    driver.Then(EnterPassword(QStringLiteral("Fuzz")));
    driver.Then(EnterPassword(QStringLiteral("fuzz")));
    ASSERT_TRUE(Open());
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(Model().rowCount(), 2);
}

TEST_F(MainScreenTest, ThePaneShowsTheSelectedNodeAsThePersonClicksThroughTheTree) {
    FieldDescriptions labels;
    // The user's labels are stored by item type, so these apply to type 4 alone. The login item
    // has type 3 and keeps the default labels.
    labels[4] = FieldLabels{u"Konto", u"Geheim", u"Seit", u"Limit", u"Netz", u"Mehr", u"Hotline"};
    PlainItem account{.description = u"Bank",
                      .info = {u"DE12", u"", u"2001", u"500", u"", u"", u"0800"},
                      .type = 4,
                      .icon = 2};
    PlainItem odd{.description = u"Odd", .info = {u"one", u"two"}, .type = 9, .icon = 45};
    // Bank, Mail and Odd are already in sorted order, so rows 0, 1 and 2 below are the items as
    // listed here.
    WriteVault(u"pw", {{u"Accounts", 0, {account, LoginItem(), odd}}, {u"Empty", 3, {}}}, labels);
    driver.Then(EnterPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    MainView& view = *frame->View();
    CategoryTree& tree = *view.Tree();
    DetailPane& pane = *view.Pane();
    const QModelIndex accounts = Model().CategoryIndex(0);
    EXPECT_EQ(pane.Lines(), QStringList{QStringLiteral("Number of Items: 3")});
    // Items of a collapsed category have no rectangle in the view, so the tree is expanded before
    // NodeRect gives a point to click.
    tree.expandAll();

    // The click goes to the viewport, which is the widget that receives mouse events in a Qt item
    // view. The selection thus changes the way it does for a person.
    auto click = [&tree](const QModelIndex& node) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.NodeRect(node).center());
    };
    click(Model().index(1, 0, accounts));  // "Mail", Login Info with default labels
    EXPECT_EQ(pane.Lines(),
              (QStringList{"User ID: alice", "Password: ****************", "Valid Until: 01/2030",
                           "Info 4: ", "Web: mail.example.org", "Info 6: ", "Service: helpdesk"}));
    // The setting belongs to the pane and not to the item: it stays on when another item is
    // selected, which is why the next item's secret is shown plainly too.
    pane.ShowPasswords(true);
    EXPECT_EQ(pane.Lines()[1], QStringLiteral("Password: s3cret"));

    click(Model().index(0, 0,
                        accounts));  // "Bank", Account Info with the user's labels, empty secret
    EXPECT_EQ(pane.Lines(), (QStringList{"Konto DE12", "Geheim ", "Seit 2001", "Limit 500", "Netz ",
                                         "Mehr ", "Hotline 0800"}));
    // The mask has 16 stars for the empty secret here just as for the six letters of "s3cret"
    // above, so it does not give away a length or that nothing is stored.
    pane.ShowPasswords(false);
    EXPECT_EQ(pane.Lines()[1], QStringLiteral("Geheim ****************"));

    click(Model().index(2, 0, accounts));  // an unknown type is labelled as General Info
    EXPECT_EQ(pane.Lines()[0], QStringLiteral("Info 1: one"));

    click(Model().CategoryIndex(1));
    EXPECT_EQ(pane.Lines(), QStringList{QStringLiteral("Number of Items: 0")});
    // No selection gives no lines at all, unlike an empty category, which gives a count of 0.
    tree.clearSelection();
    EXPECT_TRUE(pane.Lines().isEmpty());
}

TEST_F(MainScreenTest, ALongLineIsCutToTheWidthKeepingTheValuesStartAndATapShowsItWhole) {
    // The label has 32 characters and the value 5 + 27 = 32. With the space between them the line
    // has 65, too many for a pane 240 pixels wide.
    const std::u16string label(32, u'L');
    const std::u16string value = u"start" + std::u16string(27, u'W');
    FieldDescriptions labels;
    labels[4] = FieldLabels{label, u"Secret", u"", u"", u"", u"", u""};
    PlainItem account{.description = u"Bank", .info = {value, u"short"}, .type = 4};
    WriteVault(u"pw", {{u"Accounts", 0, {account}}}, labels);
    driver.Then(EnterPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    frame->resize(240, 320);
    CategoryTree& tree = *frame->View()->Tree();
    DetailPane& pane = *frame->View()->Pane();
    tree.expandAll();
    tree.Select(Model().ItemIndex(0, 0));

    const QStringList drawn = pane.DrawnLines();
    const QFontMetrics metrics(pane.font());
    ASSERT_EQ(drawn.size(), kNumInfoFields);
    // Measured with the pane's own font, since the width in pixels decides and not the number of
    // characters.
    for (const QString& line : drawn) {
        EXPECT_LE(metrics.horizontalAdvance(line), pane.width()) << line.toStdString();
    }
    // The label alone could fill the line, so a cut from the right would hide the value. Finding
    // "start" in the drawn text shows that the label gives way first, while Lines() keeps the full
    // text.
    const QString cut = drawn[0];
    EXPECT_NE(cut, pane.Lines()[0]);
    EXPECT_TRUE(cut.contains(QStringLiteral("start"))) << cut.toStdString();
    EXPECT_EQ(pane.Lines()[0], QString::fromStdU16String(label + u' ' + value));
    EXPECT_EQ(drawn[1], pane.Lines()[1]);

    // Finds the field from the top down at x = 5 and clicks one pixel below its first row, so the
    // test does not depend on the font's line height.
    const auto tap = [&pane](int field) {
        int y = 0;
        while (y < pane.height() && pane.FieldAt(QPoint(5, y)) != field) {
            ++y;
        }
        QTest::mouseClick(&pane, Qt::LeftButton, {}, QPoint(5, y + 1));
    };
    // A line that fits is already whole, so tapping it shows nothing.
    tap(1);
    EXPECT_FALSE(QToolTip::isVisible());
    tap(0);
    ASSERT_TRUE(QToolTip::isVisible());
    // Zero-width spaces give a long word places to wrap without being seen. They are taken out so
    // that the text compares with the plain label and value.
    EXPECT_EQ(QToolTip::text().remove(QChar(0x200B)),
              QStringLiteral("<p>%1<br>%2</p>")
                  .arg(QString::fromStdU16String(label), QString::fromStdU16String(value)));
    // Another selection takes the whole line away.
    tree.Select(Model().CategoryIndex(0));
    // Qt may hide a tooltip with a short delay, so this waits instead of looking once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

TEST_F(MainScreenTest, IconNumbersBeyond33ShowAPlaceholderAtTheItemIndent) {
    WriteVault(u"pw", {{u"Far", 40, {{.description = u"d", .icon = 45}}},
                       {u"Icons",
                        33,
                        {{.description = u"a", .icon = 0},
                         {.description = u"b", .icon = 33},
                         {.description = u"c", .icon = 34}}}});
    driver.Then(EnterPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    CategoryTree& tree = *frame->View()->Tree();
    tree.expandAll();
    const platform::VaultItemModel& model = Model();
    const QModelIndex far = model.CategoryIndex(0);
    const QModelIndex icons = model.CategoryIndex(1);
    const auto child = [&model](const QModelIndex& parent, int row) {
        return model.index(row, 0, parent);
    };
    // Two QIcon objects cannot be compared by what they show, so each is drawn at 16 by 16 and the
    // images are compared.
    const auto picture = [](const QModelIndex& node) {
        return node.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    ASSERT_EQ(icons.data().toString(), QStringLiteral("Icons"));
    // The category's number 40 gives the reference picture. Numbers 45 and 34 must match it and 33
    // must not, which places the limit between 33 and 34.
    const QImage placeholder = picture(far);
    EXPECT_FALSE(placeholder.isNull());
    EXPECT_EQ(picture(child(far, 0)), placeholder);
    EXPECT_EQ(picture(child(icons, 2)), placeholder);
    EXPECT_NE(picture(child(icons, 1)), placeholder);
    // Every row has one height, whatever the first node's icon, and tall enough to tap.
    const int height = tree.NodeRect(far).height();
    EXPECT_GE(height, 20);
    for (const QModelIndex& node : {child(far, 0), icons, child(icons, 0), child(icons, 2)}) {
        EXPECT_EQ(tree.NodeRect(node).height(), height);
    }
    // A placeholder's label starts where the other items' labels start.
    EXPECT_EQ(tree.NodeRect(child(far, 0)).left(), tree.NodeRect(child(icons, 0)).left());
    // The number itself is kept and written back.
    EXPECT_EQ(Icon(child(far, 0)), 45);
    EXPECT_EQ(model.CategoryIcon(0), 40);
}

TEST_F(MainScreenTest, ThePaneIsAGradientUnderAFrameLineWithTheSplitAtSixtyPercent) {
    driver.Then(ChooseFirstPassword(QStringLiteral("pw")));
    // The window is created and sized before Open(), so the layout under test is the one made for
    // 240 by 320.
    Start();
    frame->resize(240, 320);
    ASSERT_TRUE(Open());
    MainView& view = *frame->View();
    const int h = view.height();
    EXPECT_EQ(view.Tree()->geometry(), QRect(0, 0, view.width(), h * 60 / 100));
    // The pane scrolls in its share when its lines need more.
    const auto* area = view.findChild<QWidget*>(QStringLiteral("detailArea"));
    ASSERT_NE(area, nullptr);
    // The pane takes what the tree leaves and not its own 40 percent, so rounding loses no row: a
    // height of 301 gives 180 and 121.
    EXPECT_EQ(area->geometry(), QRect(0, h * 60 / 100, view.width(), h - h * 60 / 100));

    // Colours are read in the rightmost column, which the short text line does not reach. Row 0 is
    // the frame line, and row 2 lies a little way into the gradient, hence the tolerance of 3.
    const QImage image = view.Pane()->grab().toImage();
    const int bottom = image.height() - 1;
    const int right = image.width() - 1;
    EXPECT_EQ(QColor(image.pixel(right, bottom)), DetailPane::kBottomColour);
    EXPECT_EQ(QColor(image.pixel(right, 0)), view.Pane()->palette().color(QPalette::WindowText));
    const QColor nearTop(image.pixel(right, 2));
    EXPECT_NEAR(nearTop.red(), DetailPane::kTopColour.red(), 3);
    EXPECT_NEAR(nearTop.green(), DetailPane::kTopColour.green(), 3);
    // Text is drawn in navy.
    bool navy = false;
    for (int y = 0; y < image.height() && !navy; ++y) {
        for (int x = 0; x < image.width() && !navy; ++x) {
            // Smoothed glyph edges blend with the background, so one pixel of the exact colour is
            // enough, and the search ends there.
            navy = QColor(image.pixel(x, y)) == DetailPane::kTextColour;
        }
    }
    EXPECT_TRUE(navy);
}

TEST_F(MainScreenTest, TheTreeRefusesEditingAndDragging) {
    driver.Then(ChooseFirstPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    const CategoryTree& tree = *frame->View()->Tree();
    // Checked on the view and on the model's flags, so that changing one of them alone does not
    // let an edit or a drag through.
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_FALSE(tree.model()->flags(tree.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(tree.model()->flags(tree.model()->index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(tree.isSortingEnabled());
}

}  // namespace
}  // namespace cofrix::device
