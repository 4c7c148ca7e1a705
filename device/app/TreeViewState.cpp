#include "device/app/TreeViewState.h"

#include "device/app/CategoryTree.h"

namespace cofrix::device {

void TreeViewState::Keep(const CategoryTree& tree) {
    m_selected = tree.Keep(tree.Selection());
    m_expanded.clear();
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tree.topLevelItem(i);
        if (category->isExpanded()) {
            m_expanded.append(tree.Keep(category));
        }
    }
}

QTreeWidgetItem* TreeViewState::Restore(CategoryTree& tree, bool collapseOthers) const {
    const bool updates = tree.updatesEnabled();
    tree.setUpdatesEnabled(false);
    if (collapseOthers) {
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            tree.topLevelItem(i)->setExpanded(false);
        }
    }
    for (const QPersistentModelIndex& category : m_expanded) {
        if (QTreeWidgetItem* node = tree.Kept(category)) {
            node->setExpanded(true);
        }
    }
    tree.setUpdatesEnabled(updates);
    return tree.Kept(m_selected);
}

void TreeViewState::Clear() {
    m_selected = QPersistentModelIndex();
    m_expanded.clear();
}

}  // namespace cofrix::device
