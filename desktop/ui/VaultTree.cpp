#include "desktop/ui/VaultTree.h"

#include <QCollator>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>

#include "platform/NameOrder.h"
#include "platform/TextLimits.h"
#include "resources/TreeIcons.h"

namespace cofrix::desktop {

namespace {

const QCollator& Collator() {
    static const QCollator collator = platform::NameCollator();
    return collator;
}

// Category names are written into a fixed block, so a rename may not be longer than it holds.
class RenameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            platform::LimitText(line, static_cast<int>(DataItem::DescCharLen));
        }
        return editor;
    }
};

}  // namespace

VaultNode::VaultNode(const QString& name, std::int32_t icon)
    : QTreeWidgetItem(QStringList{name}, Type) {
    SetIconNumber(icon);
    ApplyRules();
}

VaultNode::VaultNode(const QString& description, std::shared_ptr<DataItem> record)
    : QTreeWidgetItem(QStringList{description}, Type), m_record(std::move(record)) {
    SetIconNumber(m_record ? m_record->wIcon : 0);
    ApplyRules();
}

void VaultNode::SetIconNumber(std::int32_t icon) {
    m_icon = icon;
    setIcon(0, TreeIcons::Icon(icon));
}

void VaultNode::ApplyRules() {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (CanRename()) {
        flags |= Qt::ItemIsEditable;
    }
    // Items are dragged onto categories.
    flags |= IsItem() ? Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
    setFlags(flags);
}

bool VaultNode::operator<(const QTreeWidgetItem& other) const {
    return Collator().compare(text(0), other.text(0)) < 0;
}

VaultTree::VaultTree(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new RenameDelegate(this));
    setIconSize(QSize(16, 16));
    // The selection stays drawn when the tree loses the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

VaultNode* VaultTree::AddCategory(const QString& name, std::int32_t icon) {
    auto* node = new VaultNode(name, icon);
    addTopLevelItem(node);
    return node;
}

VaultNode* VaultTree::AddItem(VaultNode* category, const QString& description,
                              std::shared_ptr<DataItem> record) {
    auto* node = new VaultNode(description, std::move(record));
    category->addChild(node);
    return node;
}

void VaultTree::MoveItem(VaultNode* item, VaultNode* category) {
    if (QTreeWidgetItem* parent = item->parent()) {
        parent->removeChild(item);
    }
    category->addChild(item);
}

VaultNode* VaultTree::Category(int index) const {
    return Node(topLevelItem(index));
}

VaultNode* VaultTree::Node(QTreeWidgetItem* item) {
    return item != nullptr && item->type() == VaultNode::Type ? static_cast<VaultNode*>(item)
                                                              : nullptr;
}

VaultNode* VaultTree::SelectedNode() const {
    const auto selected = selectedItems();
    return selected.isEmpty() ? nullptr : Node(selected.first());
}

void VaultTree::BeginBatch() {
    setSortingEnabled(false);
}

void VaultTree::EndBatch() {
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

const QString& VaultTree::DragFormat() {
    static const QString format = QStringLiteral("application/x-cofrix-item");
    return format;
}

void VaultTree::ShowNode(VaultNode* node) {
    setCurrentItem(node);
    node->setSelected(true);
    scrollToItem(node);
}

bool VaultTree::BeginDrag() {
    VaultNode* node = Node(currentItem());
    if (node == nullptr || !node->IsItem()) {
        return false;
    }
    m_dragItem = node;
    return true;
}

void VaultTree::EndDrag(bool dropped) {
    // A drag that did not end in a drop leaves the dragged item selected, as it began.
    if (!dropped && m_dragItem != nullptr) {
        ShowNode(m_dragItem);
    }
    m_dragItem = nullptr;
}

void VaultTree::startDrag(Qt::DropActions) {
    if (!BeginDrag()) {
        return;
    }
    // The drag carries no data of the item: the tree knows which node it is.
    auto* drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    drag->mimeData()->setData(DragFormat(), QByteArray());
    drag->setPixmap(m_dragItem->icon(0).pixmap(iconSize()));
    const Qt::DropAction result = drag->exec(Qt::MoveAction, Qt::MoveAction);
    EndDrag(result == Qt::MoveAction && m_dragItem == nullptr);
}

void VaultTree::dragEnterEvent(QDragEnterEvent* event) {
    // Only the tree's own drag of an item is taken.
    if (m_dragItem != nullptr && event->mimeData()->hasFormat(DragFormat())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void VaultTree::dragMoveEvent(QDragMoveEvent* event) {
    if (m_dragItem == nullptr || !event->mimeData()->hasFormat(DragFormat())) {
        event->ignore();
        return;
    }
    // Scrolls the tree near its edges.
    QTreeWidget::dragMoveEvent(event);
    VaultNode* target = Node(itemAt(event->position().toPoint()));
    if (target != nullptr && target != currentItem()) {
        setCurrentItem(target);
        target->setSelected(true);
    }
    if (target != nullptr && target->IsCategory()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VaultTree::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    VaultNode* item = m_dragItem;
    // Only a category takes a drop; an item or empty space refuses it.
    VaultNode* category = Node(itemAt(event->position().toPoint()));
    if (item == nullptr || !event->mimeData()->hasFormat(DragFormat()) || category == nullptr ||
        !category->IsCategory()) {
        event->ignore();
        return;
    }
    MoveItem(item, category);
    m_dragItem = nullptr;
    ShowNode(item);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit ItemDropped();
}

int TreeVaultView::CategoryCount() const {
    return m_tree.CategoryCount();
}

std::u16string TreeVaultView::CategoryName(int category) const {
    return m_tree.Category(category)->text(0).toStdU16String();
}

std::int32_t TreeVaultView::CategoryIcon(int category) const {
    return m_tree.Category(category)->IconNumber();
}

int TreeVaultView::ItemCount(int category) const {
    return m_tree.Category(category)->childCount();
}

ItemRecordView TreeVaultView::Item(int category, int index) const {
    const VaultNode* child = VaultTree::Node(m_tree.Category(category)->child(index));
    if (child == nullptr || !child->Record()) {
        throw MissingRecord();
    }
    return child->Record()->View();
}

}  // namespace cofrix::desktop
