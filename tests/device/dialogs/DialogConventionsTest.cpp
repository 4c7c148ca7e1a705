/*
 * Checks the look and behaviour that device dialogs share through DeviceDialog: size, header, menu
 * bar, font, Escape, help and font smoothing. The first test opens the two password dialogs over a
 * 240x320 frame, and Observe copies their state into an Observed while they are still open, so
 * that the checks can run after exec has returned. The second uses a small dialog of its own that
 * has no Cancel button. The last runs no dialog at all; it writes a registry file and reads the
 * resulting font from a plain widget.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

#include "device/dialogs/ChgPwdDlg.h"
#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceDialog.h"
#include "device/shell/DeviceFonts.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"
#include "support/ModalDriver.h"
#include "support/TempDir.h"

namespace cofrix::device {
namespace {

using test::ClickButton;
using test::ModalDriver;

// A dialog with only OK that offers help, like the item editor.
class HelpfulDialog : public DeviceDialog {
public:
    // The false leaves out the Cancel button, so CancelButton() gives null for this dialog.
    HelpfulDialog() : DeviceDialog(QStringLiteral("Cofrix"), false) {
        auto* column = new QVBoxLayout(Body());
        column->addWidget(new QLineEdit(Body()));
    }

protected:
    // The part after the # is what the help browser later reports as the fragment of its source.
    QString HelpTopic() const override { return QStringLiteral("Cofrix.htm#addnew"); }
};

// The application font's size, which the dialog font follows.
int DialogPixelHeight() {
    // The conversion takes tenths of a point, so the size is multiplied by ten and rounded: 8.25
    // points become 82.5 and then 83.
    const auto tenths = static_cast<int>(std::lround(QApplication::font().pointSizeF() * 10));
    return PointHeightToPixels(tenths, QGuiApplication::primaryScreen()->logicalDotsPerInchY());
}

struct Observed {
    QRect geometry;
    QString caption;
    bool captionBold = false;
    bool hasOk = false;
    bool hasCancel = false;
    bool menuBarAtBottom = false;
    QStringList wrongFonts;
};

Observed Observe(QWidget* dialog) {
    // The driver hands over a plain QWidget. The cast is unchecked, so Observe may only be given a
    // DeviceDialog.
    auto* device = static_cast<DeviceDialog*>(dialog);
    Observed seen;
    seen.geometry = dialog->geometry();
    seen.caption = device->CaptionLabel()->text();
    seen.captionBold = device->CaptionLabel()->font().bold();
    seen.hasOk = device->OkButton() != nullptr && device->OkButton()->isVisible();
    seen.hasCancel = device->CancelButton() != nullptr && device->CancelButton()->isVisible();
    // QRect::bottom() is the last row inside the rectangle, hence the height minus one: in a
    // dialog 320 high the bar must end at row 319.
    const QRect bar = device->MenuBar()->geometry();
    seen.menuBarAtBottom = device->MenuBar()->isVisible() && bar.bottom() == dialog->height() - 1 &&
                           bar.width() == dialog->width();
    // The search covers nested children too. The caption is passed over because it is bold on
    // purpose, and bold counts as a wrong font for the others.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (child == device->CaptionLabel()) {
            continue;
        }
        const QFont font = child->font();
        // pixelSize() is -1 for a font that was set in points, so a child that missed the dialog
        // font is caught even if it looks about the same size.
        if (font.pixelSize() != DialogPixelHeight() || font.bold() ||
            !font.family().startsWith(QStringLiteral("Tahoma"))) {
            seen.wrongFonts.append(child->metaObject()->className());
        }
    }
    return seen;
}

TEST(DialogConventions, PasswordDialogsCoverTheirOwnerWithHeaderMenuBarAndDialogFont) {
    QWidget frame;
    frame.setGeometry(0, 0, 240, 320);
    frame.show();
    platform::ScriptedMessageBoxes boxes;
    UnlockDlg unlock;
    ChgPwdDlg change(boxes);
    // The element type is spelled out because pointers to two different classes give the loop no
    // common type to deduce.
    for (DeviceDialog* dialog : std::initializer_list<DeviceDialog*>{&unlock, &change}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        ModalDriver driver;
        Observed seen;
        driver.Then([&](QWidget* d) {
            seen = Observe(d);
            ClickButton(d, QStringLiteral("cancel"));
        });
        EXPECT_EQ(dialog->exec(&frame), QDialog::Rejected);
        EXPECT_EQ(seen.geometry, frame.geometry());
        EXPECT_EQ(seen.caption, QStringLiteral("Cofrix"));
        EXPECT_TRUE(seen.captionBold);
        EXPECT_TRUE(seen.hasOk);
        EXPECT_TRUE(seen.hasCancel);
        EXPECT_TRUE(seen.menuBarAtBottom);
        EXPECT_TRUE(seen.wrongFonts.isEmpty()) << seen.wrongFonts.join(u' ').toStdString();
        // The dialog outlives its run without its owner holding it.
        EXPECT_EQ(dialog->parentWidget(), nullptr);
    }
}

TEST(DialogConventions, ADialogWithoutCancelClosesOnlyWithOkAndOpensItsHelpTopic) {
    HelpfulDialog dialog;
    ModalDriver driver;
    bool openAfterEscape = false;
    QString helpShown;
    driver.Then([&](QWidget* d) {
        // Escape comes first, while OK has not been pressed. Had it closed the dialog,
        // openAfterEscape would be false.
        QTest::keyClick(d, Qt::Key_Escape);
        openAfterEscape = d->isVisible();
        QTest::keyClick(d, Qt::Key_F1);
        // The help window is a window of its own and not a child of the dialog, so it is looked
        // for among the top-level widgets. It is closed here so that it does not outlast the test.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<platform::HelpWindow*>(window)) {
                helpShown = help->browser()->source().fragment();
                help->close();
            }
        }
        ClickButton(d, QStringLiteral("ok"));
    });
    EXPECT_EQ(dialog.exec(nullptr), QDialog::Accepted);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(dialog.CancelButton(), nullptr);
    EXPECT_EQ(helpShown, QStringLiteral("addnew"));
    // Without an owner the dialog takes a handheld's screen.
    EXPECT_EQ(dialog.size(), QSize(240, 320));
}

TEST(DialogConventions, DialogFontIsAntialiasedOnlyWithTheShellsClearTypeSwitch) {
    struct Case {
        bool writeKey;
        quint32 value;
        bool antialiased;
    };
    // Only the value 1 switches smoothing on. The row with 2 shows that not just any non-zero
    // number will do, and a missing key counts as off.
    for (const Case& c :
         {Case{false, 0, false}, Case{true, 0, false}, Case{true, 1, true}, Case{true, 2, false}}) {
        // A new directory for each row keeps a value written for an earlier row out of the next
        // one.
        test::TempDir dir;
        const QString hive = QString::fromStdString((dir / "device.ini").string());
        if (c.writeKey) {
            platform::Registry registry(hive);
            registry.createKey(QStringLiteral("Software\\Microsoft\\Shell"))
                ->writeNumber(QStringLiteral("ClearType"), c.value);
            // SetDialogFont is given the path and not this registry object, so the value has to be
            // in the file first.
            ASSERT_TRUE(registry.flush());
        }
        QWidget dialog;
        // The child exists before the font is set, and it must receive the font as well.
        auto* child = new QLineEdit(&dialog);
        const QFont font = SetDialogFont(&dialog, hive);
        EXPECT_EQ(IsClearTypeEnabled(hive), c.antialiased);
        EXPECT_EQ(child->font(), font);
        EXPECT_EQ(font.styleStrategy(),
                  c.antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    }
}

}  // namespace
}  // namespace cofrix::device
