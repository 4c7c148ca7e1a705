#pragma once

#include <QModelIndex>
#include <QString>

#include <vector>

#include "vault/DataStore.h"

class QPlainTextEdit;
class QTableWidget;
class QTableWidgetItem;

namespace cofrix::desktop {

class VaultTree;

// One row of the detail list.
struct DetailRow {
    QString name;
    QString value;
    // The value is the mask standing for a hidden secret.
    bool hidden = false;

    bool operator==(const DetailRow&) const = default;
};

// What the detail list and the note pane show for a node.
struct NodeDetails {
    std::vector<DetailRow> rows;
    QString note;
};

// Works out the rows for a node: a category's item count, or an item's labelled fields
// (the secret one masked on request), its modification time and its note.
class DetailListFiller {
public:
    // What the list shows in place of a hidden secret, whatever its length.
    static QString Mask();

    static NodeDetails Describe(const VaultTree& tree, const QModelIndex& node,
                                const DataStore& store, bool hidePwd);

    // Replaces what the list and the note pane show.
    static void Show(QTableWidget& list, QPlainTextEdit& note, const NodeDetails& details);
    static void Clear(QTableWidget& list, QPlainTextEdit& note);
    // Whether a value cell of the list shows the mask in place of its secret.
    static bool ShowsMask(const QTableWidgetItem& cell);

    // The modification time in the full date and time form of the user's locale.
    static QString FormatModifyDate(FileTime time);
};

}  // namespace cofrix::desktop
