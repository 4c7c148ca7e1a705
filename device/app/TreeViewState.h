#pragma once

#include <QList>
#include <QPersistentModelIndex>

class QTreeWidgetItem;

namespace cofrix::device {

class CategoryTree;

// What a person sees of the tree: the selected node and the expanded categories, kept through
// handles that turn invalid once their node is removed, so that nothing falls on a neighbour.
class TreeViewState {
public:
    void Keep(const CategoryTree& tree);
    // Expands the kept categories that are still there (after collapsing every one first when
    // `collapseOthers`), and hands back the kept selection, or null when it went.
    QTreeWidgetItem* Restore(CategoryTree& tree, bool collapseOthers) const;
    void Clear();

private:
    QPersistentModelIndex m_selected;
    QList<QPersistentModelIndex> m_expanded;
};

}  // namespace cofrix::device
