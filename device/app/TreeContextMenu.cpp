/*
 * Builds and runs the two tap-and-hold menus, one for tree nodes and one for values in the detail
 * pane. Each menu blocks until it is closed and reports the choice to the caller, which carries it
 * out.
 */
#include "device/app/TreeContextMenu.h"

#include <QAction>
#include <QMenu>

#include "device/app/DeviceCommands.h"
#include "device/shell/DeviceStrings.h"

namespace cofrix::device {

std::optional<Command> RunTreeContextMenu(bool isItem, QPoint globalPos, QWidget* parent) {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("treeMenu"));
    const auto add = [&menu](Command command) {
        QAction* action = menu.addAction(LoadDeviceString(CommandLabelId(command)));
        // The name holds the command's number, so a command of value 5 is found as "command5".
        action->setObjectName(QStringLiteral("command%1").arg(static_cast<int>(command)));
        action->setData(static_cast<int>(command));
        return action;
    };
    add(Command::NewCategory);
    add(Command::NewItem);
    menu.addSeparator();
    add(Command::Modify);
    add(Command::MoveTo)->setEnabled(isItem);
    add(Command::CreateCopy);
    menu.addSeparator();
    add(Command::Delete);

    const QAction* chosen = menu.exec(globalPos);
    if (chosen == nullptr) {
        return std::nullopt;
    }
    // The number stored by add comes back as the command; the action itself dies with the menu on
    // return.
    return static_cast<Command>(chosen->data().toInt());
}

bool RunValueMenu(bool hasValue, QPoint globalPos, QWidget* parent) {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("valueMenu"));
    QAction* copy = menu.addAction(LoadDeviceString(CommandLabelId(Command::CopyValue)));
    copy->setObjectName(QStringLiteral("command%1").arg(static_cast<int>(Command::CopyValue)));
    copy->setData(static_cast<int>(Command::CopyValue));
    copy->setEnabled(hasValue);
    // Dismissing the menu gives null, which differs from copy and so yields false.
    return menu.exec(globalPos) == copy;
}

}  // namespace cofrix::device
