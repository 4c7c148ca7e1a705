/*
 * Tests the unlock prompt and its on-screen keypad by tapping, typing and clicking as a user
 * would. The prompt tests queue steps on a ModalDriver, call exec(), and then read the outcome
 * from the UnlockDlg object, which outlives the run and can be opened again. One test gives the
 * prompt a real protected header, so that OK starts a key derivation which a timer watches from
 * the interface thread. The keypad tests need no dialog: they use a plain window to check which
 * box receives the keys, and compare the pixels of a drawn button.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "device/dialogs/GradientFill.h"
#include "device/dialogs/Keypad.h"
#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceStrings.h"
#include "support/ModalDriver.h"
#include "vault/Envelope.h"
#include "vault/VaultKey.h"

namespace cofrix::device {
namespace {

using test::ClickButton;
using test::ModalDriver;

QLineEdit* Box(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("box1002"));
}

void Tap(QWidget* dialog, int id) {
    ClickButton(dialog, QStringLiteral("key%1").arg(id));
}

// Taps one key per character. The text must hold digits only: digitValue() gives -1 for anything
// else, which would ask for the id just below kFirstDigit.
void TapDigits(QWidget* dialog, const QString& digits) {
    for (const QChar digit : digits) {
        Tap(dialog, Keypad::kFirstDigit + digit.digitValue());
    }
}

// Home moves the caret in front of 123, so the tapped 4 must give 4123; a keypad that always
// appended would give 1234.
TEST(UnlockDlg, TappedDigitsLandAtTheCaretMaskedAndOkHandsThemBack) {
    UnlockDlg prompt;
    ModalDriver driver;
    QString afterThree;
    QString afterFourth;
    QString shown;
    driver.Then([&](QWidget* dialog) {
        TapDigits(dialog, QStringLiteral("123"));
        afterThree = Box(dialog)->text();
        QTest::keyClick(Box(dialog), Qt::Key_Home);
        TapDigits(dialog, QStringLiteral("4"));
        afterFourth = Box(dialog)->text();
        // displayText() is what the box draws, while text() is the real content. The mask must
        // hide the 4 yet keep one character for each of the four typed.
        shown = Box(dialog)->displayText();
        ClickButton(dialog, QStringLiteral("ok"));
    });
    EXPECT_EQ(prompt.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(afterThree, QStringLiteral("123"));
    EXPECT_EQ(afterFourth, QStringLiteral("4123"));
    EXPECT_FALSE(shown.contains(u'4'));
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(prompt.Password(), u"4123");
    // The box lets go of the text once the prompt has closed.
    EXPECT_TRUE(prompt.PasswordBox()->text().isEmpty());
}

// Covers two runs of one prompt: the right password, watched while it is being checked, and then a
// wrong one. The watch timer shares the interface thread with the prompt, so its ticks during the
// check show that this thread is not blocked.
TEST(UnlockDlg, AProtectedPasswordIsCheckedOffTheInterfaceThreadOnceWhileItSaysSo) {
    // The derivation at its full cost, so that the check lasts long enough to be watched.
    std::error_code error;
    const std::unique_ptr<VaultKey> made = VaultKey::Create(u"pw", KdfParams{}, error);
    ASSERT_NE(made, nullptr);
    // The prompt needs just the header of a wrapped image; the 64 bytes of content are filler.
    const Bytes file = made->WrapImage(Bytes(64, 0x5a));
    UnlockDlg prompt;
    prompt.SetRequest({VaultHeader::Read(file), std::nullopt});

    struct Seen {
        QString said;
        bool okEnabled = true;
        int ticks = 0;
    };
    Seen seen;
    int closed = 0;
    QObject::connect(&prompt, &QDialog::finished, [&closed] { ++closed; });
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The timer is started before OK is clicked and is never stopped, so ticks outside a check
        // have to be skipped.
        if (!prompt.IsChecking()) {
            return;
        }
        // Timers run on while the worker derives: the screen keeps painting.
        if (++seen.ticks == 1) {
            // Taken on the first tick only, since ticks keeps counting through the second run as
            // well.
            seen.said = prompt.findChild<QLabel*>(QStringLiteral("prompt"))->text();
            seen.okEnabled = prompt.OkButton()->isEnabled();
            // A second OK starts nothing.
            prompt.accept();
        }
    });
    // Builds a step that enters a password and clicks OK. The box is cleared first because a
    // prompt that is opened again still holds the previous entry.
    const auto enter = [&watch](const QString& password) {
        return [&watch, password](QWidget* dialog) {
            Box(dialog)->clear();
            QTest::keyClicks(Box(dialog), password);
            watch.start();
            ClickButton(dialog, QStringLiteral("ok"));
        };
    };
    QString saidAgain;
    bool okAgain = false;
    ModalDriver driver{enter(QStringLiteral("pw")), [&](QWidget* dialog) {
                           // Label and button are read before the password goes in, so they show
                           // the state in which the prompt reopened.
                           saidAgain = prompt.findChild<QLabel*>(QStringLiteral("prompt"))->text();
                           okAgain = prompt.OkButton()->isEnabled();
                           // Differs from the right password in case alone, which must be enough
                           // to fail.
                           enter(QStringLiteral("PW"))(dialog);
                       }};

    EXPECT_EQ(prompt.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(seen.said, texts::CheckingPassword());
    EXPECT_FALSE(seen.okEnabled);
    // The first tick calls accept() itself, so a later one proves that the check was still running
    // and timers were still being served.
    EXPECT_GT(seen.ticks, 1);
    // Read before the second exec(), which would add to it. One means that the extra accept() did
    // not close the prompt a second time.
    EXPECT_EQ(closed, 1);
    const std::unique_ptr<VaultKey> key = prompt.TakeKey();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->IsProtected());
    // Opened again, the prompt says what it said before and takes OK; a wrong password
    // closes it without keys.
    EXPECT_EQ(prompt.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(saidAgain, texts::UnlockPrompt());
    EXPECT_TRUE(okAgain);
    // exec() returned Accepted for the wrong password too, so a caller must look at the key and
    // KeyError(), not at the dialog result.
    EXPECT_EQ(prompt.TakeKey(), nullptr);
    EXPECT_EQ(prompt.KeyError(), EnvelopeError::WrongPassword);
}

// Each case puts a text and a caret into the box, taps one key and compares the text. Backspace
// removes the character before the caret, so 123 with the caret at 1 becomes 23, and at 0 nothing
// happens. Clear empties the box wherever the caret is. A digit goes in at the caret or replaces
// the selection, and is dropped once the box holds sixteen characters.
TEST(UnlockDlg, KeypadEditsFollowTheBoxRules) {
    struct Case {
        const char16_t* before;
        int caret;  // -1: everything selected
        int key;
        const char* after;
    };
    const Case cases[] = {
        {u"", 0, Keypad::kFirstDigit + 7, "7"},
        {u"123", 0, Keypad::kBackspace, "123"},
        {u"123", 3, Keypad::kBackspace, "12"},
        {u"123", 1, Keypad::kBackspace, "23"},
        {u"1234", 2, Keypad::kClear, ""},
        {u"1234", 2, Keypad::kFirstDigit, "12034"},
        {u"1234", -1, Keypad::kFirstDigit + 5, "5"},
        {u"1234567890123456", 16, Keypad::kFirstDigit + 9, "1234567890123456"},
        {u"123456789012345", 15, Keypad::kFirstDigit + 9, "1234567890123459"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        UnlockDlg prompt;
        prompt.SetPassword(c.before);
        ModalDriver driver;
        QString after;
        bool focusInBox = false;
        driver.Then([&](QWidget* dialog) {
            QLineEdit* box = Box(dialog);
            if (c.caret < 0) {
                box->selectAll();
            } else {
                box->setCursorPosition(c.caret);
            }
            Tap(dialog, c.key);
            after = box->text();
            // Asked before the cancel button is clicked, so it tells whether the tapped key left
            // the focus in the box.
            focusInBox = dialog->focusWidget() == box;
            ClickButton(dialog, QStringLiteral("cancel"));
        });
        EXPECT_EQ(prompt.exec(nullptr), QDialog::Rejected);
        EXPECT_EQ(after, QString::fromUtf8(c.after));
        EXPECT_TRUE(focusInBox);
        // Cancel leaves the object's text alone.
        EXPECT_EQ(prompt.Password(), c.before);
    }
}

// Nineteen letters are typed and the first sixteen, a to p, are kept. The second run clears that
// entry and confirms with Return instead of a click.
TEST(UnlockDlg, TypedPasswordsStopAtSixteenCharactersAndOkOnAnEmptyBoxGivesAnEmptyPassword) {
    UnlockDlg prompt;
    ModalDriver driver;
    driver.Then([](QWidget* dialog) {
        QTest::keyClicks(Box(dialog), QStringLiteral("abcdefghijklmnopqrs"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    driver.Then([](QWidget* dialog) {
        Box(dialog)->clear();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    ASSERT_EQ(prompt.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(prompt.Password(), u"abcdefghijklmnop");
    ASSERT_EQ(prompt.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(prompt.Password(), u"");
}

// The tapped 0 must give 24680. That also shows that the prompt reopens with the caret at the end
// and nothing selected, as a selected entry would have been replaced by the 0.
TEST(UnlockDlg, ASecondRunOpensWithThePreviousEntryMasked) {
    UnlockDlg prompt;
    ModalDriver driver;
    QString secondRun;
    QString secondDisplay;
    driver.Then([](QWidget* dialog) {
        TapDigits(dialog, QStringLiteral("2468"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    driver.Then([&](QWidget* dialog) {
        secondRun = Box(dialog)->text();
        secondDisplay = Box(dialog)->displayText();
        TapDigits(dialog, QStringLiteral("0"));
        ClickButton(dialog, QStringLiteral("ok"));
    });
    ASSERT_EQ(prompt.exec(nullptr), QDialog::Accepted);
    ASSERT_EQ(prompt.exec(nullptr), QDialog::Accepted);
    EXPECT_EQ(secondRun, QStringLiteral("2468"));
    EXPECT_NE(secondDisplay, secondRun);
    EXPECT_EQ(prompt.Password(), u"24680");
}

TEST(Keypad, TypesIntoTheBoxThatLastTookTheFocus) {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* keypad = new Keypad(&window);
    // Both boxes are watched before the window is shown, so the keypad also learns of the focus
    // that showing the window gives to the first one.
    keypad->Watch(first);
    keypad->Watch(second);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(first);
    column->addWidget(second);
    column->addWidget(keypad);
    window.show();
    window.activateWindow();
    // Focus events reach the boxes only while the window is active, so the rest of the test
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The window gave its first box the focus.
    EXPECT_EQ(keypad->Target(), first);

    second->setFocus();
    QTest::mouseClick(keypad->Button(Keypad::kFirstDigit + 1), Qt::LeftButton);
    first->setFocus();
    QTest::mouseClick(keypad->Button(Keypad::kFirstDigit + 2), Qt::LeftButton);
    // Tapping a key does not take the focus away from the box.
    QTest::mouseClick(keypad->Button(Keypad::kFirstDigit + 3), Qt::LeftButton);
    EXPECT_EQ(second->text(), QStringLiteral("1"));
    EXPECT_EQ(first->text(), QStringLiteral("23"));
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// Watching a box does not make it the target; it has to take the focus first. The window is never
// shown here, so that cannot happen and both a digit and Clear must be ignored.
TEST(Keypad, DoesNothingBeforeAnyBoxHadTheFocus) {
    QWidget window;
    auto* box = new QLineEdit(&window);
    // Declared after its parent, so it is destroyed first and leaves the parent's child list;
    // otherwise the window would try to delete an object on the stack.
    Keypad keypad(&window);
    keypad.Watch(box);
    keypad.Press(Keypad::kFirstDigit + 1);
    keypad.Press(Keypad::kClear);
    EXPECT_EQ(keypad.Target(), nullptr);
    EXPECT_TRUE(box->text().isEmpty());
}

// Light edges on the left and top with dark ones on the right and bottom look raised, and swapping
// them looks sunken. At 40 by 24 the last pixel is 39, 23.
TEST(KeypadButton, DrawsRaisedEdgesOverAGradientAndSunkenOnesWhilePressed) {
    QWidget window;
    KeypadButton button(3001, QStringLiteral("1"), &window);
    button.resize(40, 24);
    const QImage up = button.grab().toImage();
    // Puts the button in its pressed state without a mouse; grab() draws it although the window is
    // not shown.
    button.setDown(true);
    const QImage down = button.grab().toImage();

    auto at = [](const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(at(up, 0, 0), KeypadButton::kLightEdge);
    EXPECT_EQ(at(up, 0, 22), KeypadButton::kLightEdge);
    EXPECT_EQ(at(up, 39, 0), KeypadButton::kDarkEdge);
    EXPECT_EQ(at(up, 39, 23), KeypadButton::kDarkEdge);
    EXPECT_EQ(at(up, 20, 23), KeypadButton::kDarkEdge);
    EXPECT_EQ(at(down, 0, 0), KeypadButton::kDarkEdge);
    EXPECT_EQ(at(down, 39, 23), KeypadButton::kLightEdge);
    // The face inside the edges is the gradient's.
    for (const GradientBand& band :
         GradientBands(QRect(1, 1, 38, 22), KeypadButton::kGradientTop,
                       KeypadButton::kGradientBottom, GradientDirection::Vertical)) {
        // The edges are one pixel wide, which leaves a face of 38 by 22 starting at 1, 1. The top
        // row of each band is sampled close to the left edge.
        EXPECT_EQ(at(up, 2, band.rect.top()), band.color);
    }
}

}  // namespace
}  // namespace cofrix::device
