/*
 * Drives the change-password dialog through real modal runs and checks what it accepts, refuses
 * and keeps. A test queues steps on a ModalDriver before it calls exec or RunUntilKey; a step
 * receives the open dialog, finds boxes by object name, types and clicks a button that ends the
 * run. Most findings are copied into locals of the test, since visibility and focus can only be
 * read while the dialog is open, and are checked once the run has returned. Message boxes go to a
 * ScriptedMessageBoxes, which answers from a queue and records each request for comparison.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

#include <gtest/gtest.h>

#include "device/dialogs/ChgPwdDlg.h"
#include "device/shell/DeviceStrings.h"
#include "platform/MessageBoxes.h"
#include "support/ModalDriver.h"
#include "vault/VaultKey.h"

namespace cofrix::device {
namespace {

using test::ClickButton;
using test::ModalDriver;
using test::TypeInto;

const QString kBlank = QStringLiteral("Blank password is not allowed. Please enter a password.");
const QString kMismatch = QStringLiteral(
    "The confirmation password does not match your new password.  Please re-enter your new "
    "password.");

// Gives null when no line edit has that object name. The callers use the result unchecked, so a
// renamed box crashes the test instead of failing an expectation.
QLineEdit* Box(QWidget* dialog, const char* name) {
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}

TEST(ChgPwdDlg, RefusesABlankOrMismatchedNewPasswordAndStaysOpen) {
    struct Case {
        const char* newText;
        const char* confirmText;
        QString message;  // empty: accepted
    };
    // The mismatch rows differ in one respect each: "Secret" against "secret" only in case,
    // "secret" against "secre" only in length. So the comparison has to be exact.
    const Case cases[] = {
        {"", "abc", kBlank},  // the blank check comes first
        {"", "", kBlank},         {"Secret", "secret", kMismatch}, {"secret", "secre", kMismatch},
        {"secret", "secret", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.newText) + " / " + c.confirmText);
        platform::ScriptedMessageBoxes boxes;
        // The accepted row shows no message and leaves this answer unused; the other rows use it
        // up.
        boxes.queueAnswer(QMessageBox::Ok);
        // A fresh dialog for each row matters, because a dialog that is run again still holds the
        // text typed before.
        ChgPwdDlg dialog(boxes);
        ModalDriver driver;
        bool stayedOpen = false;
        bool focusOnNew = false;
        QString keptConfirm;
        driver.Then([&](QWidget* d) {
            TypeInto(d, QStringLiteral("box1003"), QStringLiteral("old"));
            TypeInto(d, QStringLiteral("box1004"), QString::fromLatin1(c.newText));
            TypeInto(d, QStringLiteral("box1006"), QString::fromLatin1(c.confirmText));
            ClickButton(d, QStringLiteral("ok"));
            // The refusal message is answered by the script, so control is back here after the
            // click. A dialog still visible at this point has refused the input.
            stayedOpen = d->isVisible();
            if (stayedOpen) {
                focusOnNew = d->focusWidget() == Box(d, "box1004");
                keptConfirm = Box(d, "box1006")->text();
                // A refused dialog is still running, and without this click exec would not return.
                ClickButton(d, QStringLiteral("cancel"));
            }
        });
        const int result = dialog.exec(nullptr);
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_FALSE(stayedOpen);
            EXPECT_TRUE(boxes.shown().empty());
            EXPECT_EQ(dialog.NewPassword(), u"secret");
            EXPECT_EQ(dialog.CurrentPassword(), u"old");
        } else {
            // Rejected stems from the Cancel click in the step. The refusal itself ends nothing,
            // which is what stayedOpen shows.
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_TRUE(stayedOpen);
            EXPECT_TRUE(focusOnNew);
            EXPECT_EQ(keptConfirm, QString::fromLatin1(c.confirmText));
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0],
                      (platform::MessageBoxRequest{QStringLiteral("Cofrix"), c.message,
                                                   QMessageBox::Warning, QMessageBox::Ok,
                                                   QMessageBox::NoButton}));
        }
    }
}

TEST(ChgPwdDlg, FirstPasswordModeGreysCurrentAndNeedsOnlyNewAndConfirm) {
    platform::ScriptedMessageBoxes boxes;
    ChgPwdDlg dialog(boxes);
    dialog.SetFirstPassword(true);
    ModalDriver driver;
    // These three flags start at the opposite of the expected value, so a step that never ran
    // would fail the checks below.
    bool currentEnabled = true;
    bool labelEnabled = true;
    bool currentVisible = false;
    QString typedIntoCurrent;
    driver.Then([&](QWidget* d) {
        currentEnabled = Box(d, "box1003")->isEnabled();
        labelEnabled = d->findChild<QLabel*>(QStringLiteral("label1005"))->isEnabled();
        currentVisible = Box(d, "box1003")->isVisible();
        // Keys sent to the disabled box must leave it empty, which is checked after the run.
        TypeInto(d, QStringLiteral("box1003"), QStringLiteral("ignored"));
        typedIntoCurrent = Box(d, "box1003")->text();
        TypeInto(d, QStringLiteral("box1004"), QStringLiteral("first"));
        TypeInto(d, QStringLiteral("box1006"), QStringLiteral("first"));
        ClickButton(d, QStringLiteral("ok"));
    });
    EXPECT_EQ(dialog.exec(nullptr), QDialog::Accepted);
    EXPECT_FALSE(currentEnabled);
    EXPECT_FALSE(labelEnabled);
    EXPECT_TRUE(currentVisible);
    EXPECT_TRUE(typedIntoCurrent.isEmpty());
    EXPECT_EQ(dialog.NewPassword(), u"first");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(ChgPwdDlg, ReopeningShowsWhatWasTypedAndEveryBoxTakesSixteenCharacters) {
    platform::ScriptedMessageBoxes boxes;
    ChgPwdDlg dialog(boxes);
    ModalDriver driver;
    QString current;
    QString newText;
    QString confirm;
    // First run: the 22 characters typed into box1003 are cut to 16, so "wrong-current-password"
    // is kept as "wrong-current-pa".
    driver.Then([](QWidget* d) {
        TypeInto(d, QStringLiteral("box1003"), QStringLiteral("wrong-current-password"));
        TypeInto(d, QStringLiteral("box1004"), QStringLiteral("n3w"));
        TypeInto(d, QStringLiteral("box1006"), QStringLiteral("n3w"));
        ClickButton(d, QStringLiteral("ok"));
    });
    // Second run on the same dialog object: nothing is typed, so whatever the boxes show has
    // survived from the first run.
    driver.Then([&](QWidget* d) {
        current = Box(d, "box1003")->text();
        newText = Box(d, "box1004")->text();
        confirm = Box(d, "box1006")->text();
        ClickButton(d, QStringLiteral("cancel"));
    });
    ASSERT_EQ(dialog.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(dialog.CurrentPassword(), u"wrong-current-pa");
    EXPECT_EQ(dialog.exec(nullptr), QDialog::Rejected);
    EXPECT_EQ(current, QStringLiteral("wrong-current-pa"));
    EXPECT_EQ(newText, QStringLiteral("n3w"));
    EXPECT_EQ(confirm, QStringLiteral("n3w"));
    for (const char* name : {"box1003", "box1004", "box1006"}) {
        EXPECT_EQ(Box(&dialog, name)->maxLength(), 16);
        EXPECT_EQ(Box(&dialog, name)->echoMode(), QLineEdit::Password);
    }
}

TEST(ChgPwdDlg, RunUntilKeyTellsEachTryWithoutKeysAndEndsWithKeysOrACancel) {
    // The cheapest derivation a reader accepts: the test derives several times.
    constexpr KdfParams kCheap{kMinIterations, kMinMemoryKiB};
    // Wraps a 64-byte dummy image with the key and reads the header back, which gives the request
    // that a file protected by this key would raise. Unlocking that request proves that a password
    // belongs to the key.
    const auto protectedRequest = [](const VaultKey& key) {
        return KeyRequest{VaultHeader::Read(key.WrapImage(Bytes(64, 0x5a))), std::nullopt};
    };
    std::error_code error;
    const std::unique_ptr<VaultKey> current = VaultKey::Create(u"pw", kCheap, error);
    ASSERT_NE(current, nullptr);

    platform::ScriptedMessageBoxes boxes;
    boxes.queueAnswer(QMessageBox::Ok);
    ChgPwdDlg dialog(boxes);
    // Until SetKeyMaking has been called there is nothing to check the current password against,
    // and RunUntilKey throws instead of opening the dialog.
    EXPECT_THROW((void)dialog.RunUntilKey(nullptr), std::logic_error);
    dialog.SetKeyMaking(protectedRequest(*current), kCheap);
    // Builds a step for one try. The text is captured by value because the step runs long after
    // the temporary string passed in here is gone.
    const auto enter = [](const QString& currentText) {
        return [currentText](QWidget* d) {
            // Reopened, the boxes show what was typed before.
            for (const char* name : {"box1003", "box1004", "box1006"}) {
                Box(d, name)->clear();
            }
            TypeInto(d, QStringLiteral("box1003"), currentText);
            TypeInto(d, QStringLiteral("box1004"), QStringLiteral("n3w"));
            TypeInto(d, QStringLiteral("box1006"), QStringLiteral("n3w"));
            ClickButton(d, QStringLiteral("ok"));
        };
    };
    // The first RunUntilKey uses up two steps, the wrong password and then "pw". The third step is
    // left for the second call.
    ModalDriver driver{enter(QStringLiteral("wrong")), enter(QStringLiteral("pw")),
                       [](QWidget* d) { ClickButton(d, QStringLiteral("cancel")); }};

    const std::unique_ptr<VaultKey> made = dialog.RunUntilKey(nullptr);
    ASSERT_NE(made, nullptr);
    // The new key must open with the new password, not with "pw", so the request is made from the
    // header of the new key.
    EXPECT_NE(protectedRequest(*made).Unlock(u"n3w"), nullptr);
    // One message for two tries: the wrong password is reported and the dialog comes back, while
    // the right one adds nothing.
    EXPECT_EQ(boxes.shown(), (std::vector<platform::MessageBoxRequest>{
                                 {QStringLiteral("Cofrix"), LoadDeviceString(ids::kWrongPassword),
                                  QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton}}));

    // A cancel ends the loop with a null key and without another message.
    EXPECT_EQ(dialog.RunUntilKey(nullptr), nullptr);
    EXPECT_EQ(boxes.shown().size(), 1u);
    // No step left over means the dialog opened three times in all, twice for the first call and
    // once for the second.
    EXPECT_EQ(driver.Pending(), 0u);
}

}  // namespace
}  // namespace cofrix::device
