#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/MainFrame.h"
#include "device/app/MainView.h"
#include "device/shell/DeviceSettings.h"
#include "platform/Clock.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/VaultItemModel.h"
#include "support/ModalDriver.h"
#include "support/TempDir.h"
#include "vault/VaultFixtures.h"

namespace cofrix::device::test {

using cofrix::test::ClickButton;
using cofrix::test::ModalDriver;
using cofrix::test::TypeInto;

// What a tap-and-hold menu offered: its texts ("-" for a separator) and, by command, whether
// each entry could be chosen.
struct MenuSeen {
    bool shown = false;
    QStringList texts;
    QMap<Command, bool> enabled;
};

// Holds the finger on a point of the widget (a right click does the same) and answers the
// menu with command, or dismisses it for none.
inline MenuSeen HoldOn(QWidget* target, QPoint at, std::optional<Command> command) {
    MenuSeen seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        poll.stop();
        seen.shown = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            seen.texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isSeparator()) {
                seen.enabled.insert(static_cast<Command>(action->data().toInt()),
                                    action->isEnabled());
            }
            if (command && action->data().toInt() == static_cast<int>(*command)) {
                chosen = action;
            }
        }
        if (chosen != nullptr) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        } else {
            menu->close();
        }
    });
    poll.start();
    QTest::mouseClick(target, Qt::RightButton, {}, at);
    // The chosen command is posted to run after the menu.
    QCoreApplication::processEvents();
    return seen;
}

// A main window over a private documents folder, with scripted message boxes and a driver
// for the password prompts.
class DeviceAppFixture {
public:
    DeviceAppFixture() {
        // A derivation of a millisecond; and the vaults the tests write are in the old format,
        // whose offer of protection is tested on its own.
        settings.iKdfIterations = 1;
        settings.iKdfMemory = 8;
        settings.noProtectOffer.append(DataFileSetting());
    }

    std::filesystem::path DataFile() const { return documents / "CXData3.pnd"; }
    // The data file as the settings name it.
    QString DataFileSetting() const {
        return QString::fromStdU16String(
            std::filesystem::absolute(DataFile()).lexically_normal().u16string());
    }

    void WriteVault(std::u16string_view password,
                    const std::vector<cofrix::test::PlainCategory>& categories,
                    const FieldDescriptions& labels = {}) {
        cofrix::test::WriteDesktopVault(DataFile(), password, categories, labels);
    }

    // Makes the window; its open sequence runs once events are processed.
    MainFrame& Start() {
        frame = std::make_unique<MainFrame>(settings, boxes, documents.path(), clock);
        EXPECT_TRUE(frame->Create());
        opened = std::make_unique<QSignalSpy>(frame->View(), &MainView::vaultOpened);
        closed = std::make_unique<QSignalSpy>(frame.get(), &MainFrame::closed);
        return *frame;
    }

    // Runs the open sequence: true when the vault was shown, false when the program closed.
    bool Open() {
        if (!frame) {
            Start();
        }
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !opened->isEmpty() || !closed->isEmpty(); }, 10000));
        QCoreApplication::processEvents();
        return !opened->isEmpty() && closed->isEmpty();
    }

    bool Closed() const { return closed && !closed->isEmpty(); }

    // Opens an existing vault with its password; false when it did not open.
    bool OpenWith(const QString& password) {
        driver.Then(EnterPassword(password));
        return Open();
    }

    // F1 on the tree; the help window it brings up, or null.
    static platform::HelpWindow* PressF1(QWidget* tree) {
        QTest::keyClick(tree, Qt::Key_F1);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<platform::HelpWindow*>(window)) {
                return help;
            }
        }
        return nullptr;
    }

    // A command as the menu bar sends it; the dialogs it opens are answered by the driver.
    void RunCommand(Command command) {
        frame->OnCommand(command);
        QCoreApplication::processEvents();
    }

    CategoryTree& Tree() const { return *frame->View()->Tree(); }
    platform::VaultItemModel& Model() const { return frame->View()->Model(); }

    // The node of that label, in the vault model: a category, or an item of the category.
    QModelIndex Node(const QString& category, const QString& item = {}) const {
        const platform::VaultItemModel& model = Model();
        for (int c = 0; c < model.rowCount(); ++c) {
            const QModelIndex node = model.index(c, 0);
            if (node.data().toString() != category) {
                continue;
            }
            if (item.isEmpty()) {
                return node;
            }
            for (int i = 0; i < model.rowCount(node); ++i) {
                if (model.index(i, 0, node).data().toString() == item) {
                    return model.index(i, 0, node);
                }
            }
            return {};
        }
        return {};
    }
    std::shared_ptr<DataItem> Record(const QModelIndex& node) const {
        return Model().RecordOf(node);
    }
    int Icon(const QModelIndex& node) const {
        return node.data(platform::VaultItemModel::IconNumberRole).toInt();
    }

    QString Decrypt(const std::uint8_t* block, std::size_t size) const {
        return QString::fromStdU16String(frame->View()->Store().DecryptString(block, size));
    }

    void Close() {
        frame->close();
        QCoreApplication::processEvents();
    }

    // Steps for the driver.
    static ModalDriver::Step EnterPassword(const QString& password) {
        return [password](QWidget* dialog) {
            QLineEdit* box = dialog->findChild<QLineEdit*>(QStringLiteral("box1002"));
            box->clear();
            QTest::keyClicks(box, password);
            ClickButton(dialog, QStringLiteral("ok"));
        };
    }
    static ModalDriver::Step ChooseFirstPassword(const QString& password) {
        return [password](QWidget* dialog) {
            TypeInto(dialog, QStringLiteral("box1004"), password);
            TypeInto(dialog, QStringLiteral("box1006"), password);
            ClickButton(dialog, QStringLiteral("ok"));
        };
    }
    static ModalDriver::Step Cancel() {
        return [](QWidget* dialog) { ClickButton(dialog, QStringLiteral("cancel")); };
    }

    cofrix::test::TempDir documents;
    DeviceSettings settings;
    platform::ManualClock clock;
    platform::ScriptedMessageBoxes boxes;
    ModalDriver driver;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<QSignalSpy> opened;
    std::unique_ptr<QSignalSpy> closed;
};

}  // namespace cofrix::device::test
