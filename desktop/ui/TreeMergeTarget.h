#pragma once

#include <QString>

#include <functional>

#include "vault/DataItem.h"
#include "vault/VaultMerge.h"

namespace cofrix::desktop {

class VaultNode;
class VaultTree;

// Changes made elsewhere, applied to the window's tree. Nodes are the tree's own VaultNodes;
// the tree stays sorted, so the plan's numbers are only read through handles taken first.
class TreeMergeTarget final : public MergeTarget {
public:
    struct Hooks {
        // The text of an item node: its decrypted description.
        std::function<QString(const DataItem&)> describe;
        // A node is about to leave the tree: whoever points at it must let go.
        std::function<void(VaultNode*)> leaving;
        // An item node holds a new record; the old one is wiped right after.
        std::function<void(VaultNode*)> replaced;
        // What stood at a place of the plan was removed and carries on as this node.
        std::function<void(const MergeItemRef&, VaultNode*)> carried;
    };

    TreeMergeTarget(VaultTree& tree, Hooks hooks);

    Node CategoryNode(int category) override;
    Node ItemNode(int category, int index) override;
    void RemoveItem(Node item) override;
    void RemoveCategory(Node category) override;
    void SetCategoryIcon(Node category, std::int32_t icon) override;
    Node AddCategory(const std::u16string& name, std::int32_t icon) override;
    Node AddItem(Node category, ItemRecord& record) override;
    void ReplaceRecord(Node item, ItemRecord& record) override;
    void Carried(const MergeItemRef& from, Node to) override;
    // Where a node stands, as the plan numbers it (index -1 for a category).
    [[nodiscard]] MergeItemRef PlaceOf(VaultNode& node) const;

private:
    static VaultNode* FromNode(Node node) { return static_cast<VaultNode*>(node); }
    void Remove(VaultNode* node);

    VaultTree& m_tree;
    Hooks m_hooks;
};

}  // namespace cofrix::desktop
