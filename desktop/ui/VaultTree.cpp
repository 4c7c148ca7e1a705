/*
 * Shows the filtered vault model and lets the user drag an item onto a category. The view works
 * with the filter's indexes while callers use the model's, so the helpers translate through
 * ToModel and ToView, and a node hidden by Find becomes an invalid index. SetModels has to run
 * before those helpers are used. A drag runs from startDrag through the drag events to EndDrag,
 * with m_dragItem as their shared state: set while an item is under way, and cleared by dropEvent
 * once the drop is taken.
 */
#include "desktop/ui/VaultTree.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>

#include "platform/TextLimits.h"
#include "resources/TreeIcons.h"

namespace cofrix::desktop {

namespace {

// Category names are written into a fixed block, so a rename may not be longer than it holds.
// A cut item waiting for its paste is drawn dimmed.
class NodeDelegate : public QStyledItemDelegate {
public:
    explicit NodeDelegate(VaultTree& tree) : QStyledItemDelegate(&tree), m_tree(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The base class picks the editor; one that is not a line edit is returned without a
        // limit.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            platform::LimitText(line, static_cast<int>(DataItem::DescCharLen));
        }
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The view passes the filter's index while the cut node is kept as a model index, so it is
        // mapped before comparing. The base call comes first because it fills the option whose
        // palette is changed here.
        if (m_tree.IsCutNode(m_tree.ToModel(index))) {
            option->palette.setBrush(QPalette::Text,
                                     m_tree.palette().brush(QPalette::Disabled, QPalette::Text));
        }
    }

private:
    VaultTree& m_tree;
};

}  // namespace

VaultTree::VaultTree(QWidget* parent) : QTreeView(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    // No indicator is needed, as dragMoveEvent selects the node under the pointer.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers open an editor just on nodes flagged editable, which SetModels grants to
    // categories.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The view does not take ownership of a delegate; the parent given in its constructor gets it
    // deleted.
    setItemDelegate(new NodeDelegate(*this));
    setIconSize(QSize(16, 16));
    // The selection stays drawn when the tree loses the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

void VaultTree::SetModels(platform::VaultItemModel& model, platform::VaultFindFilter& filter) {
    m_model = &model;
    m_filter = &filter;
    // Categories are renamed in place and take drops; items are dragged onto them.
    model.SetFlags(Qt::ItemIsEditable | Qt::ItemIsDropEnabled, Qt::ItemIsDragEnabled);
    model.SetIconFor([](std::int32_t icon) { return TreeIcons::Icon(icon); });
    setModel(&filter);
    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would miss it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VaultTree::SelectionChanged);
}

// Takes an index of either model: one of the filter is mapped, and one already in the vault model
// passes through unchanged.
QModelIndex VaultTree::ToModel(const QModelIndex& shown) const {
    if (!shown.isValid()) {
        return {};
    }
    return shown.model() == m_filter ? m_filter->mapToSource(shown) : shown;
}

// A node that Find filters out has no counterpart in the filter, so the result is invalid. IsShown
// and the guards in the methods below rest on this.
QModelIndex VaultTree::ToView(const QModelIndex& node) const {
    if (!node.isValid()) {
        return {};
    }
    return node.model() == m_filter ? node : m_filter->mapFromSource(node);
}

// Asks for the selection and not the current index, since a node can be current without being
// selected.
QModelIndex VaultTree::SelectedNode() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : ToModel(selected.first());
}

bool VaultTree::IsExpanded(const QModelIndex& node) const {
    const QModelIndex shown = ToView(node);
    return shown.isValid() && isExpanded(shown);
}

void VaultTree::SetExpanded(const QModelIndex& node, bool expanded) {
    if (const QModelIndex shown = ToView(node); shown.isValid()) {
        setExpanded(shown, expanded);
    }
}

// Empty for a node that Find hides.
QRect VaultTree::NodeRect(const QModelIndex& node) const {
    return visualRect(ToView(node));
}

void VaultTree::ScrollToNode(const QModelIndex& node) {
    if (const QModelIndex shown = ToView(node); shown.isValid()) {
        scrollTo(shown);
    }
}

// A node hidden by Find leaves the selection and the scroll position as they were.
void VaultTree::ShowNode(const QModelIndex& node) {
    const QModelIndex shown = ToView(node);
    if (!shown.isValid()) {
        return;
    }
    selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    scrollTo(shown);
}

void VaultTree::SetCutNode(const QModelIndex& node) {
    // Kept so that both nodes are redrawn: moving the mark from one item to another restores the
    // first and dims the second, and passing an invalid index just restores the first.
    const QModelIndex before = m_cutNode;
    m_cutNode = ToModel(node);
    for (const QModelIndex& changed : {before, QModelIndex(m_cutNode)}) {
        if (const QModelIndex shown = ToView(changed); shown.isValid()) {
            update(shown);
        }
    }
}

bool VaultTree::IsCutNode(const QModelIndex& node) const {
    // Two invalid indexes compare equal, so without the first test an invalid node would count as
    // cut when nothing is.
    return m_cutNode.isValid() && node == m_cutNode;
}

const QString& VaultTree::DragFormat() {
    static const QString format = QStringLiteral("application/x-cofrix-item");
    return format;
}

bool VaultTree::BeginDrag() {
    const QModelIndex node = CurrentNode();
    if (!platform::VaultItemModel::IsItem(node)) {
        return false;
    }
    // Held apart from the current node, which changes as the drag passes over others.
    m_dragItem = node;
    return true;
}

void VaultTree::EndDrag(bool dropped) {
    // A drag that did not end in a drop leaves the dragged item selected, as it began.
    if (!dropped && m_dragItem.isValid()) {
        ShowNode(m_dragItem);
    }
    m_dragItem = QPersistentModelIndex();
}

void VaultTree::startDrag(Qt::DropActions) {
    if (!BeginDrag()) {
        return;
    }
    // The drag carries no data of the item: the tree knows which node it is.
    auto* drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    // The empty entry marks the drag as the tree's own; the drag events look for the format, not
    // for content.
    drag->mimeData()->setData(DragFormat(), QByteArray());
    drag->setPixmap(
        m_model->data(m_dragItem, Qt::DecorationRole).value<QIcon>().pixmap(iconSize()));
    const Qt::DropAction result = drag->exec(Qt::MoveAction, Qt::MoveAction);
    // A move result alone is not enough: dropEvent clears m_dragItem when it takes the item, so an
    // index still valid here means the item was not moved, and EndDrag selects it again.
    EndDrag(result == Qt::MoveAction && !m_dragItem.isValid());
}

void VaultTree::dragEnterEvent(QDragEnterEvent* event) {
    // Only the tree's own drag of an item is taken.
    if (m_dragItem.isValid() && event->mimeData()->hasFormat(DragFormat())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void VaultTree::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_dragItem.isValid() || !event->mimeData()->hasFormat(DragFormat())) {
        event->ignore();
        return;
    }
    // Scrolls the tree near its edges.
    QTreeView::dragMoveEvent(event);
    const QModelIndex target = NodeAt(event->position().toPoint());
    // Move events repeat over the same node; the comparison avoids selecting and scrolling again
    // each time.
    if (target.isValid() && target != CurrentNode()) {
        ShowNode(target);
    }
    if (platform::VaultItemModel::IsCategory(target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VaultTree::dropEvent(QDropEvent* event) {
    // The base dropEvent is not called, so the scrolling and the dragging state it would end are
    // ended here.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    const QModelIndex item = m_dragItem;
    // Only a category takes a drop; an item or empty space refuses it.
    const QModelIndex category = NodeAt(event->position().toPoint());
    if (!item.isValid() || !event->mimeData()->hasFormat(DragFormat()) ||
        !platform::VaultItemModel::IsCategory(category)) {
        event->ignore();
        return;
    }
    // Cleared before the move as the sign to startDrag that the drop was taken; the local copy
    // still names the item.
    m_dragItem = QPersistentModelIndex();
    ShowNode(m_model->MoveItem(item, category));
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit ItemDropped();
}

void VaultTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    const QModelIndex current = currentIndex();
    // Climbs from the current node through its parents, as removing a category also takes the
    // items below it. With an item of category 2 current and top-level row 2 going, the item does
    // not match but its parent does, and the selection is cleared. This precedes the base call,
    // which would otherwise pick a neighbour.
    for (QModelIndex at = current; at.isValid(); at = at.parent()) {
        if (at.parent() == parent && at.row() >= start && at.row() <= end) {
            selectionModel()->clear();
            break;
        }
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

}  // namespace cofrix::desktop
