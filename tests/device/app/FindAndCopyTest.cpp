/*
 * Drives the search box and the Copy menu of the main window through key presses, mouse clicks and
 * commands, and checks the tree, the detail pane and the clipboard. Every test starts from the
 * same small vault, written to a private folder and opened with its password. Find() types a
 * search and Shown() turns the filtered tree into a list of strings to compare; CopyField()
 * selects an item and copies one of its values. Answers to dialogs must be queued before the
 * command that opens them. Clipboard delays run on a clock moved by hand.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "DeviceAppFixture.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceCommands.h"
#include "device/app/FindBar.h"
#include "vault/Vault.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using cofrix::test::PlainCategory;
using cofrix::test::PlainItem;
using cofrix::test::TypeInto;
using test::DeviceAppFixture;
using test::HoldOn;

// The cards differ only in their description, so a search for the number in field 0 finds all of
// them. Field 1 is the PIN, which is masked on screen.
PlainItem Card(std::u16string description) {
    PlainItem item;
    item.description = std::move(description);
    item.info = {u"4111", u"1234", u"", u"", u"", u"", u""};
    item.type = 1;
    return item;
}

// Field 1 is the masked password, field 2 is empty for the test of a value that cannot be copied,
// and field 4 is the unmasked host name.
PlainItem Login() {
    PlainItem item;
    item.description = u"Mail";
    item.info = {u"alice", u"s3cret", u"", u"", u"mail.example.org", u"", u""};
    item.note = u"Office in Z\u00fcrich";
    item.type = 3;
    return item;
}

// Four categories with four items in all, the totals the tests count on. Visa is written before
// Amex, yet the tree lists Amex first. Empty has no items, so no search text brings it up.
const std::vector<PlainCategory> kVault = {
    {u"Banking", 2, {{.description = u"Caf\u00e9 Cr\u00e8me"}}},
    {u"Cards", 1, {Card(u"Visa"), Card(u"Amex")}},
    {u"Empty", 0, {}},
    {u"Web", 5, {Login()}},
};

class FindAndCopyTest : public ::testing::Test, public DeviceAppFixture {
protected:
    // The file has to exist before the window opens. The clipboard belongs to the whole process,
    // so what an earlier test left there is cleared.
    void SetUp() override {
        WriteVault(u"pw", kVault);
        ASSERT_TRUE(OpenWith(QStringLiteral("pw")));
        QGuiApplication::clipboard()->clear();
    }

    MainView& View() const { return *frame->View(); }
    QLineEdit* Box() const { return View().Finder()->Box(); }

    // Opens Find and types the text over what the box holds.
    void Find(const QString& text) {
        RunCommand(Command::Find);
        QTest::keyClick(Box(), Qt::Key_A, Qt::ControlModifier);
        // The loop below sends nothing for an empty text, so the selected text has to be deleted
        // by a key of its own.
        if (text.isEmpty()) {
            QTest::keyClick(Box(), Qt::Key_Backspace);
        }
        // Key by key, as typed; keyClicks() knows no letters beyond ASCII.
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, Box(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // "Category/Item" of every item on screen, and "Category+" for an expanded category.
    QStringList Shown() const {
        QStringList shown;
        const platform::VaultItemModel& model = Model();
        for (int c = 0; c < model.rowCount(); ++c) {
            const QModelIndex category = model.index(c, 0);
            // A category hidden by the filter is skipped together with its items.
            if (!Tree().IsShown(category)) {
                continue;
            }
            const QString name = category.data().toString();
            shown.append(name + (Tree().IsExpanded(category) ? QStringLiteral("+") : QString()));
            for (int i = 0; i < model.rowCount(category); ++i) {
                const QModelIndex item = model.index(i, 0, category);
                // This tells whether the filter lets the item through, not whether its category is
                // open: items of a collapsed category are listed too, after a name without "+".
                if (Tree().IsShown(item)) {
                    shown.append(name + u'/' + item.data().toString());
                }
            }
        }
        return shown;
    }

    // A point on the pane's line of a field.
    QPoint FieldPoint(int field) const {
        DetailPane* pane = View().Pane();
        // Looks for the first pixel row that belongs to the field and returns a point two pixels
        // below it. Without such a line the test is marked as failed and the point is (0, 0).
        for (int y = 0; y < pane->height(); ++y) {
            if (pane->FieldAt(QPoint(5, y)) == field) {
                return {5, y + 2};
            }
        }
        ADD_FAILURE() << "no line for field " << field;
        return {};
    }

    // Holds on a field's value and chooses Copy.
    void CopyField(const QString& category, const QString& item, int field) {
        // The item must be selected first, since the pane then holds the lines that FieldPoint()
        // searches. HoldOn() handles the posted command before it returns, so the clipboard can be
        // checked right after this call.
        Tree().Select(Node(category, item));
        const test::MenuSeen seen = HoldOn(View().Pane(), FieldPoint(field), Command::CopyValue);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(seen.texts, QStringList{QStringLiteral("Copy")});
    }

    static QString ClipboardText() { return QGuiApplication::clipboard()->text(); }
};

TEST_F(FindAndCopyTest, FindShowsTheMatchingItemsWithTheirCategoriesOpen) {
    struct Case {
        const char* what;
        QString typed;
        QStringList shown;
    };
    const QStringList mail = {QStringLiteral("Web+"), QStringLiteral("Web/Mail")};
    // The masked password and PIN are stored in the vault but must not be found, so those cases
    // expect an empty tree. "4111" is in both cards and lists Amex before Visa.
    const Case cases[] = {
        {"description", QStringLiteral("visa"), {"Cards+", "Cards/Visa"}},
        {"note, accents and case", QStringLiteral("ZURICH"), mail},
        {"unmasked field", QStringLiteral("Example.ORG"), mail},
        {"accent typed, none stored", QStringLiteral("m\u00e1il"), mail},
        {"accents stored, none typed",
         QStringLiteral("cafe creme"),
         {"Banking+", QString::fromUtf16(u"Banking/Caf\u00e9 Cr\u00e8me")}},
        {"shared text", QStringLiteral("4111"), {"Cards+", "Cards/Amex", "Cards/Visa"}},
        {"masked password", QStringLiteral("s3cret"), {}},
        {"masked PIN", QStringLiteral("1234"), {}},
        {"no match", QStringLiteral("nowhere"), {}},
    };
    // Each search replaces the text of the one before, so the cases also check that the filter
    // opens up again for items it had hidden.
    for (const Case& c : cases) {
        Find(c.typed);
        EXPECT_EQ(Shown(), c.shown) << c.what;
    }
    // An empty box shows everything again.
    Find(QString());
    // With the four items and four categories all shown, the list has eight entries.
    EXPECT_EQ(Shown().filter(QStringLiteral("/")).size(), 4);
    EXPECT_EQ(Shown().size(), 8);
}

TEST_F(FindAndCopyTest, EnterSelectsTheFirstMatchAndAHiddenSelectionIsDropped) {
    Tree().Select(Node("Web", "Mail"));
    Find(QStringLiteral("4111"));
    // What is not shown is not acted on.
    EXPECT_FALSE(Tree().Selection().isValid());
    EXPECT_TRUE(View().Pane()->Lines().isEmpty());
    QTest::keyClick(Box(), Qt::Key_Return);
    // The first match goes by the order of the tree, so it is Amex, although Visa was written
    // first.
    EXPECT_EQ(Tree().Selection(), Node("Cards", "Amex"));
    EXPECT_EQ(View().Pane()->Lines()[0], QStringLiteral("Card No.: 4111"));
}

TEST_F(FindAndCopyTest, ACategoryCountsTheItemsFindShows) {
    // Cards holds two items: "visa" leaves one, "4111" matches both, and an empty box filters
    // nothing.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("visa"), 1}, {QStringLiteral("4111"), 2}, {QString(), 2}};
    for (const auto& [typed, count] : cases) {
        Find(typed);
        Tree().Select(Node("Cards"));
        EXPECT_EQ(View().Pane()->Lines(),
                  QStringList{QStringLiteral("Number of Items: %1").arg(count)})
            << typed.toStdString();
    }
    // Typing again counts again, the category still selected.
    Find(QStringLiteral("amex"));
    EXPECT_EQ(Tree().Selection(), Node("Cards"));
    EXPECT_EQ(View().Pane()->Lines(), QStringList{QStringLiteral("Number of Items: 1")});
    QTest::keyClick(Box(), Qt::Key_Escape);
    // Selected anew, so the count does not depend on which selection Escape leaves behind.
    Tree().Select(Node("Cards"));
    EXPECT_EQ(View().Pane()->Lines(), QStringList{QStringLiteral("Number of Items: 2")});
}

TEST_F(FindAndCopyTest, EscapeAndTheCloseButtonEndTheSearchAndPutTheViewBack) {
    // Leaves Cards as the only open category, a state unlike the one a search produces, so a view
    // that was not put back would show.
    Tree().collapseAll();
    Tree().SetExpanded(Node("Cards"), true);
    Tree().Select(Node("Cards", "Visa"));
    const QStringList before = Shown();

    // Escape: the view of before, selection included.
    Find(QStringLiteral("mail"));
    ASSERT_TRUE(View().Finder()->isVisible());
    QTest::keyClick(Box(), Qt::Key_Escape);
    EXPECT_FALSE(View().Finder()->isVisible());
    EXPECT_FALSE(View().IsFinding());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Tree().Selection(), Node("Cards", "Visa"));
    EXPECT_EQ(Box()->text(), QString());

    // The close button, for a handheld without Escape; a match chosen meanwhile stays
    // selected, in view.
    Find(QStringLiteral("zurich"));
    QTest::keyClick(Box(), Qt::Key_Return);
    QTest::mouseClick(View().Finder()->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(View().Finder()->isVisible());
    EXPECT_EQ(Tree().Selection(), Node("Web", "Mail"));
    // Differs from the view before only in Web, which is now open to keep the chosen Mail in view.
    // Banking is closed again.
    EXPECT_EQ(Shown(), (QStringList{"Banking", "Banking/Caf\u00e9 Cr\u00e8me", "Cards+",
                                    "Cards/Amex", "Cards/Visa", "Empty", "Web+", "Web/Mail"}));
}

TEST_F(FindAndCopyTest, AddingWhileSearchingEndsTheSearchSoTheNewItemIsSeen) {
    Find(QStringLiteral("visa"));
    // Selects Visa, which makes Cards the category that the new item goes into.
    QTest::keyClick(Box(), Qt::Key_Return);
    driver.Then([](QWidget* dialog) {
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("Diners"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::NewItem);
    ASSERT_TRUE(Node("Cards", "Diners").isValid());
    EXPECT_FALSE(View().IsFinding());
    EXPECT_EQ(Tree().Selection(), Node("Cards", "Diners"));
    // The four items of the vault and the new one: Diners does not match "visa" and would be
    // hidden if the search were still on.
    EXPECT_EQ(Shown().filter(QStringLiteral("/")).size(), 5);
}

TEST_F(FindAndCopyTest, AnEditWhileSearchingSearchesTheChangedTreeAgain) {
    Find(QStringLiteral("visa"));
    QTest::keyClick(Box(), Qt::Key_Return);
    driver.Then([](QWidget* dialog) {
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("box1006"));
        // The box holds the old description, which the typed text has to replace. "Visa Gold"
        // still matches the search, so the item stays in the list under its new name.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("Visa Gold"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::Modify);
    EXPECT_TRUE(View().IsFinding());
    EXPECT_EQ(Shown(), (QStringList{"Cards+", "Cards/Visa Gold"}));

    // The answer to the question before deleting is queued first. The item was the only match, so
    // its category disappears from the list with it.
    boxes.queueAnswer(QMessageBox::Yes);
    RunCommand(Command::Delete);
    EXPECT_EQ(Shown(), QStringList());
}

TEST_F(FindAndCopyTest, WhatIsSavedAndTheLockIgnoreTheFilter) {
    Find(QStringLiteral("visa"));
    // SaveVault() and the store calls below give a value that tests true on failure, hence the
    // false checks.
    ASSERT_FALSE(View().SaveVault());
    // A second store on the same folder reads back what is in the file and not what the window
    // holds. The file is opened, then the key set up, then the vault loaded.
    DeviceStore store(documents.path());
    ASSERT_FALSE(store.OpenDataFile());
    ASSERT_FALSE(store.InitCrypto(u"pw"));
    Vault saved;
    ASSERT_FALSE(store.Load(saved));
    ASSERT_EQ(saved.CategoryCount(), 4);
    // One item in Banking, two in Cards, none in Empty and one in Web, though only Visa was shown
    // when saving.
    EXPECT_EQ(saved.ItemCount(0) + saved.ItemCount(1) + saved.ItemCount(2) + saved.ItemCount(3), 4);

    // The lock ends the search.
    driver.Then(EnterPassword(QStringLiteral("pw")));
    RunCommand(Command::Lock);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !View().IsLocked(); }, 5000));
    EXPECT_FALSE(View().IsFinding());
    EXPECT_EQ(Shown().filter(QStringLiteral("/")).size(), 4);
}

TEST_F(FindAndCopyTest, CopyPutsTheValueMarkedSecretAndTakesItOffAfterTheDelay) {
    // The clock steps below are worked out from this delay, so a changed default stops the test
    // here.
    ASSERT_EQ(settings.iClipboardTime, 30000);
    // Masked on screen, copied in clear.
    CopyField("Web", "Mail", 1);
    EXPECT_EQ(ClipboardText(), QStringLiteral("s3cret"));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(
                  QString::fromLatin1(platform::SecretClipboard::kHintFormat)),
              QByteArray("secret"));
    // 29999 ms after the copy the value is still there; one more makes the full 30000 and it is
    // gone.
    clock.advance(std::chrono::milliseconds(29999));
    EXPECT_EQ(ClipboardText(), QStringLiteral("s3cret"));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ClipboardText(), QString());

    // What someone else put there since is left alone.
    CopyField("Web", "Mail", 4);
    EXPECT_EQ(ClipboardText(), QStringLiteral("mail.example.org"));
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    // The full delay passes, but the clipboard no longer holds the copied value, so it is not
    // cleared.
    clock.advance(std::chrono::milliseconds(30000));
    EXPECT_EQ(ClipboardText(), QStringLiteral("mine"));

    // An empty value has nothing to copy; below the lines there is no menu.
    Tree().Select(Node("Web", "Mail"));
    // The default of true makes the check fail if the menu has no Copy entry: the entry has to be
    // there and be disabled.
    EXPECT_FALSE(
        HoldOn(View().Pane(), FieldPoint(2), std::nullopt).enabled.value(Command::CopyValue, true));
    // A pane taller than its lines: on a screen with room for them all.
    frame->resize(240, 720);
    EXPECT_FALSE(HoldOn(View().Pane(), QPoint(5, View().Pane()->height() - 2), std::nullopt).shown);
}

TEST_F(FindAndCopyTest, TheLockAndTheExitTakeACopiedValueOff) {
    CopyField("Cards", "Visa", 0);
    EXPECT_EQ(ClipboardText(), QStringLiteral("4111"));
    driver.Then(EnterPassword(QStringLiteral("pw")));
    RunCommand(Command::Lock);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !View().IsLocked(); }, 5000));
    // The clock has not been moved, so it is the lock and not the delay that cleared the value.
    // The same holds for the exit below.
    EXPECT_EQ(ClipboardText(), QString());

    CopyField("Cards", "Visa", 0);
    EXPECT_EQ(ClipboardText(), QStringLiteral("4111"));
    Close();
    EXPECT_EQ(ClipboardText(), QString());
}

}  // namespace
}  // namespace cofrix::device
