/*
 * Checks that a label too narrow for its text shows a shortened form ending in an ellipsis while
 * text() keeps the whole, and that the label yields space to a neighbour in a layout.
 */
#include <QHBoxLayout>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "device/controls/ElidedLabel.h"

namespace cofrix::device {
namespace {

TEST(ElidedLabel, ShowsWhatFitsAndEndsACutTextWithAnEllipsis) {
    struct Case {
        QString text;
        int width;
        bool cut;
    };
    const QString wide(32, u'W');
    // The last case starts with a character that takes two UTF-16 units, so cutting is also tried
    // on text where units and characters differ in number.
    for (const Case& c :
         {Case{QStringLiteral("Password:"), 200, false}, Case{wide, 200, true},
          Case{wide, 30, true}, Case{QStringLiteral("\U0001F511") + wide, 60, true}}) {
        SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.width));
        ElidedLabel label(c.text);
        label.resize(c.width, label.sizeHint().height());
        const QString shown = label.ShownText();
        EXPECT_EQ(label.text(), c.text);
        EXPECT_EQ(shown == c.text, !c.cut);
        EXPECT_EQ(shown.endsWith(u'\u2026'), c.cut);
        EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), c.width);
        EXPECT_FALSE(shown.isEmpty());
    }
}

TEST(ElidedLabel, GivesWayToTheBoxBesideIt) {
    QWidget row;
    auto* label = new ElidedLabel(QString(32, u'W'), &row);
    auto* box = new QLineEdit(&row);
    box->setMinimumWidth(100);
    auto* layout = new QHBoxLayout(&row);
    layout->addWidget(label);
    layout->addWidget(box, 1);
    // The label's full text is much wider than the row, so this holds only if its minimum width
    // does not follow the text.
    EXPECT_LT(layout->minimumSize().width(), 240);
    row.resize(240, 30);
    row.show();
    layout->activate();
    EXPECT_GE(box->width(), 100);
    EXPECT_LE(label->geometry().right(), box->x());
}

}  // namespace
}  // namespace cofrix::device
