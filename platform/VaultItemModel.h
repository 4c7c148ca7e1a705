#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "vault/Vault.h"

namespace cofrix::platform {

// The vault as the windows show it: categories at the top level, their items below, in the
// tree's own order, which is the order a save writes. Every change goes through the model, so
// the views follow and selections and expanded categories survive it as persistent indexes.
// It is also what a store loads and merges into.
class VaultItemModel final : public QAbstractItemModel, public VaultNodes {
    Q_OBJECT

public:
    // A node whose name or description changes: the desktop moves it to its sorted place, the
    // handheld leaves it where it stands.
    enum class Renamed { Resorts, StaysPut };
    enum Role { IconNumberRole = Qt::UserRole + 1 };
    using IconFor = std::function<QIcon(std::int32_t icon)>;

    explicit VaultItemModel(Vault& vault, Renamed renamed, QObject* parent = nullptr);

    [[nodiscard]] Vault& Tree() const { return m_vault; }
    // The picture of an icon number; without one the model shows none.
    void SetIconFor(IconFor iconFor) { m_iconFor = std::move(iconFor); }
    // Extra flags for each kind of node: editing, dragging, dropping.
    void SetFlags(Qt::ItemFlags category, Qt::ItemFlags item);

    // Frames a load: the tree is emptied, filled through AddCategory and AddItem, then shown
    // at once.
    void BeginLoad();
    void EndLoad();
    // Empties the tree, as a lock does.
    void Clear();

    [[nodiscard]] QModelIndex CategoryIndex(int category) const;
    [[nodiscard]] QModelIndex ItemIndex(int category, int item) const;
    [[nodiscard]] static bool IsItem(const QModelIndex& index) {
        return index.isValid() && index.internalPointer() != nullptr;
    }
    [[nodiscard]] static bool IsCategory(const QModelIndex& index) {
        return index.isValid() && index.internalPointer() == nullptr;
    }
    // The node behind an index; null for an index of another kind.
    [[nodiscard]] Vault::Category* CategoryOf(const QModelIndex& index) const;
    [[nodiscard]] Vault::Entry* EntryOf(const QModelIndex& index) const;
    [[nodiscard]] std::shared_ptr<DataItem> RecordOf(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex IndexOf(const Vault::Category* category) const;
    [[nodiscard]] QModelIndex IndexOf(const Vault::Entry* item) const;

    // Changes the windows make. Each returns where the node stands afterwards.
    QModelIndex InsertCategory(const QString& name, std::int32_t icon);
    QModelIndex InsertItem(const QModelIndex& category, const QString& description,
                           std::shared_ptr<DataItem> record);
    QModelIndex RenameCategory(const QModelIndex& category, const QString& name);
    QModelIndex ChangeItem(const QModelIndex& item, const QString& description,
                           std::shared_ptr<DataItem> record);
    void SetCategoryIcon(const QModelIndex& category, std::int32_t icon);
    QModelIndex MoveItem(const QModelIndex& item, const QModelIndex& category);
    void Remove(const QModelIndex& index);

    // Where a node stands as a merge numbers it (index -1 for a category); category -1 for
    // none.
    [[nodiscard]] static MergeItemRef PlaceOf(const QModelIndex& index);
    // The node that carries on what stood at `place` before the last merge, or an invalid
    // index. Kept until the next merge.
    [[nodiscard]] QModelIndex CarriedFrom(const MergeItemRef& place) const;

    // QAbstractItemModel
    [[nodiscard]] QModelIndex index(int row, int column,
                                    const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A category renamed in place; an empty name is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // VaultView
    [[nodiscard]] int CategoryCount() const override { return m_vault.CategoryCount(); }
    [[nodiscard]] std::u16string CategoryName(int category) const override {
        return m_vault.CategoryName(category);
    }
    [[nodiscard]] std::int32_t CategoryIcon(int category) const override {
        return m_vault.CategoryIcon(category);
    }
    [[nodiscard]] int ItemCount(int category) const override { return m_vault.ItemCount(category); }
    [[nodiscard]] ItemRecordView Item(int category, int index) const override {
        return m_vault.Item(category, index);
    }

    // MergeTarget, VaultNodes: a load or a merge, told to the views.
    Node CategoryNode(int category) override { return m_vault.CategoryNode(category); }
    Node ItemNode(int category, int index) override { return m_vault.ItemNode(category, index); }
    void RemoveItem(Node item) override;
    void RemoveCategory(Node category) override;
    void SetCategoryIcon(Node category, std::int32_t icon) override;
    Node AddCategory(const std::u16string& name, std::int32_t icon) override;
    Node AddItem(Node category, ItemRecord& record) override;
    void ReplaceRecord(Node item, ItemRecord& record) override;
    void Carried(const MergeItemRef& from, Node to) override;
    void MergeDone() override;

signals:
    // A merge of changes made elsewhere has changed the tree.
    void Merged();

private:
    // Moves a node whose name changed to its sorted place, when the model re-sorts.
    QModelIndex Resort(const QModelIndex& index);
    // The first change of a merge forgets what the one before carried.
    void BeginMergeStep();
    [[nodiscard]] bool Quiet() const { return m_loading; }

    Vault& m_vault;
    Renamed m_renamed;
    IconFor m_iconFor;
    Qt::ItemFlags m_categoryFlags;
    Qt::ItemFlags m_itemFlags;
    bool m_loading = false;
    bool m_merging = false;
    // What the last merge carried to new nodes.
    std::vector<std::pair<MergeItemRef, QPersistentModelIndex>> m_carried;
};

}  // namespace cofrix::platform
