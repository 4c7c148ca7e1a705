/*
 * Keeps the window's commands by key, each as one action plus the handler behind it. Add must come
 * before Place, which looks the keys up. Triggering an action only emits Triggered with the key;
 * nothing here calls Run in response, so the receiver of the signal has to do that for the handler
 * to take effect.
 */
#include "desktop/ui/CommandTable.h"

#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include <stdexcept>

namespace cofrix::desktop {

CommandTable::CommandTable(QWidget* owner) : QObject(owner), m_owner(owner) {}

QAction* CommandTable::Add(const Command& command) {
    // Both checks come before anything is created, so a refused command leaves the table and the
    // owner unchanged.
    if (m_actions.contains(command.key)) {
        throw std::logic_error("command added twice: " + command.key.toStdString());
    }
    if (!command.run) {
        throw std::logic_error("command without a handler: " + command.key.toStdString());
    }
    auto* action = new QAction(command.caption, m_owner);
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
    m_owner->addAction(action);
    // The key is captured by value because the connection outlasts the borrowed command.
    connect(action, &QAction::triggered, this, [this, key = command.key] { emit Triggered(key); });
    m_actions.insert(command.key, action);
    m_handlers.insert(command.key, command.run);
    m_order.append(command.key);
    return action;
}

bool CommandTable::Run(const QString& key) const {
    const auto handler = m_handlers.constFind(key);
    if (handler == m_handlers.cend()) {
        return false;
    }
    // A copy: the command may close the window that owns this table.
    const std::function<void()> run = *handler;
    run();
    return true;
}

// Turns the null that Action gives for an unknown key into an exception, so a misspelled placement
// entry is noticed at once.
QAction* CommandTable::Placed(const QString& key) const {
    QAction* action = Action(key);
    if (action == nullptr) {
        throw std::logic_error("placed command not in the table: " + key.toStdString());
    }
    return action;
}

// Entries ahead of an unknown key are already in the menu when the exception leaves, and they stay
// there.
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
