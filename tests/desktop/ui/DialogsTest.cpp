#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "desktop/ui/ChgPwdForm.h"
#include "desktop/ui/ChooseFileForm.h"
#include "desktop/ui/KeyWork.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/PasswordBox.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "vault/FieldCipher.h"
#include "vault/VaultFormat.h"

using namespace cofrix;
using namespace cofrix::desktop;
using platform::ScriptedFileDialogs;
using platform::ScriptedMessageBoxes;

namespace {

// Differs from QDialog::Rejected (0) and QDialog::Accepted (1), so a result shows whether the
// dialog closed itself or had to be closed.
constexpr int kStillOpen = -1;

// Runs the dialog modally while `interact` drives it; a dialog the interaction left open is
// closed with kStillOpen.
int RunModal(QDialog& dialog, const std::function<void()>& interact) {
    // The zero timer fires only once exec() below is processing events, so the interaction finds
    // the dialog already shown. It must be set before exec(), which blocks until the dialog
    // closes. That blocking also keeps the locals captured by reference in the tests alive.
    QTimer::singleShot(0, &dialog, [&dialog, interact] {
        interact();
        // A dialog that closed itself already has its result, and a second done() would overwrite
        // it with -1. One still open has to be closed here, or exec() would not return.
        if (dialog.isVisible()) {
            dialog.done(kStillOpen);
        }
    });
    return dialog.exec();
}

// Clears first so that repeated calls replace the text instead of appending to it. An empty text
// sends no keys and leaves the box empty.
void Type(PasswordBox* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
}

void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives the block that the 350 requests carry: the password's hash, copied byte for byte.
Bytes HashOf(std::u16string_view password) {
    const PasswordHash hash = HashPassword(password);
    return Bytes(hash.begin(), hash.end());
}

// Builds the block for the 300 requests: the check word in UTF-16LE, encrypted in place under the
// password. Padding comes after the encryption, so the filler bytes stay plain zeros up to
// kCheckBlockLen.
Bytes CheckBlockOf(std::u16string_view password) {
    Bytes block = ToUtf16Le(kCheckWord);
    FieldCipher(password).Crypt(block);
    block.resize(kCheckBlockLen, 0);
    return block;
}

KeyRequest RequestFor(std::int32_t version, Bytes block) {
    KeyRequest request;
    request.header.version = version;
    request.header.block = std::move(block);
    return request;
}

// The header of a protected file of that password, with derivations that take a millisecond.
KeyRequest ProtectedRequest(std::u16string_view password) {
    std::error_code error;
    const auto key = VaultKey::Create(password, KdfParams{1, 8}, error);
    EXPECT_TRUE(key) << error.message();
    KeyRequest request;
    // The 64 bytes are filler: only the header read back from the wrapped image goes into the
    // request, and the key itself is dropped.
    request.header = VaultHeader::Read(key->WrapImage(Bytes(64, 7)));
    return request;
}

// Counts exact matches of the whole text; captions and icons are ignored.
std::size_t CountText(const ScriptedMessageBoxes& boxes, const QString& text) {
    std::size_t count = 0;
    for (const auto& box : boxes.shown()) {
        count += box.text == text ? 1 : 0;
    }
    return count;
}

// Compared as a whole string, so new wording in the dialog must be repeated here.
const QString kBadPwd =
    QStringLiteral("Password is not correct. Please make sure Cap Lock is not on.");

TEST(LoginForm, FourWrongPasswordsEndAsCancelledAfterThreeMessages) {
    ScriptedMessageBoxes boxes;
    // One answer for each expected message. The fourth failure closes the dialog without a
    // message, so it gets none.
    for (int i = 0; i < 3; ++i) {
        boxes.queueAnswer(QMessageBox::Ok);
    }
    LoginForm login(RequestFor(350, HashOf(u"right")), boxes);
    std::vector<QString> leftInBox;
    const int result = RunModal(login, [&] {
        for (int i = 0; i < 4; ++i) {
            Type(login.PasswordEntry(), QStringLiteral("wrong%1").arg(i));
            Click(login.OkButton());
            // Read right after each click. The last read comes after the dialog has closed, which
            // works because the form object outlives its exec().
            leftInBox.push_back(login.PasswordEntry()->text());
        }
    });
    // Rejected rather than kStillOpen proves that the fourth failure closed the dialog by itself.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(login.Key);
    EXPECT_EQ(login.FailedAttempts(), 4);
    ASSERT_EQ(boxes.shown().size(), 3u);
    for (const auto& box : boxes.shown()) {
        EXPECT_EQ(box.text, kBadPwd);
        EXPECT_EQ(box.caption, QStringLiteral("Desktop Cofrix"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    // After an announced failure the typed text stays for correcting.
    EXPECT_EQ(leftInBox[0], QStringLiteral("wrong0"));
}

TEST(LoginForm, AcceptsTheRightPasswordOfEachFileVersion) {
    struct Case {
        const char* name;
        KeyRequest request;
        QString typed;
        bool accepted;
    };
    // The near misses differ by little: "sesame 42" only in the case of one letter, "old-pas" and
    // "Sesame 4" by one missing character at the end. The empty password is a valid one here,
    // unlike in the creation mode of ChgPwdForm.
    const Case cases[] = {
        {"3.50 hash", RequestFor(350, HashOf(u"Sesame 42")), QStringLiteral("Sesame 42"), true},
        {"3.50 hash, other case", RequestFor(350, HashOf(u"Sesame 42")),
         QStringLiteral("sesame 42"), false},
        {"3.50 empty password", RequestFor(350, HashOf(u"")), QString(), true},
        {"3.00 check word", RequestFor(300, CheckBlockOf(u"old-pass")), QStringLiteral("old-pass"),
         true},
        {"3.00 wrong password", RequestFor(300, CheckBlockOf(u"old-pass")),
         QStringLiteral("old-pas"), false},
        {"protected", ProtectedRequest(u"Sesame 42"), QStringLiteral("Sesame 42"), true},
        {"protected, wrong password", ProtectedRequest(u"Sesame 42"), QStringLiteral("Sesame 4"),
         false},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        // Queued for every case, but used only by those that fail; the message count below tells
        // them apart.
        boxes.queueAnswer(QMessageBox::Ok);
        LoginForm login(c.request, boxes);
        const int result = RunModal(login, [&] {
            Type(login.PasswordEntry(), c.typed);
            Click(login.OkButton());
        });
        // A single wrong password leaves the login open for another try, so RunModal ends it with
        // -1.
        EXPECT_EQ(result, c.accepted ? QDialog::Accepted : kStillOpen) << c.name;
        // Stops the test on a mismatch, because the accepted branch dereferences the key.
        ASSERT_EQ(login.Key != nullptr, c.accepted) << c.name;
        if (c.accepted) {
            // Whatever the file version, the key must carry the same hash of the typed password.
            EXPECT_EQ(login.Key->Blocks().Hash(), HashPassword(c.typed.toStdU16String())) << c.name;
            EXPECT_EQ(login.Key->IsProtected(), c.request.header.IsProtected()) << c.name;
        }
        // Not kept unless asked for.
        EXPECT_TRUE(login.Pwd.empty()) << c.name;
        EXPECT_EQ(boxes.shown().size(), c.accepted ? 0u : 1u) << c.name;
        // The dialog is closed by now, so isVisible() would be false in any case; isHidden()
        // reports the label's own state.
        EXPECT_TRUE(login.StatusLine()->isHidden()) << c.name;
        EXPECT_TRUE(login.OkButton()->isEnabled()) << c.name;
    }
}

TEST(KeyWork, ShowsItIsWorkingWhileTheWindowsGoOnAndRunsOneDerivationAtATime) {
    QWidget window;
    auto* status = new QLabel(&window);
    auto* ok = new QPushButton(&window);
    status->hide();
    KeyWork work(*status, {ok});
    // Atomic because this thread and the worker both touch them: release is set here and polled
    // there, and derivations may be raised on either.
    std::atomic<bool> release = false;
    std::atomic<int> derivations = 0;
    bool shown = false;
    bool okDisabled = false;
    bool waitCursor = false;
    // Starts non-null, so a null afterwards can only come from the nested Run call. The flags
    // above start false for the same reason: a timer that never fired would fail the test.
    std::unique_ptr<VaultKey> second = std::make_unique<VaultKey>(HashPassword(u"not run"));
    // Runs on this thread while the first derivation is held on the worker.
    QTimer::singleShot(0, &window, [&] {
        shown = !status->isHidden() && status->text() == QStringLiteral("Checking...");
        okDisabled = !ok->isEnabled();
        waitCursor = QApplication::overrideCursor() != nullptr &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Asked for while the first derivation is still held, so it must return null without
        // calling its function. Otherwise derivations would reach 2.
        second = work.Run(QStringLiteral("Again"), [&] {
            ++derivations;
            return std::make_unique<VaultKey>(HashPassword(u"second"));
        });
        // Comes last, so everything above is observed while the worker is still busy. Only this
        // ends the worker's loop.
        release = true;
    });
    const auto key = work.Run(QStringLiteral("Checking..."), [&] {
        ++derivations;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::make_unique<VaultKey>(HashPassword(u"first"));
    });
    ASSERT_TRUE(key);
    // The refused second request must not disturb the result of the first.
    EXPECT_EQ(key->Blocks().Hash(), HashPassword(u"first"));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(okDisabled);
    EXPECT_TRUE(waitCursor);
    EXPECT_FALSE(second);
    EXPECT_EQ(derivations, 1);
    // All put back.
    EXPECT_TRUE(status->isHidden());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(work.IsRunning());
}

TEST(LoginForm, CancelEndsWithoutAPassword) {
    ScriptedMessageBoxes boxes;
    LoginForm login(RequestFor(350, HashOf(u"x")), boxes);
    const int result = RunModal(login, [&] {
        // This is the right password, so the null key below shows that Cancel wins over what was
        // typed.
        Type(login.PasswordEntry(), QStringLiteral("x"));
        Click(login.CancelButton());
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(login.Key);
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Desktop Cofrix"));
}

TEST(PasswordBox, TakesSixteenCharactersAndMasksEachWithABlackCircle) {
    PasswordBox box;
    box.show();
    // Seventeen letters, a to q; the box stops at sixteen, so the q is dropped.
    QTest::keyClicks(&box, QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(box.text(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(box.displayText(), QString(16, QChar(0x25CF)));
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("abc"));
    // Three characters give three circles: the mask follows the length of the text and is not a
    // fixed sixteen.
    EXPECT_EQ(box.displayText(), QString(3, QChar(0x25CF)));
}

TEST(ChgPwdForm, CreationModeOffersNoWayBackAndRefusesBlankAndMismatch) {
    ScriptedMessageBoxes boxes;
    // One answer each for the blank and the mismatch messages.
    boxes.queueAnswer(QMessageBox::Ok);
    boxes.queueAnswer(QMessageBox::Ok);
    ChgPwdForm form(true, boxes);
    EXPECT_FALSE(form.CancelButton()->isEnabled());
    EXPECT_FALSE(form.CurrentEntry()->isEnabled());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    const int result = RunModal(form, [&] {
        // Escape rejects a plain QDialog, so this form has to hold it back as well as disabling
        // Cancel and the close button.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        Click(form.OkButton());  // blank
        Type(form.NewEntry(), QStringLiteral("first"));
        // Differs from the new password only in case, which must already count as a mismatch.
        Type(form.ConfirmEntry(), QStringLiteral("First"));
        Click(form.OkButton());  // mismatch
        EXPECT_TRUE(form.isVisible());
        // Only the confirmation is retyped; the new password entered before the mismatch is still
        // in its box, as the accepted result shows.
        Type(form.ConfirmEntry(), QStringLiteral("first"));
        Click(form.OkButton());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(form.NewPwd, u"first");
    // After acceptance the password is left in NewPwd, not in the boxes.
    EXPECT_TRUE(form.NewEntry()->text().isEmpty());
    EXPECT_TRUE(form.ConfirmEntry()->text().isEmpty());
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Blank password is not allowed. Please enter a password."));
    EXPECT_EQ(boxes.shown()[1].text,
              QStringLiteral("The confirmation password does not match your new password.  "
                             "Please re-enter your new password."));
    EXPECT_EQ(boxes.shown()[1].icon, QMessageBox::Critical);
}

TEST(ChgPwdForm, ChangeModeRefillsTheBoxesWhenShownAgain) {
    ScriptedMessageBoxes boxes;
    ChgPwdForm form(false, boxes);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change Password..."));
    EXPECT_TRUE(form.CancelButton()->isEnabled());
    // The second run depends on this one having been accepted, hence the assertion.
    ASSERT_EQ(RunModal(form,
                       [&] {
                           Type(form.CurrentEntry(), QStringLiteral("old"));
                           Type(form.NewEntry(), QStringLiteral("new"));
                           Type(form.ConfirmEntry(), QStringLiteral("new"));
                           Click(form.OkButton());
                       }),
              QDialog::Accepted);
    EXPECT_EQ(form.CurPwd, u"old");
    EXPECT_EQ(form.NewPwd, u"new");

    QString current;
    QString fresh;
    QString confirm;
    const int again = RunModal(form, [&] {
        // Read before anything is typed in this run, so the texts were put there by the form
        // itself.
        current = form.CurrentEntry()->text();
        fresh = form.NewEntry()->text();
        confirm = form.ConfirmEntry()->text();
        Click(form.CancelButton());
    });
    EXPECT_EQ(again, QDialog::Rejected);
    EXPECT_EQ(current, QStringLiteral("old"));
    EXPECT_EQ(fresh, QStringLiteral("new"));
    EXPECT_EQ(confirm, QStringLiteral("new"));
    EXPECT_EQ(CountText(boxes, kBadPwd), 0u);
}

TEST(ChooseFileForm, EachButtonRunsItsFileDialogAndCloses) {
    struct Case {
        const char* name;
        bool create;
        // No value means the user cancels the file dialog.
        std::optional<QString> answer;
        QString filename;
        bool isNew;
        int result;
        // The default lets the first four rows leave it out, which stands for no file given.
        QString missing = {};  // a file given on the command line that is not there
    };
    // The folder of the missing file exists; the dialogs start there and propose its name.
    const QString folder = QDir::tempPath();
    const QString missing = folder + QStringLiteral("/Mistyped.pnd");
    const Case cases[] = {
        {"browse", false, QStringLiteral("/data/CXData3.pnd"), QStringLiteral("/data/CXData3.pnd"),
         false, QDialog::Accepted},
        {"create", true, QStringLiteral("/data/new.pnd"), QStringLiteral("/data/new.pnd"), true,
         QDialog::Accepted},
        {"browse cancelled", false, std::nullopt, QString(), false, QDialog::Rejected},
        {"create cancelled", true, std::nullopt, QString(), false, QDialog::Rejected},
        {"browse for a missing file", false, QStringLiteral("/data/CXData3.pnd"),
         QStringLiteral("/data/CXData3.pnd"), false, QDialog::Accepted, missing},
        {"create in place of a missing file", true, missing, missing, true, QDialog::Accepted,
         missing},
    };
    for (const Case& c : cases) {
        ScriptedFileDialogs files;
        c.answer ? files.queueFile(*c.answer) : files.queueCancel();
        ChooseFileForm chooser(files, c.missing);
        // Each expected result is Accepted or Rejected, never kStillOpen, so the chooser must
        // close even when its file dialog is cancelled.
        const int result = RunModal(
            chooser, [&] { Click(c.create ? chooser.CreateButton() : chooser.BrowseButton()); });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(chooser.Filename, c.filename) << c.name;
        EXPECT_EQ(chooser.bNew, c.isNew) << c.name;
        // Guards the [0] below and shows that one click opens one file dialog.
        ASSERT_EQ(files.requests().size(), 1u) << c.name;
        const auto& request = files.requests()[0];
        EXPECT_EQ(request.mode,
                  c.create ? platform::FileDialogMode::Save : platform::FileDialogMode::Open);
        EXPECT_EQ(request.defaultSuffix, QStringLiteral("pnd"));
        EXPECT_EQ(request.filter, QStringLiteral("Cofrix Data File (*.pnd)"));
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Locate Data File..."));
        const QString intro = chooser.IntroLabel()->text();
        if (c.missing.isEmpty()) {
            EXPECT_EQ(request.fileName, QStringLiteral("CXData3.pnd")) << c.name;
            EXPECT_TRUE(request.folder.isEmpty()) << c.name;
            EXPECT_TRUE(intro.startsWith(QStringLiteral("Unable to locate the Cofrix data file.")))
                << c.name;
        } else {
            // The missing path is split in two: its last part becomes the proposed name and the
            // rest the starting folder.
            EXPECT_EQ(request.fileName, QStringLiteral("Mistyped.pnd")) << c.name;
            EXPECT_EQ(request.folder, folder) << c.name;
            EXPECT_TRUE(intro.startsWith(QStringLiteral("The file %1 was not found.").arg(missing)))
                << c.name;
            EXPECT_TRUE(
                intro.contains(QStringLiteral("Locate another data file, or create a new vault.")))
                << c.name;
        }
    }
}

}  // namespace
