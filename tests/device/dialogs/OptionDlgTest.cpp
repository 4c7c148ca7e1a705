/*
 * Runs the option and about dialogs through their real exec() and checks what they show, what they
 * write back and how they close. Each test queues a step on a ModalDriver before calling exec(),
 * because that call blocks until the step has closed the dialog. The step copies widget contents
 * into locals of the test, and the expectations compare them once exec() has returned. Those
 * locals are captured by reference, so they have to outlive the exec() call.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "device/dialogs/DeviceAboutDlg.h"
#include "device/dialogs/OptionDlg.h"
#include "device/shell/DeviceSettings.h"
#include "platform/ClampingSpinBox.h"
#include "platform/HelpWindow.h"
#include "support/ModalDriver.h"

namespace cofrix::device {
namespace {

using cofrix::test::ClickButton;
using cofrix::test::ModalDriver;

// Each case opens the dialog on stored settings, notes what it shows before edit changes anything,
// clicks OK and compares the settings object with want. The lock time is kept in milliseconds and
// listed in minutes, so 300000 shows as "5".
TEST(OptionDlg, ShowsTheSettingsAndWritesThemOnOk) {
    struct Case {
        const char* name;
        DeviceSettings stored;
        QString shownTime;  // "" for no entry
        bool listEnabled;
        std::function<void(OptionDlg&)> edit;
        DeviceSettings want;
    };
    // Sets just the four fields this test is about; the others keep their defaults. The int
    // parameters also take the bool from isChecked().
    const auto settings = [](int hide, int onSwitch, int inactive, int time) {
        DeviceSettings s;
        s.bHidePwd = static_cast<std::uint8_t>(hide);
        s.bLockOnSwitch = static_cast<std::uint8_t>(onSwitch);
        s.bLockIfInactive = static_cast<std::uint8_t>(inactive);
        s.iLockTime = time;
        return s;
    };
    const Case cases[] = {
        {"unchanged", settings(1, 0, 1, 300000), "5", true, [](OptionDlg&) {},
         settings(1, 0, 1, 300000)},
        {"enable and choose", settings(0, 1, 0, 120000), "2", false,
         [](OptionDlg& d) {
             // The click is aimed near the left edge, where the check mark is. The default is the
             // widget's centre, which may lie beyond the label, where a check box ignores clicks.
             QTest::mouseClick(d.LockIfInactive(), Qt::LeftButton, {}, QPoint(5, 5));
             EXPECT_TRUE(d.LockTimes()->isEnabled());
             // Index 4 of 1, 2, 3, 5, 10, 20 is ten minutes, hence the 600000 wanted below.
             d.LockTimes()->setCurrentIndex(4);
         },
         settings(0, 1, 1, 600000)},
        {"disable keeps the time", settings(1, 1, 1, 1200000), "20", true,
         [](OptionDlg& d) {
             // Unchecking disables the list but must not lose its choice: 1200000 is still written
             // on OK.
             QTest::mouseClick(d.LockIfInactive(), Qt::LeftButton, {}, QPoint(5, 5));
             EXPECT_FALSE(d.LockTimes()->isEnabled());
             QTest::mouseClick(d.HidePassword(), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseClick(d.LockOnSwitch(), Qt::LeftButton, {}, QPoint(5, 5));
         },
         settings(0, 0, 0, 1200000)},
        {"four minutes match nothing", settings(1, 0, 1, 240000), "", true, [](OptionDlg&) {},
         settings(1, 0, 1, 0)},
        {"one minute", settings(1, 0, 1, 60000), "1", true, [](OptionDlg&) {},
         settings(1, 0, 1, 60000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog writes into this copy on OK, so c.stored stays as the reference for what was
        // shown at first.
        DeviceSettings live = c.stored;
        OptionDlg dialog(live);
        ModalDriver driver;
        DeviceSettings shown;
        QString shownTime;
        bool listEnabled = false;
        driver.Then([&](QWidget* d) {
            // The time is passed as 0 because only the three flags of shown are compared; the time
            // is checked through the list's text.
            shown = settings(dialog.HidePassword()->isChecked(), dialog.LockOnSwitch()->isChecked(),
                             dialog.LockIfInactive()->isChecked(), 0);
            shownTime = dialog.LockTimes()->currentText();
            listEnabled = dialog.LockTimes()->isEnabled();
            c.edit(dialog);
            ClickButton(d, QStringLiteral("ok"));
        });
        EXPECT_EQ(dialog.exec(nullptr), QDialog::Accepted);
        EXPECT_EQ(shown.bHidePwd, c.stored.bHidePwd);
        EXPECT_EQ(shown.bLockOnSwitch, c.stored.bLockOnSwitch);
        EXPECT_EQ(shown.bLockIfInactive, c.stored.bLockIfInactive);
        EXPECT_EQ(shownTime, c.shownTime);
        EXPECT_EQ(listEnabled, c.listEnabled);
        EXPECT_EQ(live.bHidePwd, c.want.bHidePwd);
        EXPECT_EQ(live.bLockOnSwitch, c.want.bLockOnSwitch);
        EXPECT_EQ(live.bLockIfInactive, c.want.bLockIfInactive);
        // A time that the list lacks does not survive OK: 240000 is four minutes, nothing is
        // selected, and 0 is written even though the user changed nothing.
        EXPECT_EQ(live.iLockTime, c.want.iLockTime);
    }
}

// The delay is stored in milliseconds and edited in whole seconds. A part of a second rounds up,
// so 1500 shows as 2 and OK writes 2000, while 0 shows as a word instead of a number.
TEST(OptionDlg, ShowsTheClipboardDelayInSecondsAndWritesIt) {
    struct Case {
        const char* name;
        std::int32_t stored;
        QString shown;
        QString typed;  // nothing typed when empty
        std::int32_t want;
    };
    const Case cases[] = {
        {"unchanged", 30000, "30", "", 30000},
        {"a part of a second counts as one", 1500, "2", "", 2000},
        {"never", 0, "Never", "", 0},
        {"typed", 0, "Never", "45", 45000},
        {"typed beyond the most", 30000, "30", "5000", 3600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSettings live;
        live.iClipboardTime = c.stored;
        OptionDlg dialog(live);
        ModalDriver driver;
        QString shown;
        driver.Then([&](QWidget* d) {
            platform::ClampingSpinBox* box = dialog.ClipboardSeconds();
            shown = box->text();
            if (!c.typed.isEmpty()) {
                // Selecting first makes the typed digits replace the old text instead of joining
                // it. Typing 5000 over 30 is then limited to 3600 seconds, which gives 3600000.
                box->selectAll();
                QTest::keyClicks(box, c.typed);
            }
            ClickButton(d, QStringLiteral("ok"));
        });
        EXPECT_EQ(dialog.exec(nullptr), QDialog::Accepted);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(live.iClipboardTime, c.want);
    }
}

// One step covers three things in a single run: it reads the list, tries Escape, and opens the
// help with F1 before OK ends the dialog.
TEST(OptionDlg, OffersTheSixTimesClosesOnlyWithOkAndOpensItsHelp) {
    DeviceSettings live;
    OptionDlg dialog(live);
    ModalDriver driver;
    QStringList times;
    bool openAfterEscape = false;
    QString helpShown;
    driver.Then([&](QWidget* d) {
        for (int i = 0; i < dialog.LockTimes()->count(); ++i) {
            times.append(dialog.LockTimes()->itemText(i));
        }
        QTest::keyClick(d, Qt::Key_Escape);
        // Noted here because OK closes the dialog later in the same step, so visibility after
        // exec() would prove nothing.
        openAfterEscape = d->isVisible();
        QTest::keyClick(d, Qt::Key_F1);
        // The help is a separate top-level window, so it is searched for among the application's
        // windows and not among the dialog's children. It is closed here so that it does not stay
        // open after the test.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<platform::HelpWindow*>(window)) {
                helpShown = help->browser()->source().fragment();
                help->close();
            }
        }
        ClickButton(d, QStringLiteral("ok"));
    });
    dialog.exec(nullptr);
    EXPECT_EQ(times, (QStringList{"1", "2", "3", "5", "10", "20"}));
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(helpShown, QStringLiteral("options"));
}

// Unlike the option dialog, this one lets Escape close it, and the two ways out differ in the
// result: Rejected for Escape, Accepted for OK.
TEST(DeviceAboutDlg, ShowsNameAndVersionAndClosesWithOkOrEscape) {
    for (const bool escape : {false, true}) {
        DeviceAboutDlg dialog;
        ModalDriver driver;
        QString name;
        QString version;
        driver.Then([&](QWidget* d) {
            name = d->findChild<QLabel*>(QStringLiteral("label1033"))->text();
            version = d->findChild<QLabel*>(QStringLiteral("version"))->text();
            if (escape) {
                QTest::keyClick(d, Qt::Key_Escape);
            } else {
                ClickButton(d, QStringLiteral("ok"));
            }
        });
        EXPECT_EQ(dialog.exec(nullptr), escape ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(name, QStringLiteral("Cofrix"));
        EXPECT_EQ(version, QStringLiteral("Version 3.50.229"));
    }
}

}  // namespace
}  // namespace cofrix::device
