/*
 * Tests the item editor, from the record handed to SetItem to the encrypted record that comes out.
 * The fixture holds the images, a store with a key and the driver; a test makes a sheet, calls
 * SetItem, queues steps and runs exec. An existing record is changed in place, while SetItem with
 * null starts a new item that TakeNewItem hands over afterwards, or null if there is none. Pages
 * are created when first shown, which several tests depend on, and stored fields are compared by
 * decrypting them through the vault.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include "VaultRecords.h"
#include "device/controls/IconButton.h"
#include "device/controls/ImageList.h"
#include "device/dialogs/DeviceTime.h"
#include "device/dialogs/GeneratorDlg.h"
#include "device/dialogs/ItemDetailsPage.h"
#include "device/dialogs/ItemGeneralPage.h"
#include "device/dialogs/ItemMorePage.h"
#include "device/dialogs/ItemSheet.h"
#include "device/shell/DeviceSettings.h"
#include "platform/HelpWindow.h"
#include "platform/NoteEdit.h"
#include "support/ModalDriver.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using cofrix::test::ModalDriver;
using cofrix::test::TypeInto;
using test::KeyedStore;

// A missing label yields a marker with its id instead of a crash, so the comparison fails with a
// text that says which label is absent.
QString LabelText(QWidget* dialog, int id) {
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("label%1").arg(id));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(id);
}

QStringList Labels(QWidget* dialog, std::initializer_list<int> ids) {
    QStringList texts;
    for (const int id : ids) {
        texts.append(LabelText(dialog, id));
    }
    return texts;
}

QComboBox* TypeList(QWidget* dialog) {
    return dialog->findChild<QComboBox*>(QStringLiteral("box1009"));
}

// Page 0 holds the description, type, icon and first two fields, page 1 the other five fields, and
// page 2 the note and the last update. Showing a page for the first time also creates it.
void ShowPage(QWidget* dialog, int index) {
    dialog->findChild<QTabWidget*>(QStringLiteral("pages"))->setCurrentIndex(index);
}

// The sheets are locals of the tests, so the images and the vault they are given live longer than
// they do.
class ItemSheetTest : public ::testing::Test {
protected:
    ImageList images = MakeTreeImageList();
    KeyedStore vault;
    ModalDriver driver;
};

TEST_F(ItemSheetTest, ANewItemWithoutADescriptionIsDropped) {
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed);
        ItemSheet sheet;
        sheet.SetItem(images, vault.store, nullptr);
        driver.Then([confirmed](QWidget* dialog) {
            // Only a field is filled in and the description stays empty. That must drop the item
            // even when OK is pressed.
            TypeInto(dialog, QStringLiteral("box1020"), QStringLiteral("1234"));
            if (confirmed) {
                ClickButton(dialog, QStringLiteral("ok"));
            } else {
                static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
            }
        });
        sheet.exec(nullptr);
        EXPECT_EQ(sheet.TakeNewItem(), nullptr);
    }
}

TEST_F(ItemSheetTest, ANewItemSeenOnlyOnDetailsGetsEmptyFieldsAndNoNote) {
    ItemSheet sheet;
    sheet.SetItem(images, vault.store, nullptr);
    driver.Then([](QWidget* dialog) {
        // hasFocus() also needs the window to be active, which a test run may not provide. The
        // second half accepts the box if the dialog would give it the focus.
        EXPECT_TRUE(dialog->findChild<QLineEdit*>(QStringLiteral("box1006"))->hasFocus() ||
                    dialog->focusWidget() ==
                        dialog->findChild<QLineEdit*>(QStringLiteral("box1006")));
        TypeList(dialog)->setCurrentIndex(3);
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("Webmail"));
        TypeInto(dialog, QStringLiteral("box1020"), QStringLiteral("alice"));
        TypeInto(dialog, QStringLiteral("box1021"), QStringLiteral("s3cret"));
        auto* icon = dialog->findChild<IconButton*>();
        // Two clicks move the icon from 0 to 2, the number expected in the record below.
        QTest::mouseClick(icon->Part(IconButton::kUpId), Qt::LeftButton);
        QTest::mouseClick(icon->Part(IconButton::kUpId), Qt::LeftButton);
        ClickButton(dialog, QStringLiteral("ok"));
    });
    sheet.exec(nullptr);
    // The user never opened these pages, so the values for their fields have to come from the
    // sheet itself.
    EXPECT_FALSE(sheet.More()->IsCreated());
    EXPECT_FALSE(sheet.General()->IsCreated());
    const std::unique_ptr<ItemRecord> item = sheet.TakeNewItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(vault.Text(item->mDesc), QStringLiteral("Webmail"));
    EXPECT_EQ(vault.Text(item->mInfo[0]), QStringLiteral("alice"));
    EXPECT_EQ(vault.Text(item->mInfo[1]), QStringLiteral("s3cret"));
    EXPECT_EQ(item->wType, 3);
    EXPECT_EQ(item->wIcon, 2);
    // The unseen fields must hold an encrypted empty string, not zero bytes. Comparing the bytes
    // works because the store encrypts equal text to equal bytes.
    std::array<std::uint8_t, kInfoLen> emptyField{};
    ASSERT_TRUE(vault.store.EncryptString(u"", kInfoLen, emptyField.data()));
    // Starts at 2 because fields 0 and 1 were typed in.
    for (std::size_t field = 2; field < kNumInfoFields; ++field) {
        EXPECT_EQ(item->mInfo[field], emptyField) << field;
    }
    EXPECT_EQ(item->iNoteLength, 0);
    // Unlike the fields, an absent note is stored as plain zeros with length 0.
    EXPECT_EQ(item->mInfoNote, (std::array<std::uint8_t, kNoteLen>{}));
    // The sheet leaves the date of a new item at zero.
    EXPECT_EQ(item->ModifyDate, 0);
}

TEST_F(ItemSheetTest, GenerateStandsBesideTheMaskedFieldAndFillsItInTheClear) {
    // Settings() is shared by the whole process, so generator options left by another test would
    // change the length expected here.
    Settings() = DeviceSettings{};
    ItemSheet sheet;
    sheet.SetItem(images, vault.store, nullptr);
    QStringList made;
    driver.Then([&](QWidget* dialog) {
        ItemDetailsPage* details = sheet.Details();
        for (int type = 0; type < kNumTypes; ++type) {
            TypeList(dialog)->setCurrentIndex(type);
            for (int field = 0; field < 2; ++field) {
                // The button must appear exactly where the type masks the field, and follow each
                // change of type at once.
                EXPECT_EQ(details->GenerateButton(field)->isVisible(), IsMaskedField(type, field))
                    << type << " " << field;
            }
        }
        // For this type field 1 is masked, so its button can be clicked.
        TypeList(dialog)->setCurrentIndex(3);
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("Mail"));
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("box1021"));
        // The second click must produce a different password, and it is that last one which has to
        // end up in the record.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(details->GenerateButton(1), Qt::LeftButton);
            made << box->text();
        }
        // The field is normally masked; a generated password is shown so that it can be read.
        EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
        ClickButton(dialog, QStringLiteral("ok"));
    });
    sheet.exec(nullptr);
    // The lines below index into the list, so the test stops here if a click is missing.
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].size(), 16);
    EXPECT_NE(made[0], made[1]);
    const std::unique_ptr<ItemRecord> item = sheet.TakeNewItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(vault.Text(item->mInfo[1]), made[1]);
}

TEST_F(ItemSheetTest, GeneratorOptionsAreUsedAndRemembered) {
    Settings() = DeviceSettings{};
    ItemSheet sheet;
    sheet.SetItem(images, vault.store, nullptr);
    QString made;
    bool okWithoutClasses = true;
    QSize optionsSize;
    std::vector<bool> weakShown;
    driver
        .Then([&](QWidget* dialog) {
            QToolButton* generate = sheet.Details()->GenerateButton(1);
            // The menu belongs to the details page and is found by its object name, so it need not
            // be popped up.
            const QList<QAction*> entries =
                sheet.Details()->findChild<QMenu*>(QStringLiteral("generateMenu1"))->actions();
            ASSERT_EQ(entries.size(), 2);
            // This opens the options dialog and does not return until the second step has closed
            // it. The two steps are therefore nested: the rest of this one already works with the
            // new options.
            entries[1]->trigger();
            QTest::mouseClick(generate, Qt::LeftButton);
            made = dialog->findChild<QLineEdit*>(QStringLiteral("box1021"))->text();
            static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
        })
        .Then([&](QWidget* options) {
            optionsSize = options->size();
            auto* length = options->findChild<QSpinBox*>(QStringLiteral("length"));
            auto* weakNote = options->findChild<QLabel*>(QStringLiteral("weakNote"));
            ASSERT_NE(length, nullptr);
            ASSERT_NE(weakNote, nullptr);
            EXPECT_EQ(length->value(), 16);
            // First of three readings of the note: hidden at length 16, shown at 6, and hidden
            // again after 40 has become 32.
            weakShown.push_back(!weakNote->isHidden());
            // Typed, not set: a number past the maximum becomes the maximum.
            for (const char* typed : {"6", "40"}) {
                // Selecting the old number first makes the typed digits replace it; otherwise they
                // would be added to it.
                length->selectAll();
                QTest::keyClicks(length, QString::fromLatin1(typed));
                weakShown.push_back(!weakNote->isHidden());
            }
            // Clicked in code: mouse clicks this close together read as double clicks.
            const auto click = [options](const char* name) {
                options->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
            };
            // After the reset above all four classes are on, so one click each turns them off.
            // With none left OK must be disabled, and the click on "upper" afterwards leaves that
            // as the only class.
            for (const char* name : {"lower", "upper", "digits", "symbols"}) {
                click(name);
            }
            okWithoutClasses = options->findChild<QPushButton*>(QStringLiteral("ok"))->isEnabled();
            click("upper");
            click("ok");
        });
    sheet.exec(nullptr);
    EXPECT_FALSE(okWithoutClasses);
    EXPECT_LE(optionsSize.width(), 240);
    EXPECT_LE(optionsSize.height(), 320);
    EXPECT_EQ(weakShown, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(made.size(), 32);
    // Length and letters both come from the options dialog: the default would have given 16
    // characters.
    EXPECT_TRUE(std::all_of(made.begin(), made.end(), [](QChar c) { return c.isUpper(); }))
        << made.toStdString();
    DeviceSettings stored;
    // Loaded into a separate object, so the values must really have been stored and not just set
    // in Settings().
    stored.LoadSettings();
    EXPECT_EQ(stored.generator.length, 32);
    EXPECT_EQ(stored.generator.PackedFlags(), 0x12U);  // upper case, look-alikes avoided
}

TEST_F(ItemSheetTest, LabelsFollowTheTypeOnBothPagesAndTheTypeStaysWithoutApplying) {
    auto record = vault.Record(QStringLiteral("Mail"), {}, {}, 3);
    ItemSheet sheet;
    sheet.SetItem(images, vault.store, record.get());
    QStringList asLogin;
    QStringList asAccount;
    QStringList moreLabels;
    driver.Then([&](QWidget* dialog) {
        asLogin = Labels(dialog, {1012, 1013});
        // The type changes before page 1 has been created. When that page opens it must use the
        // labels of type 4, not those of the stored type 3.
        TypeList(dialog)->setCurrentIndex(4);
        asAccount = Labels(dialog, {1012, 1013});
        ShowPage(dialog, 1);
        moreLabels = Labels(dialog, {1014, 1015, 1016, 1017, 1018});
        static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
    });
    sheet.exec(nullptr);
    EXPECT_EQ(asLogin, (QStringList{"User ID:", "Password:"}));
    EXPECT_EQ(asAccount, (QStringList{"Account:", "PIN:"}));
    EXPECT_EQ(
        moreLabels,
        (QStringList{"Opened On:", "Withdrawl Limit:", "Web:", "Other Info:", "Service Line:"}));
    // The change of type reaches the record even though the sheet was rejected, while the
    // description stays as it was.
    EXPECT_EQ(record->wType, 4);
    EXPECT_EQ(vault.Text(record->mDesc), QStringLiteral("Mail"));
}

TEST_F(ItemSheetTest, UserFieldDescriptionsReplaceTheDefaultsOfTheirTypeOnly) {
    // Only type 1 gets its own labels. They are set before SetItem, and type 0 shows the defaults
    // later on.
    vault.store.FieldDescs()[1] =
        FieldLabels{u"Nummer", u"Geheimzahl", u"Bis", u"Rahmen", u"Netz", u"Verlust", u"Dienst"};
    auto record = vault.Record(QStringLiteral("Visa"), {}, {}, 1);
    ItemSheet sheet;
    sheet.SetItem(images, vault.store, record.get());
    QStringList details;
    QStringList more;
    QStringList generalDetails;
    QStringList generalMore;
    driver.Then([&](QWidget* dialog) {
        details = Labels(dialog, {1012, 1013});
        ShowPage(dialog, 1);
        more = Labels(dialog, {1014, 1015, 1016, 1017, 1018});
        ShowPage(dialog, 0);
        // By now page 1 exists and shows the labels of type 1, so it has to be relabelled, not
        // just created with the right ones.
        TypeList(dialog)->setCurrentIndex(0);
        generalDetails = Labels(dialog, {1012, 1013});
        ShowPage(dialog, 1);
        generalMore = Labels(dialog, {1014, 1015, 1016, 1017, 1018});
        ClickButton(dialog, QStringLiteral("ok"));
    });
    sheet.exec(nullptr);
    EXPECT_EQ(details, (QStringList{"Nummer", "Geheimzahl"}));
    EXPECT_EQ(more, (QStringList{"Bis", "Rahmen", "Netz", "Verlust", "Dienst"}));
    EXPECT_EQ(generalDetails, (QStringList{"Info 1:", "Info 2:"}));
    EXPECT_EQ(generalMore, (QStringList{"Expire On:", "Info 4:", "Info 5:", "Info 6:", "Info 7:"}));
    EXPECT_EQ(record->wType, 0);
}

TEST(ItemMorePage, TheMonthListRunsToNovemberOfTheThirdYearAfter) {
    struct Case {
        QDate today;
        int count;
        QString first;
    };
    // The count is 48 minus the month. From March 2025 that is 10 months of 2025, 24 of the next
    // two years and 11 of 2028, so 45; December gives 36 and January 47.
    for (const Case& c :
         {Case{QDate(2025, 3, 31), 45, "03/2025"}, Case{QDate(2025, 12, 1), 36, "12/2025"},
          Case{QDate(2024, 1, 15), 47, "01/2024"}}) {
        SCOPED_TRACE(c.today.toString().toStdString());
        const QStringList months = ExpiryMonths(c.today);
        ASSERT_EQ(months.size(), c.count);
        EXPECT_EQ(months.first(), c.first);
        EXPECT_EQ(months.last(), QStringLiteral("11/%1").arg(c.today.year() + 3));
        // Starting on the 31st must not make a shorter month drop out or appear twice. The count
        // and this check for duplicates cover both.
        EXPECT_EQ(months.size(), QSet<QString>(months.begin(), months.end()).size());
    }
}

TEST_F(ItemSheetTest, AnExistingItemShowsItsFieldsAndTakesEveryPageBackEncrypted) {
    const QDateTime stamped(QDate(2024, 2, 29), QTime(23, 15, 7));
    auto record =
        vault.Record(QStringLiteral("Bank"),
                     {"DE00 1234", "4711", "05/2027", "1000", "bank.example", "call", "0800"},
                     QStringLiteral("first line\nsecond line"), 4, 9, WallClockToFileTime(stamped));
    ItemSheet sheet;
    // The fixed date stands in for today, so the expiry list does not depend on when the test
    // runs.
    sheet.SetItem(images, vault.store, record.get(), QDate(2025, 3, 1));
    QStringList shown;
    QString expiryText;
    int expiryEntries = 0;
    QString lastUpdate;
    QString noteShown;
    // Longer than the note box accepts, so that the cut at 256 characters is seen.
    const QString longNote(300, u'n');
    driver.Then([&](QWidget* dialog) {
        for (const char* box : {"box1006", "box1020", "box1021"}) {
            shown.append(dialog->findChild<QLineEdit*>(box)->text());
        }
        EXPECT_EQ(dialog->findChild<IconButton*>()->Position(), 9);
        ShowPage(dialog, 1);
        auto* expiry = dialog->findChild<QComboBox*>(QStringLiteral("box1022"));
        expiryText = expiry->currentText();
        // 05/2027 lies between 03/2025 and 11/2028 and is already listed, so the stored value adds
        // no entry and the count stays 45.
        expiryEntries = expiry->count();
        for (const char* box : {"box1023", "box1024", "box1025", "box1026"}) {
            shown.append(dialog->findChild<QLineEdit*>(box)->text());
        }
        // The list starts at 03/2025, so index 2 is 05/2025.
        expiry->setCurrentIndex(2);
        ShowPage(dialog, 2);
        auto* note = dialog->findChild<platform::NoteEdit*>(QStringLiteral("box1018"));
        noteShown = note->toPlainText();
        lastUpdate = LabelText(dialog, 1019);
        note->selectAll();
        QTest::keyClicks(note, longNote);
        // The sheet is confirmed from page 0, which shows that edits on pages no longer in view
        // are stored too.
        ShowPage(dialog, 0);
        auto* description = dialog->findChild<QLineEdit*>(QStringLiteral("box1006"));
        // Puts the cursor at the end without selecting, so " AG" is appended and does not replace
        // the text.
        description->end(false);
        QTest::keyClicks(description, QStringLiteral(" AG"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    sheet.exec(nullptr);
    EXPECT_EQ(shown,
              (QStringList{"Bank", "DE00 1234", "4711", "1000", "bank.example", "call", "0800"}));
    EXPECT_EQ(expiryText, QStringLiteral("05/2027"));
    EXPECT_EQ(expiryEntries, 45);
    EXPECT_EQ(noteShown, QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(lastUpdate, LastUpdateText(record->ModifyDate));
    EXPECT_TRUE(lastUpdate.contains(QStringLiteral("2024"))) << lastUpdate.toStdString();

    // An existing item is edited in its own record, so there is no new one to take.
    EXPECT_EQ(sheet.TakeNewItem(), nullptr);
    EXPECT_EQ(vault.Text(record->mDesc), QStringLiteral("Bank AG"));
    EXPECT_EQ(vault.Text(record->mInfo[2]), QStringLiteral("05/2025"));
    // This box was shown but not edited, and its value must come through unchanged.
    EXPECT_EQ(vault.Text(record->mInfo[6]), QStringLiteral("0800"));
    // The note box holds 256 characters, which fill the note's block whole.
    EXPECT_EQ(record->iNoteLength, 256);
    EXPECT_EQ(vault.Text(record->mInfoNote), QString(256, u'n'));
    EXPECT_EQ(record->wType, 4);
    EXPECT_EQ(record->wIcon, 9);
}

TEST_F(ItemSheetTest, EmptyingTheNoteZeroesItsBlockAndAnUnofferedIconIsKept) {
    // The last argument is the icon number. 40 is outside what the icon button offers.
    auto record = vault.Record(QStringLiteral("Old"), {}, QStringLiteral("some note"), 0, 40);
    ItemSheet sheet;
    sheet.SetItem(images, vault.store, record.get());
    int iconPosition = 0;
    driver.Then([&](QWidget* dialog) {
        iconPosition = dialog->findChild<IconButton*>()->Position();
        ShowPage(dialog, 2);
        dialog->findChild<platform::NoteEdit*>(QStringLiteral("box1018"))->clear();
        dialog->findChild<QLineEdit*>(QStringLiteral("box1006"))->clear();
        ClickButton(dialog, QStringLiteral("ok"));
    });
    sheet.exec(nullptr);
    // The button has no position for such an icon and shows none. The record must still keep 40,
    // since -1 is not an icon the user picked.
    EXPECT_EQ(iconPosition, -1);
    EXPECT_EQ(record->wIcon, 40);
    EXPECT_EQ(record->iNoteLength, 0);
    // An emptied note ends up like one that was never written: zeros and length 0, with nothing
    // encrypted.
    EXPECT_EQ(record->mInfoNote, (std::array<std::uint8_t, kNoteLen>{}));
    // An existing item keeps an empty Description.
    EXPECT_EQ(vault.Text(record->mDesc), QString());
}

TEST_F(ItemSheetTest, ANewItemSaysNewAndHelpOpensAtAddingItems) {
    ItemSheet sheet;
    sheet.SetItem(images, vault.store, nullptr);
    QString lastUpdate;
    QString helpShown;
    bool openAfterEscape = false;
    driver.Then([&](QWidget* dialog) {
        ShowPage(dialog, 2);
        lastUpdate = LabelText(dialog, 1019);
        // The sheet has no Cancel button, and Escape must not close it and lose the input.
        QTest::keyClick(dialog, Qt::Key_Escape);
        openAfterEscape = dialog->isVisible();
        QTest::keyClick(dialog, Qt::Key_F1);
        // The help window is closed again here, or it would stay open for the tests that follow.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<platform::HelpWindow*>(window)) {
                helpShown = help->browser()->source().fragment();
                help->close();
            }
        }
        ClickButton(dialog, QStringLiteral("ok"));
    });
    sheet.exec(nullptr);
    // A new item has no modification date to show, so the label carries this text instead.
    EXPECT_EQ(lastUpdate, QStringLiteral("(New)"));
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(helpShown, QStringLiteral("addnew"));
}

}  // namespace
}  // namespace cofrix::device
