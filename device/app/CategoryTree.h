#pragma once

#include <QModelIndex>
#include <QTreeView>

#include "device/controls/ImageList.h"

namespace cofrix::platform {
class VaultFindFilter;
class VaultItemModel;
}  // namespace cofrix::platform

namespace cofrix::device {

// The handheld's look of the vault: the Find filter over the vault model, categories at the
// top level with their items below, a row a finger can tap. The nodes live in the model; the
// helpers here take and give indexes of the model itself, not of the filter shown.
class CategoryTree : public QTreeView {
    Q_OBJECT

public:
    // Icon numbers from 0 below this show a picture; others show none.
    static const int kIconCount;

    explicit CategoryTree(QWidget* parent = nullptr);
    ~CategoryTree() override;

    // Shows `filter`, which filters `model`; the model's pictures come from Images().
    void Show(platform::VaultItemModel& model, platform::VaultFindFilter& filter);
    [[nodiscard]] platform::VaultItemModel& Model() const { return *m_model; }
    [[nodiscard]] platform::VaultFindFilter& Filter() const { return *m_filter; }

    // The pictures behind the icon numbers, lent to the dialogs that choose an icon.
    [[nodiscard]] const ImageList& Images() const { return m_images; }

    // The selected node, or an invalid index.
    [[nodiscard]] QModelIndex Selection() const;
    // Makes a node current and selected; an invalid index leaves nothing selected.
    void Select(const QModelIndex& node);
    // The node shown at a point of the viewport, or an invalid index.
    [[nodiscard]] QModelIndex NodeAt(QPoint point) const;
    // Where a node is drawn in the viewport; empty when it is not shown.
    [[nodiscard]] QRect NodeRect(const QModelIndex& node) const;
    [[nodiscard]] bool IsExpanded(const QModelIndex& node) const;
    void SetExpanded(const QModelIndex& node, bool expanded);
    void ScrollTo(const QModelIndex& node);
    // Whether Find shows the node now.
    [[nodiscard]] bool IsShown(const QModelIndex& node) const;

    // The filter's index of a model node, and back.
    [[nodiscard]] QModelIndex Shown(const QModelIndex& node) const;
    [[nodiscard]] QModelIndex Node(const QModelIndex& shown) const;

signals:
    // The selection changed, by a tap or by the program.
    void SelectionChanged();

private:
    ImageList m_images;
    platform::VaultItemModel* m_model = nullptr;
    platform::VaultFindFilter* m_filter = nullptr;
};

}  // namespace cofrix::device
