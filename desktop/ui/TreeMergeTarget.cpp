/*
 * Carries out a merge's steps on the tree: finding, adding, removing and updating nodes, and
 * telling the window through hooks. Nodes pass through the interface as plain handles that
 * FromNode turns back into VaultNodes. Where a record goes away, the hook runs first and the wipe
 * follows, so the window can let go of it in time.
 */
#include "desktop/ui/TreeMergeTarget.h"

#include <memory>

#include "desktop/ui/VaultTree.h"
#include "vault/DataItem.h"

namespace cofrix::desktop {

// The describe, leaving and replaced hooks are called unchecked and must be set; carried may be
// empty.
TreeMergeTarget::TreeMergeTarget(VaultTree& tree, Hooks hooks)
    : m_tree(tree), m_hooks(std::move(hooks)) {}

MergeTarget::Node TreeMergeTarget::CategoryNode(int category) {
    return m_tree.Category(category);
}

// The index counts the children as they stand now, so it may name another node after an addition
// or removal.
MergeTarget::Node TreeMergeTarget::ItemNode(int category, int index) {
    return VaultTree::Node(m_tree.Category(category)->child(index));
}

void TreeMergeTarget::Remove(VaultNode* node) {
    // Children first, so that the hook hears of every node that goes.
    while (node->childCount() > 0) {
        // Taking the last child leaves the positions of the others unchanged.
        Remove(VaultTree::Node(node->child(node->childCount() - 1)));
    }
    m_hooks.leaving(node);
    if (node->Record()) {
        node->Record()->Clear();
    }
    delete node;
}

void TreeMergeTarget::RemoveItem(Node item) {
    Remove(FromNode(item));
}

void TreeMergeTarget::RemoveCategory(Node category) {
    Remove(FromNode(category));
}

void TreeMergeTarget::SetCategoryIcon(Node category, std::int32_t icon) {
    FromNode(category)->SetIconNumber(icon);
}

MergeTarget::Node TreeMergeTarget::AddCategory(const std::u16string& name, std::int32_t icon) {
    return m_tree.AddCategory(QString::fromStdU16String(name), icon);
}

MergeTarget::Node TreeMergeTarget::AddItem(Node category, ItemRecord& record) {
    auto item = std::make_shared<DataItem>(std::move(record));
    // Taken in its own statement, because the next call moves the item away and argument order is
    // not fixed.
    const QString description = m_hooks.describe(*item);
    return m_tree.AddItem(FromNode(category), description, std::move(item));
}

void TreeMergeTarget::Carried(const MergeItemRef& from, Node to) {
    if (m_hooks.carried) {
        m_hooks.carried(from, FromNode(to));
    }
}

// The second item of the third category gives {2, 1}, and that category itself {2, -1}.
MergeItemRef TreeMergeTarget::PlaceOf(VaultNode& node) const {
    QTreeWidgetItem* parent = node.parent();
    return parent == nullptr
               ? MergeItemRef{m_tree.indexOfTopLevelItem(&node), -1}
               : MergeItemRef{m_tree.indexOfTopLevelItem(parent), parent->indexOfChild(&node)};
}

void TreeMergeTarget::ReplaceRecord(Node item, ItemRecord& record) {
    VaultNode* node = FromNode(item);
    // This reference keeps the old record alive past SetRecord, until the hook has run and it can
    // be cleared.
    const std::shared_ptr<DataItem> old = node->Record();
    node->SetRecord(std::make_shared<DataItem>(std::move(record)));
    node->setText(0, m_hooks.describe(*node->Record()));
    node->SetIconNumber(node->Record()->wIcon);
    m_hooks.replaced(node);
    if (old) {
        old->Clear();
    }
}

}  // namespace cofrix::desktop
