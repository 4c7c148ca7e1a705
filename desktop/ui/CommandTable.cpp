#include "desktop/ui/CommandTable.h"

#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include <stdexcept>

namespace cofrix::desktop {

CommandTable::CommandTable(QWidget* owner) : QObject(owner), owner_(owner) {}

QAction* CommandTable::Add(const Command& command) {
    if (actions_.contains(command.key)) {
        throw std::logic_error("command added twice: " + command.key.toStdString());
    }
    auto* action = new QAction(command.caption, owner_);
    action->setObjectName(command.key);
    action->setShortcut(command.shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    if (!command.toolTip.isEmpty()) {
        action->setToolTip(command.toolTip);
    }
    if (!command.image.isEmpty()) {
        action->setIcon(QIcon(command.image));
    }
    // Shortcuts work whether or not the action is in a visible menu.
    owner_->addAction(action);
    connect(action, &QAction::triggered, this, [this, key = command.key] { emit Triggered(key); });
    actions_.insert(command.key, action);
    order_.append(command.key);
    return action;
}

void CommandTable::Place(QMenu* menu, const QStringList& keys) const {
    for (const QString& key : keys) {
        if (key == QLatin1String(kSeparator)) {
            menu->addSeparator();
        } else if (QAction* action = Action(key)) {
            menu->addAction(action);
        }
    }
}

void CommandTable::Place(QToolBar* bar, const QStringList& keys) const {
    for (const QString& key : keys) {
        if (key == QLatin1String(kSeparator)) {
            bar->addSeparator();
        } else if (QAction* action = Action(key)) {
            bar->addAction(action);
        }
    }
}

}  // namespace cofrix::desktop
