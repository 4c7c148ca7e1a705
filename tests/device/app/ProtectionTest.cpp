/*
 * Drives the device program through its dialogs and checks how a protected vault is created,
 * offered, refused, locked and given a new password. Dialog steps and message box answers are
 * queued before the call that needs them, because the dialogs run inside Open() or RunCommand().
 * Where a test inspects the saved file, it does so from outside the program: by version, salt or
 * raw bytes, or by decrypting the contents through a separate store in ReadBack.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceAppFixture.h"
#include "device/app/DetailPane.h"
#include "device/shell/DeviceStrings.h"
#include "vault/Vault.h"
#include "vault/VaultKey.h"

namespace cofrix::device {
namespace {

namespace fs = std::filesystem;
using cofrix::test::ClickButton;
using cofrix::test::PlainItem;
using cofrix::test::ReadFile;
using cofrix::test::TypeInto;
using test::DeviceAppFixture;

// The first-start test compares a new file's header with these parameters, so the program under
// test has to derive its key with the same ones.
constexpr KdfParams kFastKdf{1, 8};
constexpr std::size_t kSaltAt = 28;
constexpr std::size_t kSaltLen = 16;

using Contents = std::map<std::u16string, std::vector<std::u16string>>;

// The version is the file's first four bytes, copied in the machine's own byte order. A file
// shorter than that yields 0.
std::int32_t VersionOf(const fs::path& file) {
    const Bytes bytes = ReadFile(file);
    std::int32_t version = 0;
    if (bytes.size() >= sizeof version) {
        std::memcpy(&version, bytes.data(), sizeof version);
    }
    return version;
}

// Copies bytes 28 to 43. The file must be at least 44 bytes long, since the length is not checked
// here.
Bytes SaltOf(const fs::path& file) {
    const Bytes bytes = ReadFile(file);
    return {bytes.begin() + kSaltAt, bytes.begin() + kSaltAt + kSaltLen};
}

// The categories and item names a file holds for the password, read as the handheld reads it;
// nothing when the password does not open it.
std::optional<Contents> ReadBack(const fs::path& file, std::u16string_view password) {
    DeviceStore store(file, file.parent_path() / "readback.bak");
    Vault tree;
    // Store calls return an error that tests true on failure, which is why a set result means
    // giving up here and why the tests use ASSERT_FALSE on them.
    if (store.OpenDataFile()) {
        return std::nullopt;
    }
    std::unique_ptr<VaultKey> key = store.UnlockRequest().Unlock(password);
    // The order matters: the key is moved into the store only if the password produced one, and
    // Load runs only once the store has taken it.
    if (!key || store.TakeKey(std::move(key)) || store.Load(tree)) {
        return std::nullopt;
    }
    Contents contents;
    for (int c = 0; c < tree.CategoryCount(); ++c) {
        // Indexing the map creates the entry even when the category has no items, so an empty
        // category still shows up in the result.
        auto& items = contents[tree.CategoryName(c)];
        for (int i = 0; i < tree.ItemCount(c); ++i) {
            items.push_back(store.DecryptString(tree.Item(c, i).desc.data(), kDescLen));
        }
    }
    return contents;
}

PlainItem Mail() {
    PlainItem item;
    item.description = u"Mail";
    // The second text is the one the lock test later decrypts through Info(2) and expects in the
    // pane's password line.
    item.info = {u"alice", u"s3cret", u"", u"", u"", u"", u""};
    item.type = 3;
    return item;
}

const Contents kContents{{u"Web", {u"Mail"}}};

// Protects the vault in the run's documents folder (and its backup) as the handheld does.
void ProtectVaultFile(const DeviceAppFixture& run) {
    // The vault is opened and loaded with the old kind of key first, because Protect needs the
    // loaded tree to write it again under the new key. A failed ASSERT in this helper ends only
    // the helper, not the calling test.
    DeviceStore store(run.documents.path());
    Vault tree;
    ASSERT_FALSE(store.OpenDataFile());
    ASSERT_FALSE(store.InitCrypto(u"pw"));
    ASSERT_FALSE(store.Load(tree));
    std::error_code error;
    ASSERT_FALSE(store.Protect(tree, VaultKey::Create(u"pw", kFastKdf, error)));
    ASSERT_EQ(VersionOf(run.DataFile()), kProtectedVersion);
}

class ProtectionTest : public ::testing::Test, public DeviceAppFixture {
protected:
    // Has to run before Open(), as it writes the vault in the old form and then converts it on
    // disk through a store of its own.
    void WriteProtectedVault() {
        WriteVault(u"pw", {{u"Web", 0, {Mail()}}});
        ProtectVaultFile(*this);
    }

    fs::path BackupFile() const { return documents / "CXData3.bak"; }
};

TEST_F(ProtectionTest, AFirstStartWritesAProtectedVaultThatOpensAgain) {
    driver.Then(ChooseFirstPassword(QStringLiteral("2580")));
    ASSERT_TRUE(Open());
    EXPECT_TRUE(frame->View()->Store().IsProtected());
    Close();
    frame.reset();

    EXPECT_EQ(VersionOf(DataFile()), kProtectedVersion);
    const VaultHeader header = VaultHeader::Read(ReadFile(DataFile()));
    EXPECT_EQ(header.Kdf(), kFastKdf);
    // A fresh vault is not quite empty: it holds the category General without items.
    EXPECT_EQ(ReadBack(DataFile(), u"2580"), (Contents{{u"General", {}}}));

    // And through the program, with no offer for a vault that is protected already.
    settings.noProtectOffer.clear();
    ASSERT_TRUE(OpenWith(QStringLiteral("2580")));
    // Seen() adds up over both starts: the password choice from the first and the unlock from the
    // second. An offer to protect would appear as a third name.
    EXPECT_EQ(driver.Seen(),
              (QStringList{QStringLiteral("ChgPwdDlg"), QStringLiteral("UnlockDlg")}));
    EXPECT_TRUE(Node("General").isValid());
}

// Each case opens the vault twice: once to answer the offer, then again to see whether the answer
// was remembered.
TEST(Protection, TheOfferOfAnOldVaultProtectsItDeclinesItOrIsNotAskedAgain) {
    struct Case {
        const char* name;
        const char* button;
        bool tick;
        bool protects;
    };
    const Case cases[] = {
        {"protect it", "protect", false, true},
        {"not now", "notNow", false, false},
        {"do not ask again", "notNow", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceAppFixture run;
        run.WriteVault(u"pw", {{u"Web", 0, {Mail()}}});
        // Gives the vault a backup in the old form, so that accepting the offer can be seen to
        // convert both files.
        fs::copy_file(run.DataFile(), run.documents / "CXData3.bak");
        const Bytes before = ReadFile(run.DataFile());
        run.settings.noProtectOffer.clear();
        // Only accepting brings up a message box, so an answer is queued for that case alone.
        if (c.protects) {
            run.boxes.queueAnswer(QMessageBox::Ok);
        }
        QRect offerAt;
        QString sentence;
        run.driver.Then(DeviceAppFixture::EnterPassword(QStringLiteral("pw")));
        // The step captures locals by reference, which works because it runs inside the Open()
        // below, while they are still alive.
        run.driver.Then([&](QWidget* dialog) {
            offerAt = dialog->geometry();
            sentence = dialog->findChild<QLabel*>(QStringLiteral("offer"))->text();
            dialog->findChild<QCheckBox*>(QStringLiteral("doNotAsk"))->setChecked(c.tick);
            ClickButton(dialog, QString::fromLatin1(c.button));
        });
        ASSERT_TRUE(run.Open());
        EXPECT_EQ(run.driver.Seen(),
                  (QStringList{QStringLiteral("UnlockDlg"), QStringLiteral("ProtectOfferDlg")}));
        EXPECT_EQ(offerAt, run.frame->geometry());
        EXPECT_TRUE(sentence.contains(QStringLiteral("anyone with a copy of this file")));
        EXPECT_EQ(run.frame->View()->Store().IsProtected(), c.protects);
        if (c.protects) {
            ASSERT_EQ(run.boxes.shown().size(), 1u);
            EXPECT_EQ(run.boxes.shown()[0].text, texts::VaultProtected());
            for (const fs::path& file : {run.DataFile(), run.documents / "CXData3.bak"}) {
                EXPECT_EQ(VersionOf(file), kProtectedVersion) << file;
                EXPECT_EQ(ReadBack(file, u"pw"), kContents) << file;
            }
        } else {
            EXPECT_TRUE(run.boxes.shown().empty());
            // Declining must leave the file the same byte for byte, not merely readable.
            EXPECT_EQ(ReadFile(run.DataFile()), before);
        }
        run.Close();
        run.frame.reset();

        // Remembered in the settings hive; the next run asks again unless told not to.
        DeviceSettings stored;
        stored.LoadSettings();
        EXPECT_EQ(stored.noProtectOffer.contains(run.DataFileSetting()), c.tick);
        // Handing the stored list to the next start mimics a restart that reads the settings back.
        run.settings.noProtectOffer = stored.noProtectOffer;
        run.driver.Then(DeviceAppFixture::EnterPassword(QStringLiteral("pw")));
        if (!c.protects && !c.tick) {
            run.driver.Then([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("notNow")); });
        }
        ASSERT_TRUE(run.Open());
        // The count covers both starts. Declining without the tick gives 2, one offer per start;
        // protecting or ticking the box gives 1, from the first start only.
        EXPECT_EQ(run.driver.Seen().count(QStringLiteral("ProtectOfferDlg")),
                  (!c.protects && !c.tick) ? 2 : 1);
        run.Close();
    }
}

TEST_F(ProtectionTest, AWrongPasswordOnAProtectedVaultCountsAsATry) {
    WriteProtectedVault();
    boxes.queueAnswer(QMessageBox::Ok);
    // Differs from the right password only in case, so this also shows that case counts.
    driver.Then(EnterPassword(QStringLiteral("PW")));
    driver.Then(EnterPassword(QStringLiteral("pw")));
    ASSERT_TRUE(Open());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, LoadDeviceString(ids::kWrongPassword));
    EXPECT_TRUE(frame->View()->Store().IsProtected());
    EXPECT_TRUE(Node("Web", "Mail").isValid());
}

TEST_F(ProtectionTest, AProtectedFileThatDoesNotAuthenticateShowsWhyAndNothingOfIt) {
    WriteProtectedVault();
    // With the backup gone, the altered data file is the only copy of the vault in the folder.
    fs::remove(BackupFile());
    Bytes content = ReadFile(DataFile());
    // Flips a single bit 20 bytes before the end. The salt and derivation settings near the start
    // stay intact, so the program still gets as far as asking for the password.
    content[content.size() - 20] ^= 0x01;
    cofrix::test::WriteFile(DataFile(), content);
    boxes.queueAnswer(QMessageBox::Ok);
    driver.Then(EnterPassword(QStringLiteral("pw")));
    // Opening still succeeds here: the program stays up with a read-only, empty view instead of
    // closing.
    ASSERT_TRUE(Open());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("changed or damaged")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(frame->View()->IsReadOnly());
    EXPECT_EQ(Model().rowCount(), 0);
    Close();
    frame.reset();
    // Closing must not save the empty view over the damaged file, which would destroy what is left
    // of it.
    EXPECT_EQ(ReadFile(DataFile()), content);
}

TEST_F(ProtectionTest, AProtectedHeaderAskingForTooMuchIsRefusedBeforeAnyPrompt) {
    WriteProtectedVault();
    Bytes content = ReadFile(DataFile());
    constexpr std::size_t kMemoryAt = 20;
    // Sets bytes 20 to 23 to 0xff, so the four-byte field reads 4294967295 in either byte order.
    std::fill_n(content.begin() + kMemoryAt, 4, 0xff);
    cofrix::test::WriteFile(DataFile(), content);
    boxes.queueAnswer(QMessageBox::Ok);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(Closed());
    // No dialog at all may have run, so the refusal rests on the header alone, before a password
    // is asked for or a key derived.
    EXPECT_TRUE(driver.Seen().isEmpty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("outside the safe range")))
        << boxes.shown()[0].text.toStdString();
    frame.reset();
    EXPECT_EQ(ReadFile(DataFile()), content);
}

// Locks the program once with a save that works and once with one that fails. The keys may be
// dropped only after a successful save; otherwise the unsaved data could no longer be encrypted.
// Either way the right password must bring back a keyed, readable store.
TEST(Protection, TheLockLetsGoOfTheKeysOnceSavedAndTheUnlockDerivesThemAgain) {
    for (const bool saveFails : {false, true}) {
        SCOPED_TRACE(saveFails);
        DeviceAppFixture run;
        run.settings.iLockTime = 60000;
        // Shows the password in clear in the pane, which the check of its second line relies on.
        run.settings.bHidePwd = 0;
        run.WriteVault(u"pw", {{u"Web", 0, {Mail()}}});
        ProtectVaultFile(run);
        ASSERT_TRUE(run.OpenWith(QStringLiteral("pw")));
        DeviceStore& store = run.frame->View()->Store();
        run.Tree().Select(run.Node("Web", "Mail"));
        if (saveFails) {
            // Something else took the data file's name: the lock's save fails.
            fs::remove(run.DataFile());
            // A directory under the data file's name keeps the store from writing a file there.
            fs::create_directory(run.DataFile());
            // Answers the message about the failed save; the answer queued next is for the wrong
            // password, so the order of the two matters.
            run.boxes.queueAnswer(QMessageBox::Ok);
        }
        // Stays empty if the prompt never runs, and an empty optional equals neither true nor
        // false, so the later comparison fails in that case too.
        std::optional<bool> keyedAtPrompt;
        run.boxes.queueAnswer(QMessageBox::Ok);  // the wrong password
        run.driver.Then([&](QWidget* dialog) {
            keyedAtPrompt = store.IsKeyed();
            if (!saveFails) {
                // Another device adds a category meanwhile, under the same keys.
                DeviceStore other(run.documents.path());
                Vault tree;
                ASSERT_FALSE(other.OpenDataFile());
                ASSERT_FALSE(other.InitCrypto(u"pw"));
                ASSERT_FALSE(other.Load(tree));
                tree.InsertCategory(u"Bank", 0);
                ASSERT_FALSE(other.SaveData(tree));
                // The watcher's settle time passes while locked.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&run] {
                        // The file change is noticed in real time, but the timer it starts runs on
                        // the manual clock. The test therefore waits for an active one-second
                        // timer to appear before moving the clock on.
                        for (platform::ManualTimer* timer : run.clock.timers()) {
                            if (timer->isActive() && timer->interval() == std::chrono::seconds(1)) {
                                return true;
                            }
                        }
                        return false;
                    },
                    5000));
                run.clock.advance(std::chrono::seconds(1));
                QCoreApplication::processEvents();
                // The change must not be merged while locked, even though the settle time is over.
                EXPECT_FALSE(run.Node("Bank").isValid());
            }
            DeviceAppFixture::EnterPassword(QStringLiteral("nope"))(dialog);
        });
        run.driver.Then(DeviceAppFixture::EnterPassword(QStringLiteral("pw")));
        // Both prompts run inside this command, so by the time it returns the wrong and then the
        // right password have been entered.
        run.RunCommand(Command::Lock);
        ASSERT_FALSE(run.frame->View()->IsLocked());
        EXPECT_EQ(keyedAtPrompt, saveFails);
        // Looks at the last box because the failing case has shown one about the save before it.
        EXPECT_EQ(run.boxes.shown().back().text, LoadDeviceString(ids::kWrongPassword));
        EXPECT_TRUE(store.IsKeyed());
        EXPECT_TRUE(store.IsProtected());
        const std::shared_ptr<DataItem> mail = run.Record(run.Node("Web", "Mail"));
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(run.Decrypt(mail->Info(2)->data(), kInfoLen), QStringLiteral("s3cret"));
        EXPECT_EQ(run.frame->View()->Pane()->Lines()[1], QStringLiteral("Password: s3cret"));
        if (!saveFails) {
            // What arrived while locked is merged once the keys are back.
            ASSERT_TRUE(QTest::qWaitFor([&run] { return run.Node("Bank").isValid(); }, 5000));
        }
        if (saveFails) {
            // Frees the name again so that closing can write the vault; the final read finds its
            // contents only if they survived the failed save in memory.
            fs::remove(run.DataFile());
        }
        run.Close();
        run.frame.reset();
        Contents expected = kContents;
        if (!saveFails) {
            // Indexing alone adds the category with no items, just as ReadBack reports it.
            expected[u"Bank"];
        }
        EXPECT_EQ(ReadBack(run.DataFile(), u"pw"), expected);
    }
}

// Reusing the old salt would go unnoticed by a test that only opened the vault with the new
// password, so the salt bytes are compared directly.
TEST_F(ProtectionTest, APasswordChangeOfAProtectedVaultTakesANewSalt) {
    WriteProtectedVault();
    const Bytes saltBefore = SaltOf(DataFile());
    ASSERT_TRUE(OpenWith(QStringLiteral("pw")));
    driver.Then([](QWidget* dialog) {
        // The first box takes the current password and the other two the new one, entered twice.
        TypeInto(dialog, QStringLiteral("box1003"), QStringLiteral("pw"));
        TypeInto(dialog, QStringLiteral("box1004"), QStringLiteral("n3w"));
        TypeInto(dialog, QStringLiteral("box1006"), QStringLiteral("n3w"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    RunCommand(Command::ChangePassword);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(frame->View()->Store().IsProtected());
    Close();
    frame.reset();

    EXPECT_EQ(VersionOf(DataFile()), kProtectedVersion);
    EXPECT_NE(SaltOf(DataFile()), saltBefore);
    EXPECT_EQ(ReadBack(DataFile(), u"n3w"), kContents);
    // The old password must no longer open the file.
    EXPECT_EQ(ReadBack(DataFile(), u"pw"), std::nullopt);
}

}  // namespace
}  // namespace cofrix::device
