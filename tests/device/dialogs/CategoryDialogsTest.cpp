/*
 * Exercises three modal dialogs: one that edits a category's name and icon, one that picks the
 * category an item moves to, and one that renames the fields of each item type. In each test a
 * queued step acts on the open dialog while exec blocks, and the outcome is read afterwards from
 * the dialog or from the store. The first two only report a choice, which the tests read back
 * through accessors; the third writes its names into the store it was given.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "VaultRecords.h"
#include "device/controls/IconButton.h"
#include "device/controls/ImageList.h"
#include "device/dialogs/CateDlg.h"
#include "device/dialogs/FieldNameDlg.h"
#include "device/dialogs/MoveToDlg.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/TouchMetrics.h"
#include "platform/VaultItemModel.h"
#include "resources/TreeIcons.h"
#include "support/ModalDriver.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using cofrix::test::ModalDriver;
using cofrix::test::TypeInto;
using test::KeyedStore;

// The icon changes only through the Up steps. Icon 0 with two steps ends at 2; icon 40 is not
// offered, so it starts at position -1 and one step lands on 0, while with no step 40 comes back
// unchanged.
TEST(CateDlg, ReturnsTheNameAndTheChosenIconUnchecked) {
    const ImageList images = MakeTreeImageList();
    struct Case {
        QString name;
        std::uint16_t icon;
        QString typed;  // replaces the name; empty keeps it
        int upSteps;
        QString wantName;
        std::uint16_t wantIcon;
    };
    const Case cases[] = {
        {"", 0, "Banking", 2, "Banking", 2}, {"Cards", 5, "", 0, "Cards", 5},
        {"Old", 40, "", 0, "Old", 40},  // an icon not offered here is kept
        {"Old", 40, "", 1, "Old", 0},   // the first offered icon
        {"Gone", 3, "", 0, "Gone", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + "/" + std::to_string(c.icon));
        CateDlg dialog(images);
        dialog.SetName(c.name);
        dialog.SetIcon(c.icon);
        ModalDriver driver;
        QString shownName;
        int shownPosition = -2;
        bool openAfterEscape = false;
        driver.Then([&](QWidget* d) {
            shownName = dialog.NameBox()->text();
            shownPosition = dialog.IconChooser()->Position();
            // Escape is sent before any editing, so the rest of the step also shows that the
            // dialog stays usable after it.
            QTest::keyClick(d, Qt::Key_Escape);
            openAfterEscape = d->isVisible();
            if (!c.typed.isEmpty()) {
                dialog.NameBox()->clear();
                TypeInto(d, QStringLiteral("box1006"), c.typed);
            }
            for (int i = 0; i < c.upSteps; ++i) {
                QTest::mouseClick(dialog.IconChooser()->Part(IconButton::kUpId), Qt::LeftButton);
            }
            ClickButton(d, QStringLiteral("ok"));
        });
        EXPECT_EQ(dialog.exec(nullptr), QDialog::Accepted);
        EXPECT_TRUE(openAfterEscape);
        EXPECT_EQ(shownName, c.name);
        // Pictures 0 to 33 are offered in order, so their position equals their number; 40 has
        // none.
        EXPECT_EQ(shownPosition, c.icon < 34 ? c.icon : -1);
        EXPECT_EQ(dialog.Name(), c.wantName);
        EXPECT_EQ(dialog.Icon(), c.wantIcon);
    }
}

TEST(CateDlg, TheNameBoxHoldsSixtyFourCharacters) {
    const ImageList images = MakeTreeImageList();
    CateDlg dialog(images);
    ModalDriver driver;
    driver.Then([](QWidget* d) {
        // Six characters more than the box takes; the surplus is dropped at the end and the first
        // 64 stay.
        TypeInto(d, QStringLiteral("box1006"), QString(70, u'x'));
        ClickButton(d, QStringLiteral("ok"));
    });
    dialog.exec(nullptr);
    EXPECT_EQ(dialog.Name(), QString(64, u'x'));
}

// Categories with their icons, and an item in the first.
class MoveToDlgTest : public ::testing::Test {
protected:
    QModelIndex AddCategory(const QString& name, int icon) {
        return model.InsertCategory(name, icon);
    }
    QModelIndex AddItem(const QModelIndex& category, const QString& name) {
        return model.InsertItem(category, name, std::make_shared<DataItem>());
    }

    ImageList images = MakeTreeImageList();
    // In the order added.
    Vault vault;
    // Built from vault, so it has to stay declared after it: members are initialised in
    // declaration order.
    platform::VaultItemModel model{vault, platform::VaultItemModel::Renamed::StaysPut};
};

// The item's own category is left out, so list rows and tree rows differ: Cards, Banking and Web
// are tree rows 0 to 2, while the list shows Banking at 0 and Web at 1. The plain indexes stay
// usable because each category is added after the earlier ones.
TEST_F(MoveToDlgTest, ListsEveryOtherCategoryInTreeOrderAndReturnsTheChosenOne) {
    const QModelIndex home = AddCategory(QStringLiteral("Cards"), 3);
    const QModelIndex banking = AddCategory(QStringLiteral("Banking"), 5);
    const QModelIndex web = AddCategory(QStringLiteral("Web"), 7);
    const QModelIndex item = AddItem(home, QStringLiteral("Visa"));

    MoveToDlg dialog(model, item, images);
    ModalDriver driver;
    QStringList rows;
    bool iconsShown = true;
    driver.Then([&](QWidget* d) {
        QListWidget* list = dialog.List();
        for (int i = 0; i < list->count(); ++i) {
            rows.append(list->item(i)->text());
            iconsShown = iconsShown && !list->item(i)->icon().isNull();
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        ClickButton(d, QStringLiteral("ok"));
    });
    EXPECT_EQ(dialog.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(rows, (QStringList{"Banking", "Web"}));
    EXPECT_TRUE(iconsShown);
    EXPECT_EQ(dialog.Chosen(), web);
    // Tapped list row 1 is Banking's row in the tree, so using the list row directly as a tree row
    // would return the wrong category.
    EXPECT_NE(dialog.Chosen(), banking);
}

TEST_F(MoveToDlgTest, ADesktopOnlyPictureGetsThePlaceholderAndRowsMatchTheTree) {
    const QModelIndex home = AddCategory(QStringLiteral("Cards"), 3);
    // A number past the device's own pictures, so the row needs the placeholder to have an icon at
    // all.
    AddCategory(QStringLiteral("Desktop only"), TreeIcons::DeviceCount + 4);
    AddCategory(QStringLiteral("Web"), 7);
    MoveToDlg dialog(model, AddItem(home, QStringLiteral("Visa")), images);
    ModalDriver driver;
    QList<int> heights;
    bool iconsShown = true;
    driver.Then([&](QWidget* d) {
        QListWidget* list = dialog.List();
        for (int i = 0; i < list->count(); ++i) {
            heights.append(list->visualItemRect(list->item(i)).height());
            iconsShown = iconsShown && !list->item(i)->icon().isNull();
        }
        ClickButton(d, QStringLiteral("cancel"));
    });
    dialog.exec(nullptr);
    ASSERT_EQ(heights.size(), 2);
    EXPECT_TRUE(iconsShown);
    // A placeholder of another size, or none, could make this row differ from the one with a real
    // picture.
    EXPECT_EQ(heights[0], heights[1]);
    // The tree's rows: the taller of the text and the picture, with room for a fingertip.
    const QFontMetrics metrics = dialog.List()->fontMetrics();
    // With text 14 pixels high, the 16-pixel picture decides and gives 16 + 6 = 22, unless
    // TargetHeight asks for more.
    const int treeRow = std::max(std::max(metrics.height(), 16) + 6, TargetHeight(metrics));
    EXPECT_EQ(heights[0], treeRow);
}

// Accepted does not imply a choice: a caller has to check that Chosen() is valid as well as the
// result of exec.
TEST_F(MoveToDlgTest, OkWithoutTappingARowChoosesNothing) {
    const QModelIndex home = AddCategory(QStringLiteral("Cards"), 3);
    AddCategory(QStringLiteral("Banking"), 5);
    MoveToDlg dialog(model, AddItem(home, QStringLiteral("Visa")), images);
    ModalDriver driver;
    int selectedRows = -1;
    driver.Then([&](QWidget* d) {
        selectedRows = static_cast<int>(dialog.List()->selectedItems().size());
        ClickButton(d, QStringLiteral("ok"));
    });
    EXPECT_EQ(dialog.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(selectedRows, 0);
    EXPECT_FALSE(dialog.Chosen().isValid());
}

// With one category, the list is empty under both buttons, so only the result of exec tells OK
// from Cancel.
TEST_F(MoveToDlgTest, TheOnlyCategoryLeavesNothingToChooseAndCancelIsReported) {
    const QModelIndex only = AddCategory(QStringLiteral("General"), 0);
    const QModelIndex item = AddItem(only, QStringLiteral("Item"));
    for (const bool confirm : {true, false}) {
        MoveToDlg dialog(model, item, images);
        ModalDriver driver;
        int rows = -1;
        driver.Then([&](QWidget* d) {
            rows = dialog.List()->count();
            ClickButton(d, confirm ? QStringLiteral("ok") : QStringLiteral("cancel"));
        });
        EXPECT_EQ(dialog.exec(nullptr), confirm ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(rows, 0);
        EXPECT_FALSE(dialog.Chosen().isValid());
    }
}

// Reads what the boxes show now, which belongs to the type selected in the dialog at the time of
// the call.
QStringList BoxTexts(FieldNameDlg& dialog) {
    QStringList texts;
    for (int field = 0; field < kNumInfoFields; ++field) {
        texts.append(dialog.Box(field)->text());
    }
    return texts;
}

// Builds the list in the same field order as BoxTexts so that the two can be compared whole.
QStringList Defaults(int type) {
    QStringList texts;
    for (int field = 0; field < kNumInfoFields; ++field) {
        texts.append(DefaultFieldLabel(type, field));
    }
    return texts;
}

TEST(FieldNameDlg, AChangedNameIsKeptWhenSwitchingTypesAndAfterReopening) {
    KeyedStore vault;
    {
        FieldNameDlg dialog(vault.store);
        ModalDriver driver;
        QStringList first;
        QStringList back;
        driver.Then([&](QWidget* d) {
            EXPECT_EQ(dialog.TypeList()->currentIndex(), 0);
            first = BoxTexts(dialog);
            dialog.TypeList()->setCurrentIndex(3);
            dialog.Box(0)->selectAll();
            QTest::keyClicks(dialog.Box(0), QStringLiteral("Login"));
            // Going to type 4 and back replaces the box texts twice, so the edit survives only if
            // the dialog sets it aside on leaving type 3.
            dialog.TypeList()->setCurrentIndex(4);
            dialog.TypeList()->setCurrentIndex(3);
            back = BoxTexts(dialog);
            ClickButton(d, QStringLiteral("ok"));
        });
        EXPECT_EQ(dialog.exec(nullptr), QDialog::Accepted);
        EXPECT_EQ(first, Defaults(0));
        QStringList expected = Defaults(3);
        expected[0] = QStringLiteral("Login");
        EXPECT_EQ(back, expected);
    }
    const FieldDescriptions& descs = vault.store.FieldDescs();
    ASSERT_TRUE(descs[3].has_value());
    EXPECT_EQ((*descs[3])[0], u"Login");
    // One changed name stores the type's whole set of labels, with the defaults filled in for the
    // boxes left alone.
    EXPECT_EQ((*descs[3])[1], u"Password:");
    // Types 0 and 4 were on screen but not edited; being shown does not give a type stored names.
    for (const int untouched : {0, 1, 2, 4}) {
        EXPECT_FALSE(descs[static_cast<std::size_t>(untouched)].has_value()) << untouched;
    }

    FieldNameDlg again(vault.store);
    ModalDriver driver;
    QStringList reopened;
    driver.Then([&](QWidget* d) {
        again.TypeList()->setCurrentIndex(3);
        reopened = BoxTexts(again);
        ClickButton(d, QStringLiteral("ok"));
    });
    again.exec(nullptr);
    EXPECT_EQ(reopened.first(), QStringLiteral("Login"));
}

TEST(FieldNameDlg, UseDefaultsRemovesATypesNamesAndEmptyNamesAreKept) {
    KeyedStore vault;
    vault.store.FieldDescs()[2] = FieldLabels{u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
    FieldNameDlg dialog(vault.store);
    ModalDriver driver;
    QString bar;
    QString caption;
    driver.Then([&](QWidget* d) {
        bar = dialog.UseDefaultsButton()->text();
        caption = dialog.CaptionLabel()->text();
        dialog.TypeList()->setCurrentIndex(2);
        EXPECT_EQ(BoxTexts(dialog), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
        // The boxes fall back to the default labels at once, before OK is pressed.
        QTest::mouseClick(dialog.UseDefaultsButton(), Qt::LeftButton);
        EXPECT_EQ(BoxTexts(dialog), Defaults(2));
        // Another type: a name emptied is stored empty.
        dialog.TypeList()->setCurrentIndex(1);
        dialog.Box(6)->clear();
        ClickButton(d, QStringLiteral("ok"));
    });
    dialog.exec(nullptr);
    EXPECT_EQ(bar, QStringLiteral("Use Defaults"));
    EXPECT_EQ(caption, QStringLiteral("Dialog"));
    const FieldDescriptions& descs = vault.store.FieldDescs();
    // The entry is removed, not filled with copies of the defaults, so the type counts as having
    // no names of its own.
    EXPECT_FALSE(descs[2].has_value());
    ASSERT_TRUE(descs[1].has_value());
    EXPECT_EQ((*descs[1])[0], u"Card No.:");
    // An empty name is a stored value like any other and does not bring the default label back.
    EXPECT_EQ((*descs[1])[6], u"");
}

TEST(FieldNameDlg, LookingThroughTheTypesChangesNothing) {
    KeyedStore vault;
    vault.store.FieldDescs()[4] = FieldLabels{u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
    // A copy, not a reference as in the tests above, because the store's own table is compared
    // with it after the dialog has run.
    const FieldDescriptions before = vault.store.FieldDescs();
    FieldNameDlg dialog(vault.store);
    ModalDriver driver;
    driver.Then([&](QWidget* d) {
        // Passes through types without stored names and visits type 4 twice, so both writing shown
        // defaults into the store and losing existing names would be noticed.
        for (const int type : {1, 2, 3, 4, 0, 4}) {
            dialog.TypeList()->setCurrentIndex(type);
        }
        ClickButton(d, QStringLiteral("ok"));
    });
    dialog.exec(nullptr);
    EXPECT_EQ(vault.store.FieldDescs(), before);
}

}  // namespace
}  // namespace cofrix::device
