// The main window guarding the open vault: the inactivity lock, the Lock command, the
// password change and the options and about commands, driven through the real widgets with
// a manual clock.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

#include <gtest/gtest.h>

#include <csignal>

#include "WindowFixture.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/AboutDlg.h"
#include "desktop/ui/ChgPwdForm.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/InactivityCountdown.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/OptionForm.h"
#include "desktop/ui/PasswordBox.h"
#include "desktop/ui/VaultTree.h"
#include "desktop/ui/WebPages.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"
#include "support/ModalDriver.h"
#include "support/TempDir.h"
#include "vault/FieldCipher.h"
#include "vault/PasswordCheck.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

using namespace cofrix;
using namespace cofrix::desktop;
using namespace std::chrono_literals;
using cofrix::test::ModalDriver;
using cofrix::test::PlainItem;

namespace {

const std::u16string kPassword = u"Open sesame";
const QString kBadPwd =
    QStringLiteral("Password is not correct. Please make sure Cap Lock is not on.");

class RecordedErrors final : public StoreErrorSink {
public:
    void ReportFileProblem(const FileProblem& problem) override {
        errors.push_back(platform::FileProblemText(problem).toStdString());
    }
    void ReportFileCorrupt() override { errors.push_back("corrupt"); }
    void ReportLoadFailure(const std::string& cause) override { errors.push_back(cause); }
    std::vector<std::string> errors;
};

// Which password the file on disk opens with, and what it holds.
struct OnDisk {
    bool opens = false;
    std::vector<std::u16string> names;  // categories and "category/item descriptions"
};

// Loads the file through a store and a tree of its own, apart from the window's, so the result
// tells what has been saved and not what the window holds in memory. A password that the header
// refuses gives opens false and no names.
OnDisk ReadDisk(const std::filesystem::path& path, const std::u16string& password) {
    RecordedErrors errors;
    DataStore store(path, errors);
    // The store asks for the password through this handler during Load. Capturing the parameter by
    // reference is enough, because the store is a local and is gone before the caller's string is.
    store.CheckPassword.Add([&password](DataStore&, CheckPasswordEventArgs& e) {
        e.CheckPassed = HeaderAcceptsPassword(e.Version, e.Password, password);
        if (e.CheckPassed) {
            e.Pwd = password;
        }
    });
    Vault tree;
    tree.Attach(store);
    OnDisk disk;
    disk.opens = store.Load() == LoadResult::Success;
    if (!disk.opens) {
        return disk;
    }
    // For the fixture's vault this gives Cards, Cards/Visa, Web and Web/Mail. Several tests rely
    // on that count of four, which drops to three once the deletion of Mail has been saved.
    for (int c = 0; c < tree.CategoryCount(); ++c) {
        disk.names.push_back(tree.CategoryName(c));
        for (int i = 0; i < tree.ItemCount(c); ++i) {
            disk.names.push_back(tree.CategoryName(c) + u"/" +
                                 store.DecryptString(*tree.Record(c, i).Desc()));
        }
    }
    return disk;
}

// Clears first because keyClicks adds to what the box already holds. Without it a second guess
// would be joined to the text of the first.
void TypeInto(PasswordBox* box, const std::u16string& text) {
    box->clear();
    QTest::keyClicks(box, QString::fromStdU16String(text));
}

// Builds a step that a ModalDriver runs while the login dialog is up. The password is captured by
// value, since the step runs after this call has returned. A failed ASSERT_NE returns from the
// lambda and not from the test.
ModalDriver::Step Unlock(const std::u16string& password) {
    return [password](QWidget* dialog) {
        auto* login = qobject_cast<LoginForm*>(dialog);
        ASSERT_NE(login, nullptr);
        TypeInto(login->PasswordEntry(), password);
        QTest::mouseClick(login->OkButton(), Qt::LeftButton);
    };
}

class RecordingWeb final : public WebLauncher {
public:
    QString Open(const QUrl& address) override {
        opened.push_back(address);
        return QString();
    }
    std::vector<QUrl> opened;
};

// What the window showed while it was locked.
struct LockedView {
    // The state, the visibility flags, the owner and the node count start with values that the
    // lock test rejects, so a view that was never filled fails. The rows, the note and the
    // selection start out as that test expects them, which is why it asserts seen before it looks
    // at the rest.
    bool seen = false;
    MainForm::State state = MainForm::State::Starting;
    bool treeVisible = true;
    bool listVisible = true;
    bool noteVisible = true;
    bool menusVisible = false;
    bool toolBarVisible = false;
    bool statusVisible = false;
    QWidget* owner = nullptr;
    int loginVersion = 0;
    std::size_t treeNodes = 0;
    int listRows = 0;
    QString note;
    QString selection;
};

// Gives each test its own directory with a settings file and a two-category vault, plus scripted
// boxes and a clock moved by hand. The order is StoreSetting, then OpenVault, then a ModalDriver
// holding the answers, and last the action that brings up a dialog.
class LockCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlainItem visa;
        visa.description = u"Visa";
        visa.type = 1;
        // The list shows the description in row 0 and these seven values from row 1 on, so the
        // card number 4111 is found in row 1 and the PIN 1234 in row 2.
        visa.info = {u"4111", u"1234", u"", u"", u"", u"", u""};
        visa.note = u"Lost card hotline";
        PlainItem mail;
        mail.description = u"Mail";
        mail.type = 3;
        cofrix::test::WriteDesktopVault(DataFile(), kPassword,
                                        {{u"Cards", 0, {visa}}, {u"Web", 1, {mail}}});
        StoreSetting("DataFile", DataPath());
        cofrix::desktop::test::StoreTestSettings(HivePath(), DataFile());
    }

    QString HivePath() const { return QString::fromStdString((dir_ / "desktop.ini").string()); }
    std::filesystem::path DataFile() const { return dir_ / "CXData3.pnd"; }
    std::filesystem::path Backup() const { return dir_ / "CXData3.bak"; }
    QString DataPath() const { return QString::fromStdString(DataFile().string()); }

    // Has to run before OpenVault, which builds the Configs that the window works from. The hive
    // here is a separate object, so the value reaches that Configs through the file, and the flush
    // puts it there.
    void StoreSetting(const char* name, const QString& value) {
        platform::Registry hive(HivePath());
        hive.createKey(QString::fromLatin1(Configs::kKeyPath))
            ->writeText(QString::fromLatin1(name), value);
        ASSERT_TRUE(hive.flush());
    }

    Configs StoredSettings() const {
        Configs saved(HivePath());
        saved.Load();
        return saved;
    }

    // StartUp runs the login dialog and does not return until it has been answered, so the driver
    // has to exist before the call. Pending at zero afterwards proves that the dialog did appear.
    std::unique_ptr<MainForm> OpenVault(const std::u16string& password = kPassword) {
        configs_ = std::make_unique<Configs>(HivePath());
        auto form = std::make_unique<MainForm>(MainFormServices{*configs_, boxes_, files_, clock_});
        form->SetWebLauncher(&web_);
        ModalDriver driver({Unlock(password)});
        EXPECT_TRUE(form->StartUp());
        EXPECT_EQ(driver.Pending(), 0u);
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }

    // Picks a node as a user does, with a click in the middle of its row. The branches are opened
    // and the row scrolled into view first, because a hidden row offers no place to click. The
    // search takes the first exact match on any level, so the names in the test vault must stay
    // distinct.
    void Select(MainForm& form, const QString& text) {
        const QAbstractItemModel& model = form.Model();
        const auto found = model.match(model.index(0, 0), Qt::DisplayRole, text, 1,
                                       Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        form.Tree()->expandAll();
        form.Tree()->ScrollToNode(found.first());
        QTest::mouseClick(form.Tree()->viewport(), Qt::LeftButton, {},
                          form.Tree()->NodeRect(found.first()).center());
        ASSERT_EQ(form.Tree()->SelectedNode(), found.first());
    }

    // A step that notes what the locked window shows and then answers the unlock dialog.
    ModalDriver::Step Observe(MainForm& form, LockedView& view, ModalDriver::Step answer) {
        // The window and the view are held by reference and must outlive the driver that runs this
        // step. The answer comes last because a right password brings the list and the note back,
        // and the locked look would be gone.
        return [&form, &view, answer](QWidget* dialog) {
            auto* login = qobject_cast<LoginForm*>(dialog);
            ASSERT_NE(login, nullptr);
            view.seen = true;
            view.state = form.CurrentState();
            view.treeVisible = form.Tree()->isVisible();
            view.listVisible = form.List()->isVisible();
            view.noteVisible = form.Note()->isVisible();
            view.menusVisible = form.menuBar()->isVisible();
            view.toolBarVisible = form.findChild<QToolBar*>()->isVisible();
            view.statusVisible = form.statusBar()->isVisible();
            view.owner = login->parentWidget();
            view.treeNodes = static_cast<std::size_t>(form.Tree()->CategoryCount());
            view.listRows = form.List()->rowCount();
            view.note = form.Note()->toPlainText();
            view.selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
            answer(dialog);
        };
    }

    cofrix::test::TempDir dir_;
    platform::ScriptedMessageBoxes boxes_;
    platform::ScriptedFileDialogs files_;
    // The window's time stands still until a test calls advance. A lock that falls due runs its
    // dialog inside that call, so the driver with the answer must be set up beforehand.
    platform::ManualClock clock_;
    RecordingWeb web_;
    std::unique_ptr<Configs> configs_;
};

// The lock time is in milliseconds, so 120000 is two minutes. The clock first goes to 119999,
// where nothing may have happened yet, and then by the one millisecond that is left.
TEST_F(LockCycleTest, IdleForTheLockTimeLocksAndTheRightPasswordUnlocks) {
    StoreSetting("LockTime", QStringLiteral("120000"));
    auto form = OpenVault();
    Select(*form, QStringLiteral("Visa"));
    // As a mouse selection in the note pane would, where the platform has a primary selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("hotline"), QClipboard::Selection);
    clock_.advance(119999ms);
    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);

    LockedView view;
    ModalDriver driver({Observe(*form, view, Unlock(kPassword))});
    clock_.advance(1ms);
    EXPECT_EQ(driver.Pending(), 0u);
    ASSERT_TRUE(view.seen);
    EXPECT_EQ(view.state, MainForm::State::Locked);
    EXPECT_FALSE(view.treeVisible);
    EXPECT_FALSE(view.listVisible);
    EXPECT_FALSE(view.noteVisible);
    EXPECT_TRUE(view.menusVisible);
    EXPECT_TRUE(view.toolBarVisible);
    EXPECT_TRUE(view.statusVisible);
    EXPECT_EQ(view.owner, form.get());
    // The decrypted values and the note leave the window while it is locked; the tree stays.
    EXPECT_EQ(view.treeNodes, 2u);
    EXPECT_EQ(view.listRows, 0);
    EXPECT_EQ(view.note, QString());
    // Text selected in the note goes from the primary selection too.
    EXPECT_EQ(view.selection, QString());

    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);
    EXPECT_TRUE(form->Tree()->isVisible());
    EXPECT_TRUE(form->List()->isVisible());
    EXPECT_TRUE(form->Note()->isVisible());
    EXPECT_TRUE(form->SecuTimer().IsRunning());
    // The selection survived the lock: Visa's rows and its note are filled in again without a new
    // click.
    EXPECT_EQ(form->List()->item(0, 1)->text(), QStringLiteral("Visa"));
    EXPECT_EQ(form->Note()->toPlainText(), QStringLiteral("Lost card hotline"));
    EXPECT_TRUE(boxes_.shown().empty());
}

// With a lock time of one minute, each round acts at 50 seconds and looks at 60. A countdown that
// started over has 50 seconds behind it, so the unlock step is still pending; one that ran on is
// due and has used the step. Another 50 seconds takes the restarted countdown to 100, past the
// minute, and the step is gone in either case.
TEST_F(LockCycleTest, ActivityAimedAtTheWindowStartsTheCountdownOver) {
    struct Case {
        const char* what;
        std::function<void(MainForm&)> act;
        bool restarts;
    };
    const Case cases[] = {
        {"a key in the tree", [](MainForm& f) { QTest::keyClick(f.Tree(), Qt::Key_Down); }, true},
        {"a key in the note pane", [](MainForm& f) { QTest::keyClick(f.Note(), Qt::Key_Right); },
         true},
        {"a mouse button in the tree",
         [](MainForm& f) { QTest::mousePress(f.Tree()->viewport(), Qt::RightButton); }, true},
        {"a click in the list",
         [](MainForm& f) { QTest::mouseClick(f.List()->viewport(), Qt::LeftButton); }, true},
        {"a command",
         [](MainForm& f) { f.Commands().Action(QStringLiteral("ExpandAll"))->trigger(); }, true},
        {"the mouse moving over the tree",
         [](MainForm& f) { QTest::mouseMove(f.Tree()->viewport(), QPoint(20, 20)); }, false},
    };
    for (const Case& c : cases) {
        auto form = OpenVault();
        // The mouse button round leaves the right button pressed. Releasing it at the start of the
        // next round, before the clock has moved, keeps it out of that round's timing.
        QTest::mouseRelease(form->Tree()->viewport(), Qt::RightButton);
        clock_.advance(50s);
        c.act(*form);
        ModalDriver driver({Unlock(kPassword)});
        clock_.advance(10s);  // a minute since the start, fifty seconds since the activity
        EXPECT_EQ(driver.Pending(), c.restarts ? 1u : 0u) << c.what;
        // In the round that locked at 60 seconds, unlocking began a new countdown. Another 50
        // seconds is short of a minute, so no second dialog comes up for which there is no step.
        clock_.advance(50s);
        EXPECT_EQ(driver.Pending(), 0u) << c.what;
        form->close();
    }
}

// One step serves both halves. It is still pending after 24 hours, which shows that no login
// dialog came up, and F11 in the tree, the key of the Lock command, then uses it.
TEST_F(LockCycleTest, WithTimedLockingOffOnlyTheLockCommandLocks) {
    StoreSetting("TimedLock", QStringLiteral("0"));
    auto form = OpenVault();
    ModalDriver driver({Unlock(kPassword)});
    clock_.advance(24h);
    EXPECT_EQ(driver.Pending(), 1u);
    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);

    QTest::keyClick(form->Tree(), Qt::Key_F11);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);
}

// This dialog is opened directly and not by a command. Ten minutes pass inside it, ten times the
// lock time, and a login dialog that came too early would use up the second step.
TEST_F(LockCycleTest, NoLockWhileADialogOfTheProgramIsInFront) {
    auto form = OpenVault();
    // Starts as true so that the test fails if the step never runs.
    bool lockedMeanwhile = true;
    QDialog dialog(form.get());
    ModalDriver driver({[&](QWidget* shown) {
                            clock_.advance(10min);
                            lockedMeanwhile = form->CurrentState() != MainForm::State::Unlocked;
                            static_cast<QDialog*>(shown)->accept();
                        },
                        Unlock(kPassword)});
    dialog.exec();
    EXPECT_FALSE(lockedMeanwhile);
    EXPECT_EQ(driver.Pending(), 1u);
    // Back at the main window the next idle minute locks.
    clock_.advance(1min);
    EXPECT_EQ(driver.Pending(), 0u);
}

// The help window belongs to the program but, unlike a dialog, does not put the lock off. Its page
// is looked at inside the step, because it is visible again once the password has been accepted.
TEST_F(LockCycleTest, TheHelpWindowInFrontDoesNotHoldTheLockOffAndIsCovered) {
    auto form = OpenVault();
    form->Commands().Action(QStringLiteral("HelpContent"))->trigger();
    platform::HelpWindow* help = form->Help();
    ASSERT_NE(help, nullptr);
    QApplication::setActiveWindow(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    bool pageShown = true;
    ModalDriver driver({[&](QWidget* dialog) {
        pageShown = help->browser()->isVisible();
        Unlock(kPassword)(dialog);
    }});
    clock_.advance(1min);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_FALSE(pageShown);
    EXPECT_TRUE(help->browser()->isVisible());
}

// Deleting Mail leaves an unsaved change, so the file shows whether the signal led to a close that
// saves: its names go from four to three.
TEST_F(LockCycleTest, AnEndSignalRunsTheClosingStepsWithTheirSave) {
    auto form = OpenVault();
    Select(*form, QStringLiteral("Mail"));
    // The question comes up inside trigger, so its answer has to be queued beforehand.
    boxes_.queueAnswer(QMessageBox::Yes);
    form->Commands().Action(QStringLiteral("Del"))->trigger();
    ASSERT_EQ(ReadDisk(DataFile(), kPassword).names.size(), 4u);  // not saved by the delete

    // As the entry point wires it: the signal closes the window from the event loop.
    platform::TerminationSignals systemEnd;
    // Connected before the signal is raised; with no handler in place SIGTERM would end the test
    // process itself.
    QObject::connect(&systemEnd, &platform::TerminationSignals::received, form.get(),
                     &QWidget::close);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // The close is delivered by the event loop and not from within raise, so the test runs the
    // loop until the window has gone.
    QTRY_VERIFY(!form->isVisible());
    EXPECT_FALSE(form->Store()->IsKeyed());
    EXPECT_EQ(ReadDisk(DataFile(), kPassword).names,
              (std::vector<std::u16string>{u"Cards", u"Cards/Visa", u"Web"}));
}

TEST_F(LockCycleTest, WithAnotherProgramInFrontTheCountdownLocks) {
    auto form = OpenVault();
    QApplication::setActiveWindow(nullptr);
    ModalDriver driver({Unlock(kPassword)});
    clock_.advance(1min);
    EXPECT_EQ(driver.Pending(), 0u);
}

// Unlike the test with a bare dialog, this one opens its dialog through a command, and the command
// stops the countdown itself. IsRunning is therefore false inside it, and the countdown runs again
// once the dialog is dismissed.
TEST_F(LockCycleTest, TheCountdownIsStoppedWhileACommandsDialogIsOpen) {
    auto form = OpenVault();
    bool runningInDialog = true;
    ModalDriver driver({[&](QWidget* dialog) {
        runningInDialog = form->SecuTimer().IsRunning();
        clock_.advance(1h);
        static_cast<QDialog*>(dialog)->reject();
    }});
    form->Commands().Action(QStringLiteral("Options"))->trigger();
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_FALSE(runningInDialog);
    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);
    EXPECT_TRUE(form->SecuTimer().IsRunning());
}

// Follows one unsaved deletion through two saves. The lock writes it before the login dialog
// appears, and Cancel in that dialog closes the window, which saves again.
TEST_F(LockCycleTest, TheLockSavesFirstAndCancelEndsTheProgramAfterSavingAgain) {
    auto form = OpenVault();
    Select(*form, QStringLiteral("Mail"));
    boxes_.queueAnswer(QMessageBox::Yes);
    form->Commands().Action(QStringLiteral("Del"))->trigger();
    // A hit count of -1 asks match for every hit, so an empty result means that Mail is gone from
    // the whole tree.
    ASSERT_EQ(form->Model()
                  .match(form->Model().index(0, 0), Qt::DisplayRole, QStringLiteral("Mail"), -1,
                         Qt::MatchRecursive)
                  .size(),
              0);
    ASSERT_EQ(ReadDisk(DataFile(), kPassword).names.size(), 4u);  // not saved by the delete

    OnDisk whileLocked;
    ModalDriver driver({[&](QWidget* dialog) {
        // Read while the dialog is still up: three names at this moment can come only from a save
        // made before it was shown.
        whileLocked = ReadDisk(DataFile(), kPassword);
        QTest::mouseClick(static_cast<LoginForm*>(dialog)->CancelButton(), Qt::LeftButton);
    }});
    QTest::keyClick(form->Tree(), Qt::Key_F11);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(whileLocked.names, (std::vector<std::u16string>{u"Cards", u"Cards/Visa", u"Web"}));

    // Cancel closed the window through its closing steps: saved once more, store closed.
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Store()->IsKeyed());
    EXPECT_EQ(ReadDisk(DataFile(), kPassword).names, whileLocked.names);
    // The backup is refreshed at each save: it holds the lock's save, not the file before it.
    EXPECT_EQ(ReadDisk(Backup(), kPassword).names, whileLocked.names);
}

TEST_F(LockCycleTest, FourWrongPasswordsAtTheLockEndTheProgram) {
    // Three answers serve four guesses, because the fourth wrong password ends the program without
    // another message.
    for (int i = 0; i < 3; ++i) {
        boxes_.queueAnswer(QMessageBox::Ok);
    }
    auto form = OpenVault();
    ModalDriver driver({[](QWidget* dialog) {
        auto* login = qobject_cast<LoginForm*>(dialog);
        ASSERT_NE(login, nullptr);
        for (int i = 0; i < 4; ++i) {
            TypeInto(login->PasswordEntry(), u"guess");
            QTest::mouseClick(login->OkButton(), Qt::LeftButton);
        }
    }});
    clock_.advance(1min);
    EXPECT_EQ(driver.Pending(), 0u);
    ASSERT_EQ(boxes_.shown().size(), 3u);
    EXPECT_EQ(boxes_.shown()[2].text, kBadPwd);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(ReadDisk(DataFile(), kPassword).opens);
}

// The editor stays open while its contents are hidden, so its text is still there after the
// unlock. Both flags start as the opposite of what is expected, which makes the test fail if the
// step never runs.
TEST_F(LockCycleTest, TheLockHidesEveryOtherWindowOfTheProgramUntilUnlocked) {
    auto form = OpenVault();
    // A window left open beside the main one, such as an editor showing a PIN.
    QDialog editor(form.get());
    auto* pin = new QLineEdit(QStringLiteral("1234"), &editor);
    editor.show();
    bool pinShown = true;
    bool editorOpen = false;
    ModalDriver driver({[&](QWidget* dialog) {
        pinShown = pin->isVisible();
        editorOpen = editor.isVisible();
        Unlock(kPassword)(dialog);
    }});
    form->Commands().Action(QStringLiteral("Lock"))->trigger();
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_FALSE(pinShown);
    EXPECT_TRUE(editorOpen);
    EXPECT_TRUE(pin->isVisible());
    EXPECT_EQ(pin->text(), QStringLiteral("1234"));
}

// Answers the password dialog with the given current and new password.
ModalDriver::Step ChangeTo(const std::u16string& current, const std::u16string& fresh,
                           QString* keptCurrent = nullptr) {
    // Copies what it needs, with keptCurrent as a bare pointer, so the string it points to must
    // live longer than the driver.
    return [=](QWidget* dialog) {
        auto* form = qobject_cast<ChgPwdForm*>(dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->IsCreation());
        // Read before TypeInto clears the entry, so it tells what the dialog held when it came up.
        if (keptCurrent != nullptr) {
            *keptCurrent = form->CurrentEntry()->text();
        }
        TypeInto(form->CurrentEntry(), current);
        TypeInto(form->NewEntry(), fresh);
        TypeInto(form->ConfirmEntry(), fresh);
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    };
}

TEST_F(LockCycleTest, PasswordChangeReKeysTheVaultAndReachesTheFileAtTheNextSave) {
    auto form = OpenVault();
    Select(*form, QStringLiteral("Visa"));
    boxes_.queueAnswer(QMessageBox::Ok);
    QString keptCurrent;
    {
        // Two steps for one command: the wrong current password is refused with a message and the
        // dialog comes up again, where the second step notes the kept text before it types.
        ModalDriver driver(
            {ChangeTo(u"not it", u"New secret"), ChangeTo(kPassword, u"New secret", &keptCurrent)});
        form->Commands().Action(QStringLiteral("ChgPwd"))->trigger();
        EXPECT_EQ(driver.Pending(), 0u);
    }
    // The wrong current password was refused and the dialog came back with what was typed.
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text, kBadPwd);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(keptCurrent, QStringLiteral("not it"));
    EXPECT_FALSE(QApplication::overrideCursor());

    // The open vault works with the new key; the file still has the old password.
    const PasswordHash fresh = HashPassword(u"New secret");
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), form->Store()->GetPasswordHash().begin()));
    // Going to Cards and back fills the list and the note anew, so the text checked below was read
    // under the new key and is not left over from before the change.
    Select(*form, QStringLiteral("Cards"));
    Select(*form, QStringLiteral("Visa"));
    EXPECT_EQ(form->List()->item(1, 1)->text(), QStringLiteral("4111"));
    EXPECT_EQ(form->Note()->toPlainText(), QStringLiteral("Lost card hotline"));
    EXPECT_TRUE(ReadDisk(DataFile(), kPassword).opens);
    EXPECT_FALSE(ReadDisk(DataFile(), u"New secret").opens);

    // A lock now takes only the new password, and saves it.
    boxes_.queueAnswer(QMessageBox::Ok);
    {
        // One dialog takes both passwords in turn: the old one brings up the message queued above,
        // and the new one unlocks.
        ModalDriver driver({[](QWidget* dialog) {
            Unlock(kPassword)(dialog);
            Unlock(u"New secret")(dialog);
        }});
        clock_.advance(1min);
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_EQ(boxes_.shown().size(), 2u);
    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);
    // The window is still open here, so it was the lock that wrote the file under the new
    // password.
    EXPECT_FALSE(ReadDisk(DataFile(), kPassword).opens);
    form->close();

    const OnDisk reopened = ReadDisk(DataFile(), u"New secret");
    ASSERT_TRUE(reopened.opens);
    EXPECT_EQ(reopened.names,
              (std::vector<std::u16string>{u"Cards", u"Cards/Visa", u"Web", u"Web/Mail"}));
    // And the next start accepts the new password only.
    boxes_.clearShown();
    boxes_.queueAnswer(QMessageBox::Ok);
    configs_ = std::make_unique<Configs>(HivePath());
    // Built by hand, since OpenVault's single step enters one password and this start has to
    // refuse the old one first.
    MainForm next(MainFormServices{*configs_, boxes_, files_, clock_});
    ModalDriver driver({[](QWidget* dialog) {
        Unlock(kPassword)(dialog);
        Unlock(u"New secret")(dialog);
    }});
    EXPECT_TRUE(next.StartUp());
    EXPECT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(next.Tree()->CategoryCount(), 2);
    next.close();
}

// The right current password is typed before Cancel, so this is a change given up halfway and not
// one that would have been refused anyway.
TEST_F(LockCycleTest, CancelledPasswordChangeChangesNothing) {
    auto form = OpenVault();
    const PasswordHash before = form->Store()->GetPasswordHash();
    ModalDriver driver({[](QWidget* dialog) {
        auto* change = qobject_cast<ChgPwdForm*>(dialog);
        ASSERT_NE(change, nullptr);
        TypeInto(change->CurrentEntry(), kPassword);
        QTest::mouseClick(change->CancelButton(), Qt::LeftButton);
    }});
    form->Commands().Action(QStringLiteral("ChgPwd"))->trigger();
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(form->Store()->GetPasswordHash(), before);
    form->close();
    EXPECT_TRUE(ReadDisk(DataFile(), kPassword).opens);
}

// The three steps belong to three moments: Cancel in the first Options dialog, OK in the second,
// and the unlock that falls due 20 minutes later. Pending counts them down from 2 to 1 to 0.
TEST_F(LockCycleTest, OptionsOkAppliesAndSavesTheSettingsCancelLeavesThem) {
    auto form = OpenVault();
    Select(*form, QStringLiteral("Visa"));
    ModalDriver driver(
        {[](QWidget* dialog) {
             auto* options = qobject_cast<OptionForm*>(dialog);
             ASSERT_NE(options, nullptr);
             // Clicks near the left edge, where a check box has its indicator. Without a position
             // the click goes to the middle of the widget, which may lie beyond the label and
             // miss.
             QTest::mouseClick(options->HidePasswordBox(), Qt::LeftButton, {}, QPoint(4, 4));
             QTest::mouseClick(options->CancelButton(), Qt::LeftButton);
         },
         [&form](QWidget* dialog) {
             auto* options = qobject_cast<OptionForm*>(dialog);
             ASSERT_NE(options, nullptr);
             EXPECT_EQ(options->parentWidget(), form.get());
             QTest::mouseClick(options->HidePasswordBox(), Qt::LeftButton, {}, QPoint(4, 4));
             options->LockTimeList()->setCurrentIndex(
                 options->LockTimeList()->findText(QStringLiteral("20")));
             QTest::mouseClick(options->OkButton(), Qt::LeftButton);
         },
         Unlock(kPassword)});
    form->Commands().Action(QStringLiteral("Options"))->trigger();
    EXPECT_EQ(driver.Pending(), 2u);
    EXPECT_TRUE(form->IsHidingPasswords());
    EXPECT_TRUE(StoredSettings().IsHidePassword());

    form->Commands().Action(QStringLiteral("Options"))->trigger();
    EXPECT_EQ(driver.Pending(), 1u);
    EXPECT_FALSE(form->IsHidingPasswords());
    // The list is not refilled at once.
    EXPECT_EQ(form->List()->item(2, 1)->text(), QString(16, QChar(0x25CF)));
    const Configs saved = StoredSettings();
    EXPECT_FALSE(saved.IsHidePassword());
    EXPECT_EQ(saved.GetLockTime(), 1200000);

    // The new time applies to the window that is already open: one millisecond short of 20 minutes
    // nothing happens, and the next one locks.
    clock_.advance(20min - 1ms);
    EXPECT_EQ(driver.Pending(), 1u);
    clock_.advance(1ms);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_TRUE(driver.Unexpected().isEmpty());
}

TEST_F(LockCycleTest, TheClipboardTimeIsAnOptionAndZeroKeepsACopyUntilTheExit) {
    // Timed locking is off so that the two hours below do not bring up a login dialog.
    StoreSetting("TimedLock", QStringLiteral("0"));
    auto form = OpenVault();
    int shownSeconds = -1;
    QString zeroShows;
    ModalDriver driver({[&](QWidget* dialog) {
        auto* options = qobject_cast<OptionForm*>(dialog);
        ASSERT_NE(options, nullptr);
        shownSeconds = options->ClipboardTimeBox()->value();
        options->ClipboardTimeBox()->setValue(0);
        zeroShows = options->ClipboardTimeBox()->text();
        QTest::mouseClick(options->OkButton(), Qt::LeftButton);
    }});
    form->Commands().Action(QStringLiteral("Options"))->trigger();
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(shownSeconds, 30);
    EXPECT_EQ(zeroShows, QStringLiteral("Never"));
    EXPECT_EQ(StoredSettings().GetClipboardTime(), 0);

    Select(*form, QStringLiteral("Visa"));
    form->List()->selectRow(1);
    form->Commands().Action(QStringLiteral("CopyValue"))->trigger();
    // Far beyond the 30 seconds the option started with. With zero chosen the copy stays, and
    // closing the window is what clears it.
    clock_.advance(2h);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4111"));
    form->close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(LockCycleTest, OptionsCanTurnTimedLockingOff) {
    auto form = OpenVault();
    ModalDriver driver({[](QWidget* dialog) {
        auto* options = qobject_cast<OptionForm*>(dialog);
        ASSERT_NE(options, nullptr);
        QTest::mouseClick(options->TimedLockBox(), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(options->OkButton(), Qt::LeftButton);
    }});
    form->Commands().Action(QStringLiteral("Options"))->trigger();
    clock_.advance(2h);
    EXPECT_EQ(driver.Pending(), 0u);
    // The driver holds no unlock step, so a lock during the two hours would bring up a dialog that
    // Pending could not tell of.
    EXPECT_TRUE(driver.Unexpected().isEmpty());
    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);
    EXPECT_FALSE(StoredSettings().IsTimedLock());
}

TEST_F(LockCycleTest, AboutShowsTheVersionAndItsLinkOpensTheConfiguredAddress) {
    StoreSetting("WebsiteUrl", QStringLiteral("https://maker.example/"));
    auto form = OpenVault();
    QString version;
    ModalDriver driver({[&](QWidget* dialog) {
        auto* about = qobject_cast<AboutDlg*>(dialog);
        ASSERT_NE(about, nullptr);
        version = about->VersionLabel()->text();
        QTest::mouseClick(about->Link(), Qt::LeftButton, {}, about->Link()->rect().center());
        QTest::mouseClick(about->OkButton(), Qt::LeftButton);
    }});
    form->Commands().Action(QStringLiteral("About"))->trigger();
    EXPECT_EQ(driver.Pending(), 0u);
    // Any text will do, so a new version number does not break the test.
    EXPECT_FALSE(version.isEmpty());
    ASSERT_EQ(web_.opened.size(), 1u);
    EXPECT_EQ(web_.opened[0].toString(), QStringLiteral("https://maker.example/"));
}

}  // namespace
