#include "device/app/TreeViewState.h"

#include "device/app/CategoryTree.h"

namespace cofrix::device {

QTreeWidgetItem* TreeViewState::Find(const CategoryTree& tree, const Held& held) {
    if (QTreeWidgetItem* node = tree.Kept(held.node)) {
        return node;
    }
    return held.place.category >= 0 ? tree.CarriedFrom(held.place) : nullptr;
}

void TreeViewState::Keep(const CategoryTree& tree) {
    m_selected = {tree.Keep(tree.Selection()), tree.PlaceOf(tree.Selection())};
    m_expanded.clear();
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tree.topLevelItem(i);
        if (category->isExpanded()) {
            m_expanded.append({tree.Keep(category), {i, -1}});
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
    for (const Held& category : m_expanded) {
        if (QTreeWidgetItem* node = Find(tree, category)) {
            node->setExpanded(true);
        }
    }
    tree.setUpdatesEnabled(updates);
    return Find(tree, m_selected);
}

void TreeViewState::Clear() {
    m_selected = {};
    m_expanded.clear();
}

}  // namespace cofrix::device
