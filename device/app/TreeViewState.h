#pragma once

#include <QList>
#include <QPersistentModelIndex>

#include "vault/VaultMerge.h"

namespace cofrix::device {

class CategoryTree;

// What a person sees of the tree, kept on the vault model rather than on the filter shown, so
// that it outlives a search that hides nodes: the selected node and the expanded categories.
// Persistent indexes follow a node a merge moves and turn invalid once it is removed, so that
// nothing falls on a neighbour; what a merge carried to a new node (a category renamed
// elsewhere, with its items) is followed there.
class TreeViewState {
public:
    void Keep(const CategoryTree& tree);
    // Expands the kept categories that are still there (after collapsing every one first when
    // `collapseOthers`), and hands back the kept selection, or an invalid index when it went.
    [[nodiscard]] QModelIndex Restore(CategoryTree& tree, bool collapseOthers) const;
    void Clear();

private:
    struct Held {
        QPersistentModelIndex node;
        MergeItemRef place{-1, -1};
    };
    // The node, or the one a merge carried it to.
    static QModelIndex Find(const CategoryTree& tree, const Held& held);

    Held m_selected;
    QList<Held> m_expanded;
};

}  // namespace cofrix::device
