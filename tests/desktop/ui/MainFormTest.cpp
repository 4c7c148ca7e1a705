/*
 * Takes the main window from its start to its close over real files in a temporary directory, with
 * scripted dialogs and message boxes. A test puts the vault and settings in place, queues the
 * answers, and then builds the window and calls StartUp, which runs the dialogs and tells whether
 * the program goes on. The tree, the list and the note pane show what was loaded. Closing the
 * window is the point at which the vault is saved, so checks on the written file come after it.
 * Settings reach the next window through the ini file.
 */
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>

#include "WindowFixture.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/ChgPwdForm.h"
#include "desktop/ui/ChooseFileForm.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/DetailList.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/PasswordBox.h"
#include "desktop/ui/StoreMessages.h"
#include "desktop/ui/VaultTree.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"
#include "support/ModalDriver.h"
#include "support/TempDir.h"
#include "vault/BinaryIo.h"
#include "vault/FileTime.h"
#include "vault/SafeSave.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

using namespace cofrix;
using namespace cofrix::desktop;
using cofrix::test::ModalDriver;
using cofrix::test::PlainCategory;
using cofrix::test::PlainItem;
namespace fixtures = cofrix::test;

namespace {

const std::u16string kPassword = u"Open sesame";
// Sixteen filled circles whatever the secret is. The list test expects this same mask for an empty
// PIN and for a password of 32 characters, so the mask does not show how long the secret is.
const QString kMask = QString(16, QChar(0x25CF));

// The store reports into this object, so the callers of ReadBack declare it before the store
// pointer, and it is destroyed after the store.
class NoErrors final : public StoreErrorSink {
public:
    void ReportFileProblem(const FileProblem& problem) override {
        errors.push_back(platform::FileProblemText(problem).toStdString());
    }
    void ReportFileCorrupt() override { errors.push_back("corrupt"); }
    void ReportLoadFailure(const std::string& cause) override { errors.push_back(cause); }
    std::vector<std::string> errors;
};

// The vault as the file holds it now.
Vault ReadBack(const std::filesystem::path& path, const std::u16string& password,
               std::unique_ptr<DataStore>& store, NoErrors& errors) {
    // Handed back to the caller along with the tree, because the descriptions in the tree are
    // still encrypted and take this store's DecryptString to read.
    store = std::make_unique<DataStore>(path, errors);
    store->CheckPassword.Add([password](DataStore&, CheckPasswordEventArgs& e) {
        // The password is taken as given and not held against the file's header, so the caller
        // must pass the one the file was saved with.
        e.CheckPassed = true;
        e.Pwd = password;
    });
    Vault tree;
    tree.Attach(*store);
    EXPECT_EQ(store->Load(), LoadResult::Success);
    return tree;
}

// Types without clearing the entry, so it suits one try in a dialog that opens empty. The test
// with repeated guesses clears the entry itself.
ModalDriver::Step Unlock(const std::u16string& password) {
    return [password](QWidget* dialog) {
        auto* login = qobject_cast<LoginForm*>(dialog);
        ASSERT_NE(login, nullptr);
        QTest::keyClicks(login->PasswordEntry(), QString::fromStdU16String(password));
        QTest::mouseClick(login->OkButton(), Qt::LeftButton);
    };
}

// SetUp stores the path of a data file but writes no vault. A test that wants one writes it before
// it starts the window; with none there, StartUp brings up the chooser of a first run.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        StoreDataFileSetting(DataPath());
        cofrix::desktop::test::StoreTestSettings(HivePath(), DataFile());
    }

    QString HivePath() const { return QString::fromStdString((dir_ / "desktop.ini").string()); }
    std::filesystem::path DataFile() const { return dir_ / "CXData3.pnd"; }
    QString DataPath() const { return QString::fromStdString(DataFile().string()); }

    void StoreDataFileSetting(const QString& path) {
        platform::Registry hive(HivePath());
        hive.createKey(QString::fromLatin1(Configs::kKeyPath))
            ->writeText(QStringLiteral("DataFile"), path);
        ASSERT_TRUE(hive.flush());
    }

    // Builds the window without starting it, which leaves a test room to alter configs_ or to
    // script other dialogs than the login.
    std::unique_ptr<MainForm> MakeForm() {
        configs_ = std::make_unique<Configs>(HivePath());
        return std::make_unique<MainForm>(MainFormServices{*configs_, boxes_, files_, clock_});
    }

    // Starts a window on the test vault, unlocking it with the right password.
    std::unique_ptr<MainForm> OpenVault() {
        auto form = MakeForm();
        // Created before StartUp, which blocks in the login dialog until a step answers it.
        ModalDriver driver({Unlock(kPassword)});
        EXPECT_TRUE(form->StartUp());
        EXPECT_EQ(driver.Pending(), 0u);
        form->show();
        return form;
    }

    // Turns the list into name and value pairs that can be compared as a whole. QTableWidget gives
    // null for a cell that was never set, so this relies on both cells of a row being filled, if
    // only with empty text.
    std::vector<DetailRow> ListRows(const MainForm& form) const {
        std::vector<DetailRow> rows;
        QTableWidget* list = form.List();
        for (int row = 0; row < list->rowCount(); ++row) {
            rows.push_back({list->item(row, 0)->text(), list->item(row, 1)->text()});
        }
        return rows;
    }

    static QString Text(const QModelIndex& node) { return node.data().toString(); }

    // Opens the branches and scrolls before it asks for the row's rectangle, since the click has
    // to land on a visible row. The final check stops a click that missed from passing as a
    // selection.
    void Select(MainForm& form, const QModelIndex& node) {
        form.Tree()->expandAll();
        form.Tree()->ScrollToNode(node);
        const QRect area = form.Tree()->NodeRect(node);
        QTest::mouseClick(form.Tree()->viewport(), Qt::LeftButton, {}, area.center());
        ASSERT_EQ(form.Tree()->SelectedNode(), node);
    }

    // Gives the first exact match on any level, or an invalid index when there is none. The index
    // is persistent, so it still points to the same node after a rename or a sort has moved its
    // row.
    QPersistentModelIndex FindNode(const MainForm& form, const QString& text) const {
        const QAbstractItemModel& model = form.Model();
        const auto found = model.match(model.index(0, 0), Qt::DisplayRole, text, 1,
                                       Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(found.first());
    }

    // Flattens the tree in display order, with two spaces before an item to tell it from a
    // category: Cards holding Visa gives "Cards", "  Visa".
    std::vector<QString> Texts(const MainForm& form) const {
        std::vector<QString> texts;
        for (int c = 0; c < form.Tree()->CategoryCount(); ++c) {
            const QModelIndex category = form.Tree()->Category(c);
            texts.push_back(Text(category));
            for (int i = 0; i < form.Model().rowCount(category); ++i) {
                texts.push_back(QStringLiteral("  ") + Text(form.Model().index(i, 0, category)));
            }
        }
        return texts;
    }

    cofrix::test::TempDir dir_;
    platform::ScriptedMessageBoxes boxes_;
    platform::ScriptedFileDialogs files_;
    platform::ManualClock clock_;
    std::unique_ptr<Configs> configs_;
};

// Browse opens the file dialog, the queued cancel closes it, and that ends the start. One dialog
// seen means that no password was asked for, and the settings are written although there is no
// vault.
TEST_F(MainFormTest, FirstRunGivingUpInTheChooserEndsWithoutAFileButWithSettings) {
    auto form = MakeForm();
    files_.queueCancel();
    ModalDriver driver({[](QWidget* dialog) {
        auto* chooser = qobject_cast<ChooseFileForm*>(dialog);
        ASSERT_NE(chooser, nullptr);
        QTest::mouseClick(chooser->BrowseButton(), Qt::LeftButton);
    }});
    EXPECT_FALSE(form->StartUp());
    EXPECT_EQ(driver.Seen().size(), 1);
    EXPECT_FALSE(std::filesystem::exists(DataFile()));
    EXPECT_TRUE(boxes_.shown().empty());

    platform::Registry hive(HivePath());
    auto key = hive.openKey(QString::fromLatin1(Configs::kKeyPath));
    ASSERT_TRUE(key);
    for (const char* name : {"HidePwd", "TimedLock", "XmlEncode", "DataFile"}) {
        EXPECT_TRUE(key->readText(QString::fromLatin1(name)).ok()) << name;
    }
    for (const char* name : {"LockTime", "WinX", "WinY", "WinWidth", "WinHeight"}) {
        EXPECT_TRUE(key->readNumber(QString::fromLatin1(name)).ok()) << name;
    }
}

// Neither run finds its file, so both reach the chooser. The empty run goes by the stored path and
// must not name a file; the other is given a path for this run and must name it.
TEST_F(MainFormTest, AMissingFileGivenForTheRunIsNamedInTheChooser) {
    const QString given = QString::fromStdString((dir_ / "Mistyped.pnd").string());
    for (const QString& run : {QString(), given}) {
        auto form = MakeForm();
        if (!run.isEmpty()) {
            // Comes after MakeForm, which creates the Configs being changed, and before StartUp,
            // which looks for the file.
            configs_->UseDataFileForRun(run);
        }
        files_.queueCancel();
        QString intro;
        ModalDriver driver({[&](QWidget* dialog) {
            auto* chooser = qobject_cast<ChooseFileForm*>(dialog);
            ASSERT_NE(chooser, nullptr);
            intro = chooser->IntroLabel()->text();
            QTest::mouseClick(chooser->BrowseButton(), Qt::LeftButton);
        }});
        EXPECT_FALSE(form->StartUp());
        EXPECT_EQ(driver.Pending(), 0u);
        // Only a file the user named is named back; a remembered one is told as before.
        EXPECT_EQ(intro.contains(QStringLiteral("The file %1 was not found.").arg(given)),
                  !run.isEmpty())
            << run.toStdString();
    }
}

TEST_F(MainFormTest, FirstRunCreatingAFileStartsWithGeneralAndWritesItOnClose) {
    const std::filesystem::path chosen = dir_ / "sync" / "mine.pnd";
    // The folder must exist beforehand, as the later save has to create the file in it.
    std::filesystem::create_directories(chosen.parent_path());
    files_.queueFile(QString::fromStdString(chosen.string()));
    auto form = MakeForm();
    QString caption;
    bool cancelEnabled = true;
    // The steps are used in the order the dialogs appear: first the chooser, whose Create button
    // takes the queued file name, then the form for the new password.
    ModalDriver driver({[](QWidget* dialog) {
                            auto* chooser = qobject_cast<ChooseFileForm*>(dialog);
                            ASSERT_NE(chooser, nullptr);
                            QTest::mouseClick(chooser->CreateButton(), Qt::LeftButton);
                        },
                        [&](QWidget* dialog) {
                            auto* create = qobject_cast<ChgPwdForm*>(dialog);
                            ASSERT_NE(create, nullptr);
                            caption = create->windowTitle();
                            // Noted while the dialog is up and checked after StartUp. It starts as
                            // true, so a step that never ran fails the test.
                            cancelEnabled = create->CancelButton()->isEnabled();
                            QTest::keyClicks(create->NewEntry(), QStringLiteral("brand new"));
                            QTest::keyClicks(create->ConfirmEntry(), QStringLiteral("brand new"));
                            QTest::mouseClick(create->OkButton(), Qt::LeftButton);
                        }});
    ASSERT_TRUE(form->StartUp());
    EXPECT_EQ(caption, QStringLiteral("Create Password..."));
    EXPECT_FALSE(cancelEnabled);
    form->show();

    ASSERT_EQ(Texts(*form), std::vector<QString>{QStringLiteral("General")});
    const QModelIndex general = form->Tree()->Category(0);
    EXPECT_EQ(general.data(platform::VaultItemModel::IconNumberRole).toInt(), 0);
    EXPECT_EQ(form->Tree()->SelectedNode(), general);
    EXPECT_EQ(ListRows(*form),
              (std::vector<DetailRow>{{QStringLiteral("Number of Items: 0"), {}}}));
    EXPECT_FALSE(std::filesystem::exists(chosen));  // written at the first save point

    form->close();
    ASSERT_TRUE(std::filesystem::exists(chosen));
    NoErrors errors;
    std::unique_ptr<DataStore> store;
    const Vault model = ReadBack(chosen, u"brand new", store, errors);
    ASSERT_EQ(model.CategoryCount(), 1);
    EXPECT_EQ(model.CategoryName(0), u"General");
    EXPECT_EQ(model.CategoryIcon(0), 0);

    Configs saved(HivePath());
    saved.Load();
    EXPECT_EQ(saved.DataFilename(), QString::fromStdString(chosen.string()));
}

TEST_F(MainFormTest, FourWrongPasswordsEndTheProgramAndLeaveTheFileAlone) {
    fixtures::WriteDesktopVault(DataFile(), kPassword, {{u"Bank", 3, {}}});
    const Bytes before = fixtures::ReadFile(DataFile());
    // Three messages for four guesses: the fourth wrong password ends the start without one.
    for (int i = 0; i < 3; ++i) {
        boxes_.queueAnswer(QMessageBox::Ok);
    }
    auto form = MakeForm();
    ModalDriver driver({[](QWidget* dialog) {
        auto* login = qobject_cast<LoginForm*>(dialog);
        ASSERT_NE(login, nullptr);
        for (int i = 0; i < 4; ++i) {
            login->PasswordEntry()->clear();
            QTest::keyClicks(login->PasswordEntry(), QStringLiteral("guess %1").arg(i));
            QTest::mouseClick(login->OkButton(), Qt::LeftButton);
        }
    }});
    EXPECT_FALSE(form->StartUp());
    ASSERT_EQ(boxes_.shown().size(), 3u);
    EXPECT_EQ(boxes_.shown()[2].text,
              QStringLiteral("Password is not correct. Please make sure Cap Lock is not on."));
    EXPECT_EQ(form->Tree()->CategoryCount(), 0);
    EXPECT_EQ(fixtures::ReadFile(DataFile()), before);
    // No backup either, so no save was begun on the way out.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "CXData3.bak"));
}

// A later start named a data file: this window's own only comes forward; another one is said
// not to be opened.
TEST_F(MainFormTest, ALaterStartWithAnotherFileIsToldItWasNotOpened) {
    fixtures::WriteDesktopVault(DataFile(), kPassword, {{u"General", 1, {}}});
    auto form = OpenVault();
    const std::size_t before = boxes_.shown().size();

    // The same path as the open vault, so no message may come. No answer is queued for one.
    form->TellFileNotOpened(QString::fromStdString(DataFile().string()));
    EXPECT_EQ(boxes_.shown().size(), before);

    boxes_.queueAnswer(QMessageBox::Ok);
    form->TellFileNotOpened(QStringLiteral("/media/stick/other.pnd"));
    ASSERT_EQ(boxes_.shown().size(), before + 1);
    EXPECT_EQ(boxes_.shown().back().text,
              QStringLiteral("/media/stick/other.pnd was not opened: Desktop Cofrix already has "
                             "a vault open. Close this window, then open the other file."));
    EXPECT_EQ(boxes_.shown().back().icon, QMessageBox::Information);
    form->close();
}

// The vault is empty and nothing in it is changed, yet closing writes it again. Reading the
// version back shows that it went from 300 to 350.
TEST_F(MainFormTest, Version300FileUnlocksWithItsCheckWordAndIsSavedAsCurrent) {
    fixtures::LegacyWriter legacy(300, u"legacy");
    legacy.CategoryCount(0);
    fixtures::WriteFile(DataFile(), legacy.Take());
    auto form = MakeForm();
    ModalDriver driver({Unlock(u"legacy")});
    ASSERT_TRUE(form->StartUp());
    EXPECT_TRUE(boxes_.shown().empty());
    form->close();

    NoErrors errors;
    std::unique_ptr<DataStore> store;
    ReadBack(DataFile(), u"legacy", store, errors);
    EXPECT_EQ(store->Version(), 350);
}

TEST_F(MainFormTest, Version2FileIsTooOld) {
    BinaryWriter header;
    header.WriteInt32(200);
    header.WriteBytes(Bytes(16, 0));
    fixtures::WriteFile(DataFile(), header.Take());
    boxes_.queueAnswer(QMessageBox::Ok);
    auto form = MakeForm();
    // No driver is set up, because the old version is refused before a login dialog would appear.
    EXPECT_FALSE(form->StartUp());
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              QStringLiteral("The data file is created by Cofrix version 2.x and is not "
                             "supported."));
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_.shown()[0].caption, QStringLiteral("Desktop Cofrix"));
}

// The file is cut short, so loading stops partway and what came before the break is still shown.
// The bytes are compared after the close, which is when a normal run would save.
TEST_F(MainFormTest, FailedLoadShowsWhatWasReadAndNeverWrites) {
    fixtures::WriteTruncatedVault(DataFile(), kPassword);
    const Bytes before = fixtures::ReadFile(DataFile());
    boxes_.queueAnswer(QMessageBox::Ok);
    auto form = OpenVault();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Critical);
    // Which file, why, and what follows: no backup here, so a read-only run.
    EXPECT_EQ(boxes_.shown()[0].text,
              FailedLoadText(QFile::decodeName(DataFile().c_str()),
                             QStringLiteral("Unable to read beyond the end of the stream."), {}));
    EXPECT_TRUE(boxes_.shown()[0].text.contains(QStringLiteral("read only")));
    EXPECT_EQ(Texts(*form),
              (std::vector<QString>{QStringLiteral("First"), QStringLiteral("  Bank")}));
    // The run says it is read-only and takes no edits, however they are asked for.
    EXPECT_TRUE(form->IsReadOnly());
    auto* panel = form->findChild<QLabel*>(QStringLiteral("ReadOnlyPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->text().contains(QStringLiteral("Nothing will be saved")));
    for (const char* key : {"NewCate", "NewItem", "Modify", "Del", "Import", "ChgPwd", "FieldDesc",
                            "MakeCopy", "Cut", "Paste"}) {
        EXPECT_FALSE(form->Commands().Action(QLatin1String(key))->isEnabled()) << key;
    }
    EXPECT_TRUE(form->Commands().Action(QStringLiteral("Lock"))->isEnabled());
    // Goes past the disabled action to the command itself, which must refuse too: no further
    // message and still one category.
    form->Dispatch(QStringLiteral("NewCate"));
    EXPECT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(form->Tree()->CategoryCount(), 1);
    form->close();
    EXPECT_EQ(fixtures::ReadFile(DataFile()), before);
}

// Checks the text without a window. The two cases differ in whether a backup is named: with one,
// the message speaks of opening it, and without one it announces a read-only run.
TEST(FailedLoadTextTest, NamesTheFileTheCauseAndWhatFollows) {
    struct Case {
        QString backup;
        QStringList said;
    };
    const Case cases[] = {
        {QStringLiteral("CXData3.bak"),
         {QStringLiteral("open its backup, CXData3.bak"), QStringLiteral("read only")}},
        {QString(), {QStringLiteral("opens read only"), QStringLiteral("nothing will be saved")}},
    };
    for (const Case& c : cases) {
        const QString text = FailedLoadText(QStringLiteral("/home/me/CXData3.dat"),
                                            QStringLiteral("No luck."), c.backup);
        EXPECT_TRUE(text.startsWith(QStringLiteral(
            "Cofrix could not read the data file\n/home/me/CXData3.dat\n\nNo luck.")))
            << text.toStdString();
        for (const QString& part : c.said) {
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        }
    }
}

TEST_F(MainFormTest, AfterAFailedLoadTheBackupCanBeOpenedInstead) {
    PlainItem item;
    item.description = u"Visa";
    fixtures::WriteDesktopVault(DataFile(), kPassword, {{u"Cards", 0, {item}}});
    // The order matters: the good vault is copied to the backup path first, and then the truncated
    // one takes the place of the data file.
    std::filesystem::copy_file(DataFile(), BackupPathFor(DataFile()));
    fixtures::WriteTruncatedVault(DataFile(), kPassword);
    const Bytes damaged = fixtures::ReadFile(DataFile());

    boxes_.queueAnswer(QMessageBox::Ok);   // what could not be read
    boxes_.queueAnswer(QMessageBox::Yes);  // open the backup
    auto form = MakeForm();
    {
        // The password is asked for twice, once for the damaged file and once more for the backup.
        ModalDriver driver({Unlock(kPassword), Unlock(kPassword)});
        ASSERT_TRUE(form->StartUp());
        EXPECT_EQ(driver.Pending(), 0u);
    }
    ASSERT_EQ(boxes_.shown().size(), 2u);
    // The failure says the backup is offered next; the question follows.
    EXPECT_EQ(boxes_.shown()[0].text,
              FailedLoadText(QFile::decodeName(DataFile().c_str()),
                             QStringLiteral("Unable to read beyond the end of the stream."),
                             QStringLiteral("CXData3.bak")));
    EXPECT_TRUE(boxes_.shown()[1].text.contains(QStringLiteral("CXData3.bak")));
    EXPECT_FALSE(form->IsReadOnly());
    EXPECT_EQ(Texts(*form),
              (std::vector<QString>{QStringLiteral("Cards"), QStringLiteral("  Visa")}));
    // The unreadable file is kept, not overwritten.
    const std::filesystem::path kept = DataFile().string() + ".damaged";
    EXPECT_EQ(fixtures::ReadFile(kept), damaged);
    form->close();

    NoErrors errors;
    std::unique_ptr<DataStore> store;
    // The data file itself holds the backup's content now, so the next start needs no repair.
    EXPECT_EQ(ReadBack(DataFile(), kPassword, store, errors).CategoryName(0), u"Cards");
}

TEST_F(MainFormTest, TreeIsAlphabeticalWhateverTheFileOrderAndIsSavedThatWay) {
    PlainItem item;
    std::vector<PlainCategory> categories = {{u"zeta", 1, {}}, {u"Alpha", 2, {}}, {u"beta", 3, {}}};
    // The mixed case tells the two kinds of sorting apart: by character codes Maestro and Visa
    // would come before amex, while the expected order is amex, bank card, Maestro, Visa.
    for (const char16_t* name : {u"Visa", u"amex", u"Maestro", u"bank card"}) {
        item.description = name;
        categories[1].items.push_back(item);
    }
    fixtures::WriteDesktopVault(DataFile(), kPassword, categories);
    auto form = OpenVault();
    const std::vector<QString> expected = {
        QStringLiteral("Alpha"),     QStringLiteral("  amex"), QStringLiteral("  bank card"),
        QStringLiteral("  Maestro"), QStringLiteral("  Visa"), QStringLiteral("beta"),
        QStringLiteral("zeta")};
    EXPECT_EQ(Texts(*form), expected);
    EXPECT_EQ(form->Tree()->SelectedNode(), form->Tree()->Category(0));
    // Alpha was written second with icon 2 and now stands first, so the icon moved with its
    // category.
    EXPECT_EQ(form->Tree()->Category(0).data(platform::VaultItemModel::IconNumberRole).toInt(), 2);
    form->close();

    NoErrors errors;
    std::unique_ptr<DataStore> store;
    const Vault model = ReadBack(DataFile(), kPassword, store, errors);
    ASSERT_EQ(model.CategoryCount(), 3);
    EXPECT_EQ(model.CategoryName(0), u"Alpha");
    EXPECT_EQ(model.CategoryName(2), u"zeta");
    // Visa was written as the first item and is now the fourth, at index 3, so the items were
    // saved in sorted order as well.
    EXPECT_EQ(store->DecryptString(*model.Record(0, 3).Desc()), u"Visa");
}

TEST_F(MainFormTest, ListShowsTheRowsOfEachNodeKind) {
    // 2024-07-01 10:00:00 UTC.
    const FileTime modified =
        ToFileTime(std::chrono::sys_days(std::chrono::year(2024) / std::chrono::July / 1) +
                   std::chrono::hours(10));
    // Makes an item whose seven values differ, so a value shown in the wrong row is noticed. The
    // PIN is the second value and appears in row 2, below the description and the first value.
    auto typed = [&](const char16_t* description, std::int16_t type, const char16_t* pin) {
        PlainItem item;
        item.description = description;
        item.type = type;
        item.info = {u"one", pin, u"07/2026", u"four", u"five", u"six", u"seven"};
        item.modifyDate = modified;
        return item;
    };
    PlainItem noted = typed(u"With note", 0, u"");
    noted.note = u"Call the bank\nbefore travelling";
    FieldDescriptions custom;
    // Replaces the labels of type 3, the type of Mail. The list shows them without the ampersand
    // that marks a shortcut: "Pass&word:" becomes "Password:" and "D&" becomes "D".
    custom[3] = FieldLabels{u"&Host:", u"Pass&word:", u"Renew:", u"A", u"B", u"C", u"D&"};
    fixtures::WriteDesktopVault(DataFile(), kPassword,
                                {{u"Cards",
                                  0,
                                  {typed(u"Visa", 1, u"1234"), typed(u"Library", 2, u""),
                                   typed(u"Mail", 3, u"a very long secret of 32 chars!!"),
                                   typed(u"Savings", 4, u"99"), noted}},
                                 {u"Empty", 0, {}}},
                                custom);
    // The date is written out by the locale, so it is fixed for the comparison below. The default
    // is set back at the end, as it holds for the whole process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QByteArray zone = qgetenv("TZ");
    // Berlin is two hours ahead of UTC in July, so 10:00 UTC has to appear as 12:00:00. The tzset
    // call makes the new zone take effect before the window shows a date.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    auto form = OpenVault();

    struct Case {
        QString node;
        std::vector<QString> names;  // without the date row
        QString secret;
    };
    const Case cases[] = {
        {QStringLiteral("Visa"),
         {"Description:", "Card No:", "PIN:", "Expire On:", "Credit Limit:", "Web:", "Report Lost:",
          "Service:"},
         kMask},
        {QStringLiteral("Library"),
         {"Description:", "Card No:", "PIN:", "Valid Until:", "Info 4:", "Web:", "Info 6:",
          "Service:"},
         kMask},
        {QStringLiteral("Mail"),
         {"Description:", "Host:", "Password:", "Renew:", "A", "B", "C", "D"},
         kMask},
        {QStringLiteral("Savings"),
         {"Description:", "Account:", "PIN:", "Opened On:", "Withdrawal Limit:", "Web:", "Info 6:",
          "Service:"},
         kMask},
        {QStringLiteral("With note"),
         {"Description:", "Info 1:", "Info 2:", "Expire On:", "Info 4:", "Info 5:", "Info 6:",
          "Info 7:"},
         kMask},
    };
    for (const Case& c : cases) {
        Select(*form, FindNode(*form, c.node));
        const auto rows = ListRows(*form);
        // Eight named rows and the date row: the description, seven values and the time of the
        // last change.
        ASSERT_EQ(rows.size(), 9u) << c.node.toStdString();
        for (std::size_t r = 0; r < 8; ++r) {
            EXPECT_EQ(rows[r].name, c.names[r]) << c.node.toStdString() << " row " << r;
        }
        EXPECT_EQ(rows[0].value, c.node);
        EXPECT_EQ(rows[1].value, QStringLiteral("one"));
        EXPECT_EQ(rows[2].value, c.secret);
        EXPECT_EQ(rows[3].value, QStringLiteral("07/2026"));
        EXPECT_EQ(rows[7].value, QStringLiteral("seven"));
        EXPECT_EQ(rows[8].name, QStringLiteral("Modify Date:"));
        // Shown in local time (the tests run in Europe/Berlin) in the full pattern.
        EXPECT_TRUE(rows[8].value.startsWith(QStringLiteral("Monday, July 1, 2024")))
            << rows[8].value.toStdString();
        EXPECT_TRUE(rows[8].value.contains(QStringLiteral("12:00:00")))
            << rows[8].value.toStdString();
    }
    // The last case selected the item with a note, so its text is still in the pane here.
    EXPECT_EQ(form->Note()->toPlainText(), QStringLiteral("Call the bank\nbefore travelling"));
    EXPECT_TRUE(form->Note()->isReadOnly());

    Select(*form, FindNode(*form, QStringLiteral("Mail")));
    EXPECT_TRUE(form->Note()->toPlainText().isEmpty());
    // The toggle refills the list at once: the same row changes to plain text and back without a
    // new selection.
    form->Commands().Action(QStringLiteral("PwdToggle"))->trigger();
    EXPECT_EQ(ListRows(*form)[2].value, QStringLiteral("a very long secret of 32 chars!!"));
    form->Commands().Action(QStringLiteral("PwdToggle"))->trigger();
    EXPECT_EQ(ListRows(*form)[2].value, kMask);

    Select(*form, FindNode(*form, QStringLiteral("Cards")));
    EXPECT_EQ(ListRows(*form),
              (std::vector<DetailRow>{{QStringLiteral("Number of Items: 5"), {}}}));
    Select(*form, FindNode(*form, QStringLiteral("Empty")));
    EXPECT_EQ(ListRows(*form),
              (std::vector<DetailRow>{{QStringLiteral("Number of Items: 0"), {}}}));
    QLocale::setDefault(QLocale::system());
    // A null array means that TZ was not set before, which is not the same as set to nothing, so
    // in that case it is removed again.
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
}

TEST_F(MainFormTest, WindowLayoutAndMenus) {
    fixtures::WriteDesktopVault(DataFile(), kPassword, {{u"Bank", 0, {}}});
    auto form = OpenVault();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Desktop Cofrix"));
    EXPECT_EQ(form->minimumSize(), QSize(600, 400));
    EXPECT_EQ(form->List()->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(form->List()->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    EXPECT_EQ(form->List()->columnWidth(0), 200);
    EXPECT_GE(form->List()->columnWidth(1), 240);
    QStringList menus;
    for (QAction* action : form->menuBar()->actions()) {
        menus << action->text();
    }
    EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Tools", "&Help"}));
    const auto labels = form->statusBar()->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* label : labels) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Ready")));
    EXPECT_TRUE(texts.contains(QStringLiteral("CAPS")));
    EXPECT_TRUE(texts.contains(QStringLiteral("NUM")));

    form->Commands().Action(QStringLiteral("Exit"))->trigger();
    EXPECT_FALSE(form->isVisible());
}

// The first window is moved and closed normally. The second must open at the same place and is
// closed while maximised, and the stored bounds must still be those of the first.
TEST_F(MainFormTest, NormalBoundsAreKeptForTheNextStartMaximisedOnesAreNot) {
    fixtures::WriteDesktopVault(DataFile(), kPassword, {{u"Bank", 0, {}}});
    {
        auto form = OpenVault();
        form->setGeometry(110, 90, 720, 480);
        form->close();
    }
    {
        auto form = OpenVault();
        EXPECT_EQ(form->geometry(), QRect(110, 90, 720, 480));
        form->showMaximized();
        form->close();
    }
    Configs saved(HivePath());
    saved.Load();
    EXPECT_EQ(saved.WinBound, (WindowBounds{110, 90, 720, 480}));
}

TEST_F(MainFormTest, CategoriesRenameInPlaceItemsDoNot) {
    PlainItem item;
    item.description = u"Visa";
    fixtures::WriteDesktopVault(DataFile(), kPassword, {{u"Cards", 0, {item}}});
    auto form = OpenVault();
    // Kept as a persistent index, because it is used again after the rename.
    const QPersistentModelIndex category = FindNode(*form, QStringLiteral("Cards"));
    const QPersistentModelIndex visa = FindNode(*form, QStringLiteral("Visa"));
    EXPECT_TRUE(category.flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(visa.flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(category.flags() & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(category.flags() & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(visa.flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(visa.flags() & Qt::ItemIsDropEnabled);

    // Only the category opens an editor, and it holds no more than a name block can.
    form->Tree()->edit(form->Tree()->ToView(visa));
    EXPECT_EQ(form->Tree()->findChild<QLineEdit*>(), nullptr);
    form->Tree()->edit(form->Tree()->ToView(category));
    auto* editor = form->Tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Seventy characters are typed and 64 are kept, both in the tree and in the file that is read
    // back.
    QTest::keyClicks(editor, QString(70, u'x'));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits through a queued call
    EXPECT_EQ(Text(category), QString(64, u'x'));
    form->close();

    NoErrors errors;
    std::unique_ptr<DataStore> store;
    EXPECT_EQ(ReadBack(DataFile(), kPassword, store, errors).CategoryName(0),
              std::u16string(64, u'x'));
}

TEST_F(MainFormTest, AnItemThatLostItsRecordIsReportedAndNothingIsWritten) {
    PlainItem item;
    item.description = u"Visa";
    fixtures::WriteDesktopVault(DataFile(), kPassword, {{u"Cards", 0, {item}}});
    const Bytes before = fixtures::ReadFile(DataFile());
    boxes_.queueAnswer(QMessageBox::Ok);
    auto form = OpenVault();
    // EntryOf gives access to the entry in the live tree, so clearing the record damages the open
    // vault itself. Closing then has to report it once and leave out the save, for which one
    // answer was queued.
    form->Model().EntryOf(FindNode(*form, QStringLiteral("Visa")))->record = nullptr;
    form->close();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              QStringLiteral("Data corruption detected. Changes in this session will not be "
                             "saved. Please restart Cofrix."));
    EXPECT_EQ(fixtures::ReadFile(DataFile()), before);
}

}  // namespace
