/*
 * Presents the vault model through the Find filter as a read-only tree for touch use, without
 * editing or dragging. Callers pass and receive model indexes, which Shown and Node translate to
 * and from the filter's. Show sets both models and has to come before any call with a valid node.
 */
#include "device/app/CategoryTree.h"

#include <QItemSelectionModel>

#include "device/controls/IconRowDelegate.h"
#include "device/shell/TouchMetrics.h"
#include "platform/VaultFindFilter.h"
#include "platform/VaultItemModel.h"
#include "resources/TreeIcons.h"

namespace cofrix::device {

const int CategoryTree::kIconCount = TreeIcons::DeviceCount;

CategoryTree::CategoryTree(QWidget* parent) : QTreeView(parent), m_images(MakeTreeImageList()) {
    setObjectName(QStringLiteral("tree"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(ImageList::kSmallIconSize);
    // Lets the view measure one row for all, which holds as long as every row has the same height.
    setUniformRowHeights(true);
    setItemDelegate(new IconRowDelegate(this));
    setExpandsOnDoubleClick(false);
    EnableFingerScrolling(this);

    // The selection stays visible while another control has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

CategoryTree::~CategoryTree() = default;

void CategoryTree::Show(platform::VaultItemModel& model, platform::VaultFindFilter& filter) {
    m_model = &model;
    m_filter = &filter;
    // An icon the handheld does not have still takes the icon's place, so the label stays at
    // its indent.
    model.SetIconFor([this](std::int32_t icon) { return m_images.IconOrPlaceholder(icon); });
    setModel(&filter);
    // The selection model comes with setModel, so the connection follows it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CategoryTree::SelectionChanged);
}

// Invalid for a node that Find hides, which the methods below treat as not shown.
QModelIndex CategoryTree::Shown(const QModelIndex& node) const {
    return node.isValid() ? m_filter->mapFromSource(node) : QModelIndex();
}

// Expects an index of the filter, as the view itself gives; a model index must not be passed.
QModelIndex CategoryTree::Node(const QModelIndex& shown) const {
    return shown.isValid() ? m_filter->mapToSource(shown) : QModelIndex();
}

QModelIndex CategoryTree::Selection() const {
    const QModelIndex current = currentIndex();
    // The current node can be unselected, so both are checked before it counts as the selection.
    return (current.isValid() && selectionModel()->isSelected(current)) ? Node(current)
                                                                        : QModelIndex();
}

void CategoryTree::Select(const QModelIndex& node) {
    const QModelIndex shown = Shown(node);
    if (shown.isValid()) {
        setCurrentIndex(shown);
    } else {
        // Selecting an invalid or hidden node clears the selection and the current node, so the
        // earlier choice does not remain.
        selectionModel()->clear();
    }
}

QModelIndex CategoryTree::NodeAt(QPoint point) const {
    return Node(indexAt(point));
}

QRect CategoryTree::NodeRect(const QModelIndex& node) const {
    // An empty rectangle when the node is not shown.
    return visualRect(Shown(node));
}

bool CategoryTree::IsExpanded(const QModelIndex& node) const {
    // False for a node that Find hides, whatever its state was before.
    return isExpanded(Shown(node));
}

void CategoryTree::SetExpanded(const QModelIndex& node, bool expanded) {
    if (const QModelIndex shown = Shown(node); shown.isValid()) {
        setExpanded(shown, expanded);
    }
}

void CategoryTree::ScrollTo(const QModelIndex& node) {
    if (const QModelIndex shown = Shown(node); shown.isValid()) {
        scrollTo(shown);
    }
}

bool CategoryTree::IsShown(const QModelIndex& node) const {
    return Shown(node).isValid();
}

}  // namespace cofrix::device
