/*
 * Types numbers into a ClampingSpinBox key by key and checks it in two stages. While typing, the
 * text stays as entered and TypedValue and typedValueChanged already give the clamped number;
 * Enter then makes the value and the text that number too.
 */
#include "platform/ClampingSpinBox.h"

#include <QTest>

#include <gtest/gtest.h>

namespace cofrix::platform {
namespace {

TEST(ClampingSpinBoxTest, ATypedNumberOutOfRangeBecomesTheNearestBound) {
    struct Case {
        const char* typed;
        int shownWhileTyping;  // TypedValue before editing ends
        int value;             // once Enter is pressed
    };
    const Case cases[] = {
        {"40", 32, 32}, {"999", 32, 32}, {"2", 4, 4}, {"0", 4, 4}, {"12", 12, 12}, {"32", 32, 32},
    };
    for (const Case& c : cases) {
        ClampingSpinBox box;
        box.setRange(4, 32);
        box.setValue(16);
        // Selecting the old 16 makes the first key replace it; otherwise the digits would be added
        // to it.
        box.selectAll();
        // Lies outside the range, so a signal that never came cannot pass for a reported value.
        int told = -1;
        QObject::connect(&box, &ClampingSpinBox::typedValueChanged, [&told](int v) { told = v; });
        QTest::keyClicks(&box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.text(), QString::fromLatin1(c.typed)) << c.typed;
        EXPECT_EQ(box.TypedValue(), c.shownWhileTyping) << c.typed;
        EXPECT_EQ(told, c.shownWhileTyping) << c.typed;
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.value(), c.value) << c.typed;
        EXPECT_EQ(box.text(), QString::number(c.value)) << c.typed;
    }
}

TEST(ClampingSpinBoxTest, LettersAreStillRefused) {
    ClampingSpinBox box;
    box.setRange(4, 32);
    box.setValue(16);
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("2x"));
    EXPECT_EQ(box.text(), QStringLiteral("2"));
    // The refused letter leaves "2", which is below the minimum and so counts as 4.
    EXPECT_EQ(box.TypedValue(), 4);
}

}  // namespace
}  // namespace cofrix::platform
