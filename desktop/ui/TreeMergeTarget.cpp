#include "desktop/ui/TreeMergeTarget.h"

#include <memory>

#include "desktop/ui/VaultTree.h"
#include "vault/DataItem.h"

namespace cofrix::desktop {

TreeMergeTarget::TreeMergeTarget(VaultTree& tree, Hooks hooks)
    : tree_(tree), hooks_(std::move(hooks)) {}

MergeTarget::Node TreeMergeTarget::CategoryNode(int category) {
    return tree_.Category(category);
}

MergeTarget::Node TreeMergeTarget::ItemNode(int category, int index) {
    return VaultTree::Node(tree_.Category(category)->child(index));
}

void TreeMergeTarget::Remove(VaultNode* node) {
    // Children first, so that the hook hears of every node that goes.
    while (node->childCount() > 0) {
        Remove(VaultTree::Node(node->child(node->childCount() - 1)));
    }
    hooks_.leaving(node);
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
    return tree_.AddCategory(QString::fromStdU16String(name), icon);
}

void TreeMergeTarget::AddItem(Node category, RawItemRecord& record) {
    auto item = std::make_shared<DataItem>(std::move(record));
    const QString description = hooks_.describe(*item);
    tree_.AddItem(FromNode(category), description, std::move(item));
}

void TreeMergeTarget::ReplaceRecord(Node item, RawItemRecord& record) {
    VaultNode* node = FromNode(item);
    const std::shared_ptr<DataItem> old = node->Record();
    node->SetRecord(std::make_shared<DataItem>(std::move(record)));
    node->setText(0, hooks_.describe(*node->Record()));
    node->SetIconNumber(node->Record()->wIcon);
    hooks_.replaced(node);
    if (old) {
        old->Clear();
    }
}

}  // namespace cofrix::desktop
