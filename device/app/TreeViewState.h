#pragma once

#include <QList>
#include <QPersistentModelIndex>

#include "vault/VaultMerge.h"

class QTreeWidgetItem;

namespace cofrix::device {

class CategoryTree;

// What a person sees of the tree: the selected node and the expanded categories, kept through
// handles that turn invalid once their node is removed, so that nothing falls on a neighbour.
// What a merge carried to a new node (a category renamed elsewhere, with its items) is
// followed there.
class TreeViewState {
public:
    void Keep(const CategoryTree& tree);
    // Expands the kept categories that are still there (after collapsing every one first when
    // `collapseOthers`), and hands back the kept selection, or null when it went.
    QTreeWidgetItem* Restore(CategoryTree& tree, bool collapseOthers) const;
    void Clear();

private:
    struct Held {
        QPersistentModelIndex node;
        MergeItemRef place{-1, -1};
    };
    // The node, or the one a merge carried it to.
    static QTreeWidgetItem* Find(const CategoryTree& tree, const Held& held);

    Held m_selected;
    QList<Held> m_expanded;
};

}  // namespace cofrix::device
