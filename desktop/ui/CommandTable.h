#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QToolBar;
class QWidget;

namespace cofrix::desktop {

// Everything the user can ask of the main window: one keyed action per command, each with the
// handler that carries it out, placed in as many menus and tool bars as needed. Triggering any
// of them reports its key. A command without a handler, a second command under one key and a
// placement of a key not in the table are faults of the program and throw std::logic_error.
class CommandTable : public QObject {
    Q_OBJECT

public:
    struct Command {
        QString key;
        QString caption;
        std::function<void()> run;
        // Optional, so a table entry may end after its handler.
        QKeySequence shortcut{};
        QString image{};  // resource path of the small picture shown beside the caption
        QString toolTip{};
    };

    // In a placement list, this entry starts a new group.
    static constexpr const char* kSeparator = "-";

    // The actions belong to (and their shortcuts work in) `owner`.
    explicit CommandTable(QWidget* owner);

    QAction* Add(const Command& command);
    // nullptr for a key not in the table.
    [[nodiscard]] QAction* Action(const QString& key) const { return m_actions.value(key); }
    [[nodiscard]] QStringList Keys() const { return m_order; }
    [[nodiscard]] bool Handles(const QString& key) const { return m_handlers.contains(key); }
    // Runs the handler of `key`; false, running nothing, for a key not in the table.
    [[nodiscard]] bool Run(const QString& key) const;

    // Adds the actions of `keys` in order, a separator for each kSeparator entry.
    void Place(QMenu* menu, const QStringList& keys) const;
    void Place(QToolBar* bar, const QStringList& keys) const;

signals:
    void Triggered(const QString& key);

private:
    [[nodiscard]] QAction* Placed(const QString& key) const;

    QWidget* m_owner;
    QMap<QString, QAction*> m_actions;
    QMap<QString, std::function<void()>> m_handlers;
    QStringList m_order;
};

}  // namespace cofrix::desktop
