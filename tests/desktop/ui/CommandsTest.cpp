/*
 * Drives the main form through its commands by triggers, keys and mouse events, and checks the
 * tree, the detail rows, the clipboard and the vault file. Tests open a form on a small vault,
 * mostly the one OpenStandard builds. Modal dialogs are handled by steps given to a ModalDriver
 * before the command that opens them, and message boxes by answers queued in boxes_ beforehand.
 * Comparing FileBytes around a command shows whether it saved; ReadBack shows what reached the
 * file, often after closing the form, which saves too.
 */
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>

#include <fstream>

#include "WindowFixture.h"
#include "desktop/ui/CateForm.h"
#include "desktop/ui/FieldNameForm.h"
#include "desktop/ui/IconPicker.h"
#include "desktop/ui/ItemForm.h"
#include "desktop/ui/WebPages.h"
#include "platform/HelpWindow.h"
#include "platform/NoteEdit.h"
#include "support/HelpSections.h"

using namespace cofrix;
using namespace cofrix::desktop;
using namespace cofrix::desktop::test;
using cofrix::test::PlainItem;

namespace {

// The menu's entries by command key, "-" for a separator.
QStringList Keys(const QList<QAction*>& actions) {
    QStringList keys;
    for (const QAction* action : actions) {
        keys << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    return keys;
}

// The title is compared with its & mark included, so callers pass "&File" and not "File". Without
// a match the result is null.
QMenu* MenuNamed(const MainForm& form, const QString& title) {
    for (QAction* action : form.menuBar()->actions()) {
        if (action->text() == title) {
            return action->menu();
        }
    }
    return nullptr;
}

// A dialog of another class is recorded as a failure and comes back as null. ASSERT cannot be used
// here because it returns no value, so the calling step checks the pointer and stops itself.
template <typename Dialog>
Dialog* As(QWidget* dialog) {
    auto* typed = qobject_cast<Dialog*>(dialog);
    EXPECT_NE(typed, nullptr) << "an unexpected dialog: " << dialog->metaObject()->className();
    return typed;
}

// Returns a step that runs later, when the dialog is open. The name and icon are captured by value
// for that reason, but shownName is only a pointer, so the caller's string must outlive the
// driver.
ModalDriver::Step CategoryEditor(const QString& name, int icon, QString* shownName = nullptr) {
    return [=](QWidget* dialog) {
        auto* form = As<CateForm>(dialog);
        ASSERT_NE(form, nullptr);
        // Read before the typing below replaces it, so the caller learns what the editor opened
        // with.
        if (shownName != nullptr) {
            *shownName = form->NameBox()->text();
        }
        // Selecting everything makes the typed text replace the old name instead of being added to
        // it.
        form->NameBox()->selectAll();
        QTest::keyClicks(form->NameBox(), name);
        form->Picker()->SelectIcon(icon);
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    };
}

// Fills the item editor: the description, then field 1 onwards; OK.
ModalDriver::Step ItemEditor(const QString& description, const QStringList& fields = {},
                             int type = 0) {
    return [=](QWidget* dialog) {
        auto* form = As<ItemForm>(dialog);
        ASSERT_NE(form, nullptr);
        // The type is set on every use, with 0 as the default. A step that edits an existing item
        // has to pass that item's type to keep it, as the tests do with 3 for Mail.
        form->TypeList()->setCurrentIndex(type);
        form->DescriptionBox()->selectAll();
        QTest::keyClicks(form->DescriptionBox(), description);
        for (int i = 0; i < fields.size(); ++i) {
            // Boxes are numbered from 1: {"jdoe", "pw"} fills boxes 1 and 2. Boxes past the end of
            // the list keep what the editor put there.
            form->InfoBox(i + 1)->selectAll();
            QTest::keyClicks(form->InfoBox(i + 1), fields[i]);
        }
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    };
}

// Works for any dialog that closes on Escape, since the key goes to the dialog itself and no class
// is checked.
ModalDriver::Step Cancel() {
    return [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
}

// Stands in for the browser: it keeps the addresses in the order they were opened and returns
// failure, which a test can set to play a browser that does not start.
class RecordingWeb final : public WebLauncher {
public:
    QString Open(const QUrl& address) override {
        opened.push_back(address);
        return failure;
    }
    std::vector<QUrl> opened;
    QString failure;
};

// The info array starts at field 1, so its element 1 is what Info(2) and the detail row 2 show.
// The icon is 5 for every item, which lets a test notice a changed one.
PlainItem Item(const char16_t* description, std::int16_t type = 0,
               std::array<std::u16string, 7> info = {}, const char16_t* note = u"") {
    PlainItem item;
    item.description = description;
    item.type = type;
    item.icon = 5;
    item.info = std::move(info);
    item.note = note;
    return item;
}

class CommandsTest : public WindowFixture {
protected:
    // The categories and the items of Cards are given out of name order, while the tests expect
    // them sorted: Cards with Amex and Visa, then Empty, then Web with Mail. Visa has three fields
    // and a note, Amex has neither, and Empty covers the case of a category without items.
    std::unique_ptr<MainForm> OpenStandard() {
        return Open({{u"Cards",
                      2,
                      {Item(u"Visa", 1, {u"4111", u"1234", u"05/2027"}, u"Hotline 0800"),
                       Item(u"Amex", 1)}},
                     {u"Web", 7, {Item(u"Mail", 3, {u"me", u"hunter2"})}},
                     {u"Empty", 0, {}}});
    }
};

// ---- The command table -----------------------------------------------------------------

TEST_F(CommandsTest, EveryCommandIsOfferedInItsPlaces) {
    auto form = OpenStandard();
    EXPECT_EQ(Keys(MenuNamed(*form, QStringLiteral("&File"))->actions()),
              (QStringList{"NewCate", "NewItem", "-", "Modify", "Del", "-", "Import", "Export", "-",
                           "Exit"}));
    EXPECT_EQ(Keys(MenuNamed(*form, QStringLiteral("&View"))->actions()),
              (QStringList{"Find", "-", "ExpandAll", "CollapseAll"}));
    EXPECT_EQ(Keys(MenuNamed(*form, QStringLiteral("&Tools"))->actions()),
              (QStringList{"PwdToggle", "-", "Lock", "-", "ChgPwd", "FieldDesc", "Options"}));
    EXPECT_EQ(
        Keys(MenuNamed(*form, QStringLiteral("&Help"))->actions()),
        (QStringList{"HelpContent", "HelpKeys", "-", "Website", "SupportInfo", "-", "About"}));
    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("Standard"));
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(Keys(toolBar->actions()), (QStringList{"NewCate", "NewItem", "-", "Modify", "Del",
                                                     "-", "Find", "-", "PwdToggle", "Lock"}));
    EXPECT_EQ(Keys(form->TreePopup()->actions()),
              (QStringList{"NewCate", "NewItem", "-", "Modify", "MakeCopy", "-", "Cut", "Paste",
                           "-", "Del"}));
    EXPECT_EQ(Keys(form->ListPopup()->actions()), (QStringList{"CopyValue"}));

    // No command is left out of every place, and no two share a shortcut.
    QStringList offered;
    // The two popup menus and the tool bar do not belong to the menu bar, so their keys are added
    // separately below.
    for (QMenu* menu : form->menuBar()->findChildren<QMenu*>()) {
        offered += Keys(menu->actions());
    }
    offered += Keys(toolBar->actions()) + Keys(form->TreePopup()->actions()) +
               Keys(form->ListPopup()->actions());
    QList<QKeySequence> shortcuts;
    for (const QString& key : form->Commands().Keys()) {
        EXPECT_TRUE(offered.contains(key)) << key.toStdString();
        const QKeySequence shortcut = form->Commands().Action(key)->shortcut();
        // Each shortcut is compared with those gathered so far, which covers every pair once.
        // Commands without a shortcut all have an empty sequence, so that one is exempt.
        EXPECT_TRUE(shortcut.isEmpty() || !shortcuts.contains(shortcut)) << key.toStdString();
        shortcuts.append(shortcut);
    }
    // A tool button shows its picture, and its tip is the caption without the menu's marks.
    for (QAction* action : toolBar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
            // A caption "&Find..." would have to give the tip "Find": both the & and the three
            // dots go.
            EXPECT_EQ(action->toolTip(),
                      QString(action->text()).remove(u'&').remove(QStringLiteral("...")))
                << action->objectName().toStdString();
        }
    }
}

TEST_F(CommandsTest, ShortcutsRunTheirCommands) {
    auto form = OpenStandard();
    // F7 edits whatever is selected, so an item is selected to make it open the item editor.
    Select(*form, QStringLiteral("Visa"));

    // The editors: F6 a new item, Ctrl+F6 a new category, F7 the selection.
    struct Case {
        QKeyCombination key;
        const char* dialog;
    };
    for (const Case& c : {Case{Qt::Key_F6, "cofrix::desktop::ItemForm"},
                          Case{Qt::CTRL | Qt::Key_F6, "cofrix::desktop::CateForm"},
                          Case{Qt::Key_F7, "cofrix::desktop::ItemForm"}}) {
        // Filled in by the step and compared after the key press, so a shortcut that opens no
        // dialog leaves it empty and fails the comparison. Escape leaves the vault unchanged, and
        // Visa stays selected for the next round.
        QString shown;
        ModalDriver driver({[&shown](QWidget* dialog) {
            shown = QString::fromLatin1(dialog->metaObject()->className());
            QTest::keyClick(dialog, Qt::Key_Escape);
        }});
        // A window's shortcuts fire only while it is active, and the dialog of the previous round
        // may have taken that from the form.
        QApplication::setActiveWindow(form.get());
        QTest::keyClick(form->Tree(), c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(shown, QLatin1String(c.dialog)) << c.dialog;
    }

    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form->Tree(), Qt::Key_F8);
    // Row 0 is the description and row n is field n, so row 2 holds Visa's second field, readable
    // now that F8 has lifted the mask.
    EXPECT_EQ(Rows(*form)[2].value, QStringLiteral("1234"));
    // Shift+F9 collapses and Ctrl+F9 expands. The collapse comes first so that the expansion has
    // something to change.
    QTest::keyClick(form->Tree(), Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_FALSE(form->Tree()->IsExpanded(form->Tree()->Category(0)));
    QTest::keyClick(form->Tree(), Qt::Key_F9, Qt::ControlModifier);
    for (int c = 0; c < form->Tree()->CategoryCount(); ++c) {
        // A category without items has nothing to expand, so Empty passes by its row count of 0.
        EXPECT_TRUE(form->Tree()->IsExpanded(form->Tree()->Category(c)) ||
                    form->Model().rowCount(form->Tree()->Category(c)) == 0);
    }

    Select(*form, QStringLiteral("Visa"));
    QTest::keyClick(form->Tree(), Qt::Key_X, Qt::ControlModifier);
    // Paste goes to the selected node, so the selection has to move to the target category between
    // the two keys.
    Select(*form, QStringLiteral("Web"));
    QTest::keyClick(form->Tree(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Find(*form, QStringLiteral("Visa")).parent(), Find(*form, QStringLiteral("Web")));

    QTest::keyClick(form->Tree(), Qt::Key_F1);
    ASSERT_NE(form->Help(), nullptr);
    EXPECT_TRUE(form->Help()->isVisible());
    EXPECT_EQ(form->Help()->browser()->source().fileName(), QStringLiteral("Overview.html"));
    // No answer was queued either, so none of the commands above may have asked or warned.
    EXPECT_TRUE(boxes_.shown().empty());
}

// ---- New, modify, delete ---------------------------------------------------------------------

TEST_F(CommandsTest, NewCategoryIsAddedSelectedAndSavedCancelAddsNothing) {
    auto form = OpenStandard();
    const Bytes before = FileBytes();
    {
        // The block ends this driver before the next one is set up.
        ModalDriver driver({Cancel()});
        Trigger(*form, "NewCate");
        // Nothing pending means that the dialog did open and used its step. Without this check, a
        // command that did nothing would pass the two comparisons below.
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_EQ(form->Tree()->CategoryCount(), 3);
    EXPECT_EQ(FileBytes(), before);

    ModalDriver driver({CategoryEditor(QStringLiteral("Banks"), 11)});
    Trigger(*form, "NewCate");
    // A persistent index follows its node when rows are inserted or moved, so it stays usable
    // after later changes to the tree.
    const QPersistentModelIndex banks = Node(*form, QStringLiteral("Banks"));
    ASSERT_TRUE(banks.isValid());
    EXPECT_TRUE(platform::VaultItemModel::IsCategory(banks));
    EXPECT_EQ(banks.data(platform::VaultItemModel::IconNumberRole).toInt(), 11);
    EXPECT_EQ(form->Tree()->SelectedNode(), banks);
    EXPECT_EQ(form->Tree()->CurrentNode(), banks);
    EXPECT_TRUE(banks.flags() & Qt::ItemIsEditable);
    // A selected category shows a single row, with the count in the name column and no value.
    EXPECT_EQ(Rows(*form), (std::vector<DetailRow>{{QStringLiteral("Number of Items: 0"), {}}}));
    // Read back while the form is still open, so it is OK itself that saved. Banks was added last
    // but stands first, by name.
    const auto saved = ReadBack(DataFile());
    EXPECT_EQ(saved->Lines(), (std::vector<std::u16string>{u"Banks", u"Cards", u"  Amex", u"  Visa",
                                                           u"Empty", u"Web", u"  Mail"}));
}

TEST_F(CommandsTest, NewItemGoesIntoTheSelectedCategoryOrTheSelectedItemsCategory) {
    auto form = OpenStandard();
    // Mail is an item and cannot hold another, so the new item has to go to its parent, Web.
    Select(*form, QStringLiteral("Mail"));
    {
        ModalDriver driver({ItemEditor(QStringLiteral("Bank login"), {"jdoe", "pw"}, 3)});
        Trigger(*form, "NewItem");
    }
    const QPersistentModelIndex login = Node(*form, QStringLiteral("Bank login"));
    ASSERT_TRUE(login.isValid());
    EXPECT_EQ(login.parent(), Find(*form, QStringLiteral("Web")));
    EXPECT_EQ(form->Tree()->SelectedNode(), login);
    EXPECT_EQ(login.data(platform::VaultItemModel::IconNumberRole).toInt(), 6);
    EXPECT_FALSE(login.flags() & Qt::ItemIsEditable);
    EXPECT_EQ(Rows(*form)[1], (DetailRow{QStringLiteral("User ID:"), QStringLiteral("jdoe")}));
    const auto saved = ReadBack(DataFile());
    EXPECT_EQ(saved->Lines()[5], u"  Bank login");

    Select(*form, QStringLiteral("Empty"));
    {
        ModalDriver driver({ItemEditor(QStringLiteral("Note only"))});
        Trigger(*form, "NewItem");
    }
    EXPECT_EQ(Find(*form, QStringLiteral("Note only")).parent(),
              Find(*form, QStringLiteral("Empty")));
}

TEST_F(CommandsTest, ModifyEditsTheNodeInPlaceAndSavesOnlyOnOk) {
    auto form = OpenStandard();
    const QPersistentModelIndex visa = Node(*form, QStringLiteral("Visa"));
    // Holding the record lets the test compare identity later: an edit that put a new record in
    // the node would show equal text but another pointer.
    const std::shared_ptr<DataItem> record = Record(*form, visa);
    Select(*form, visa);
    const Bytes before = FileBytes();

    // A double-click opens the editor as Modify does; Cancel changes and saves nothing.
    QString shownPin;
    {
        ModalDriver driver({[&shownPin](QWidget* dialog) {
            auto* editor = As<ItemForm>(dialog);
            ASSERT_NE(editor, nullptr);
            shownPin = editor->InfoBox(2)->text();
            editor->DescriptionBox()->selectAll();
            QTest::keyClicks(editor->DescriptionBox(), QStringLiteral("Changed"));
            QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
        }});
        // Double-clicking needs real coordinates, so the middle of the node's rectangle is used
        // and the event goes to the viewport, where item views receive the mouse.
        const QPoint centre = form->Tree()->NodeRect(visa).center();
        QTest::mouseDClick(form->Tree()->viewport(), Qt::LeftButton, {}, centre);
        // Shows that the double-click reached the editor; otherwise the unchanged file would prove
        // nothing.
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_EQ(shownPin, QStringLiteral("1234"));
    EXPECT_EQ(Text(visa), QStringLiteral("Visa"));
    EXPECT_EQ(FileBytes(), before);

    {
        ModalDriver driver({ItemEditor(QStringLiteral("Visa Gold"), {"4111 1111"}, 1)});
        Trigger(*form, "Modify");
    }
    EXPECT_EQ(Text(visa), QStringLiteral("Visa Gold"));
    EXPECT_EQ(Record(*form, visa), record);  // the node's own record, overwritten
    EXPECT_EQ(Rows(*form)[0].value, QStringLiteral("Visa Gold"));
    EXPECT_EQ(Rows(*form)[1].value, QStringLiteral("4111 1111"));
    EXPECT_NE(FileBytes(), before);
    EXPECT_EQ(ReadBack(DataFile())->Lines()[2], u"  Visa Gold");

    // A category: name and icon.
    Select(*form, QStringLiteral("Web"));
    QString shownName;
    {
        ModalDriver driver({CategoryEditor(QStringLiteral("Online"), 40, &shownName)});
        Trigger(*form, "Modify");
    }
    EXPECT_EQ(shownName, QStringLiteral("Web"));
    const QPersistentModelIndex online = Node(*form, QStringLiteral("Online"));
    ASSERT_TRUE(online.isValid());
    EXPECT_EQ(online.data(platform::VaultItemModel::IconNumberRole).toInt(), 40);
    // Mail is still there: editing a category changes its name and icon but leaves its items.
    EXPECT_EQ(form->Model().rowCount(online), 1);
    const auto saved = ReadBack(DataFile());
    // Category 2 because the saved order is Cards, Empty, Online.
    EXPECT_EQ(saved->tree.CategoryName(2), u"Online");
    EXPECT_EQ(saved->tree.CategoryIcon(2), 40);
}

TEST_F(CommandsTest, DeleteAsksFirstWipesTheRecordsAndMovesTheSelectionUp) {
    struct Case {
        const char* name;
        const char* node;
        QMessageBox::StandardButton answer;
        const char* message;
        std::vector<QString> lines;  // the tree afterwards
        const char* selected;
    };
    // After a deletion, the selection goes to the node shown above. Amex is the first item, so
    // Cards is selected; above Visa is Amex; above Empty is Visa, the last item of the expanded
    // Cards. Nothing stands above Cards, so there it goes to Empty, the new first category. With
    // No the selection stays.
    const Case cases[] = {
        {"item, no",
         "Amex",
         QMessageBox::No,
         "AskDelItem",
         {"Cards", "  Amex", "  Visa", "Empty", "Web", "  Mail"},
         "Amex"},
        {"first item, yes",
         "Amex",
         QMessageBox::Yes,
         "AskDelItem",
         {"Cards", "  Visa", "Empty", "Web", "  Mail"},
         "Cards"},
        {"second item, yes",
         "Visa",
         QMessageBox::Yes,
         "AskDelItem",
         {"Cards", "  Amex", "Empty", "Web", "  Mail"},
         "Amex"},
        {"category, no",
         "Web",
         QMessageBox::No,
         "AskDelCate",
         {"Cards", "  Amex", "  Visa", "Empty", "Web", "  Mail"},
         "Web"},
        {"category after an expanded one, yes",
         "Empty",
         QMessageBox::Yes,
         "AskDelCate",
         {"Cards", "  Amex", "  Visa", "Web", "  Mail"},
         "Visa"},
        {"first category, yes",
         "Cards",
         QMessageBox::Yes,
         "AskDelCate",
         {"Empty", "Web", "  Mail"},
         "Empty"},
    };
    const QString askItem = QStringLiteral("Are you sure to delete this item?");
    const QString askCategory =
        QStringLiteral("Are you sure to delete this category and all its items?");
    for (const Case& c : cases) {
        // boxes_ outlives a single case, so the earlier requests are dropped for the count of 1
        // below to hold.
        boxes_.clearShown();
        auto form = OpenStandard();
        // The case of Empty depends on this: with Cards collapsed, the node shown above would be
        // Cards and not Visa.
        form->Tree()->expandAll();
        const QPersistentModelIndex node = Node(*form, QString::fromLatin1(c.node));
        // These shared pointers keep the records alive after the nodes are gone, so that the
        // wiping can be observed below.
        std::vector<std::shared_ptr<DataItem>> records;
        if (platform::VaultItemModel::IsItem(node)) {
            records.push_back(Record(*form, node));
        }
        // An item has no rows, so the loop adds nothing for it. For a category it collects the
        // items, which have to be wiped along with it; Empty yields no records at all.
        for (int i = 0; i < form->Model().rowCount(node); ++i) {
            records.push_back(Record(*form, form->Model().index(i, 0, node)));
        }
        Select(*form, node);
        const Bytes before = FileBytes();
        // The question comes up while the command runs, so its answer must be waiting beforehand.
        boxes_.queueAnswer(c.answer);
        Trigger(*form, "Del");

        ASSERT_EQ(boxes_.shown().size(), 1u) << c.name;
        const platform::MessageBoxRequest& box = boxes_.shown()[0];
        // The case names the message by its key, which is turned into the expected text here.
        EXPECT_EQ(box.text, QString::fromLatin1(c.message) == u"AskDelItem" ? askItem : askCategory)
            << c.name;
        EXPECT_EQ(box.icon, QMessageBox::Question) << c.name;
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No) << c.name;
        EXPECT_EQ(box.defaultButton, QMessageBox::No) << c.name;
        EXPECT_EQ(box.caption, QStringLiteral("Desktop Cofrix")) << c.name;
        EXPECT_EQ(Lines(*form), c.lines) << c.name;
        const QPersistentModelIndex selected = form->Tree()->SelectedNode();
        ASSERT_TRUE(selected.isValid()) << c.name;
        EXPECT_EQ(Text(selected), QString::fromLatin1(c.selected)) << c.name;
        // A category's row 0 carries its count in the name and leaves the value empty, while an
        // item's row 0 has the description as value. The pane must therefore have followed the new
        // selection.
        EXPECT_EQ(Rows(*form)[0].value.isEmpty(), platform::VaultItemModel::IsCategory(selected))
            << c.name;
        if (platform::VaultItemModel::IsCategory(selected)) {
            // The count no longer holds the deleted item.
            EXPECT_EQ(Rows(*form)[0].name,
                      QStringLiteral("Number of Items: %1").arg(form->Model().rowCount(selected)))
                << c.name;
        }
        for (const auto& record : records) {
            // A wiped record has no description, so Desc() must be null exactly when the answer
            // was Yes. After No the record has to be intact.
            EXPECT_EQ(record->Desc() == nullptr, c.answer == QMessageBox::Yes) << c.name;
        }
        EXPECT_EQ(FileBytes(), before) << c.name;  // deleting does not save
        form->close();
        // Closing is what writes the deletion. For "category, no" six lines remain, for "first
        // category, yes" three.
        EXPECT_EQ(ReadBack(DataFile())->Lines().size(), c.lines.size()) << c.name;
    }
}

TEST_F(CommandsTest, TheDeleteKeyDeletesInTheTreeOnlyAfterTheUsualQuestion) {
    auto form = OpenStandard();
    form->Tree()->expandAll();
    Select(*form, Node(*form, QStringLiteral("Mail")));
    // The same key means different things in the tree and in the note pane, so the focus decides
    // which one handles it.
    form->Tree()->setFocus();
    // No comes first because Mail must still exist for the second round.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        boxes_.clearShown();
        boxes_.queueAnswer(answer);
        QTest::keyClick(form->Tree(), Qt::Key_Delete);
        ASSERT_EQ(boxes_.shown().size(), 1u);
        EXPECT_EQ(boxes_.shown()[0].text, QStringLiteral("Are you sure to delete this item?"));
        EXPECT_EQ(!Node(*form, QStringLiteral("Mail")).isValid(), answer == QMessageBox::Yes);
    }
    // In the note pane the key edits text and deletes nothing.
    boxes_.clearShown();
    // An item is selected again, so there would be something to delete if the key were taken as
    // the command. No answer is queued, as no question may appear.
    Select(*form, Node(*form, QStringLiteral("Amex")));
    form->Note()->setFocus();
    QTest::keyClick(form->Note(), Qt::Key_Delete);
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_TRUE(Node(*form, QStringLiteral("Amex")).isValid());
}

TEST_F(CommandsTest, TheLastCategoryCannotBeDeleted) {
    auto form = Open({{u"Only", 0, {Item(u"Kept")}}});
    Select(*form, QStringLiteral("Only"));
    // Ok is the answer to a warning. The refusal comes in place of the usual question, so no Yes
    // or No is involved.
    boxes_.queueAnswer(QMessageBox::Ok);
    Trigger(*form, "Del");
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              QStringLiteral("You cannot delete the last category. Please add a new category "
                             "before deleting this one."));
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Warning);
    // Both the category and the item in it must survive the refusal.
    EXPECT_EQ(Lines(*form), (std::vector<QString>{"Only", "  Kept"}));
}

TEST_F(CommandsTest, TheFileIsWrittenOnlyAtTheSavePoints) {
    auto form = OpenStandard();
    const std::filesystem::path backup = dir_ / "CXData3.bak";
    const Bytes original = FileBytes();
    // Every save refreshes the backup first: until a save point there is none.
    auto unsaved = [&](const char* step) {
        EXPECT_EQ(FileBytes(), original) << step;
        EXPECT_FALSE(std::filesystem::exists(backup)) << step;
    };

    Select(*form, QStringLiteral("Amex"));
    boxes_.queueAnswer(QMessageBox::Yes);
    Trigger(*form, "Del");
    unsaved("delete");
    Select(*form, QStringLiteral("Visa"));
    {
        // The default type 0 is fine here, since only the name and the place of the copy are
        // compared at the end.
        ModalDriver driver({ItemEditor(QStringLiteral("Visa 2"))});
        Trigger(*form, "MakeCopy");
    }
    unsaved("make copy");
    Trigger(*form, "Cut");  // the copy, selected after Make Copy
    // The tree now holds an unsaved deletion, copy and move, which the save at the end has to
    // include.
    Select(*form, QStringLiteral("Empty"));
    Trigger(*form, "Paste");
    unsaved("cut and paste");
    {
        ModalDriver driver({[](QWidget* dialog) { dialog->close(); }});
        Trigger(*form, "FieldDesc");
    }
    Trigger(*form, "PwdToggle");
    Trigger(*form, "CollapseAll");
    Trigger(*form, "ExpandAll");
    unsaved("view and labels");
    // Cancelled editors need a check of their own because OK in the same three dialogs would save.
    Select(*form, QStringLiteral("Mail"));
    {
        ModalDriver driver({Cancel()});
        Trigger(*form, "Modify");
    }
    {
        ModalDriver driver({Cancel()});
        Trigger(*form, "NewItem");
    }
    {
        ModalDriver driver({Cancel()});
        Trigger(*form, "NewCate");
    }
    unsaved("cancelled editors");

    // OK in Modify is a save point: everything so far reaches the file.
    {
        // Type 3 is Mail's own, passed on because the step sets the type each time.
        ModalDriver driver({ItemEditor(QStringLiteral("Mail box"), {}, 3)});
        Trigger(*form, "Modify");
    }
    EXPECT_TRUE(std::filesystem::exists(backup));
    // The backup holds the file as it was before this save. Nothing was saved in between, so it
    // equals the original.
    EXPECT_EQ(cofrix::test::ReadFile(backup), original);
    // One save carries the whole history: Amex is gone, Visa 2 sits under Empty, and Mail has its
    // new name.
    EXPECT_EQ(ReadBack(DataFile())->Lines(),
              (std::vector<std::u16string>{u"Cards", u"  Visa", u"Empty", u"  Visa 2", u"Web",
                                           u"  Mail box"}));
}

// ---- Make Copy, Cut and Paste, drag and drop ------------------------------------------------

TEST_F(CommandsTest, MakeCopyOfACategoryIsEmptyOfAnItemIsIndependent) {
    auto form = OpenStandard();
    const Bytes before = FileBytes();
    Select(*form, QStringLiteral("Cards"));
    QString shownName;
    {
        ModalDriver driver({CategoryEditor(QStringLiteral("Cards 2"), 4, &shownName)});
        Trigger(*form, "MakeCopy");
    }
    EXPECT_EQ(shownName, QStringLiteral("Cards"));
    const QPersistentModelIndex copy = Node(*form, QStringLiteral("Cards 2"));
    ASSERT_TRUE(copy.isValid());
    // The copy takes over the name and icon for editing but no items, while Cards keeps its two.
    EXPECT_EQ(form->Model().rowCount(copy), 0);
    EXPECT_EQ(copy.data(platform::VaultItemModel::IconNumberRole).toInt(), 4);
    EXPECT_EQ(form->Model().rowCount(Node(*form, QStringLiteral("Cards"))), 2);
    EXPECT_EQ(form->Tree()->SelectedNode(), copy);

    // An item: the editor opens on a copy; what it changes stays in the copy.
    const QPersistentModelIndex visa = Node(*form, QStringLiteral("Visa"));
    // Copied by value, so the later comparison is against the block as it was before the copy was
    // edited.
    const InfoBlock sourcePin = *Record(*form, visa)->Info(2);
    Select(*form, visa);
    {
        ModalDriver driver({Cancel()});
        Trigger(*form, "MakeCopy");
    }
    // The count is still 2 (Amex and Visa), so a cancelled copy leaves no node behind.
    EXPECT_EQ(form->Model().rowCount(Node(*form, QStringLiteral("Cards"))), 2);
    QString shownNote;
    {
        ModalDriver driver({[&shownNote](QWidget* dialog) {
            auto* editor = As<ItemForm>(dialog);
            ASSERT_NE(editor, nullptr);
            // The note is read but not touched, which shows that the editor opened with the
            // source's content and that the copy keeps it when saved.
            shownNote = editor->NoteBox()->toPlainText();
            editor->DescriptionBox()->selectAll();
            QTest::keyClicks(editor->DescriptionBox(), QStringLiteral("Visa copy"));
            editor->InfoBox(2)->selectAll();
            QTest::keyClicks(editor->InfoBox(2), QStringLiteral("9999"));
            QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
        }});
        Trigger(*form, "MakeCopy");
    }
    EXPECT_EQ(shownNote, QStringLiteral("Hotline 0800"));
    const QPersistentModelIndex visaCopy = Node(*form, QStringLiteral("Visa copy"));
    ASSERT_TRUE(visaCopy.isValid());
    EXPECT_EQ(visaCopy.parent(), visa.parent());
    // Two distinct records are required: with a shared one, typing 9999 into the copy would change
    // Visa too.
    EXPECT_NE(Record(*form, visaCopy), Record(*form, visa));
    EXPECT_EQ(*Record(*form, visa)->Info(2), sourcePin);
    EXPECT_EQ(form->Tree()->SelectedNode(), visaCopy);
    EXPECT_EQ(Rows(*form)[0].value, QStringLiteral("Visa copy"));
    EXPECT_EQ(FileBytes(), before);  // copies are saved at the next save point

    form->close();
    const auto saved = ReadBack(DataFile());
    EXPECT_EQ(saved->Lines(),
              (std::vector<std::u16string>{u"Cards", u"  Amex", u"  Visa", u"  Visa copy",
                                           u"Cards 2", u"Empty", u"Web", u"  Mail"}));
    // Cards is category 0 with Amex, Visa and Visa copy as items 0 to 2, so the copy has 9999 and
    // item 1 still 1234.
    EXPECT_EQ(saved->Text(saved->tree.Record(0, 2).Info(2)), u"9999");
    EXPECT_EQ(saved->Text(saved->tree.Record(0, 1).Info(2)), u"1234");
    EXPECT_EQ(saved->Text(saved->tree.Record(0, 2).GetInfoNote()), u"Hotline 0800");
}

TEST_F(CommandsTest, CutThenPasteMovesTheSameRecordOneItemAtATime) {
    auto form = OpenStandard();
    const Bytes before = FileBytes();
    const QPersistentModelIndex visa = Node(*form, QStringLiteral("Visa"));
    const std::shared_ptr<DataItem> record = Record(*form, visa);
    QAction* cut = form->Commands().Action(QStringLiteral("Cut"));
    QAction* paste = form->Commands().Action(QStringLiteral("Paste"));

    // The tree menu works out what may be cut and pasted as it opens.
    auto openMenuOn = [&](const QString& text) {
        const QPoint at = form->Tree()->NodeRect(Find(*form, text)).center();
        emit form->Tree()->customContextMenuRequested(at);
        EXPECT_TRUE(form->TreePopup()->isVisible());
        EXPECT_EQ(form->Tree()->SelectedNode(), Node(*form, text));
        const std::pair<bool, bool> states{cut->isEnabled(), paste->isEnabled()};
        form->TreePopup()->hide();
        return states;
    };
    // The nodes must be visible, because a collapsed item has no rectangle to aim at.
    form->Tree()->expandAll();
    // With nothing cut, an item can be cut and nothing can be pasted. On a category neither is
    // possible.
    EXPECT_EQ(openMenuOn(QStringLiteral("Visa")), std::make_pair(true, false));
    EXPECT_EQ(openMenuOn(QStringLiteral("Web")), std::make_pair(false, false));

    Select(*form, visa);
    Trigger(*form, "Cut");
    EXPECT_EQ(form->PendingCut(), record);
    EXPECT_TRUE(form->Tree()->IsCutNode(visa));  // drawn as cut
    // One cut is now pending, so no further item can be cut. Paste is offered on the category Web
    // but not on the item Amex.
    EXPECT_EQ(openMenuOn(QStringLiteral("Amex")), std::make_pair(false, false));
    EXPECT_EQ(openMenuOn(QStringLiteral("Web")), std::make_pair(false, true));

    // A second cut waits for the paste; a paste onto an item is refused.
    Select(*form, QStringLiteral("Amex"));
    Trigger(*form, "Cut");
    EXPECT_EQ(form->PendingCut(), record);
    Trigger(*form, "Paste");
    // Visa is still in Cards, so neither the second cut nor the paste onto Amex had an effect.
    EXPECT_EQ(visa.parent(), Find(*form, QStringLiteral("Cards")));

    Select(*form, QStringLiteral("Web"));
    Trigger(*form, "Paste");
    // The index taken before the move still leads to Visa under its new parent, and with the same
    // record: the node was moved, not copied and deleted.
    EXPECT_EQ(visa.parent(), Find(*form, QStringLiteral("Web")));
    EXPECT_EQ(Record(*form, visa), record);
    EXPECT_EQ(form->PendingCut(), nullptr);
    EXPECT_FALSE(form->Tree()->IsCutNode(visa));
    EXPECT_EQ(form->Tree()->SelectedNode(), visa);
    EXPECT_EQ(Rows(*form)[0].value, QStringLiteral("Visa"));
    EXPECT_EQ(Lines(*form),
              (std::vector<QString>{"Cards", "  Amex", "Empty", "Web", "  Mail", "  Visa"}));
    // The paste has cleared the pending cut, so the menu is back to its first state and items can
    // be cut again.
    EXPECT_EQ(openMenuOn(QStringLiteral("Amex")), std::make_pair(true, false));
    EXPECT_EQ(FileBytes(), before);  // neither cut nor paste saves

    form->close();
    const auto saved = ReadBack(DataFile());
    EXPECT_EQ(saved->Lines(), (std::vector<std::u16string>{u"Cards", u"  Amex", u"Empty", u"Web",
                                                           u"  Mail", u"  Visa"}));
    // Web is category 2 after Cards and Empty, and Visa is its item 1 after Mail.
    EXPECT_EQ(saved->Text(saved->tree.Record(2, 1).Info(2)), u"1234");
}

TEST_F(CommandsTest, DeletingTheCutItemOrItsCategoryDropsThePendingCut) {
    // The cut record can vanish in two ways: deleted itself, or along with the category it is
    // still in until the paste.
    for (const char* deleted : {"Visa", "Cards"}) {
        auto form = OpenStandard();
        Select(*form, QStringLiteral("Visa"));
        Trigger(*form, "Cut");
        Select(*form, QString::fromLatin1(deleted));
        boxes_.queueAnswer(QMessageBox::Yes);
        Trigger(*form, "Del");
        EXPECT_EQ(form->PendingCut(), nullptr) << deleted;
        Select(*form, QStringLiteral("Web"));
        Trigger(*form, "Paste");
        // Web still has only Mail, so the paste found nothing to insert.
        EXPECT_EQ(form->Model().rowCount(Node(*form, QStringLiteral("Web"))), 1) << deleted;
        Select(*form, QStringLiteral("Mail"));
        Trigger(*form, "Cut");
        // A cut left pending would have blocked this one, so its success shows that the state was
        // fully reset.
        EXPECT_EQ(form->PendingCut(), Record(*form, Node(*form, QStringLiteral("Mail"))))
            << deleted;
    }
}

TEST_F(CommandsTest, AnItemDraggedOntoACategoryMovesThereAndNowhereElse) {
    auto form = OpenStandard();
    VaultTree* tree = form->Tree();
    tree->expandAll();
    const QPersistentModelIndex visa = Node(*form, QStringLiteral("Visa"));
    const std::shared_ptr<DataItem> record = Record(*form, visa);

    // Only an item starts a drag.
    Select(*form, QStringLiteral("Cards"));
    EXPECT_FALSE(tree->BeginDrag());

    // Looked up anew on each call, since rows shift when Visa moves.
    auto at = [&](const QString& text) { return tree->NodeRect(Find(*form, text)).center(); };
    QMimeData data;
    // The payload is empty: the format only marks the drag as the tree's own, and the item to move
    // is the one BeginDrag noted in DragItem().
    data.setData(VaultTree::DragFormat(), QByteArray());
    // sendEvent delivers at once, so the event's accepted flag can be read right after it. This
    // replaces a real drag, which would need a moving mouse.
    auto dragOver = [&](QPoint point) {
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &move);
        return move.isAccepted();
    };
    auto drop = [&](QPoint point) {
        QDropEvent dropped(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &dropped);
        return dropped.isAccepted();
    };
    // A drag as the tree runs it: it begins on the selected item and enters the tree.
    auto beginDrag = [&] {
        Select(*form, visa);
        if (!tree->BeginDrag()) {
            return false;
        }
        QDragEnterEvent enter(at(QStringLiteral("Visa")), Qt::MoveAction, &data, Qt::LeftButton,
                              {});
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        return enter.isAccepted();
    };
    ASSERT_TRUE(beginDrag());
    EXPECT_EQ(tree->DragItem(), visa);

    // Over an item: selected (the list follows) but no drop; over empty space no drop either.
    EXPECT_FALSE(dragOver(at(QStringLiteral("Mail"))));
    // Hovering moves the selection along, which is why EndDrag(false) has to bring it back to Visa
    // further down.
    EXPECT_EQ(tree->SelectedNode(), Node(*form, QStringLiteral("Mail")));
    EXPECT_EQ(Rows(*form)[0].value, QStringLiteral("Mail"));
    // A point near the lower left edge; the check after it makes sure that no node reaches down
    // there.
    const QPoint emptySpace(5, tree->viewport()->height() - 3);
    ASSERT_FALSE(tree->NodeAt(emptySpace).isValid());
    EXPECT_FALSE(dragOver(emptySpace));
    EXPECT_FALSE(drop(emptySpace));
    tree->EndDrag(false);
    EXPECT_EQ(tree->SelectedNode(), visa);
    ASSERT_TRUE(beginDrag());
    // Dropped without a move over Mail first, so the drop must refuse an item by itself and not
    // rely on an earlier refusal.
    EXPECT_FALSE(drop(at(QStringLiteral("Mail"))));
    tree->EndDrag(false);
    EXPECT_EQ(visa.parent(), Find(*form, QStringLiteral("Cards")));

    // Escape ends the drag where it began.
    ASSERT_TRUE(beginDrag());
    // Empty would accept the drop, and yet ending with false must leave Visa in Cards and restore
    // the selection.
    EXPECT_TRUE(dragOver(at(QStringLiteral("Empty"))));
    EXPECT_EQ(tree->SelectedNode(), Node(*form, QStringLiteral("Empty")));
    tree->EndDrag(false);
    EXPECT_EQ(tree->SelectedNode(), visa);
    EXPECT_EQ(visa.parent(), Find(*form, QStringLiteral("Cards")));

    const Bytes before = FileBytes();
    ASSERT_TRUE(beginDrag());
    EXPECT_TRUE(dragOver(at(QStringLiteral("Empty"))));
    EXPECT_TRUE(drop(at(QStringLiteral("Empty"))));
    // True reports a completed move. The selection then stays with Visa in its new place, and
    // DragItem() is cleared.
    tree->EndDrag(true);
    EXPECT_EQ(visa.parent(), Find(*form, QStringLiteral("Empty")));
    EXPECT_EQ(Record(*form, visa), record);
    EXPECT_EQ(tree->SelectedNode(), visa);
    EXPECT_EQ(tree->CurrentNode(), visa);
    EXPECT_EQ(Rows(*form)[0].value, QStringLiteral("Visa"));
    EXPECT_FALSE(tree->DragItem().isValid());
    EXPECT_EQ(FileBytes(), before);  // a drop does not save

    form->close();
    EXPECT_EQ(
        ReadBack(DataFile())->Lines(),
        (std::vector<std::u16string>{u"Cards", u"  Amex", u"Empty", u"  Visa", u"Web", u"  Mail"}));
}

// ---- The list, the labels and the view -------------------------------------------------------

TEST_F(CommandsTest, CopyValueCopiesWhatTheRowShows) {
    auto form = OpenStandard();
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto copyRow = [&](int row) {
        // A known text goes in first, so a command that copies nothing can be told from one that
        // copies an empty value.
        clipboard->setText(QStringLiteral("untouched"));
        form->List()->selectRow(row);
        Trigger(*form, "CopyValue");
        return clipboard->text();
    };
    auto status = [&] {
        return form->statusBar()->findChild<QLabel*>(QStringLiteral("ReadyPanel"))->text();
    };
    const QString hiddenHint = QStringLiteral("Shown as hidden: press F8 to copy the value");
    Select(*form, QStringLiteral("Visa"));
    // The mask has 16 dots although the value has four characters, so its length gives nothing
    // away.
    EXPECT_EQ(copyRow(2), QString(16, QChar(0x25CF)));  // the mask, as shown
    EXPECT_EQ(status(), hiddenHint);                    // F8 is Toggle Password
    EXPECT_EQ(copyRow(1), QStringLiteral("4111"));
    // The next copy of a readable value has to clear the hint.
    EXPECT_EQ(status(), QStringLiteral("Ready"));
    Trigger(*form, "PwdToggle");
    EXPECT_EQ(copyRow(2), QStringLiteral("1234"));
    EXPECT_EQ(status(), QStringLiteral("Ready"));
    Select(*form, QStringLiteral("Cards"));
    EXPECT_EQ(copyRow(0), QStringLiteral("untouched"));  // the item count has no value

    // The list's menu offers it on the row under the pointer.
    Select(*form, QStringLiteral("Visa"));
    // Column 1 is the value column. The request must move the current row to 3, because CopyValue
    // works on the selected row and would otherwise copy another one.
    const QRect row3 = form->List()->visualRect(form->List()->model()->index(3, 1));
    emit form->List()->customContextMenuRequested(row3.center());
    EXPECT_TRUE(form->ListPopup()->isVisible());
    EXPECT_EQ(form->List()->currentRow(), 3);
    form->ListPopup()->hide();
}

TEST_F(CommandsTest, ACopiedValueIsMarkedSecretAndLeavesTheClipboardAgain) {
    using namespace std::chrono_literals;
    auto form = OpenStandard();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Field 1 is used because it is not masked. Checking the clipboard here ensures that each
    // later check for an empty clipboard starts from a filled one.
    auto copyNumber = [&] {
        Select(*form, QStringLiteral("Visa"));
        form->List()->selectRow(1);
        Trigger(*form, "CopyValue");
        ASSERT_EQ(clipboard->text(), QStringLiteral("4111"));
    };

    copyNumber();
    // Clipboard managers keep it out of their history.
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
              QByteArray("secret"));
    // The limit is 30 seconds, tested at 29999 ms and one millisecond later. The clock is advanced
    // by hand, so nothing waits in real time.
    clock_.advance(29999ms);
    EXPECT_EQ(clipboard->text(), QStringLiteral("4111"));
    clock_.advance(1ms);
    EXPECT_EQ(clipboard->text(), QString());

    // What the user copied since is theirs: it stays.
    copyNumber();
    // The clearing must first check that the clipboard still holds the copied value; otherwise
    // this text would be lost when the time is up.
    clipboard->setText(QStringLiteral("mine"));
    clock_.advance(30s);
    EXPECT_EQ(clipboard->text(), QStringLiteral("mine"));

    copyNumber();
    {
        // Locking must clear the clipboard without waiting for the time limit. The step unlocks
        // the form again, so the last part can copy once more.
        ModalDriver driver({UnlockWith(kPassword)});
        Trigger(*form, "Lock");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_EQ(clipboard->text(), QString());

    copyNumber();
    form->close();
    EXPECT_EQ(clipboard->text(), QString());
}

TEST_F(CommandsTest, CustomLabelsShowInTheListAndTheEditorAtOnce) {
    auto form = OpenStandard();
    Select(*form, QStringLiteral("Mail"));
    const Bytes before = FileBytes();
    {
        ModalDriver driver({[](QWidget* dialog) {
            auto* editor = As<FieldNameForm>(dialog);
            ASSERT_NE(editor, nullptr);
            QListWidget* types = editor->TypeList();
            // Row 3 is the type of Mail, the selected item, so the change shows up in the open
            // list. The click goes to the viewport, as a user's would.
            QTest::mouseClick(types->viewport(), Qt::LeftButton, {},
                              types->visualItemRect(types->item(3)).center());
            editor->LabelBox(1)->selectAll();
            QTest::keyClicks(editor->LabelBox(1), QStringLiteral("&Login name:"));
            QTest::mouseClick(editor->CloseButton(), Qt::LeftButton);
        }});
        Trigger(*form, "FieldDesc");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_EQ(Rows(*form)[0].name, QStringLiteral("Description:"));
    // The list drops the & from the label, while the editor below keeps it, where it marks the
    // access key.
    EXPECT_EQ(Rows(*form)[1], (DetailRow{QStringLiteral("Login name:"), QStringLiteral("me")}));
    // Field 2 keeps its built-in text: setting one label of a type leaves the others alone.
    EXPECT_EQ(Rows(*form)[2].name, QStringLiteral("Password:"));
    QString editorLabel;
    {
        ModalDriver driver({[&editorLabel](QWidget* dialog) {
            auto* editor = As<ItemForm>(dialog);
            ASSERT_NE(editor, nullptr);
            editorLabel = editor->Label(1)->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }});
        Trigger(*form, "Modify");
    }
    EXPECT_EQ(editorLabel, QStringLiteral("&Login name:"));
    EXPECT_EQ(FileBytes(), before);  // the labels reach the file at the next save point
    form->close();
    const auto saved = ReadBack(DataFile());
    ASSERT_TRUE(saved->store->GetFieldDescriptions()[3].has_value());
    // Types and labels both count from 0 here, so type 3 and label 0 are what the form calls field
    // 1 of Mail.
    EXPECT_EQ((*saved->store->GetFieldDescriptions()[3])[0], u"&Login name:");
}

TEST_F(CommandsTest, TogglePasswordOnlyAffectsThisRun) {
    {
        auto form = OpenStandard();
        Select(*form, QStringLiteral("Mail"));
        EXPECT_EQ(Rows(*form)[2].value, QString(16, QChar(0x25CF)));
        Trigger(*form, "PwdToggle");
        EXPECT_EQ(Rows(*form)[2].value, QStringLiteral("hunter2"));
        form->close();
    }
    Configs saved(HivePath());
    saved.Load();
    // Loaded afresh from the hive, the setting is still to hide, so the toggle was not stored.
    EXPECT_TRUE(saved.IsHidePassword());
}

// ---- Help and the web pages ------------------------------------------------------------------

TEST_F(CommandsTest, HelpOpensOurPagesAndTheWebCommandsTheirAddresses) {
    {
        platform::Registry hive(HivePath());
        hive.createKey(QString::fromLatin1(Configs::kKeyPath))
            ->writeText(QStringLiteral("SupportUrl"), QStringLiteral("https://help.example.net/"));
        ASSERT_TRUE(hive.flush());
    }
    auto form = OpenStandard();
    Trigger(*form, "HelpKeys");
    ASSERT_NE(form->Help(), nullptr);
    EXPECT_EQ(form->Help()->browser()->source().fileName(), QStringLiteral("Shortcuts.html"));
    EXPECT_TRUE(form->Help()->browser()->toPlainText().contains(QStringLiteral("Ctrl+F6")));
    Trigger(*form, "HelpContent");
    EXPECT_EQ(form->Help()->browser()->source().fileName(), QStringLiteral("Overview.html"));
    // The form is the parent, so Qt destroys the help window together with it.
    EXPECT_EQ(form->Help()->parentWidget(), form.get());
    EXPECT_TRUE(form->Help()->browser()->toPlainText().contains(QStringLiteral("Desktop Cofrix")));

    RecordingWeb web;
    // The form keeps a pointer to this local object, which is destroyed before the form. That is
    // why the pointer is reset at the end of the test.
    form->SetWebLauncher(&web);
    Trigger(*form, "Website");
    Trigger(*form, "SupportInfo");
    ASSERT_EQ(web.opened.size(), 2u);
    EXPECT_EQ(web.opened[0], QUrl(QString::fromLatin1(Configs::kDefaultWebsite)));
    EXPECT_EQ(web.opened[1], QUrl(QStringLiteral("https://help.example.net/")));
    EXPECT_TRUE(boxes_.shown().empty());

    // Any text returned by Open counts as a failure and has to appear unchanged in a warning with
    // just an OK button.
    web.failure = QStringLiteral("No web browser could be started.");
    boxes_.queueAnswer(QMessageBox::Ok);
    Trigger(*form, "Website");
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text, web.failure);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_.shown()[0].buttons, QMessageBox::Ok);
    form->SetWebLauncher(nullptr);
}

TEST(DesktopHelp, EveryTopicIsASectionReachedFromTheContents) {
    // The search starts at Overview.html, the page that HelpContent and F1 open, so a topic must
    // be reachable from there to count.
    const QStringList reached = cofrix::test::ReachableSections(QStringLiteral(":/desktop/help"),
                                                                QStringLiteral("Overview.html"));
    for (const char* title :
         {"Find", "The password generator", "Copy and the clipboard", "Changes made elsewhere",
          "Copies made by a synchronisation service", "How the vault is protected"}) {
        EXPECT_TRUE(reached.contains(QString::fromLatin1(title))) << title;
    }
}

}  // namespace
