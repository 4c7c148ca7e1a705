#include "device/app/TreeContextMenu.h"

#include <QAction>
#include <QMenu>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/DeviceStrings.h"

namespace cofrix::device {

int RunTreeContextMenu(const QTreeWidgetItem* node, QPoint globalPos, QWidget* parent) {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("treeMenu"));
    const auto add = [&menu](int command) {
        QAction* action = menu.addAction(LoadDeviceString(command));
        action->setObjectName(QStringLiteral("command%1").arg(command));
        action->setData(command);
        return action;
    };
    add(cmd::kNewCategory);
    add(cmd::kNewItem);
    menu.addSeparator();
    add(cmd::kModify);
    add(cmd::kMoveTo)->setEnabled(CategoryTree::IsItem(node));
    add(cmd::kCreateCopy);
    menu.addSeparator();
    add(cmd::kDelete);

    const QAction* chosen = menu.exec(globalPos);
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

bool RunValueMenu(bool hasValue, QPoint globalPos, QWidget* parent) {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("valueMenu"));
    QAction* copy = menu.addAction(LoadDeviceString(cmd::kCopyValue));
    copy->setObjectName(QStringLiteral("command%1").arg(cmd::kCopyValue));
    copy->setData(cmd::kCopyValue);
    copy->setEnabled(hasValue);
    return menu.exec(globalPos) == copy;
}

}  // namespace cofrix::device
