/*
 * Enters text into a length-limited note box by keyboard, clipboard and input method, and checks
 * what is kept. The limit applies to the stored form, counted in UTF-16 units, where a line break
 * is CR LF and takes two. What does not fit is dropped from the entered text, never from the text
 * already there in these cases.
 */
#include "platform/NoteEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace cofrix::platform {
namespace {

enum class Way { Type, Paste, InputMethod };

// Brings `text` in at the box's cursor the way a user would.
void Enter(NoteEdit& box, Way way, const QString& text) {
    switch (way) {
        case Way::Type:
            QTest::keyClicks(&box, text);
            break;
        case Way::Paste:
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::InputMethod: {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(&box, &commit);
            break;
        }
    }
}

TEST(NoteEditTest, KeepsWhatFitsWithoutSplittingAPairOrTakingOldText) {
    const QString smile = QString::fromUtf16(u"\U0001F600");
    struct Case {
        const char* name;
        Way way;
        QString stored;  // before
        // Counted in document positions, where a break is one: 4 is the end of "ab\r\nc", though
        // that text stores five units.
        int cursor;
        QString entered;
        QString expected;  // as stored
    };
    // All rows use a limit of 8. In the second, six units leave room for two: X and half of the
    // pair. The half is dropped too, giving seven units.
    const Case cases[] = {
        {"typing stops at the limit", Way::Type, "abcdef", 6, "ghijk", "abcdefgh"},
        {"a pasted pair cut in half goes", Way::Paste, "abcdef", 3, "X" + smile + "Y", "abcXdef"},
        {"a pasted pair that fits stays", Way::Paste, "abcde", 5, smile + smile, "abcde" + smile},
        {"an input method's pair cut in half goes", Way::InputMethod, "abcdefg", 7, smile,
         "abcdefg"},
        {"a CR LF break takes two", Way::Paste, "ab\r\nc", 4, "\nxyz", "ab\r\nc\r\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEdit box(8);
        box.SetNote(c.stored);
        box.show();
        box.setFocus();
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(c.cursor);
        box.setTextCursor(cursor);
        Enter(box, c.way, c.entered);
        EXPECT_EQ(box.NoteText(), c.expected);
    }
}

TEST(NoteEditTest, TabMovesOnAndARaisedLimitTakesMore) {
    NoteEdit box(3);
    EXPECT_TRUE(box.tabChangesFocus());
    box.SetMaxLength(5);
    // Inserted by code rather than by a user's key, yet still cut: five of seven letters stay.
    box.insertPlainText(QStringLiteral("abcdefg"));
    EXPECT_EQ(box.NoteText(), QStringLiteral("abcde"));
}

}  // namespace
}  // namespace cofrix::platform
