#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

#include "platform/VaultFindFilter.h"
#include "platform/VaultItemModel.h"

namespace cofrix::desktop {

// The vault tree as the main window shows it: the Find filter over the vault model, categories
// at the top level and their items below, in the order a save writes. Its helpers take and
// give indexes of the vault model itself; the filter is mapped through here.
class VaultTree : public QTreeView {
    Q_OBJECT

public:
    explicit VaultTree(QWidget* parent = nullptr);

    // Shows `filter`, which sits over `model`; the flags and icons of the nodes are set here.
    void SetModels(platform::VaultItemModel& model, platform::VaultFindFilter& filter);
    [[nodiscard]] platform::VaultItemModel& Model() const { return *m_model; }
    [[nodiscard]] platform::VaultFindFilter& Filter() const { return *m_filter; }

    [[nodiscard]] int CategoryCount() const { return m_model->rowCount(); }
    [[nodiscard]] QModelIndex Category(int index) const { return m_model->CategoryIndex(index); }
    // The selected node; invalid when nothing is selected.
    [[nodiscard]] QModelIndex SelectedNode() const;
    [[nodiscard]] QModelIndex CurrentNode() const { return ToModel(currentIndex()); }
    // The node under a point of the viewport; invalid over empty space.
    [[nodiscard]] QModelIndex NodeAt(const QPoint& point) const { return ToModel(indexAt(point)); }
    // Whether Find shows the node.
    [[nodiscard]] bool IsShown(const QModelIndex& node) const { return ToView(node).isValid(); }
    [[nodiscard]] bool IsExpanded(const QModelIndex& node) const;
    void SetExpanded(const QModelIndex& node, bool expanded);
    [[nodiscard]] QRect NodeRect(const QModelIndex& node) const;
    void ScrollToNode(const QModelIndex& node);
    // Selects a node, makes it the current one and scrolls it into view.
    void ShowNode(const QModelIndex& node);
    // Draws an item dimmed, as a cut waiting for its paste; an invalid index for none.
    void SetCutNode(const QModelIndex& node);
    [[nodiscard]] bool IsCutNode(const QModelIndex& node) const;

    [[nodiscard]] QModelIndex ToModel(const QModelIndex& shown) const;
    [[nodiscard]] QModelIndex ToView(const QModelIndex& node) const;

    // Dragging moves one item onto a category. A drag starts only from an item, which
    // becomes DragItem; the node under the pointer is selected as the drag passes over it.
    // BeginDrag and EndDrag frame the drag that startDrag runs; the drag events do the rest.
    [[nodiscard]] bool BeginDrag();
    // `dropped` is false for a drag cancelled (Escape) or refused where it ended.
    void EndDrag(bool dropped);
    [[nodiscard]] QModelIndex DragItem() const { return m_dragItem; }
    // A category name is being edited in place.
    [[nodiscard]] bool IsRenaming() const { return state() == QAbstractItemView::EditingState; }
    static const QString& DragFormat();

signals:
    // The selection changed (the view's own selection model tells it).
    void SelectionChanged();
    // An item was dragged under another category.
    void ItemDropped();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A selected node that leaves the view leaves nothing selected, rather than its neighbour.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    platform::VaultItemModel* m_model = nullptr;
    platform::VaultFindFilter* m_filter = nullptr;
    QPersistentModelIndex m_dragItem;
    QPersistentModelIndex m_cutNode;
};

}  // namespace cofrix::desktop
