/*
 * Drives the main form's search with key presses on a small sample vault and checks what the tree
 * shows, selects, counts and saves meanwhile. The tests compare two views: the tree's filter
 * model, which holds the nodes on display, and the full tree beneath it, which a search must leave
 * whole. A command that opens a modal dialog blocks until the dialog closes, so the steps that
 * answer it are set up before the command is triggered.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>

#include <functional>
#include <set>

#include "WindowFixture.h"
#include "desktop/ui/FindBar.h"
#include "desktop/ui/ItemForm.h"

using namespace cofrix;
using namespace cofrix::desktop;
using namespace cofrix::desktop::test;

namespace {

// One fixed modification date for the sample items lets two files saved from them be compared byte
// for byte.
constexpr std::int64_t kStamp = 133'000'000'000'000'000;

// The slots of info are positional and those not given stay empty. In the sample, slot 0 holds
// text a search finds and slot 1 text it must not find, such as "hunter2".
cofrix::test::PlainItem Item(const char16_t* description, std::array<std::u16string, 7> info = {},
                             const char16_t* note = u"") {
    cofrix::test::PlainItem item;
    item.description = description;
    item.info = std::move(info);
    item.note = note;
    item.modifyDate = kStamp;
    return item;
}

class FindTest : public WindowFixture {
protected:
    // "Savings" is listed before "Credit Card" here, but the tree sorts them the other way round.
    // "example" occurs in one item of "Bank" and one of "Web", so one search can span two
    // categories.
    std::unique_ptr<MainForm> OpenSample() {
        return Open({{u"Bank",
                      1,
                      {Item(u"Savings", {u"acct 1234", u"SecretPin99"}, u"Branch in Zürich"),
                       Item(u"Credit Card", {u"", u"", u"", u"", u"www.example.com"})}},
                     {u"Web",
                      2,
                      {Item(u"Mail", {u"alice@example.org", u"hunter2"}),
                       Item(u"Café Login", {}, u"Opened in Reykjavík")}},
                     {u"Empty", 0, {}}});
    }

    // Ctrl+F, then the text typed into the emptied box.
    static void Search(MainForm& form, const QString& text) {
        // A dialog that just closed may have left no window active, and shortcuts need one.
        QApplication::setActiveWindow(&form);
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        // A failed ASSERT returns from this helper, not from the calling test, which goes on with
        // the failure recorded.
        ASSERT_TRUE(form.Finder()->isVisible());
        ASSERT_TRUE(form.Finder()->Box()->hasFocus());
        // Without this the keys would be added to the previous text. An empty text types nothing
        // and leaves the box empty, which ends the filtering.
        form.Finder()->Box()->clear();
        QTest::keyClicks(form.Finder()->Box(), text);
    }

    // The nodes the tree shows, as "Category" and "  Item" lines.
    static std::vector<QString> Shown(const MainForm& form) {
        std::vector<QString> lines;
        const QAbstractItemModel& shown = form.Tree()->Filter();
        for (int c = 0; c < shown.rowCount(); ++c) {
            const QModelIndex category = shown.index(c, 0);
            lines.push_back(Text(category));
            // The two leading spaces tell items from categories; the first test relies on them to
            // pick out the category lines.
            for (int i = 0; i < shown.rowCount(category); ++i) {
                lines.push_back(QStringLiteral("  ") + Text(shown.index(i, 0, category)));
            }
        }
        return lines;
    }

    static QString Status(const MainForm& form) {
        return form.statusBar()->findChild<QLabel*>(QStringLiteral("ReadyPanel"))->text();
    }

    // Goes through the categories of the full tree, so one the filter hides is asked too and
    // counts as not expanded.
    static std::set<QString> Expanded(const MainForm& form) {
        std::set<QString> names;
        for (int c = 0; c < form.Tree()->CategoryCount(); ++c) {
            if (form.Tree()->IsExpanded(form.Tree()->Category(c))) {
                names.insert(Text(form.Tree()->Category(c)));
            }
        }
        return names;
    }
};

// Sorted by name at both levels, with "Empty" kept although it holds no items.
const std::vector<QString> kWholeTree = {"Bank", "  Credit Card", "  Savings", "Empty",
                                         "Web",  "  Café Login",  "  Mail"};

TEST_F(FindTest, TypingShowsOnlyTheItemsHoldingTheTextWithTheirCategories) {
    auto form = OpenSample();
    EXPECT_FALSE(form->Finder()->isVisible());
    struct Case {
        const char* name;
        QString typed;
        std::vector<QString> shown;
    };
    // Matching ignores case and accents: "zurich" finds "Zürich" and "CAFÉ" finds "Café". A masked
    // value gives no match, since a match would reveal part of what the list hides.
    const Case cases[] = {
        {"description, other case", QStringLiteral("SAV"), {"Bank", "  Savings"}},
        {"note, without the accent", QStringLiteral("zurich"), {"Bank", "  Savings"}},
        {"unmasked field", QStringLiteral("alice@"), {"Web", "  Mail"}},
        {"accent typed, in the description", QStringLiteral("CAFÉ"), {"Web", "  Café Login"}},
        {"accent not typed", QStringLiteral("reykjav"), {"Web", "  Café Login"}},
        {"several categories",
         QStringLiteral("example"),
         {"Bank", "  Credit Card", "Web", "  Mail"}},
        {"masked field value", QStringLiteral("hunter2"), {}},
        {"masked field of another item", QStringLiteral("SecretPin"), {}},
        {"no match", QStringLiteral("zzz"), {}},
        {"emptied box", QString(), kWholeTree},
    };
    for (const Case& c : cases) {
        Search(*form, c.typed);
        EXPECT_EQ(Shown(*form), c.shown) << c.name;
        // A search without a match still counts as filtering; an empty box ends it, not an empty
        // result.
        EXPECT_EQ(form->IsFiltering(), !c.typed.isEmpty()) << c.name;
        for (const QString& line : c.shown) {
            // A shown category must be open, or its matches would be out of sight. The emptied box
            // is left out, as this test expects no particular expansion there.
            if (!line.startsWith(u' ') && !c.typed.isEmpty()) {
                EXPECT_TRUE(form->Tree()->IsExpanded(Find(*form, line)))
                    << c.name << " " << line.toStdString();
            }
        }
    }
    // The filter only hides: every node is still in the tree.
    EXPECT_EQ(Lines(*form), kWholeTree);
}

TEST_F(FindTest, ASelectedCategoryCountsTheItemsTheSearchShows) {
    auto form = OpenSample();
    form->Tree()->ShowNode(Find(*form, QStringLiteral("Bank")));
    const auto count = [&form] { return form->findChild<QTableWidget*>()->item(0, 0)->text(); };
    ASSERT_EQ(count(), QStringLiteral("Number of Items: 2"));
    // "Bank" holds a match for each text here, and so for each shorter piece typed on the way,
    // which keeps it shown and selected. "example" matches two items in the tree but counts 1,
    // because the number covers this category alone.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("sav"), QStringLiteral("Number of Items: 1")},
        {QStringLiteral("example"), QStringLiteral("Number of Items: 1")},
        {QString(), QStringLiteral("Number of Items: 2")},
        {QStringLiteral("branch"), QStringLiteral("Number of Items: 1")},
    };
    for (const auto& [typed, want] : cases) {
        Search(*form, typed);
        ASSERT_TRUE((form->Tree()->SelectedNode() == Find(*form, QStringLiteral("Bank"))))
            << typed.toStdString();
        EXPECT_EQ(count(), want) << typed.toStdString();
    }
    // Escape shows every item again, the category still selected.
    QTest::keyClick(form->Finder()->Box(), Qt::Key_Escape);
    ASSERT_TRUE((form->Tree()->SelectedNode() == Find(*form, QStringLiteral("Bank"))));
    EXPECT_EQ(count(), QStringLiteral("Number of Items: 2"));
}

TEST_F(FindTest, EnterSelectsTheFirstMatchAndTheTreeMovesOnlyThroughWhatIsShown) {
    auto form = OpenSample();
    Search(*form, QStringLiteral("example"));
    QTest::keyClick(form->Finder()->Box(), Qt::Key_Return);
    // Enter goes to the first matching item, not to the first line shown, which is the category
    // "Bank".
    EXPECT_EQ(form->Tree()->SelectedNode(), Node(*form, QStringLiteral("Credit Card")));
    EXPECT_TRUE(form->Tree()->hasFocus());
    EXPECT_EQ(Rows(*form)[0].value, QStringLiteral("Credit Card"));
    EXPECT_TRUE(form->Finder()->isVisible());

    // Down goes to the next node shown: past the hidden "Café Login" to "Mail".
    QTest::keyClick(form->Tree(), Qt::Key_Down);
    EXPECT_EQ(form->Tree()->SelectedNode(), Node(*form, QStringLiteral("Web")));
    QTest::keyClick(form->Tree(), Qt::Key_Down);
    EXPECT_EQ(form->Tree()->SelectedNode(), Node(*form, QStringLiteral("Mail")));

    // A selection the filter hides is dropped, so Delete has nothing to act on.
    Search(*form, QStringLiteral("savings"));
    // The selection was on "Mail", which does not match. It becomes invalid instead of moving to a
    // match, and the list is emptied with it.
    EXPECT_FALSE(form->Tree()->SelectedNode().isValid());
    EXPECT_EQ(form->List()->rowCount(), 0);
    form->Tree()->setFocus();
    // Both ways to delete are tried, the key and the command, and neither may even ask for
    // confirmation.
    QTest::keyClick(form->Tree(), Qt::Key_Delete);
    Trigger(*form, "Del");
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_EQ(Lines(*form), kWholeTree);
}

TEST_F(FindTest, EscapeInTheBoxOrTheTreeHidesTheBoxAndPutsBackTheSelectionAndExpansion) {
    // Enter leaves the focus in the tree: Escape there ends the search as in the box.
    for (const bool inTree : {false, true}) {
        auto form = OpenSample();
        // The start is the opposite of what the search does: "Bank" is closed and "Web" open,
        // while "zurich" opens "Bank" and hides "Web". A missing restore therefore shows in both.
        form->Tree()->SetExpanded(Find(*form, QStringLiteral("Bank")), false);
        form->Tree()->SetExpanded(Find(*form, QStringLiteral("Web")), true);
        Select(*form, QStringLiteral("Mail"));

        Search(*form, QStringLiteral("zurich"));
        // Web is hidden, so it shows no expansion; Escape puts back the one it had.
        EXPECT_EQ(Expanded(*form), (std::set<QString>{"Bank"}));
        // Enter moves the selection to "Savings", yet Escape must return to "Mail", the selection
        // from before the search.
        QTest::keyClick(form->Finder()->Box(), Qt::Key_Return);
        EXPECT_EQ(form->Tree()->SelectedNode(), Node(*form, QStringLiteral("Savings")));

        // The cast gives both branches a common pointer type; the two widget classes do not
        // convert to each other.
        QWidget* where = inTree ? static_cast<QWidget*>(form->Tree()) : form->Finder()->Box();
        where->setFocus();
        QTest::keyClick(where, Qt::Key_Escape);
        EXPECT_FALSE(form->Finder()->isVisible()) << inTree;
        EXPECT_TRUE(form->Finder()->Text().isEmpty()) << inTree;
        EXPECT_FALSE(form->IsFiltering()) << inTree;
        EXPECT_EQ(Shown(*form), kWholeTree) << inTree;
        EXPECT_EQ(Expanded(*form), (std::set<QString>{"Web"})) << inTree;
        EXPECT_EQ(form->Tree()->SelectedNode(), Node(*form, QStringLiteral("Mail"))) << inTree;
        EXPECT_EQ(Rows(*form)[0].value, QStringLiteral("Mail")) << inTree;
        EXPECT_EQ(Status(*form).toStdString(), "Ready") << inTree;

        // With no search, Escape in the tree leaves it as it is.
        Select(*form, QStringLiteral("Savings"));
        // The selection now differs from the one the ended search put back, so a second restore
        // would show as a jump to "Mail".
        form->Tree()->setFocus();
        QTest::keyClick(form->Tree(), Qt::Key_Escape);
        EXPECT_EQ(form->Tree()->SelectedNode(), Node(*form, QStringLiteral("Savings"))) << inTree;
        EXPECT_EQ(Shown(*form), kWholeTree) << inTree;
    }
}

TEST_F(FindTest, AfterEveryCommandTheTreeAndTheCountFollowTheSearch) {
    struct Case {
        const char* name;
        const char* search;
        const char* select;
        std::function<void(platform::ScriptedMessageBoxes&, MainForm&)> act;
        std::vector<QString> shown;
        const char* status;
    };
    const Case cases[] = {
        {"the last match of a category deleted",
         "example",
         "Credit Card",
         [](platform::ScriptedMessageBoxes& boxes, MainForm& form) {
             // The answer is queued first because the question comes up inside Trigger. "Bank"
             // then leaves the view although "Savings" is still in it, as that item does not
             // match.
             boxes.queueAnswer(QMessageBox::Yes);
             Trigger(form, "Del");
         },
         {"Web", "  Mail"},
         "1 item found"},
        {"a match edited out of the search",
         "sav",
         "Savings",
         [](platform::ScriptedMessageBoxes&, MainForm& form) {
             ModalDriver driver({[&form](QWidget* dialog) {
                 // The count stays while the editor is open.
                 EXPECT_EQ(Status(form).toStdString(), "1 item found");
                 auto* editor = qobject_cast<ItemForm*>(dialog);
                 ASSERT_NE(editor, nullptr);
                 // With "Loan" as its description none of the item's texts holds "sav", and no
                 // other item matches, so the shown tree ends up empty.
                 editor->DescriptionBox()->clear();
                 QTest::keyClicks(editor->DescriptionBox(), QStringLiteral("Loan"));
                 QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
             }});
             Trigger(form, "Modify");
             // Nothing pending means the editor did open and its step ran, so the checks inside
             // were not skipped unnoticed.
             EXPECT_EQ(driver.Pending(), 0u);
         },
         {},
         "No items found"},
        {"the last match of a category cut and pasted",
         "example",
         "Credit Card",
         [](platform::ScriptedMessageBoxes&, MainForm& form) {
             // "Web" can be chosen as the target because "Mail" keeps it on display. The moved
             // item still matches in its new place, so the count is 2 again.
             Trigger(form, "Cut");
             Select(form, QStringLiteral("Web"));
             Trigger(form, "Paste");
         },
         {"Web", "  Credit Card", "  Mail"},
         "2 items found"},
        {"the last match of a category dragged away",
         "example",
         "Credit Card",
         [](platform::ScriptedMessageBoxes&, MainForm& form) {
             VaultTree* tree = form.Tree();
             // The events are sent to the viewport by hand in place of a real drag, which would
             // block in its own loop. BeginDrag comes before them and EndDrag after the accepted
             // drop.
             ASSERT_TRUE(tree->BeginDrag());
             QMimeData data;
             data.setData(VaultTree::DragFormat(), QByteArray());
             const QPoint web = tree->NodeRect(Find(form, QStringLiteral("Web"))).center();
             QDragEnterEvent enter(web, Qt::MoveAction, &data, Qt::LeftButton, {});
             QCoreApplication::sendEvent(tree->viewport(), &enter);
             QDropEvent drop(web, Qt::MoveAction, &data, Qt::LeftButton, {});
             QCoreApplication::sendEvent(tree->viewport(), &drop);
             ASSERT_TRUE(drop.isAccepted());
             tree->EndDrag(true);
         },
         {"Web", "  Credit Card", "  Mail"},
         "2 items found"},
        {"a command changing nothing",
         "example",
         "Mail",
         [](platform::ScriptedMessageBoxes&, MainForm& form) { Trigger(form, "PwdToggle"); },
         {"Bank", "  Credit Card", "Web", "  Mail"},
         "2 items found"},
        {"a command telling of what it did",
         "example",
         "Mail",
         [](platform::ScriptedMessageBoxes&, MainForm& form) {
             // Row 2 is a value shown as hidden. The command's own message must stay: following
             // the search afterwards may not replace it with "2 items found".
             form.List()->selectRow(2);
             Trigger(form, "CopyValue");
         },
         {"Bank", "  Credit Card", "Web", "  Mail"},
         "Shown as hidden: press F8 to copy the value"},
    };
    for (const Case& c : cases) {
        auto form = OpenSample();
        Search(*form, QString::fromUtf8(c.search));
        Select(*form, QString::fromUtf8(c.select));
        c.act(boxes_, *form);
        EXPECT_TRUE(form->IsFiltering()) << c.name;
        EXPECT_EQ(Shown(*form), c.shown) << c.name;
        EXPECT_EQ(Status(*form).toStdString(), c.status) << c.name;
        // The selection is never on a node the filter hides.
        if (const QModelIndex selected = form->Tree()->SelectedNode(); selected.isValid()) {
            // An item is in view only if its category is too, so both levels are checked. A
            // category has no valid parent and passes the second check.
            EXPECT_TRUE(form->Tree()->IsShown(selected)) << c.name;
            EXPECT_FALSE(selected.parent().isValid() && !form->Tree()->IsShown(selected.parent()))
                << c.name;
        }
    }
}

TEST_F(FindTest, TheTreeFollowingTheSearchLeavesACollapsedCategoryCollapsed) {
    auto form = OpenSample();
    Search(*form, QStringLiteral("example"));
    // The search had opened both categories. Closing "Web" by hand must outlast the refresh after
    // a command, and its match "Mail" still counts though it is out of sight.
    form->Tree()->SetExpanded(Find(*form, QStringLiteral("Web")), false);
    Trigger(*form, "PwdToggle");
    EXPECT_EQ(Expanded(*form), (std::set<QString>{"Bank"}));
    EXPECT_EQ(Status(*form).toStdString(), "2 items found");
}

TEST_F(FindTest, AddingAnItemOrLockingEndsTheSearch) {
    auto form = OpenSample();
    // "Loan" does not hold "zurich", so the new item would be hidden at once if the search went
    // on.
    Search(*form, QStringLiteral("zurich"));
    QTest::keyClick(form->Finder()->Box(), Qt::Key_Return);
    {
        ModalDriver driver({[](QWidget* dialog) {
            auto* editor = qobject_cast<ItemForm*>(dialog);
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor->DescriptionBox(), QStringLiteral("Loan"));
            QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
        }});
        Trigger(*form, "NewItem");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_FALSE(form->Finder()->isVisible());
    EXPECT_FALSE(form->IsFiltering());
    const QPersistentModelIndex loan = Node(*form, QStringLiteral("Loan"));
    ASSERT_TRUE(loan.isValid());
    EXPECT_TRUE(form->Tree()->IsShown(loan));
    EXPECT_EQ(form->Tree()->SelectedNode(), loan);
    EXPECT_EQ(Shown(*form).size(), kWholeTree.size() + 1);

    Search(*form, QStringLiteral("mail"));
    {
        // Locking asks for the password within the same Trigger call, so the vault is unlocked
        // again by the time it returns.
        ModalDriver driver({UnlockWith(kPassword)});
        Trigger(*form, "Lock");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);
    EXPECT_FALSE(form->Finder()->isVisible());
    EXPECT_FALSE(form->IsFiltering());
    EXPECT_EQ(Shown(*form).size(), kWholeTree.size() + 1);
}

TEST_F(FindTest, SavingWhileFilteredWritesWhatAnUnfilteredSaveWrites) {
    Bytes plain;
    Bytes filtered;
    for (const bool filter : {false, true}) {
        auto form = OpenSample();
        if (filter) {
            Search(*form, QStringLiteral("example"));
            ASSERT_TRUE(form->IsFiltering());
        }
        form->Shutdown();
        (filter ? filtered : plain) = FileBytes();
    }
    // Two empty results would be equal as well, so this comes before the comparison.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(filtered, plain);
    // The filtered round runs last, so this reads back the file saved during the search, with the
    // items it had hidden.
    EXPECT_EQ(ReadBack(DataFile())->Lines(),
              (std::vector<std::u16string>{u"Bank", u"  Credit Card", u"  Savings", u"Empty",
                                           u"Web", u"  Café Login", u"  Mail"}));
}

}  // namespace
