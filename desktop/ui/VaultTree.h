#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstdint>
#include <memory>

#include "vault/DataStore.h"

namespace cofrix::desktop {

// One node of the vault tree. A node without a record is a category (top level); a node with
// a record is an item under its category.
class VaultNode : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    // A category node.
    VaultNode(const QString& name, std::int32_t icon);
    // An item node: the record's decrypted description is its text.
    VaultNode(const QString& description, std::shared_ptr<DataItem> record);

    [[nodiscard]] bool IsCategory() const { return !m_record; }
    [[nodiscard]] bool IsItem() const { return static_cast<bool>(m_record); }

    [[nodiscard]] std::int32_t IconNumber() const { return m_icon; }
    void SetIconNumber(std::int32_t icon);

    [[nodiscard]] const std::shared_ptr<DataItem>& Record() const { return m_record; }
    void SetRecord(std::shared_ptr<DataItem> record) { m_record = std::move(record); }

    // What the user may do with the node, by its kind.
    [[nodiscard]] bool CanRename() const { return IsCategory(); }
    [[nodiscard]] bool CanCut() const { return IsItem(); }
    [[nodiscard]] bool CanCopy() const { return false; }
    [[nodiscard]] bool AcceptsPaste() const { return IsCategory(); }

    // The order a person expects: locale-aware and case-insensitive.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    void ApplyRules();

    std::int32_t m_icon = 0;
    std::shared_ptr<DataItem> m_record;
};

// The vault in memory: categories at the top level, their items below, both sorted by text.
class VaultTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit VaultTree(QWidget* parent = nullptr);

    VaultNode* AddCategory(const QString& name, std::int32_t icon);
    VaultNode* AddItem(VaultNode* category, const QString& description,
                       std::shared_ptr<DataItem> record);

    // Moves an item node, record and all, under another category.
    void MoveItem(VaultNode* item, VaultNode* category);

    [[nodiscard]] int CategoryCount() const { return topLevelItemCount(); }
    [[nodiscard]] VaultNode* Category(int index) const;
    static VaultNode* Node(QTreeWidgetItem* item);
    // The first selected node; nullptr when nothing is selected.
    [[nodiscard]] VaultNode* SelectedNode() const;

    // Selects a node, makes it the current one and scrolls it into view.
    void ShowNode(VaultNode* node);

    // Adding many nodes one by one re-sorts each time; a batch sorts once at the end.
    void BeginBatch();
    void EndBatch();

    // Dragging moves one item onto a category. A drag starts only from an item, which
    // becomes DragItem; the node under the pointer is selected as the drag passes over it.
    // BeginDrag and EndDrag frame the drag that startDrag runs; the drag events do the rest.
    [[nodiscard]] bool BeginDrag();
    // `dropped` is false for a drag cancelled (Escape) or refused where it ended.
    void EndDrag(bool dropped);
    [[nodiscard]] VaultNode* DragItem() const { return m_dragItem; }
    // A category name is being edited in place.
    [[nodiscard]] bool IsRenaming() const { return state() == QAbstractItemView::EditingState; }
    static const QString& DragFormat();

signals:
    // An item was dragged under another category.
    void ItemDropped();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    VaultNode* m_dragItem = nullptr;
};

// The tree as the store reads it for a save, a merge or an export. Throws MissingRecord for
// an item node without a record.
class TreeVaultView final : public VaultView {
public:
    explicit TreeVaultView(const VaultTree& tree) : m_tree(tree) {}

    [[nodiscard]] int CategoryCount() const override;
    [[nodiscard]] std::u16string CategoryName(int category) const override;
    [[nodiscard]] std::int32_t CategoryIcon(int category) const override;
    [[nodiscard]] int ItemCount(int category) const override;
    [[nodiscard]] ItemRecordView Item(int category, int index) const override;

private:
    const VaultTree& m_tree;
};

}  // namespace cofrix::desktop
