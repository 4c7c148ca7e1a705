// The protected format in the main window: new vaults, the offer to protect an old one, the
// lock that lets go of the keys and the password change.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "WindowFixture.h"
#include "desktop/ui/ChgPwdForm.h"
#include "desktop/ui/ChooseFileForm.h"
#include "platform/DataFileWatcher.h"
#include "vault/BinaryIo.h"
#include "vault/SafeSave.h"

using namespace cofrix;
using namespace cofrix::desktop;
using namespace cofrix::desktop::test;
using cofrix::test::PlainCategory;
using cofrix::test::PlainItem;

namespace {

// Two categories of one item each, so the tests can spell out the whole tree they expect: Bank
// with Visa, Web with Mail. Visa's first field is filled in because the lock test reads it back
// from row 1.
std::vector<PlainCategory> Standard() {
    PlainItem visa;
    visa.description = u"Visa";
    visa.info[0] = u"4111 1111";
    PlainItem mail;
    mail.description = u"Mail";
    return {{u"Bank", 1, {visa}}, {u"Web", 2, {mail}}};
}

// Reads the leading 32-bit integer, which can be read as it stands in the old and the protected
// format alike, so a file's format is checked without its password.
std::int32_t VersionOf(const std::filesystem::path& file) {
    const Bytes bytes = cofrix::test::ReadFile(file);
    BinaryReader in(bytes);
    return in.ReadInt32();
}

// The envelope's salt, new at each password change.
Bytes SaltOf(const std::filesystem::path& file) {
    // Copies the sixteen bytes at offsets 28 to 43. The iterators are not range-checked, so the
    // file has to hold at least 44 bytes.
    const Bytes bytes = cofrix::test::ReadFile(file);
    return Bytes(bytes.begin() + 28, bytes.begin() + 44);
}

// Loads the file through a store of its own, with no window, and returns how the load ended. The
// password goes in through the CheckPassword handler, and for a protected vault a wrong one comes
// back as AuthenticationFailed.
LoadResult TryOpen(const std::filesystem::path& file, const std::u16string& password) {
    RecordedStoreErrors errors;
    DataStore store(file, errors);
    store.CheckPassword.Add(
        [&password](DataStore&, CheckPasswordEventArgs& e) { e.Key = e.Request.Unlock(password); });
    return store.Load();
}

const QString kOfferText = QStringLiteral(
    "This vault is kept in an old format: anyone with a copy of this file can read it without "
    "the password.");

class ProtectionTest : public WindowFixture {
protected:
    // The refusal is stored with this path as its value name, so the path has to be made absolute
    // before it is looked up or deleted.
    QString AbsoluteDataPath() const {
        return QFileInfo(QString::fromStdString(DataFile().string())).absoluteFilePath();
    }
    // Takes back the refusal every window test starts with.
    void AllowOffer() {
        // A missing key just means nothing has been refused yet. The flush has to come before a
        // window is started on the hive, or the refusal would still be found there.
        platform::Registry hive(HivePath());
        if (auto key = hive.openKey(QStringLiteral("Software\\Cofrix\\NoProtectOffer"))) {
            key->deleteValue(AbsoluteDataPath());
        }
        ASSERT_TRUE(hive.flush());
    }
    // Reads the hive through a new Configs rather than configs_, so the answer is what was stored
    // for the next start and not what the running window remembers.
    bool OfferDeclined() {
        Configs stored(HivePath());
        return stored.IsProtectOfferDeclined(AbsoluteDataPath());
    }

    // Writes the vault in the protected format, as a protection would.
    void WriteProtected(const std::vector<PlainCategory>& categories) {
        // Clears what an earlier case left, writes an unprotected vault, then has a store read it
        // back and protect it with its own tree. A failed ASSERT in here leaves this helper, not
        // the test that called it.
        std::filesystem::remove(DataFile());
        cofrix::test::WriteDesktopVault(DataFile(), kPassword, categories);
        const auto vault = ReadBack(DataFile());
        std::error_code error;
        ASSERT_TRUE(vault->store->Protect(vault->tree,
                                          VaultKey::Create(kPassword, KdfParams{1, 8}, error)));
        ASSERT_EQ(VersionOf(DataFile()), kProtectedVersion);
    }

    // Starts a window on the vault already on disk.
    std::unique_ptr<MainForm> Start(std::initializer_list<ModalDriver::Step> steps) {
        // The driver has to exist before StartUp, since the modal dialogs run inside that call and
        // block it until they are answered. A step still pending afterwards means an expected
        // dialog never came up.
        configs_ = std::make_unique<Configs>(HivePath());
        auto form = std::make_unique<MainForm>(MainFormServices{*configs_, boxes_, files_, clock_});
        ModalDriver driver(steps);
        EXPECT_TRUE(form->StartUp());
        EXPECT_EQ(driver.Pending(), 0u);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Lets the test clock run the window's one-second timers (the watcher's settle time, the
    // retry of a merge that had to wait) until `done`.
    bool SettleUntil(const std::function<bool()>& done) {
        // The predicate is called again and again, with events processed in between, for up to
        // five real seconds. Real file notifications can therefore arrive between the steps of
        // simulated time.
        return QTest::qWaitFor(
            [&] {
                for (platform::ManualTimer* timer : clock_.timers()) {
                    // The clock moves only while a one-second timer is waiting, and once per call:
                    // all these timers share it, so going on with the loop could skip several
                    // seconds before `done` is looked at.
                    if (timer->isActive() && timer->interval() == std::chrono::seconds(1)) {
                        clock_.advance(std::chrono::seconds(1));
                        break;
                    }
                }
                return done();
            },
            5000);
    }
    // Counts reports that arrive after the spy is connected, so it has to be called before the
    // events of the change are processed. It returns false when the window has no watcher or no
    // report comes in time.
    bool WatcherReports(const MainForm& form) {
        auto* watcher = form.findChild<platform::DataFileWatcher*>();
        if (watcher == nullptr) {
            return false;
        }
        QSignalSpy reports(watcher, &platform::DataFileWatcher::changed);
        return SettleUntil([&] { return !reports.isEmpty(); });
    }
};

TEST_F(ProtectionTest, ANewVaultIsProtectedAndOpensWithItsPasswordOnly) {
    // Queued ahead of Start, because the click on the create button happens while StartUp is still
    // running.
    files_.queueFile(QString::fromStdString(DataFile().string()));
    auto form = Start({[](QWidget* dialog) {
                           auto* chooser = qobject_cast<ChooseFileForm*>(dialog);
                           ASSERT_NE(chooser, nullptr);
                           QTest::mouseClick(chooser->CreateButton(), Qt::LeftButton);
                       },
                       [](QWidget* dialog) {
                           auto* create = qobject_cast<ChgPwdForm*>(dialog);
                           ASSERT_NE(create, nullptr);
                           QTest::keyClicks(create->NewEntry(), QStringLiteral("brand new"));
                           QTest::keyClicks(create->ConfirmEntry(), QStringLiteral("brand new"));
                           QTest::mouseClick(create->OkButton(), Qt::LeftButton);
                       }});
    EXPECT_TRUE(form->Store()->IsProtected());
    // Gives an offer posted for after start-up the chance to appear, so that the empty list of
    // boxes below really shows that none was made.
    QCoreApplication::processEvents();
    form->close();
    ASSERT_EQ(VersionOf(DataFile()), kProtectedVersion);
    EXPECT_TRUE(boxes_.shown().empty());

    // The next start: a wrong password is refused as before, the right one opens it, and a
    // protected vault is offered nothing.
    boxes_.queueAnswer(QMessageBox::Ok);
    // One step makes both attempts, since a wrong password leaves the same dialog open. The entry
    // is cleared in between because typed keys would be added to the refused password.
    auto next = Start({[](QWidget* dialog) {
        UnlockWith(u"brand old")(dialog);
        auto* login = qobject_cast<LoginForm*>(dialog);
        EXPECT_EQ(login->FailedAttempts(), 1);
        login->PasswordEntry()->clear();
        UnlockWith(u"brand new")(dialog);
    }});
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              QStringLiteral("Password is not correct. Please make sure Cap Lock is not on."));
    EXPECT_EQ(Lines(*next), std::vector<QString>{QStringLiteral("General")});
    EXPECT_TRUE(next->Store()->IsProtected());
    next->close();
    EXPECT_EQ(TryOpen(DataFile(), u"brand old"), LoadResult::AuthenticationFailed);
}

// Each case starts from a fresh old-format vault, answers the offer and checks file, window and
// stored refusal. The order of the cases matters: the last one must be the lasting refusal, as the
// restart after the loop uses the file and hive it leaves.
TEST_F(ProtectionTest, AnOldFormatVaultIsOfferedProtectionOnce) {
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool doNotAsk;
        std::int32_t version;  // of the file and its backup afterwards
    };
    const Case cases[] = {
        {"protect it", QMessageBox::Yes, false, kProtectedVersion},
        {"not now", QMessageBox::No, false, kCurrentVersion},
        {"not now, never again", QMessageBox::No, true, kCurrentVersion},
    };
    for (const Case& c : cases) {
        // The first case leaves a protected file and backup, and a stored refusal would silence
        // the offer, so all three are removed before the next window opens.
        std::filesystem::remove(DataFile());
        std::filesystem::remove(BackupPathFor(DataFile()));
        AllowOffer();
        boxes_.clearShown();
        boxes_.queueAnswer(c.answer, c.doNotAsk);
        if (c.answer == QMessageBox::Yes) {
            boxes_.queueAnswer(QMessageBox::Ok);  // what was done
        }
        auto form = Open(Standard());
        const std::vector<QString> shownLines = Lines(*form);
        // Asked once the window is up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.pendingAnswers() == 0; })) << c.name;
        ASSERT_GE(boxes_.shown().size(), 1u) << c.name;
        const platform::MessageBoxRequest& offer = boxes_.shown()[0];
        EXPECT_EQ(offer.text, kOfferText) << c.name;
        EXPECT_EQ(offer.checkBoxText, QStringLiteral("Do not ask again for this file")) << c.name;
        EXPECT_EQ(offer.buttonTexts, (std::vector<std::pair<QMessageBox::StandardButton, QString>>{
                                         {QMessageBox::Yes, QStringLiteral("Protect it")},
                                         {QMessageBox::No, QStringLiteral("Not now")}}))
            << c.name;
        // Accepting gives two boxes, the offer and the report, where declining gives one. The
        // backup is checked as well, because one left in the old format could still be read
        // without the password.
        if (c.answer == QMessageBox::Yes) {
            ASSERT_EQ(boxes_.shown().size(), 2u) << c.name;
            EXPECT_TRUE(boxes_.shown()[1].text.contains(
                QStringLiteral("The vault and its backup are now protected")))
                << c.name;
            EXPECT_TRUE(
                boxes_.shown()[1].text.contains(QStringLiteral("still hold the old format")))
                << c.name;
            EXPECT_EQ(VersionOf(BackupPathFor(DataFile())), kProtectedVersion) << c.name;
            EXPECT_EQ(ReadBack(BackupPathFor(DataFile()))->Lines(), ReadBack(DataFile())->Lines())
                << c.name;
        }
        EXPECT_EQ(VersionOf(DataFile()), c.version) << c.name;
        EXPECT_EQ(form->Store()->IsProtected(), c.version == kProtectedVersion) << c.name;
        // The content is as it was, in the window and in the file.
        EXPECT_EQ(Lines(*form), shownLines) << c.name;
        EXPECT_EQ(ReadBack(DataFile())->Lines(),
                  (std::vector<std::u16string>{u"Bank", u"  Visa", u"Web", u"  Mail"}))
            << c.name;
        // A plain "not now" must leave no trace in the hive; it holds for this run alone, as the
        // lock and unlock below show.
        EXPECT_EQ(OfferDeclined(), c.doNotAsk) << c.name;

        // A lock and an unlock in the same run do not ask again.
        {
            ModalDriver driver({UnlockWith(kPassword)});
            Trigger(*form, "Lock");
            EXPECT_EQ(driver.Pending(), 0u) << c.name;
        }
        EXPECT_EQ(boxes_.shown().size(), c.answer == QMessageBox::Yes ? 2u : 1u) << c.name;
        form->close();
    }

    // The file that is never to be asked about again is not, at the next start either.
    boxes_.clearShown();
    auto again = Start({UnlockWith(kPassword)});
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes_.shown().empty());
    // The file is still in the old format, so the silence comes from the stored refusal and not
    // from there being nothing to protect.
    EXPECT_EQ(VersionOf(DataFile()), kCurrentVersion);
    again->close();
}

TEST_F(ProtectionTest, TheLockLetsGoOfTheKeysAndTheUnlockMergesWhatCameMeanwhile) {
    WriteProtected(Standard());
    auto form = Start({UnlockWith(kPassword)});
    ASSERT_TRUE(form->Store()->IsKeyed());
    // An expanded category and a selected item are the view state that has to survive both the
    // lock and the merge.
    form->Tree()->SetExpanded(Find(*form, QStringLiteral("Bank")), true);
    Select(*form, QStringLiteral("Visa"));
    boxes_.queueAnswer(QMessageBox::Ok);  // the wrong password
    // Both flags start at the value that fails the test, so a step that never runs cannot pass
    // unnoticed.
    bool keyedWhileLocked = true;
    bool changeReported = false;
    {
        ModalDriver driver({[&](QWidget* dialog) {
            keyedWhileLocked = form->Store()->IsKeyed();
            // Another device adds a category and renames the selected item's while the vault
            // is locked.
            const std::filesystem::path incoming = dir_ / ".incoming";
            // The other device's edit is made on a copy and renamed over the vault, so the watcher
            // sees one complete replacement and never a half-written file. The copy lies in the
            // same directory to keep the rename on one file system.
            std::filesystem::copy_file(DataFile(), incoming);
            {
                const auto other = ReadBack(incoming);
                other->tree.InsertCategory(u"Travel", 7);
                other->tree.CategoryAt(0).name = u"Money";
                ASSERT_TRUE(other->store->SaveData(other->tree));
            }
            std::filesystem::rename(incoming, DataFile());
            // Waits for the report while the dialog is still open, so the change is known before
            // the unlock and its merge has to wait for the keys.
            changeReported = WatcherReports(*form);
            UnlockWith(u"not it")(dialog);
            qobject_cast<LoginForm*>(dialog)->PasswordEntry()->clear();
            UnlockWith(kPassword)(dialog);
        }});
        Trigger(*form, "Lock");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_FALSE(keyedWhileLocked);
    EXPECT_TRUE(changeReported);
    // The one box is the wrong password's; the merge itself asks nothing.
    EXPECT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(form->CurrentState(), MainForm::State::Unlocked);
    EXPECT_TRUE(form->Store()->IsKeyed());
    ASSERT_TRUE(SettleUntil([&] { return Find(*form, QStringLiteral("Travel")).isValid(); }));
    // The item selected before the lock is still there after the merge, in its renamed
    // category: it stays selected.
    EXPECT_EQ(form->Tree()->SelectedNode(), Find(*form, QStringLiteral("Visa")));
    EXPECT_EQ(Find(*form, QStringLiteral("Visa")).parent(), Find(*form, QStringLiteral("Money")));
    EXPECT_TRUE(form->Tree()->IsExpanded(Find(*form, QStringLiteral("Money"))));
    EXPECT_EQ(Rows(*form).at(1).value, QStringLiteral("4111 1111"));
    form->close();
    EXPECT_EQ(VersionOf(DataFile()), kProtectedVersion);
    EXPECT_EQ(ReadBack(DataFile())->Lines(),
              (std::vector<std::u16string>{u"Money", u"  Visa", u"Travel", u"Web", u"  Mail"}));
}

TEST_F(ProtectionTest, APasswordChangeGivesANewSaltAndOnlyTheNewPasswordOpens) {
    WriteProtected(Standard());
    // Taken before the window starts, to compare with the salt after the change.
    const Bytes salt = SaltOf(DataFile());
    auto form = Start({UnlockWith(kPassword)});
    {
        ModalDriver driver({[](QWidget* dialog) {
            auto* change = qobject_cast<ChgPwdForm*>(dialog);
            ASSERT_NE(change, nullptr);
            QTest::keyClicks(change->CurrentEntry(), QString::fromStdU16String(kPassword));
            QTest::keyClicks(change->NewEntry(), QStringLiteral("New secret"));
            QTest::keyClicks(change->ConfirmEntry(), QStringLiteral("New secret"));
            QTest::mouseClick(change->OkButton(), Qt::LeftButton);
        }});
        Trigger(*form, "ChgPwd");
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_TRUE(form->Store()->IsProtected());
    // A null pointer here means that no wait cursor was left behind by the password change.
    EXPECT_FALSE(QApplication::overrideCursor());
    form->close();
    EXPECT_EQ(VersionOf(DataFile()), kProtectedVersion);
    EXPECT_NE(SaltOf(DataFile()), salt);
    EXPECT_EQ(TryOpen(DataFile(), kPassword), LoadResult::AuthenticationFailed);
    EXPECT_EQ(ReadBack(DataFile(), u"New secret")->Lines(),
              (std::vector<std::u16string>{u"Bank", u"  Visa", u"Web", u"  Mail"}));
}

// One bit is flipped in each case. Offset 200 lies in the body, so the password is still asked
// for; offset 4 comes right after the four version bytes, so the version still reads as protected
// but the header is refused.
TEST_F(ProtectionTest, AFileThatDoesNotAuthenticateIsNeverShownAndTheRunIsReadOnly) {
    struct Case {
        const char* name;
        std::size_t flipped;  // the byte changed
        bool asksPassword;    // a refused header is refused before any password
    };
    const Case cases[] = {
        {"changed body", 200, true},
        {"other magic", 4, false},
    };
    for (const Case& c : cases) {
        WriteProtected(Standard());
        // With the backup gone, the damaged file is the only copy left beside the vault's path.
        std::filesystem::remove(BackupPathFor(DataFile()));
        Bytes bytes = cofrix::test::ReadFile(DataFile());
        bytes.at(c.flipped) ^= 0x01;
        cofrix::test::WriteFile(DataFile(), bytes);
        boxes_.clearShown();
        boxes_.queueAnswer(QMessageBox::Ok);
        configs_ = std::make_unique<Configs>(HivePath());
        MainForm form(MainFormServices{*configs_, boxes_, files_, clock_});
        ModalDriver driver;
        if (c.asksPassword) {
            // No step is added for the refused header, so a login dialog there would be listed as
            // unexpected.
            driver.Then(UnlockWith(kPassword));
        }
        EXPECT_TRUE(form.StartUp()) << c.name;
        EXPECT_EQ(driver.Pending(), 0u) << c.name;
        EXPECT_TRUE(driver.Unexpected().isEmpty()) << c.name;
        ASSERT_EQ(boxes_.shown().size(), 1u) << c.name;
        EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Critical) << c.name;
        EXPECT_TRUE(form.IsReadOnly()) << c.name;
        EXPECT_EQ(form.Tree()->CategoryCount(), 0) << c.name;
        form.close();
        // Compared with the damaged bytes, not the good ones: closing a read-only run must leave
        // the file exactly as it was found.
        EXPECT_EQ(cofrix::test::ReadFile(DataFile()), bytes) << c.name;
    }
}

}  // namespace
