/*
 * Drives HelpWindow with a generated page and with pages from resources, and checks BringToFront
 * on plain widgets. showTopic takes a page name with an optional anchor, resolves it against the
 * help folder, and shows and restores the one window; for a missing page it returns false and
 * shows nothing. The later tests cover closing from the keyboard or button, and how the window
 * behaves beside a modal dialog.
 */
#include "platform/BringToFront.h"
#include "platform/HelpWindow.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace cofrix::platform {
namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile page(folder_ + QStringLiteral("/Cofrix.htm"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        QByteArray html = "<html><body><h1><a name=\"Main_Contents\">Contents</a></h1>";
        // The filler puts the later anchors far below the top of the page.
        for (int i = 0; i < 200; ++i) {
            html += "<p>filler</p>";
        }
        html += "<h2><a name=\"addnew\">Adding items</a></h2><h2><a name=\"options\">Options</a>";
        html += "</h2></body></html>";
        page.write(html);
    }

    test::TempDir dir_;
    // Reads dir_, so it has to be declared after it.
    const QString folder_ = QString::fromStdString(dir_.path().string());
};

TEST_F(HelpWindowTest, ShowsAPageAtItsAnchorAndReusesTheWindow) {
    QWidget owner;
    owner.show();
    HelpWindow help(folder_, QStringLiteral("Cofrix Help"), &owner);
    EXPECT_FALSE(help.isVisible());

    ASSERT_TRUE(help.showTopic(QStringLiteral("Cofrix.htm#addnew")));
    EXPECT_TRUE(help.isVisible());
    // It has an owner but must still be a window of its own, not a widget embedded in the owner.
    EXPECT_TRUE(help.isWindow());
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Cofrix Help"));
    QUrl expected = QUrl::fromLocalFile(folder_ + QStringLiteral("/Cofrix.htm"));
    expected.setFragment(QStringLiteral("addnew"));
    EXPECT_EQ(help.browser()->source(), expected);
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("Adding items")));

    // A minimised window still counts as visible in Qt, so showTopic has to restore it explicitly
    // for the user to see the new topic.
    help.showMinimized();
    ASSERT_TRUE(help.showTopic(QStringLiteral("Cofrix.htm#options")));
    EXPECT_FALSE(help.isMinimized());
    EXPECT_EQ(help.browser()->source().fragment(), QStringLiteral("options"));
}

TEST_F(HelpWindowTest, AMissingPageShowsNothing) {
    HelpWindow help(folder_, QStringLiteral("Cofrix Help"));
    EXPECT_FALSE(help.showTopic(QStringLiteral("Missing.htm#addnew")));
    EXPECT_FALSE(help.showTopic(QString()));
    EXPECT_FALSE(help.isVisible());
}

TEST_F(HelpWindowTest, ShowsPagesFromResources) {
    HelpWindow help(QStringLiteral(":/test-help"), QStringLiteral("Desktop Cofrix Help"));
    ASSERT_TRUE(help.showTopic(QStringLiteral("Overview.html")));
    // A folder given as ":/" has to become a "qrc:" URL; treated as a local file path, it would
    // not be found.
    EXPECT_EQ(help.browser()->source(), QUrl(QStringLiteral("qrc:/test-help/Overview.html")));
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("Pages shipped")));
}

TEST_F(HelpWindowTest, ClosesFromInside) {
    struct Way {
        const char* name;
        std::function<void(HelpWindow&)> close;
    };
    const Way ways[] = {
        {"button", [](HelpWindow& help) { QTest::mouseClick(help.closeButton(), Qt::LeftButton); }},
        {"Escape", [](HelpWindow& help) { QTest::keyClick(help.browser(), Qt::Key_Escape); }},
        {"Ctrl+W",
         [](HelpWindow& help) { QTest::keyClick(help.browser(), Qt::Key_W, Qt::ControlModifier); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HelpWindow help(folder_, QStringLiteral("Cofrix Help"));
        ASSERT_TRUE(help.showTopic(QStringLiteral("Cofrix.htm")));
        help.activateWindow();
        // Qt matches shortcuts against the active window, so keys sent before activation could be
        // lost and the Escape and Ctrl+W cases would fail at random.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
        way.close(help);
        EXPECT_FALSE(help.isVisible());
    }
}

TEST_F(HelpWindowTest, AskedForFromAModalDialogItStandsAboveIt) {
    QWidget owner;
    owner.show();
    HelpWindow help(folder_, QStringLiteral("Cofrix Help"), &owner);
    ASSERT_TRUE(help.showTopic(QStringLiteral("Cofrix.htm")));
    EXPECT_EQ(help.windowModality(), Qt::NonModal);

    // Declared after owner so that it is destroyed first; a Qt parent deletes the children it
    // still has, and this one is on the stack.
    QDialog dialog(&owner);
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    // A modal dialog blocks input to other windows, so an ordinary help window could be seen but
    // not used or closed. Asked for now, the help becomes modal itself.
    ASSERT_TRUE(help.showTopic(QStringLiteral("Cofrix.htm#addnew")));
    EXPECT_TRUE(help.isVisible());
    // The help takes the input until it is closed; then the dialog has it again.
    EXPECT_EQ(QApplication::activeModalWidget(), &help);
    help.close();
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    dialog.close();

    ASSERT_TRUE(help.showTopic(QStringLiteral("Cofrix.htm")));
    // With no dialog open the help is non-modal again; keeping the earlier modality would block
    // the owner.
    EXPECT_EQ(help.windowModality(), Qt::NonModal);
}

TEST(BringToFrontTest, RestoresAMinimisedWindowAndKeepsItMaximised) {
    QWidget window;
    window.showMaximized();
    // Adds the minimised flag to the maximised one. Restoring must clear just the first, whereas
    // showNormal would lose both.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(window.isMinimized());

    BringToFront(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isMaximized());

    QWidget hidden;
    // A window that was never shown is made visible too, so callers need not show it first.
    BringToFront(&hidden);
    EXPECT_TRUE(hidden.isVisible());
}

}  // namespace
}  // namespace cofrix::platform
