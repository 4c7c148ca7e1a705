/*
 * Keeps each node twice, as a persistent index and as its place at the time of Keep, and Find
 * falls back to the place when the index has died. Keep therefore has to run before the model
 * changes.
 */
#include "device/app/TreeViewState.h"

#include "device/app/CategoryTree.h"
#include "platform/VaultItemModel.h"

namespace cofrix::device {

using platform::VaultItemModel;

QModelIndex TreeViewState::Find(const CategoryTree& tree, const Held& held) {
    if (held.node.isValid()) {
        return held.node;
    }
    // A category of -1, the default, means nothing is held, so the model is not asked.
    return held.place.category >= 0 ? tree.Model().CarriedFrom(held.place) : QModelIndex();
}

void TreeViewState::Keep(const CategoryTree& tree) {
    const QModelIndex selected = tree.Selection();
    m_selected = {selected, VaultItemModel::PlaceOf(selected)};
    m_expanded.clear();
    const VaultItemModel& model = tree.Model();
    for (int i = 0; i < model.CategoryCount(); ++i) {
        const QModelIndex category = model.CategoryIndex(i);
        if (tree.IsExpanded(category)) {
            // The -1 says the place is a category itself: the third one is kept as {2, -1}.
            m_expanded.append({category, {i, -1}});
        }
    }
}

QModelIndex TreeViewState::Restore(CategoryTree& tree, bool collapseOthers) const {
    // The earlier state is put back rather than true, so a caller that had updates off keeps them
    // off.
    const bool updates = tree.updatesEnabled();
    tree.setUpdatesEnabled(false);
    if (collapseOthers) {
        tree.collapseAll();
    }
    for (const Held& category : m_expanded) {
        if (const QModelIndex node = Find(tree, category); node.isValid()) {
            tree.SetExpanded(node, true);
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
