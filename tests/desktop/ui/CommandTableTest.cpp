/*
 * Exercises the table that ties command keys to handlers, first by itself and then inside the main
 * form. Triggering an action only emits Triggered with the key; the handler runs when the owner
 * calls Run, which answers false for an unknown key. A missing handler, a repeated key or the
 * placing of an unknown key throws std::logic_error.
 */
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

#include "WindowFixture.h"
#include "desktop/ui/CommandTable.h"

using namespace cofrix::desktop;
using namespace cofrix::desktop::test;

namespace {

TEST(CommandTableTest, RunsAKeysHandlerAndRefusesAKeyNotInTheTable) {
    QWidget owner;
    CommandTable table(&owner);
    QStringList ran;
    table.Add({"Lock", "Lock", [&] { ran.append(QStringLiteral("Lock")); }});
    QSignalSpy triggered(&table, &CommandTable::Triggered);

    table.Action(QStringLiteral("Lock"))->trigger();
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toString(), QStringLiteral("Lock"));
    EXPECT_TRUE(ran.isEmpty());  // the owner decides when the handler runs

    EXPECT_TRUE(table.Run(QStringLiteral("Lock")));
    EXPECT_FALSE(table.Run(QStringLiteral("Unlock")));
    EXPECT_EQ(ran, QStringList{"Lock"});
}

TEST(CommandTableTest, AKeyWithoutAHandlerTwiceOrOnlyPlacedIsAFault) {
    QWidget owner;
    CommandTable table(&owner);
    table.Add({"Cut", "Cu&t", [] {}});
    EXPECT_THROW(table.Add({"Paste", "&Paste", {}}), std::logic_error);
    EXPECT_THROW(table.Add({"Cut", "Cut again", [] {}}), std::logic_error);
    QMenu menu;
    // Paste is still unknown here because its Add threw above, so one bad key in the list is
    // enough to fail the call.
    EXPECT_THROW(table.Place(&menu, {"Cut", "Paste"}), std::logic_error);
    QToolBar bar;
    EXPECT_THROW(table.Place(&bar, {"Pste"}), std::logic_error);
    EXPECT_EQ(table.Keys(), QStringList{"Cut"});
}

class MainFormCommandsTest : public WindowFixture {};

TEST_F(MainFormCommandsTest, EveryCommandHasAHandlerAndAnUnknownKeyRunsNothing) {
    auto form = Open({{u"Web", 7, {}}});
    ASSERT_FALSE(form->Commands().Keys().isEmpty());
    for (const QString& key : form->Commands().Keys()) {
        EXPECT_TRUE(form->Commands().Handles(key)) << key.toStdString();
    }

    auto* status = form->statusBar()->findChild<QLabel*>(QStringLiteral("ReadyPanel"));
    ASSERT_NE(status, nullptr);
    // The text serves as a probe: an unknown key must leave "Saved" standing, while a command that
    // runs puts "Ready" in its place.
    status->setText(QStringLiteral("Saved"));
    EXPECT_FALSE(form->Dispatch(QStringLiteral("ExpandEverything")));
    EXPECT_EQ(status->text(), QStringLiteral("Saved"));
    EXPECT_TRUE(form->Dispatch(QStringLiteral("ExpandAll")));
    EXPECT_EQ(status->text(), QStringLiteral("Ready"));
}

}  // namespace
