/*
 * Drives the desktop dialogs with synthesized mouse and key events and compares what they show,
 * and what they hand back, with expected values. Modal runs go through RunModal, whose callback
 * works on the open dialog and copies out state that is gone once the dialog closes; the
 * expectations mostly follow after it returns. The item editor tests share a fixture with a keyed
 * store, a fixed clock and a settings file in a temporary directory, so records can be encrypted,
 * edited and decrypted again for comparison. The label editor tests hand the form a table and
 * watch the form write into it as types are switched or the dialog is closed.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "desktop/app/Configs.h"
#include "desktop/ui/CateForm.h"
#include "desktop/ui/ErrorMarker.h"
#include "desktop/ui/FavIconList.h"
#include "desktop/ui/FieldNameForm.h"
#include "desktop/ui/GeneratorForm.h"
#include "desktop/ui/IconPicker.h"
#include "desktop/ui/ItemForm.h"
#include "platform/ClampingSpinBox.h"
#include "platform/Clock.h"
#include "platform/NoteEdit.h"
#include "support/TempDir.h"
#include "vault/FileTime.h"

using namespace cofrix;
using namespace cofrix::desktop;

namespace {

// Differs from both QDialog::Rejected (0) and QDialog::Accepted (1), so a test that expects either
// of them fails when the dialog did not close by itself.
constexpr int kStillOpen = -1;

// Runs the dialog modally while `interact` drives it; a dialog the interaction left open is
// closed with kStillOpen.
int RunModal(QDialog& dialog, const std::function<void()>& interact) {
    // Queued before exec() blocks, so the callback runs inside the dialog's own event loop. The
    // callable is captured by value, the dialog by reference; with the dialog as context the timer
    // is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, interact] {
        // Keyboard focus and the Alt shortcuts work only in the active window, and the
        // focusWidget() checks in the tests rely on that.
        QApplication::setActiveWindow(&dialog);
        interact();
        // A dialog that was accepted or rejected is already hidden. Calling done() on it
        // regardless would replace the result the test wants to see.
        if (dialog.isVisible()) {
            dialog.done(kStillOpen);
        }
    });
    return dialog.exec();
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Sends real key events instead of calling setText(), so the box reports the change as a user's
// edit and its length limit applies to the typing. An empty text sends no keys after the Delete
// and simply leaves the box empty.
void Retype(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Clicks the entry of the picker's grid that carries `number`.
void PickIcon(IconPicker* picker, int number) {
    // A failing ASSERT returns from this helper only. The failure is recorded, but the calling
    // interaction carries on with its next step.
    Click(picker);
    ASSERT_TRUE(picker->IsPopupOpen());
    FavIconList* list = picker->List();
    const int index = list->Items().FindIcon(number);
    ASSERT_GE(index, 0);
    // The click goes to a position in the viewport, so the entry has to be scrolled into view
    // first; otherwise its centre could lie outside the viewport and the click would miss it.
    list->EnsureVisible(index);
    const QRect area = list->visualItemRect(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, area.center());
}

// Turns every report from the store into a test failure, because no test here expects file
// trouble. ADD_FAILURE is not fatal, so the test goes on and can show further problems.
class NoStoreErrors final : public StoreErrorSink {
public:
    void ReportFileProblem(const FileProblem& problem) override {
        ADD_FAILURE() << problem.file << ": " << problem.error.message();
    }
    void ReportFileCorrupt() override { ADD_FAILURE() << "corrupt"; }
    void ReportLoadFailure(const std::string& cause) override { ADD_FAILURE() << cause; }
};

// A keyed store for the item editor, and a record filled through it.
class ItemFormTest : public ::testing::Test {
protected:
    // Runs before each test body, since Record() encrypts and Text() decrypts through this store
    // and both need the key in place.
    void SetUp() override {
        store_.InitNewFile();
        store_.InitCrypto(u"editor key");
    }

    // Builds a record the way the store would hold it: fields[0] is the description, fields[1] to
    // fields[7] are the numbered fields. A shorter initializer is enough, because the remaining
    // strings are empty: {u"Visa"} gives a description and seven empty fields. ModifyDate keeps
    // its constructed value.
    std::shared_ptr<DataItem> Record(std::int16_t type, std::int16_t icon,
                                     const std::array<std::u16string, 8>& fields,
                                     const std::u16string& note) {
        auto record = std::make_shared<DataItem>();
        record->wType = type;
        record->wIcon = icon;
        record->SetDesc(store_.EncryptString(fields[0], DataItem::DescLen));
        for (int field = 1; field <= 7; ++field) {
            record->SetInfo(field, store_.EncryptString(fields[static_cast<std::size_t>(field)],
                                                        DataItem::InfoLen));
        }
        // The length is passed beside the encrypted block and counts UTF-16 units, so "branch on
        // Main St" is recorded as 17.
        record->SetInfoNote(store_.EncryptString(note, DataItem::NoteLen),
                            static_cast<std::int16_t>(note.size()));
        return record;
    }

    template <std::size_t N>
    std::u16string Text(const std::array<std::uint8_t, N>* block) const {
        // An absent block reads as an empty string, which avoids a null dereference but also means
        // that a comparison with empty text cannot tell a missing field from an empty one.
        return block == nullptr ? std::u16string() : store_.DecryptString(*block);
    }

    // Index 0 is the description's label, 1 to 7 are the numbered fields. The texts keep their
    // ampersands, so comparing them checks the shortcut letters too.
    static QStringList Labels(const ItemForm& form) {
        QStringList labels;
        for (int field = 0; field <= 7; ++field) {
            labels << form.Label(field)->text();
        }
        return labels;
    }

    // The declaration order matters: store_ takes its path from dir_ and refers to errors_, hive_
    // is built from dir_, and configs_ from hive_. Members are destroyed in reverse, so the
    // directory outlives everything that names a file in it.
    cofrix::test::TempDir dir_;
    NoStoreErrors errors_;
    DataStore store_{dir_ / "unused.pnd", errors_};
    // Stands still during the tests, which is why the time stamp and the month list can be
    // compared exactly: July 2024 is where the editor's list begins.
    platform::ManualClock clock_{QDateTime(QDate(2024, 7, 15), QTime(10, 30))};
    // Kept as a member so that a test can open a second Configs on the same file and see what was
    // really written.
    QString hive_ = QString::fromStdString((dir_ / "desktop.ini").string());
    Configs configs_{hive_};
};

// ---- Icon picker ----------------------------------------------------------------------

TEST(IconPickerTest, OffersTheTreePicturesByNumberAndShowsThePickOnItsButton) {
    IconPicker picker;
    picker.FillTreeIcons();
    picker.show();
    FavIconList* list = picker.List();
    // The 46 pictures are numbered from 0, so 45 is the last number found and 46 gives -1.
    ASSERT_EQ(list->Items().Count(), 46);
    EXPECT_EQ(list->Items().FindIcon(45), 45);
    EXPECT_EQ(list->Items().FindIcon(46), -1);
    EXPECT_EQ(list->ExtraData(12), 12);
    EXPECT_FALSE(list->IconImage(12).isNull());

    picker.SelectIcon(40);
    EXPECT_EQ(picker.IconNumber(), 40);
    EXPECT_FALSE(picker.icon().isNull());

    // Opening scrolls the selected entry into view.
    list->scrollToTop();
    Click(&picker);
    ASSERT_TRUE(picker.IsPopupOpen());
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->item(40))));

    // Starts at -1, which is no icon number, so a signal that never arrives cannot pass for a
    // pick.
    int picked = -1;
    QObject::connect(&picker, &IconPicker::IconPicked, [&picked](int number) { picked = number; });
    // There is no scrolling here: opening brought entry 40 into view, and the click relies on its
    // neighbour 41 being visible as well.
    const QRect area = list->visualItemRect(list->item(list->Items().FindIcon(41)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, area.center());
    EXPECT_FALSE(picker.IsPopupOpen());
    EXPECT_EQ(picker.IconNumber(), 41);
    EXPECT_EQ(picked, 41);

    // Escape closes the grid and keeps the pick; the keyboard picks too.
    picker.OpenPopup();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(picker.IsPopupOpen());
    EXPECT_EQ(picker.IconNumber(), 41);
    picker.OpenPopup();
    // The grid opens with the current pick, 41, as its current entry, so one step to the right and
    // Return give 42.
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(picker.IsPopupOpen());
    EXPECT_EQ(picker.IconNumber(), 42);
}

// ---- Category editor --------------------------------------------------------------------

TEST(CateFormTest, ShowsWhatItWasGivenAndHandsBackWhatWasChosen) {
    CateForm form;
    // CateName and iIcon carry data both ways: they are set before the dialog runs and hold the
    // user's choice after OK.
    form.CateName = QStringLiteral("Cards");
    form.iIcon = 17;
    QString shownName;
    int shownIcon = -1;
    const int result = RunModal(form, [&] {
        // What the dialog showed at first has to be copied before the retyping and the new pick
        // replace it.
        shownName = form.NameBox()->text();
        shownIcon = form.Picker()->IconNumber();
        Retype(form.NameBox(), QStringLiteral("Bank cards"));
        PickIcon(form.Picker(), 3);
        Click(form.OkButton());
    });
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Category..."));
    EXPECT_EQ(shownName, QStringLiteral("Cards"));
    EXPECT_EQ(shownIcon, 17);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(form.CateName, QStringLiteral("Bank cards"));
    EXPECT_EQ(form.iIcon, 3);
}

TEST(CateFormTest, EmptyNameShowsTheMarkerButIsAccepted) {
    CateForm form;
    // The two flags start at the opposite of what is expected, so the test cannot pass if the
    // interaction did not run.
    bool markerAfterLeavingEmpty = false;
    bool markerAfterTyping = true;
    QString tip;
    const int result = RunModal(form, [&] {
        form.NameBox()->setFocus();
        // Tab moves the focus away, and leaving the empty box is what brings up the marker. The
        // second round shows that leaving it with text hides the marker again.
        QTest::keyClick(form.NameBox(), Qt::Key_Tab);
        markerAfterLeavingEmpty = form.Marker()->IsShown();
        tip = form.Marker()->toolTip();
        form.NameBox()->setFocus();
        QTest::keyClicks(form.NameBox(), QStringLiteral("x"));
        QTest::keyClick(form.NameBox(), Qt::Key_Tab);
        markerAfterTyping = form.Marker()->IsShown();
        // Emptied once more so that OK is pressed without a name. Unlike the item editor's
        // description, an empty category name does not hold the dialog open.
        Retype(form.NameBox(), QString());
        Click(form.OkButton());
    });
    EXPECT_TRUE(markerAfterLeavingEmpty);
    EXPECT_EQ(tip, QStringLiteral("Please enter a description."));
    EXPECT_FALSE(markerAfterTyping);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(form.CateName.isEmpty());
    EXPECT_EQ(form.iIcon, 0);
}

TEST(CateFormTest, NameHoldsSixtyThreeCharactersAndCancelHandsNothingBack) {
    CateForm form;
    form.CateName = QStringLiteral("Old");
    int length = 0;
    const int result = RunModal(form, [&] {
        // Of the 70 typed characters the box keeps 63. Escape then drops them, and CateName still
        // holds "Old".
        Retype(form.NameBox(), QString(70, u'n'));
        length = static_cast<int>(form.NameBox()->text().size());
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_EQ(length, 63);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(form.CateName, QStringLiteral("Old"));
}

// ---- Item editor --------------------------------------------------------------------------

TEST_F(ItemFormTest, NewItemStartsAsGeneralInfoWithIconSixAndRelabelsByType) {
    // A null record makes the form start a new item instead of editing an existing one.
    ItemForm form(store_, nullptr, clock_, configs_);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Item..."));
    EXPECT_EQ(form.TypeList()->currentText(), QStringLiteral("General Info"));
    EXPECT_EQ(form.TypeList()->count(), 5);
    EXPECT_FALSE(form.TypeList()->isEditable());
    EXPECT_EQ(form.Picker()->IconNumber(), 6);
    // The months are offered, none chosen.
    EXPECT_EQ(form.DateList()->currentIndex(), -1);
    EXPECT_TRUE(form.InfoBox(3)->text().isEmpty());
    EXPECT_GT(form.DateList()->count(), 0);
    EXPECT_EQ(Labels(form), (QStringList{"&Description:", "Info &1:", "Info &2:", "&Expire On:",
                                         "Info &4:", "Info &5:", "Info &6:", "Info &7:"}));

    QTest::keyClicks(form.InfoBox(1), QStringLiteral("me@example.org"));
    // Changing the type only renames the labels. The address typed under "Info &1:" stays in box
    // 1, which is now called "&User ID:".
    form.TypeList()->setCurrentIndex(3);
    EXPECT_EQ(Labels(form),
              (QStringList{"&Description:", "&User ID:", "&Password:", "&Valid Until:", "Info &4:",
                           "&Web:", "Info &6:", "&Service:"}));
    EXPECT_EQ(form.InfoBox(1)->text(), QStringLiteral("me@example.org"));
}

TEST_F(ItemFormTest, MnemonicsOfTheLabelsMoveToTheirBoxes) {
    ItemForm form(store_, nullptr, clock_, configs_);
    form.TypeList()->setCurrentIndex(3);
    QWidget* afterAltP = nullptr;
    QWidget* afterAltN = nullptr;
    RunModal(form, [&] {
        // Type 3 labels field 2 "&Password:", so Alt+P has to land in InfoBox(2). The focus is
        // read inside the run, while the dialog is still active.
        QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
        afterAltP = QApplication::focusWidget();
        QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
        afterAltN = QApplication::focusWidget();
    });
    EXPECT_EQ(afterAltP, form.InfoBox(2));
    EXPECT_EQ(afterAltN, form.NoteBox());
}

TEST_F(ItemFormTest, CustomLabelsReplaceTheFieldLabelsButNotTheDescription) {
    // Gives labels to type 1 alone. Type 2 has none of its own, so switching to it below brings
    // back the built-in "&Card No:". The description's label is not part of the seven and stays as
    // it is.
    store_.GetFieldDescriptions()[1] =
        FieldLabels{u"&Number:", u"Co&de:", u"Until:", u"D", u"E", u"F", u"G"};
    ItemForm form(store_, Record(1, 9, {u"Visa"}, u""), clock_, configs_);
    EXPECT_EQ(Labels(form),
              (QStringList{"&Description:", "&Number:", "Co&de:", "Until:", "D", "E", "F", "G"}));
    form.TypeList()->setCurrentIndex(2);
    EXPECT_EQ(form.Label(1)->text(), QStringLiteral("&Card No:"));
}

TEST_F(ItemFormTest, OkWritesEveryFieldTheTypeTheIconAndTheTime) {
    ItemForm form(store_, nullptr, clock_, configs_);
    const int result = RunModal(form, [&] {
        form.TypeList()->setCurrentIndex(1);
        PickIcon(form.Picker(), 22);
        QTest::keyClicks(form.DescriptionBox(), QStringLiteral("Visa"));
        for (int field = 1; field <= 7; ++field) {
            // Each box is emptied first so that the typed text is all it holds. Field 3 goes
            // through the same steps as the others: it takes free text and not just a month from
            // the list.
            form.InfoBox(field)->clear();
            QTest::keyClicks(form.InfoBox(field), QStringLiteral("value %1").arg(field));
        }
        QTest::keyClicks(form.NoteBox(), QStringLiteral("line one"));
        QTest::keyClick(form.NoteBox(), Qt::Key_Return);
        QTest::keyClicks(form.NoteBox(), QStringLiteral("line two"));
        Click(form.OkButton());
    });
    ASSERT_EQ(result, QDialog::Accepted);
    const std::shared_ptr<DataItem> item = form.GetItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(Text(item->Desc()), u"Visa");
    // The block has its full fixed size although "Visa" is only four characters long; the same
    // holds for the numbered fields and InfoLen.
    EXPECT_EQ(item->Desc()->size(), DataItem::DescLen);
    for (int field = 1; field <= 7; ++field) {
        EXPECT_EQ(QString::fromStdU16String(Text(item->Info(field))),
                  QStringLiteral("value %1").arg(field));
        EXPECT_EQ(item->Info(field)->size(), DataItem::InfoLen);
    }
    EXPECT_EQ(Text(item->GetInfoNote()), u"line one\nline two");
    // 8 + 1 + 8 units: Return in a new note is stored as a single LF.
    EXPECT_EQ(item->GetNoteLength(), 17);
    EXPECT_EQ(item->wType, 1);
    EXPECT_EQ(item->wIcon, 22);
    // Taken from the form's clock, not from the system time, and compared exactly, down to the
    // millisecond.
    EXPECT_EQ(item->ModifyDate, ToFileTime(std::chrono::system_clock::time_point(
                                    std::chrono::milliseconds(clock_.now().toMSecsSinceEpoch()))));
}

TEST_F(ItemFormTest, EmptyDescriptionKeepsTheEditorOpenAndCancelLeavesTheRecordAlone) {
    const auto record =
        Record(3, 12, {u"Mail", u"me", u"secret", u"12/2025", u"", u"", u"", u""}, u"a note");
    // The form works on the same shared record, so the comparison needs a separate copy made
    // before the form sees it.
    const auto before = record->Clone();
    const FileTime date = record->ModifyDate;
    ItemForm form(store_, record, clock_, configs_);
    bool openAfterOk = false;
    QWidget* focusAfterOk = nullptr;
    bool marker = false;
    const int result = RunModal(form, [&] {
        // Description, a field and the type are all changed before OK is refused. The later checks
        // therefore cover both the refused OK and the Cancel: neither may write any part of the
        // edits.
        Retype(form.DescriptionBox(), QString());
        Retype(form.InfoBox(2), QStringLiteral("changed"));
        form.TypeList()->setCurrentIndex(0);
        Click(form.OkButton());
        openAfterOk = form.isVisible();
        focusAfterOk = QApplication::focusWidget();
        marker = form.Marker()->IsShown();
        Click(form.CancelButton());
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(focusAfterOk, form.DescriptionBox());
    EXPECT_TRUE(marker);
    EXPECT_EQ(result, QDialog::Rejected);
    // Compares the encrypted blocks themselves, without decrypting, so a change to any stored byte
    // would show.
    EXPECT_EQ(*record->Desc(), *before->Desc());
    for (int field = 1; field <= 7; ++field) {
        EXPECT_EQ(*record->Info(field), *before->Info(field));
    }
    EXPECT_EQ(*record->GetInfoNote(), *before->GetInfoNote());
    EXPECT_EQ(record->wType, 3);
    EXPECT_EQ(record->wIcon, 12);
    EXPECT_EQ(record->ModifyDate, date);
}

TEST_F(ItemFormTest, ShowsTheRecordAndOkOverwritesThatVeryRecord) {
    const auto record =
        Record(4, 30, {u"Savings", u"12-34", u"0000", u"not a month", u"", u"", u"", u"x"},
               u"branch on Main St");
    ItemForm form(store_, record, clock_, configs_);
    EXPECT_EQ(form.TypeList()->currentIndex(), 4);
    EXPECT_EQ(form.Picker()->IconNumber(), 30);
    EXPECT_EQ(form.DescriptionBox()->text(), QStringLiteral("Savings"));
    EXPECT_EQ(form.InfoBox(2)->text(), QStringLiteral("0000"));  // the editor shows it clear
    EXPECT_EQ(form.DateList()->currentText(), QStringLiteral("not a month"));
    EXPECT_EQ(form.InfoBox(7)->text(), QStringLiteral("x"));
    EXPECT_EQ(form.NoteBox()->toPlainText(), QStringLiteral("branch on Main St"));

    const int result = RunModal(form, [&] {
        form.NoteBox()->clear();
        Click(form.OkButton());
    });
    ASSERT_EQ(result, QDialog::Accepted);
    // Compares pointers: the form hands back the very object it was given, so other holders of the
    // record see the edits.
    EXPECT_EQ(form.GetItem(), record);
    EXPECT_EQ(record->GetNoteLength(), 0);
    // Text that matches no month in the list survives an OK unchanged.
    EXPECT_EQ(Text(record->Info(3)), u"not a month");
}

TEST_F(ItemFormTest, BoxesTakeNoMoreThanTheirFieldsHold) {
    ItemForm form(store_, nullptr, clock_, configs_);
    const QString date = QStringLiteral("sometime in the spring of next year");  // 35
    RunModal(form, [&] {
        QTest::keyClicks(form.DescriptionBox(), QString(70, u'd'));
        QTest::keyClicks(form.InfoBox(1), QString(40, u'i'));
        form.DateList()->setFocus();
        form.InfoBox(3)->clear();
        QTest::keyClicks(form.InfoBox(3), date);
        // The first 250 characters fit. Of the ten digits that follow only "01234" does, which
        // brings the note to its limit of 255.
        QTest::keyClicks(form.NoteBox(), QString(250, u'n'));
        QTest::keyClicks(form.NoteBox(), QStringLiteral("0123456789"));
        Click(form.OkButton());
    });
    const auto item = form.GetItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(Text(item->Desc()), std::u16string(64, u'd'));
    EXPECT_EQ(Text(item->Info(1)), std::u16string(32, u'i'));
    EXPECT_EQ(QString::fromStdU16String(Text(item->Info(3))), date.left(32));
    EXPECT_EQ(item->GetNoteLength(), 255);
    EXPECT_EQ(Text(item->GetInfoNote()), std::u16string(250, u'n') + u"01234");
}

TEST_F(ItemFormTest, LimitsNeverSplitAPairAndNotesKeepTheirLineBreaks) {
    // One character for the user but two UTF-16 units. The limits count units, so a plain cut
    // could leave half of it behind.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    struct Case {
        const char* name;
        std::u16string note;  // as stored
        QString typed;        // at the end of the note
        std::u16string stored;
    };
    // The note holds 255 stored units. At 253 the first pair fits exactly and the second finds no
    // room; at 254 a pair would need 256 and is dropped whole. The line break cases show that a
    // typed break takes the form already used in the note, two units for CR LF and one for LF.
    const Case cases[] = {
        {"CR LF stays CR LF", u"one\r\ntwo", QStringLiteral("\nthree"), u"one\r\ntwo\r\nthree"},
        {"LF stays LF", u"one\ntwo", QStringLiteral("\nthree"), u"one\ntwo\nthree"},
        // 252 stored units: the break takes two of the three left.
        {"a break counts as stored", u"a\r\n" + std::u16string(249, u'n'), QStringLiteral("\nxyz"),
         u"a\r\n" + std::u16string(249, u'n') + u"\r\nx"},
        {"a pair goes whole", std::u16string(253, u'n'), pair + pair,
         std::u16string(253, u'n') + u"\U0001F600"},
        {"or not at all", std::u16string(254, u'n'), pair, std::u16string(254, u'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = Record(0, 6, {u"Note", u"", u"", u"", u"", u"", u"", u""}, c.note);
        ItemForm form(store_, record, clock_, configs_);
        RunModal(form, [&] {
            // The insertion happens at the cursor, and the expected texts have the typed part
            // behind the stored note.
            form.NoteBox()->moveCursor(QTextCursor::End);
            form.NoteBox()->insertPlainText(c.typed);
            // One unit left in the description: half an emoji is not kept.
            form.DescriptionBox()->setText(QString(63, u'd'));
            form.DescriptionBox()->insert(pair);
            Click(form.OkButton());
        });
        EXPECT_EQ(Text(record->GetInfoNote()), c.stored);
        // Counts units as stored, with CR LF as two: "one", "two" and "three" with two such breaks
        // make 3 + 2 + 3 + 2 + 5 = 15.
        EXPECT_EQ(record->GetNoteLength(), static_cast<std::int16_t>(c.stored.size()));
        EXPECT_EQ(Text(record->Desc()), std::u16string(63, u'd'));
    }
}

TEST_F(ItemFormTest, GenerateStandsBesideMaskedFieldsOnlyAndFillsTheFieldInTheClear) {
    ItemForm form(store_, nullptr, clock_, configs_);
    QStringList made;
    const int result = RunModal(form, [&] {
        // Runs inside the modal loop because isVisible() is false for every child of a dialog that
        // is not shown.
        for (int type = 0; type < form.TypeList()->count(); ++type) {
            form.TypeList()->setCurrentIndex(type);
            for (int field = 1; field <= kNumInfoFields; ++field) {
                QToolButton* button = form.GenerateButton(field);
                // A field without a button and one whose button is hidden count the same. Fields
                // are numbered from 1 on the form but from 0 in IsMaskedField, hence the field -
                // 1.
                EXPECT_EQ(button != nullptr && button->isVisible(), IsMaskedField(type, field - 1))
                    << type << " " << field;
            }
        }
        form.TypeList()->setCurrentIndex(3);
        QTest::keyClicks(form.DescriptionBox(), QStringLiteral("Mail"));
        QTest::keyClicks(form.InfoBox(2), QStringLiteral("typed"));
        for (int click = 0; click < 2; ++click) {
            // Each click replaces the box's text instead of adding to it: the first result is 16
            // characters long although "typed" stood there before. OK stores the second one.
            Click(form.GenerateButton(2));
            made << form.InfoBox(2)->text();
        }
        EXPECT_EQ(form.InfoBox(2)->echoMode(), QLineEdit::Normal);
        Click(form.OkButton());
    });
    ASSERT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].size(), 16);
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(Text(form.GetItem()->Info(2)), made[1].toStdU16String());
}

TEST_F(ItemFormTest, GeneratorOptionsFromTheEditorAreUsedAndRemembered) {
    ItemForm form(store_, nullptr, clock_, configs_);
    bool okWithoutClasses = true;
    QString made;
    std::vector<bool> weakShown;
    std::vector<bool> expectWeak;
    RunModal(form, [&] {
        // Must be queued before the menu entry is triggered below, because that call does not
        // return until the options dialog is closed. This callback runs in the nested event loop
        // and closes it.
        QTimer::singleShot(0, &form, [&] {
            auto* options = qobject_cast<GeneratorForm*>(QApplication::activeModalWidget());
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->LengthBox()->value(), 16);
            EXPECT_TRUE(options->WeakNote()->isHidden());
            // Typed, not set: a number past the maximum becomes the maximum.
            for (const auto& [typed, weak] : {std::pair{"6", true}, std::pair{"40", false}}) {
                options->LengthBox()->selectAll();
                QTest::keyClicks(options->LengthBox(), QString::fromLatin1(typed));
                weakShown.push_back(!options->WeakNote()->isHidden());
                expectWeak.push_back(weak);
            }
            // All four boxes start checked, so one click each switches every class off, and OK has
            // to be disabled. Turning the digits back on makes it usable again and leaves a
            // digits-only password.
            for (QCheckBox* box : {options->LowerBox(), options->UpperBox(), options->DigitsBox(),
                                   options->SymbolsBox()}) {
                box->click();
            }
            okWithoutClasses = options->OkButton()->isEnabled();
            // Clicked in code: mouse clicks this close together read as double clicks.
            options->DigitsBox()->click();
            options->OkButton()->click();
        });
        const QList<QAction*> entries = form.GenerateButton(2)->menu()->actions();
        ASSERT_EQ(entries.size(), 2);
        // Returns once the options dialog is done, so the click on the button that follows already
        // uses the new options.
        entries[1]->trigger();
        Click(form.GenerateButton(2));
        made = form.InfoBox(2)->text();
    });
    EXPECT_FALSE(okWithoutClasses);
    EXPECT_EQ(weakShown, expectWeak);
    EXPECT_EQ(made.size(), 32);
    EXPECT_TRUE(std::all_of(made.begin(), made.end(), [](QChar c) { return c.isDigit(); }))
        << made.toStdString();
    // A second object reading the same file proves that the options were written out and not
    // merely kept in configs_.
    Configs stored(hive_);
    stored.Load();
    PasswordOptions expected;
    expected.length = 32;
    expected.lower = expected.upper = expected.symbols = false;
    EXPECT_EQ(stored.GetGeneratorOptions(), expected);
}

TEST_F(ItemFormTest, DateListRunsFromThisMonthToNovemberThreeYearsOn) {
    // The list holds the rest of this year, two full years and eleven months, which is 48 minus
    // the number of the current month: 45 for March, 36 for December, 47 for January and 41 for
    // the fixture's July.
    struct Case {
        QDate today;
        qsizetype count;
        const char* first;
        const char* last;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : {Case{QDate(2005, 3, 9), 45, "03/2005", "11/2008"},
                          Case{QDate(2024, 12, 31), 36, "12/2024", "11/2027"},
                          Case{QDate(2025, 1, 1), 47, "01/2025", "11/2028"}}) {
        const QStringList months = ItemForm::MonthList(c.today, us);
        ASSERT_EQ(months.size(), c.count) << c.first;
        EXPECT_EQ(months.first(), QLatin1String(c.first));
        EXPECT_EQ(months.last(), QLatin1String(c.last));
    }
    EXPECT_EQ(
        ItemForm::MonthList(QDate(2024, 12, 1), QLocale(QLocale::German, QLocale::Germany)).first(),
        QStringLiteral("12.2024"));
    EXPECT_EQ(ItemForm::DateSeparator(QLocale(QLocale::Dutch, QLocale::Netherlands)),
              QStringLiteral("-"));

    // The editor's list follows its clock: opened in July it offers 41 months.
    QLocale::setDefault(us);
    ItemForm form(store_, nullptr, clock_, configs_);
    // The default locale applies to the whole process and would otherwise leak into later tests.
    // The form took its month texts while it was being constructed, so they stay in the US format.
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(form.DateList()->count(), 41);
    EXPECT_EQ(form.DateList()->itemText(0), QStringLiteral("07/2024"));
    EXPECT_TRUE(form.DateList()->isEditable());
}

// ---- Field-description editor ---------------------------------------------------------------

class FieldNameFormTest : public ::testing::Test {
protected:
    // Boxes are numbered from 1, the stored labels from 0: LabelBox(1) shows element 0 of a type's
    // labels.
    static QStringList Boxes(const FieldNameForm& form) {
        QStringList texts;
        for (int number = 1; number <= 7; ++number) {
            texts << form.LabelBox(number)->text();
        }
        return texts;
    }
    // Clicks the entry as a user would, so the form handles leaving the old type and loading the
    // new one in its normal way.
    static void SelectType(FieldNameForm& form, int type) {
        QListWidget* list = form.TypeList();
        const QRect area = list->visualItemRect(list->item(type));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, area.center());
    }

    // The form writes into this table while it is still open, so tests can check it right after
    // switching types. A type without a value uses the built-in labels.
    FieldDescriptions table_;
};

TEST_F(FieldNameFormTest, OpensOnTheDefaultsOfGeneralInfoWithoutStoringAnything) {
    table_[0] = FieldLabels{u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
    table_[2] = std::nullopt;
    FieldNameForm form(table_);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Field Description..."));
    EXPECT_EQ(form.TypeList()->count(), 5);
    EXPECT_EQ(form.TypeList()->item(1)->text(), QStringLiteral("Credit/Bank Card"));
    EXPECT_EQ(form.iCurType, 0);
    EXPECT_FALSE(form.bInitialLoad);
    EXPECT_FALSE(form.bIsDefault);
    EXPECT_EQ(Boxes(form), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    SelectType(form, 2);
    EXPECT_TRUE(form.bIsDefault);
    EXPECT_EQ(Boxes(form), (QStringList{"&Card No:", "&PIN:", "&Valid Until:", "Info &4:", "&Web:",
                                        "Info &6:", "&Service:"}));
    EXPECT_TRUE(table_[0].has_value());  // left unchanged: stored as it was
}

TEST_F(FieldNameFormTest, EditsAreStoredWhenTheTypeIsLeftAndShownWhenItComesBack) {
    FieldNameForm form(table_);
    SelectType(form, 1);
    Retype(form.LabelBox(1), QStringLiteral("&Number:"));
    EXPECT_TRUE(form.bModified);
    EXPECT_FALSE(form.bIsDefault);
    SelectType(form, 2);
    ASSERT_TRUE(table_[1].has_value());
    EXPECT_EQ((*table_[1])[0], u"&Number:");
    // Leaving an edited type stores all seven boxes, so a label nobody touched is saved with its
    // default text.
    EXPECT_EQ((*table_[1])[1], u"&PIN:");
    EXPECT_FALSE(table_[2].has_value());  // only looked at
    SelectType(form, 1);
    EXPECT_EQ(form.LabelBox(1)->text(), QStringLiteral("&Number:"));
    EXPECT_FALSE(form.bModified);
}

TEST_F(FieldNameFormTest, HowTheDialogClosesDecidesWhatHappensToTheShownType) {
    // Button and Escape store the type being shown, Frame drops its pending edit. All three end
    // with Rejected, so the result does not tell whether anything was stored.
    enum class Close { Button, Escape, Frame };
    struct Case {
        const char* name;
        Close how;
        bool defaults;  // "Use &Defaults" before closing instead of an edit
        bool stored;
    };
    for (const Case& c :
         {Case{"close button", Close::Button, false, true},
          Case{"escape", Close::Escape, false, true}, Case{"frame", Close::Frame, false, false},
          Case{"defaults then close", Close::Button, true, true}}) {
        // Each case gets a table of its own, because the form changes it and the next case needs
        // the starting labels again.
        FieldDescriptions table;
        table[3] = FieldLabels{u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
        table[4] = FieldLabels{u"old", u"2", u"3", u"4", u"5", u"6", u"7"};
        FieldNameForm form(table);
        const int result = RunModal(form, [&] {
            // Type 4 is left for type 3, so it is stored whatever happens next.
            SelectType(form, 4);
            Retype(form.LabelBox(1), QStringLiteral("new"));
            SelectType(form, 3);
            if (c.defaults) {
                // Asking for the defaults stores nothing at once; closing with the button
                // afterwards clears the type's entry instead of saving the default texts as custom
                // labels.
                Click(form.DefaultsButton());
            } else {
                Retype(form.LabelBox(7), QStringLiteral("seven"));
            }
            switch (c.how) {
                case Close::Button:
                    Click(form.CloseButton());
                    break;
                case Close::Escape:
                    QTest::keyClick(&form, Qt::Key_Escape);
                    break;
                case Close::Frame:
                    form.close();
                    break;
            }
        });
        EXPECT_EQ(result, QDialog::Rejected) << c.name;
        ASSERT_TRUE(table[4].has_value()) << c.name;
        EXPECT_EQ((*table[4])[0], u"new") << c.name;
        // Only the type shown at closing is at stake: closing by the frame keeps the old "7" here,
        // while "new" for type 4 was already stored when that type was left.
        if (!c.stored) {
            EXPECT_EQ((*table[3])[6], u"7") << c.name;
        } else if (c.defaults) {
            EXPECT_FALSE(table[3].has_value()) << c.name;
        } else {
            EXPECT_EQ((*table[3])[6], u"seven") << c.name;
        }
    }
}

TEST_F(FieldNameFormTest, DefaultsThenAnEditAndTextsEqualToTheDefaultsStayCustom) {
    table_[1] = FieldLabels{u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
    FieldNameForm form(table_);
    // Defaults asked for, then one box edited: the boxes are stored as a list of their own.
    SelectType(form, 1);
    Click(form.DefaultsButton());
    EXPECT_TRUE(form.bIsDefault);
    // The typed text equals the default for this box, yet it ends the default state: the act of
    // editing counts, not a comparison of the texts.
    Retype(form.LabelBox(2), QStringLiteral("&PIN:"));
    EXPECT_FALSE(form.bIsDefault);
    SelectType(form, 0);
    ASSERT_TRUE(table_[1].has_value());
    EXPECT_EQ((*table_[1])[0], u"&Card No:");
    // General Info edited back to exactly its default texts is still stored as custom.
    Retype(form.LabelBox(1), QStringLiteral("Info &1:"));
    Click(form.CloseButton());
    ASSERT_TRUE(table_[0].has_value());
    EXPECT_EQ((*table_[0])[0], u"Info &1:");
    EXPECT_EQ(form.LabelBox(1)->maxLength(), 32);
}

}  // namespace
