/*
 * Runs a main window over a vault in a temporary directory, with scripted message boxes and file
 * dialogs and a clock the test sets. SetUp fills a private settings hive; Open then writes the
 * vault, builds the window from that hive and answers its login, and the static helpers drive the
 * window or turn its tree and detail list into plain values to compare. ReadBack goes the other
 * way: it loads the file through a store of its own, so a test can tell what was saved from what
 * is merely shown.
 */
#pragma once

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app/Configs.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/DetailList.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/PasswordBox.h"
#include "desktop/ui/VaultTree.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/FileProblemText.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"
#include "platform/VaultItemModel.h"
#include "support/ModalDriver.h"
#include "support/TempDir.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix::desktop::test {

using cofrix::test::ModalDriver;

inline const std::u16string kPassword = u"Open sesame";

// Keeps what the store reports as text, in the order reported, so that a test can look at it
// afterwards. A corrupt file carries no details and is recorded as the fixed word "corrupt".
class RecordedStoreErrors final : public StoreErrorSink {
public:
    void ReportFileProblem(const FileProblem& problem) override {
        errors.push_back(platform::FileProblemText(problem).toStdString());
    }
    void ReportFileCorrupt() override { errors.push_back("corrupt"); }
    void ReportLoadFailure(const std::string& cause) override { errors.push_back(cause); }
    std::vector<std::string> errors;
};

// A vault file read back, with the store that decrypts its records.
struct ReadBackVault {
    // Members are destroyed in reverse order: the tree goes before the store it is attached to,
    // and the store before the sink it was constructed with. Keep this order.
    RecordedStoreErrors errors;
    std::unique_ptr<DataStore> store;
    Vault tree;

    // Takes a block of any size, so one helper serves descriptions, info fields and notes. A null
    // block reads as empty text.
    template <std::size_t N>
    std::u16string Text(const std::array<std::uint8_t, N>* block) const {
        return block == nullptr ? std::u16string() : store->DecryptString(*block);
    }
    // "Category" and "  Item" lines in file order.
    std::vector<std::u16string> Lines() const {
        // Needs a loaded store, because item descriptions are decrypted here; category names are
        // used as the tree returns them.
        std::vector<std::u16string> lines;
        for (int c = 0; c < tree.CategoryCount(); ++c) {
            lines.push_back(tree.CategoryName(c));
            for (int i = 0; i < tree.ItemCount(c); ++i) {
                lines.push_back(u"  " + Text(tree.Record(c, i).Desc()));
            }
        }
        return lines;
    }
};

inline std::unique_ptr<ReadBackVault> ReadBack(const std::filesystem::path& path,
                                               const std::u16string& password = kPassword) {
    // Lives on the heap so that the sink and the tree keep their addresses when the result is
    // handed to the caller.
    auto vault = std::make_unique<ReadBackVault>();
    vault->store = std::make_unique<DataStore>(path, vault->errors);
    // Answers the store's password request without a dialog and approves the password uncompared.
    // The handler holds its own copy of the text. It has to be added before Load.
    vault->store->CheckPassword.Add([password](DataStore&, CheckPasswordEventArgs& e) {
        e.CheckPassed = true;
        e.Pwd = password;
    });
    vault->tree.Attach(*vault->store);
    // An ASSERT would not compile in a function that returns a value, so after a failed load the
    // caller still gets the object back.
    EXPECT_EQ(vault->store->Load(), LoadResult::Success);
    return vault;
}

// What every window test starts from: derivations that take a millisecond, and no offer to
// protect its vault of the old format (the tests of that offer take the refusal back).
inline void StoreTestSettings(const QString& hivePath, const std::filesystem::path& dataFile) {
    {
        // The inner block ends the key and the hive, already flushed, before Configs opens the
        // same path.
        platform::Registry hive(hivePath);
        auto key = hive.createKey(QString::fromLatin1(Configs::kKeyPath));
        key->writeNumber(QStringLiteral("KdfIterations"), 1);
        key->writeNumber(QStringLiteral("KdfMemory"), 8);
        ASSERT_TRUE(hive.flush());
    }
    Configs configs(hivePath);
    ASSERT_TRUE(configs.DeclineProtectOffer(
        QFileInfo(QString::fromStdString(dataFile.string())).absoluteFilePath()));
}

// The step fails the test when the dialog that comes up is not the login form, instead of typing
// into something else.
inline ModalDriver::Step UnlockWith(const std::u16string& password) {
    return [password](QWidget* dialog) {
        auto* login = qobject_cast<LoginForm*>(dialog);
        ASSERT_NE(login, nullptr);
        QTest::keyClicks(login->PasswordEntry(), QString::fromStdU16String(password));
        QTest::mouseClick(login->OkButton(), Qt::LeftButton);
    };
}

// A main window on a vault of the test's own, in a private settings hive.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the path is stored here; the vault file does not exist until Open writes it.
        platform::Registry hive(HivePath());
        hive.createKey(QString::fromLatin1(Configs::kKeyPath))
            ->writeText(QStringLiteral("DataFile"), QString::fromStdString(DataFile().string()));
        ASSERT_TRUE(hive.flush());
        StoreTestSettings(HivePath(), DataFile());
    }

    QString HivePath() const { return QString::fromStdString((dir_ / "desktop.ini").string()); }
    std::filesystem::path DataFile() const { return dir_ / "CXData3.pnd"; }
    Bytes FileBytes() const { return cofrix::test::ReadFile(DataFile()); }

    // Writes the vault, starts a window on it and unlocks it.
    std::unique_ptr<MainForm> Open(const std::vector<cofrix::test::PlainCategory>& categories,
                                   const FieldDescriptions& descriptions = {}) {
        cofrix::test::WriteDesktopVault(DataFile(), kPassword, categories, descriptions);
        // Built here and not in SetUp, so a test can still put values into the hive before it
        // calls Open. The window is given a reference to it, so the fixture keeps it alive.
        configs_ = std::make_unique<Configs>(HivePath());
        auto form = std::make_unique<MainForm>(MainFormServices{*configs_, boxes_, files_, clock_});
        // Must exist before StartUp, which shows the login as a modal dialog. Nothing pending
        // afterwards proves that the login really appeared and took the step.
        ModalDriver driver({UnlockWith(kPassword)});
        EXPECT_TRUE(form->StartUp());
        EXPECT_EQ(driver.Pending(), 0u);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // The node of the vault model with that text, shown or not; invalid when there is none.
    static QPersistentModelIndex Find(const MainForm& form, const QString& text) {
        return FindIn(form.Model(), text);
    }
    // Searches depth first from the top and stops at the first hit, so of two nodes with the same
    // text only the upper one can be found this way.
    static QPersistentModelIndex FindIn(const QAbstractItemModel& model, const QString& text) {
        const auto found = model.match(model.index(0, 0), Qt::DisplayRole, text, 1,
                                       Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(found.first());
    }
    static QPersistentModelIndex Node(const MainForm& form, const QString& text) {
        return Find(form, text);
    }
    static std::shared_ptr<DataItem> Record(const MainForm& form, const QModelIndex& node) {
        return form.Model().RecordOf(node);
    }
    static QString Text(const QModelIndex& node) { return node.data().toString(); }

    // Clicks a node, as the user selects it.
    static void Select(MainForm& form, const QModelIndex& node) {
        ASSERT_TRUE(node.isValid());
        // Scrolling moves the rows, so it comes before the rectangle is asked for.
        form.Tree()->ScrollToNode(node);
        const QRect area = form.Tree()->NodeRect(node);
        QTest::mouseClick(form.Tree()->viewport(), Qt::LeftButton, {}, area.center());
        // Proves that the click landed on the intended row.
        ASSERT_EQ(form.Tree()->SelectedNode(), node);
    }
    static void Select(MainForm& form, const QString& text) { Select(form, Find(form, text)); }

    // The tree as "Category" and "  Item" lines, in display order.
    static std::vector<QString> Lines(const MainForm& form) {
        // Reads the model and not the widget, so items of collapsed categories are listed too.
        std::vector<QString> lines;
        const platform::VaultItemModel& model = form.Model();
        for (int c = 0; c < model.rowCount(); ++c) {
            const QModelIndex category = model.CategoryIndex(c);
            lines.push_back(Text(category));
            for (int i = 0; i < model.rowCount(category); ++i) {
                lines.push_back(QStringLiteral("  ") + Text(model.index(i, 0, category)));
            }
        }
        return lines;
    }

    static std::vector<DetailRow> Rows(const MainForm& form) {
        std::vector<DetailRow> rows;
        // Column 0 holds the name and column 1 the value; each row needs an item in both.
        QTableWidget* list = form.List();
        for (int row = 0; row < list->rowCount(); ++row) {
            rows.push_back({list->item(row, 0)->text(), list->item(row, 1)->text()});
        }
        return rows;
    }

    static void Trigger(MainForm& form, const char* key) {
        QAction* action = form.Commands().Action(QString::fromLatin1(key));
        // An unknown key ends here with the key in the message.
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
    }

    // Declared first and so destroyed last, after the objects that work with files in it.
    cofrix::test::TempDir dir_;
    platform::ScriptedMessageBoxes boxes_;
    platform::ScriptedFileDialogs files_;
    platform::ManualClock clock_;
    std::unique_ptr<Configs> configs_;
};

}  // namespace cofrix::desktop::test
