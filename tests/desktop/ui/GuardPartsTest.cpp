// The pieces that guard the open vault, each on its own: the inactivity countdown, the
// activity it listens to, the veil over other windows, the re-keying of items, and the
// options and about dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "desktop/app/AppExcept.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/AboutDlg.h"
#include "desktop/ui/ActivityWatch.h"
#include "desktop/ui/InactivityCountdown.h"
#include "desktop/ui/OptionForm.h"
#include "desktop/ui/PasswordChange.h"
#include "desktop/ui/WindowVeil.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "support/TempDir.h"
#include "vault/Vault.h"

using namespace cofrix;
using namespace cofrix::desktop;
using namespace std::chrono_literals;

namespace {

// The countdown's two questions, answered by the test.
struct Answers {
    // The defaults let an elapsed interval lock. A test may change either while the countdown
    // runs, since the lambdas read them through a reference at the moment they are asked.
    bool timedLock = true;
    bool otherInFront = false;
};

// Refers to the answers without copying them, so they must be declared first and outlive it. The
// connected lambda holds this object's address, so the object must stay where it was built.
struct Countdown {
    explicit Countdown(Answers& answers)
        : countdown(clock, {[&answers] { return answers.timedLock; },
                            [&answers] { return answers.otherInFront; }}) {
        QObject::connect(&countdown, &InactivityCountdown::LockDue, [this] { ++locks; });
    }

    // Declared before the countdown, which takes it in its constructor: members are built in this
    // order and destroyed in reverse.
    platform::ManualClock clock;
    InactivityCountdown countdown;
    int locks = 0;
};

TEST(InactivityCountdown, AsksForTheLockWhenTheFullIntervalPassesIdle) {
    Answers answers;
    Countdown c(answers);
    c.countdown.SetInterval(120000);
    c.countdown.Start();
    c.clock.advance(119999ms);
    EXPECT_EQ(c.locks, 0);
    c.countdown.Restart();  // activity: a full interval begins anew
    // Almost two intervals have now passed, 119999 + 119999 ms, without a lock, because the
    // restart threw away the first stretch. One more millisecond completes 120000 idle ones.
    c.clock.advance(119999ms);
    EXPECT_EQ(c.locks, 0);
    c.clock.advance(1ms);
    EXPECT_EQ(c.locks, 1);
    // Stopped for the lock; whoever unlocks starts it again.
    EXPECT_FALSE(c.countdown.IsRunning());
    c.clock.advance(10min);
    EXPECT_EQ(c.locks, 1);
}

TEST(InactivityCountdown, NeverLocksWithTimedLockingOffButKeepsCounting) {
    Answers answers;
    answers.timedLock = false;
    Countdown c(answers);
    c.countdown.SetInterval(60000);
    c.countdown.Start();
    // With locking off an elapse brings no lock and the countdown goes on. A day is a whole number
    // of one-minute intervals, so the next elapse is a full minute away.
    c.clock.advance(24h);
    EXPECT_EQ(c.locks, 0);
    EXPECT_TRUE(c.countdown.IsRunning());
    // Turned on later, the next elapse locks.
    answers.timedLock = true;
    c.clock.advance(1min);
    EXPECT_EQ(c.locks, 1);
}

TEST(InactivityCountdown, StartsOverWhileAnotherWindowOfTheProgramIsInFront) {
    Answers answers;
    answers.otherInFront = true;
    Countdown c(answers);
    c.countdown.SetInterval(60000);
    c.countdown.Start();
    // A window in front neither stops the countdown nor saves up a lock: five minutes pass without
    // one, and once it is gone another full minute is needed.
    c.clock.advance(5min);
    EXPECT_EQ(c.locks, 0);
    EXPECT_TRUE(c.countdown.IsRunning());
    answers.otherInFront = false;
    c.clock.advance(1min);
    EXPECT_EQ(c.locks, 1);
}

TEST(InactivityCountdown, RestartLeavesAStoppedCountdownStoppedAndTimesMustBePositive) {
    Answers answers;
    Countdown c(answers);
    // Activity calls for a restart, which must not set going a countdown that was never started.
    c.countdown.Restart();
    EXPECT_FALSE(c.countdown.IsRunning());

    // Positive times are used as they are, whole minutes or not: 90000 ms gives 90 s. Zero and
    // negative ones fall back to one minute.
    const struct {
        std::int32_t stored;
        std::chrono::milliseconds used;
    } cases[] = {{1200000, 20min}, {90000, 90s}, {0, 1min}, {-5, 1min}};
    for (const auto& t : cases) {
        c.countdown.SetInterval(t.stored);
        EXPECT_EQ(c.countdown.Interval(), t.used) << t.stored;
    }
}

// A main window with a tree-like area and a plain child, and a dialog beside it.
struct WatchedWindow {
    // Of the two line edits in the window only area is registered for mouse buttons, so other
    // shows what a press outside a watched area does. The line edits belong to their Qt parents
    // and go with the window or the dialog.
    WatchedWindow() {
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        area = new QLineEdit(central);
        other = new QLineEdit(central);
        layout->addWidget(area);
        layout->addWidget(other);
        window.setCentralWidget(central);
        window.show();
        watch = new ActivityWatch(window);
        watch->WatchButtonsIn(area);
        QObject::connect(watch, &ActivityWatch::Activity, [this] { ++activity; });
        dialogBox = new QLineEdit(&dialog);
        dialog.show();
    }

    QMainWindow window;
    QLineEdit* area;
    QLineEdit* other;
    ActivityWatch* watch;
    QDialog dialog;
    QLineEdit* dialogBox;
    int activity = 0;
};

// Keys count wherever in the window they go, buttons in a registered area, and mere movement not
// even over such an area.
TEST(ActivityWatch, CountsKeysAimedAtTheWindowAndButtonsInItsAreas) {
    struct Case {
        const char* what;
        std::function<void(WatchedWindow&)> act;
        bool counts;
    };
    const Case cases[] = {
        {"key in the window", [](WatchedWindow& w) { QTest::keyClick(w.other, Qt::Key_A); }, true},
        {"button in a watched area",
         [](WatchedWindow& w) { QTest::mousePress(w.area, Qt::LeftButton); }, true},
        {"right button in a watched area",
         [](WatchedWindow& w) { QTest::mousePress(w.area, Qt::RightButton); }, true},
        {"button elsewhere in the window",
         [](WatchedWindow& w) { QTest::mousePress(w.other, Qt::LeftButton); }, false},
        {"mouse movement", [](WatchedWindow& w) { QTest::mouseMove(w.area, QPoint(5, 5)); }, false},
        {"key in another window", [](WatchedWindow& w) { QTest::keyClick(w.dialogBox, Qt::Key_A); },
         false},
    };
    for (const Case& c : cases) {
        WatchedWindow w;
        c.act(w);
        // One input may raise the signal more than once, as a key click is a press and a release,
        // so the check is for more than zero. The new window per case starts the counter afresh.
        EXPECT_EQ(w.activity > 0, c.counts) << c.what;
    }
}

TEST(WindowVeil, HidesTheContentsOfOtherWindowsUntilLiftedAndCanCloseThem) {
    QMainWindow window;
    window.show();
    QDialog editor;
    // One child is in view before the veil and the other is not, which shows whether lifting puts
    // back the earlier state or simply shows everything.
    auto* secret = new QLineEdit(QStringLiteral("PIN 1234"), &editor);
    auto* alreadyHidden = new QLabel(QStringLiteral("hidden before"), &editor);
    alreadyHidden->hide();
    editor.show();
    {
        // The window passed in is the one to leave alone. The dialog itself stays on screen and
        // its children are hidden, so both are checked.
        WindowVeil veil(window);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_FALSE(secret->isVisible());
        EXPECT_EQ(secret->text(), QStringLiteral("PIN 1234"));  // kept for afterwards
        veil.Lift();
    }
    EXPECT_TRUE(secret->isVisible());
    EXPECT_FALSE(alreadyHidden->isVisible());

    // This veil is not lifted: it closes the dialog and leaves the main window open.
    WindowVeil veil(window);
    veil.CloseWindows();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(window.isVisible());
}

class SettingsTest : public ::testing::Test {
protected:
    QString HivePath() const { return QString::fromStdString((dir_ / "desktop.ini").string()); }

    // Settings as stored by hand: each value given is written as text.
    Configs Stored(std::initializer_list<std::pair<const char*, const char*>> values) {
        {
            // The inner block ends the registry object's life before the settings are loaded, so
            // what Load reads has to come from the file.
            platform::Registry hive(HivePath());
            auto key = hive.createKey(QString::fromLatin1(Configs::kKeyPath));
            for (const auto& [name, value] : values) {
                key->writeText(QString::fromLatin1(name), QString::fromLatin1(value));
            }
            // This is EXPECT because a failing ASSERT returns without a value, which a method that
            // returns Configs cannot do.
            EXPECT_TRUE(hive.flush());
        }
        Configs configs(HivePath());
        configs.Load();
        return configs;
    }

    cofrix::test::TempDir dir_;
};

using OptionFormTest = SettingsTest;

TEST_F(OptionFormTest, OpensWithTheDefaultsWhenNothingIsStored) {
    // The key is created but holds no values, so what the dialog shows are the defaults: passwords
    // hidden, timed lock on, one minute, default encoding.
    Configs configs = Stored({});
    OptionForm form(configs);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Options..."));
    QStringList groups;
    for (QGroupBox* group : form.findChildren<QGroupBox*>()) {
        groups << group->title();
    }
    EXPECT_EQ(groups, (QStringList{"Security", "XML Export"}));
    EXPECT_EQ(form.HidePasswordBox()->text(), QStringLiteral("&Hide Password by Default"));
    EXPECT_EQ(form.TimedLockBox()->text(), QStringLiteral("&Lock if Inactive for"));
    EXPECT_TRUE(form.HidePasswordBox()->isChecked());
    EXPECT_TRUE(form.TimedLockBox()->isChecked());
    EXPECT_TRUE(form.LockTimeList()->isEnabled());
    EXPECT_EQ(form.LockTimeList()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(form.EncodingList()->currentText(), QStringLiteral("(Default)"));
    QStringList minutes;
    for (int i = 0; i < form.LockTimeList()->count(); ++i) {
        minutes << form.LockTimeList()->itemText(i);
    }
    EXPECT_EQ(minutes, (QStringList{"1", "2", "3", "5", "10", "20"}));
    // An entry's position is the number stored for it: "UTF-16" is at 2 and "GB2312" at 6. A new
    // entry in the middle would change what settings already stored mean.
    QStringList encodings;
    for (int i = 0; i < form.EncodingList()->count(); ++i) {
        encodings << form.EncodingList()->itemText(i);
    }
    EXPECT_EQ(encodings, (QStringList{"(Default)", "UTF-8", "UTF-16", "iso-8859-1", "Big5",
                                      "Shift-JIS", "GB2312"}));
    EXPECT_FALSE(form.LockTimeList()->isEditable());
    EXPECT_FALSE(form.EncodingList()->isEditable());
    EXPECT_TRUE(form.OkButton()->isDefault());
    const QStringList labels = [&] {
        QStringList texts;
        for (QLabel* label : form.findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    }();
    EXPECT_TRUE(labels.contains(QStringLiteral("Minute(s)")));
    EXPECT_TRUE(labels.contains(QStringLiteral("&Encoding:")));
}

// Picks an entry of a drop-down list the way a user does: open it, click the entry.
void Choose(QComboBox* list, const QString& text) {
    // The entry is reached by keyboard: Home goes to the first one, then one Down for each
    // position, so "20" at index 5 takes five. A text not in the list gives -1 and stops here.
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    ASSERT_EQ(list->currentText(), text);
}

TEST_F(OptionFormTest, OkWritesWhatTheDialogShows) {
    // A case stores some values, opens the dialog on them, acts and presses OK; the last four
    // fields are the settings expected then.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> stored;
        std::function<void(OptionForm&)> act;
        bool hide;
        bool timed;
        std::int32_t lockTime;
        std::int16_t encoding;
    };
    // Values the lists do not offer are kept or replaced: 90000 ms selects no entry and stays
    // 90000, 0 selects none either but becomes 60000, and encoding 9 shows the default and is
    // stored as 0. Entries count minutes and the setting milliseconds, so "20" gives 1200000.
    const Case cases[] = {
        {"twenty minutes, UTF-16",
         {},
         [](OptionForm& f) {
             Choose(f.LockTimeList(), QStringLiteral("20"));
             Choose(f.EncodingList(), QStringLiteral("UTF-16"));
         },
         true,
         true,
         1200000,
         2},
        {"timed lock off keeps the shown minutes",
         {{"LockTime", "300000"}},
         [](OptionForm& f) {
             // The click goes near the left edge, onto the check mark, because the middle of a
             // wide check box can lie outside the part that reacts. The disabled list keeps its
             // entry, so 300000 is still the result.
             QTest::mouseClick(f.TimedLockBox(), Qt::LeftButton, {}, QPoint(4, 4));
             EXPECT_FALSE(f.LockTimeList()->isEnabled());
             QTest::mouseClick(f.HidePasswordBox(), Qt::LeftButton, {}, QPoint(4, 4));
         },
         false,
         false,
         300000,
         0},
        {"stored values come back unchanged",
         {{"HidePwd", "0"}, {"TimedLock", "0"}, {"LockTime", "600000"}, {"XmlEncode", "6"}},
         [](OptionForm& f) {
             // The box is unchecked on opening, so the list is disabled from the start but still
             // displays the stored 600000 ms as "10".
             EXPECT_FALSE(f.LockTimeList()->isEnabled());
             EXPECT_EQ(f.LockTimeList()->currentText(), QStringLiteral("10"));
             EXPECT_EQ(f.EncodingList()->currentText(), QStringLiteral("GB2312"));
         },
         false,
         false,
         600000,
         6},
        {"a time that is none of the entries stays",
         {{"LockTime", "90000"}},
         [](OptionForm& f) { EXPECT_EQ(f.LockTimeList()->currentIndex(), -1); },
         true,
         true,
         90000,
         0},
        {"a zero time becomes a minute",
         {{"LockTime", "0"}},
         [](OptionForm& f) { EXPECT_EQ(f.LockTimeList()->currentIndex(), -1); },
         true,
         true,
         60000,
         0},
        {"a negative time becomes a minute",
         {{"LockTime", "-60000"}},
         [](OptionForm&) {},
         true,
         true,
         60000,
         0},
        {"an encoding outside the table shows and stores the default",
         {{"XmlEncode", "9"}},
         [](OptionForm& f) {
             EXPECT_EQ(f.EncodingList()->currentText(), QStringLiteral("(Default)"));
         },
         true,
         true,
         60000,
         0},
        {"a negative encoding likewise",
         {{"XmlEncode", "-1"}},
         [](OptionForm&) {},
         true,
         true,
         60000,
         0},
    };
    for (const Case& c : cases) {
        Configs configs = Stored(c.stored);
        OptionForm form(configs);
        form.show();
        c.act(form);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.name;
        // These are read from the object the form was given, not loaded again from the file.
        EXPECT_EQ(configs.IsHidePassword(), c.hide) << c.name;
        EXPECT_EQ(configs.IsTimedLock(), c.timed) << c.name;
        EXPECT_EQ(configs.GetLockTime(), c.lockTime) << c.name;
        EXPECT_EQ(configs.GetXmlEncoding(), c.encoding) << c.name;
        // Stored adds to what the file already holds, so leftovers would reach the next case:
        // HidePwd at 0 from one would fail the one after it, which expects true.
        std::filesystem::remove(dir_ / "desktop.ini");
    }
}

TEST_F(OptionFormTest, CheckingTheLockBoxEnablesTheListAtOnceAndCancelWritesNothing) {
    // HidePwd is not stored, so the checks after Cancel cover a default as well as stored values.
    Configs configs = Stored({{"TimedLock", "0"}, {"LockTime", "180000"}, {"XmlEncode", "3"}});
    OptionForm form(configs);
    form.show();
    EXPECT_FALSE(form.LockTimeList()->isEnabled());
    QTest::mouseClick(form.TimedLockBox(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(form.LockTimeList()->isEnabled());
    // With this and the clicks around it, all four settings differ in the dialog before Cancel, so
    // one written too early would show.
    Choose(form.LockTimeList(), QStringLiteral("2"));
    Choose(form.EncodingList(), QStringLiteral("Big5"));
    QTest::mouseClick(form.HidePasswordBox(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(configs.IsHidePassword());
    EXPECT_FALSE(configs.IsTimedLock());
    EXPECT_EQ(configs.GetLockTime(), 180000);
    EXPECT_EQ(configs.GetXmlEncoding(), 3);
}

TEST(AboutDlg, ShowsNameAndVersionAndOpensTheLinkedAddress) {
    // The opener is passed in as a function, so the test records the address and no browser
    // starts.
    std::vector<QUrl> opened;
    AboutDlg about(QStringLiteral("https://cofrix.example/"),
                   [&opened](const QUrl& url) { opened.push_back(url); });
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Desktop Cofrix")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version")));
    EXPECT_EQ(about.VersionLabel()->text(), AppExcept::GetAppVersion());
    // Minor with two digits, build with four.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{2,}\\.\\d{4,}\\.\\d+$"))
                    .match(about.VersionLabel()->text())
                    .hasMatch());
    // The address must be the visible text of the link and not just its target; the leading ">" is
    // the end of the opening tag.
    EXPECT_TRUE(about.Link()->text().contains(QStringLiteral(">https://cofrix.example/</a>")));

    // The label reacts to a click on its linked text, so the address has to lie under the centre
    // of the label.
    QTest::mouseClick(about.Link(), Qt::LeftButton, {}, about.Link()->rect().center());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://cofrix.example/")));

    EXPECT_TRUE(about.OkButton()->isDefault());
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
