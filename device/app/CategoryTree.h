#pragma once

#include <QCollator>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/controls/ImageList.h"
#include "device/store/ItemRecord.h"
#include "vault/Vault.h"

namespace cofrix::device {

// The vault in memory: categories at the top level, each with its items as children. A node
// with a record is an item and owns the record; a node without one is a category. New nodes
// go to their sorted place among their siblings, in the order a person expects (locale-aware,
// ignoring case); a label changed later does not move its node.
class CategoryTree : public QTreeWidget, public VaultNodes {
    Q_OBJECT

public:
    // Icon numbers from 0 below this show a picture; others show none.
    static const int kIconCount;

    explicit CategoryTree(QWidget* parent = nullptr);
    ~CategoryTree() override;

    // Gives the label of an item that comes in by a load or a merge: its description, from the
    // encrypted block, with the key of the store that fills the tree.
    void SetDescribe(Vault::Describe describe) { m_describe = std::move(describe); }

    // A load into the empty tree: until EndFill every sibling list stays in order, so a node that
    // sorts after its last sibling (nearly every one, files are written in order) goes last
    // without a scan of the siblings.
    void BeginFill() { m_filling = topLevelItemCount() == 0; }
    void EndFill() { m_filling = false; }

    // Inserts a node under parent (the top level when null) at its sorted place.
    QTreeWidgetItem* InsertNode(QTreeWidgetItem* parent, const QString& label, int icon,
                                std::unique_ptr<ItemRecord> record);

    static ItemRecord* Record(const QTreeWidgetItem* node);
    static std::unique_ptr<ItemRecord> TakeRecord(QTreeWidgetItem* node);
    static void SetRecord(QTreeWidgetItem* node, std::unique_ptr<ItemRecord> record);
    [[nodiscard]] static bool IsItem(const QTreeWidgetItem* node) {
        return Record(node) != nullptr;
    }

    // The pictures behind the icon numbers, lent to the dialogs that choose an icon.
    [[nodiscard]] const ImageList& Images() const { return m_images; }

    static int Icon(const QTreeWidgetItem* node);
    void SetIcon(QTreeWidgetItem* node, int icon);

    // The selected node, or null.
    [[nodiscard]] QTreeWidgetItem* Selection() const;
    void Select(QTreeWidgetItem* node);

    // A handle to a node that turns invalid once the node is removed, and the node back.
    QPersistentModelIndex Keep(QTreeWidgetItem* node) const;
    [[nodiscard]] QTreeWidgetItem* Kept(const QPersistentModelIndex& handle) const;
    // Where a node stands, as a merge numbers it (index -1 for a category); category -1 for none.
    [[nodiscard]] MergeItemRef PlaceOf(QTreeWidgetItem* node) const;
    // The node that carries on what stood at `place` before the merge now ending, or null.
    [[nodiscard]] QTreeWidgetItem* CarriedFrom(const MergeItemRef& place) const;

    // Runs once a merge of changes made elsewhere has changed the tree.
    void OnMergeDone(std::function<void()> done) { m_mergeDone = std::move(done); }

    // VaultView
    [[nodiscard]] int CategoryCount() const override;
    [[nodiscard]] std::u16string CategoryName(int category) const override;
    [[nodiscard]] std::int32_t CategoryIcon(int category) const override;
    [[nodiscard]] int ItemCount(int category) const override;
    [[nodiscard]] ItemRecordView Item(int category, int index) const override;

    // MergeTarget, VaultNodes
    Node CategoryNode(int category) override;
    Node ItemNode(int category, int index) override;
    void RemoveItem(Node item) override;
    void RemoveCategory(Node category) override;
    void SetCategoryIcon(Node category, std::int32_t icon) override;
    Node AddCategory(const std::u16string& name, std::int32_t icon) override;
    Node AddItem(Node category, ItemRecord& record) override;
    void ReplaceRecord(Node item, ItemRecord& record) override;
    void Carried(const MergeItemRef& from, Node to) override;
    void MergeDone() override;

private:
    int SortedPosition(const QTreeWidgetItem* parent, const QString& label) const;

    QCollator m_collator;
    ImageList m_images;
    Vault::Describe m_describe;
    std::function<void()> m_mergeDone;
    // What the merge under way carried to new nodes, until it is done.
    std::vector<std::pair<MergeItemRef, QPersistentModelIndex>> m_carried;
    bool m_filling = false;
};

}  // namespace cofrix::device
