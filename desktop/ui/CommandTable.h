#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QToolBar;
class QWidget;

namespace cofrix::desktop {

// Everything the user can ask of the main window: one keyed action per command, placed in
// as many menus and tool bars as needed. Triggering any of them reports its key.
class CommandTable : public QObject {
    Q_OBJECT

public:
    struct Command {
        QString key;
        QString caption;
        QKeySequence shortcut;
        QString toolTip;
        QString image;  // resource path of the small picture shown beside the caption
    };

    // In a placement list, this entry starts a new group.
    static constexpr const char* kSeparator = "-";

    // The actions belong to (and their shortcuts work in) `owner`.
    explicit CommandTable(QWidget* owner);

    QAction* Add(const Command& command);
    // nullptr for a key not in the table.
    QAction* Action(const QString& key) const { return actions_.value(key); }
    QStringList Keys() const { return order_; }

    // Adds the actions of `keys` in order, a separator for each kSeparator entry.
    void Place(QMenu* menu, const QStringList& keys) const;
    void Place(QToolBar* bar, const QStringList& keys) const;

signals:
    void Triggered(const QString& key);

private:
    QWidget* owner_;
    QMap<QString, QAction*> actions_;
    QStringList order_;
};

}  // namespace cofrix::desktop
