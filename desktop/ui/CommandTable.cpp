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
    if (!command.run) {
        throw std::logic_error("command without a handler: " + command.key.toStdString());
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
    handlers_.insert(command.key, command.run);
    order_.append(command.key);
    return action;
}

bool CommandTable::Run(const QString& key) const {
    const auto handler = handlers_.constFind(key);
    if (handler == handlers_.cend()) {
        return false;
    }
    // A copy: the command may close the window that owns this table.
    const std::function<void()> run = *handler;
    run();
    return true;
}

QAction* CommandTable::Placed(const QString& key) const {
    QAction* action = Action(key);
    if (action == nullptr) {
        throw std::logic_error("placed command not in the table: " + key.toStdString());
    }
    return action;
}

void CommandTable::Place(QMenu* menu, const QStringList& keys) const {
    for (const QString& key : keys) {
        if (key == QLatin1String(kSeparator)) {
            menu->addSeparator();
        } else {
            menu->addAction(Placed(key));
        }
    }
}

void CommandTable::Place(QToolBar* bar, const QStringList& keys) const {
    for (const QString& key : keys) {
        if (key == QLatin1String(kSeparator)) {
            bar->addSeparator();
        } else {
            bar->addAction(Placed(key));
        }
    }
}

}  // namespace cofrix::desktop
