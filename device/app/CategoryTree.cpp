#include "device/app/CategoryTree.h"

#include <algorithm>

#include "device/controls/IconRowDelegate.h"
#include "device/shell/TouchMetrics.h"
#include "platform/NameOrder.h"
#include "resources/TreeIcons.h"

namespace cofrix::device {

namespace {

constexpr int kNodeType = QTreeWidgetItem::UserType + 1;

// A tree node with its icon number and, for an item, its record.
class VaultNode : public QTreeWidgetItem {
public:
    VaultNode(int icon, std::unique_ptr<ItemRecord> record)
        : QTreeWidgetItem(kNodeType), icon_(icon), record_(std::move(record)) {}

    int icon_;
    std::unique_ptr<ItemRecord> record_;
};

VaultNode* AsNode(const QTreeWidgetItem* node) {
    return (node != nullptr && node->type() == kNodeType)
               ? static_cast<VaultNode*>(const_cast<QTreeWidgetItem*>(node))
               : nullptr;
}

}  // namespace

const int CategoryTree::kIconCount = TreeIcons::DeviceCount;

CategoryTree::CategoryTree(QWidget* parent)
    : QTreeWidget(parent), m_collator(platform::NameCollator()), m_images(MakeTreeImageList()) {
    setObjectName(QStringLiteral("tree"));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(ImageList::kSmallIconSize);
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

int CategoryTree::SortedPosition(const QTreeWidgetItem* parent, const QString& label) const {
    // Before the first sibling whose label sorts after the new one.
    const int count = parent ? parent->childCount() : topLevelItemCount();
    if (m_filling && count > 0) {
        const QTreeWidgetItem* last = parent ? parent->child(count - 1) : topLevelItem(count - 1);
        if (m_collator.compare(last->text(0), label) <= 0) {
            return count;
        }
    }
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* sibling = parent ? parent->child(i) : topLevelItem(i);
        if (m_collator.compare(sibling->text(0), label) > 0) {
            return i;
        }
    }
    return count;
}

QTreeWidgetItem* CategoryTree::InsertNode(QTreeWidgetItem* parent, const QString& label, int icon,
                                          std::unique_ptr<ItemRecord> record) {
    auto* node = new VaultNode(icon, std::move(record));
    node->setText(0, label);
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    SetIcon(node, icon);
    const int position = SortedPosition(parent, label);
    if (parent != nullptr) {
        parent->insertChild(position, node);
    } else {
        insertTopLevelItem(position, node);
    }
    return node;
}

ItemRecord* CategoryTree::Record(const QTreeWidgetItem* node) {
    const VaultNode* vaultNode = AsNode(node);
    return vaultNode ? vaultNode->record_.get() : nullptr;
}

std::unique_ptr<ItemRecord> CategoryTree::TakeRecord(QTreeWidgetItem* node) {
    VaultNode* vaultNode = AsNode(node);
    return vaultNode ? std::move(vaultNode->record_) : nullptr;
}

void CategoryTree::SetRecord(QTreeWidgetItem* node, std::unique_ptr<ItemRecord> record) {
    if (VaultNode* vaultNode = AsNode(node)) {
        vaultNode->record_ = std::move(record);
    }
}

int CategoryTree::Icon(const QTreeWidgetItem* node) {
    const VaultNode* vaultNode = AsNode(node);
    return vaultNode ? vaultNode->icon_ : 0;
}

void CategoryTree::SetIcon(QTreeWidgetItem* node, int icon) {
    if (VaultNode* vaultNode = AsNode(node)) {
        vaultNode->icon_ = icon;
    }
    // An icon the handheld does not have still takes the icon's place, so the label stays at
    // its indent.
    node->setIcon(0, m_images.IconOrPlaceholder(icon));
}

QTreeWidgetItem* CategoryTree::Selection() const {
    QTreeWidgetItem* current = currentItem();
    return (current != nullptr && current->isSelected()) ? current : nullptr;
}

void CategoryTree::Select(QTreeWidgetItem* node) {
    setCurrentItem(node);
}

QPersistentModelIndex CategoryTree::Keep(QTreeWidgetItem* node) const {
    return node != nullptr ? QPersistentModelIndex(indexFromItem(node)) : QPersistentModelIndex();
}

QTreeWidgetItem* CategoryTree::Kept(const QPersistentModelIndex& handle) const {
    return handle.isValid() ? itemFromIndex(handle) : nullptr;
}

MergeItemRef CategoryTree::PlaceOf(QTreeWidgetItem* node) const {
    if (node == nullptr) {
        return {-1, -1};
    }
    QTreeWidgetItem* parent = node->parent();
    return parent == nullptr
               ? MergeItemRef{indexOfTopLevelItem(node), -1}
               : MergeItemRef{indexOfTopLevelItem(parent), parent->indexOfChild(node)};
}

QTreeWidgetItem* CategoryTree::CarriedFrom(const MergeItemRef& place) const {
    for (const auto& [from, to] : m_carried) {
        if (from == place) {
            return Kept(to);
        }
    }
    return nullptr;
}

int CategoryTree::CategoryCount() const {
    return topLevelItemCount();
}

std::u16string CategoryTree::CategoryName(int category) const {
    return topLevelItem(category)->text(0).toStdU16String();
}

std::int32_t CategoryTree::CategoryIcon(int category) const {
    return Icon(topLevelItem(category));
}

int CategoryTree::ItemCount(int category) const {
    return topLevelItem(category)->childCount();
}

ItemRecordView CategoryTree::Item(int category, int index) const {
    const ItemRecord* record = Record(topLevelItem(category)->child(index));
    if (record == nullptr) {
        throw MissingRecord();
    }
    return record->View();
}

MergeTarget::Node CategoryTree::CategoryNode(int category) {
    return topLevelItem(category);
}

MergeTarget::Node CategoryTree::ItemNode(int category, int index) {
    return topLevelItem(category)->child(index);
}

void CategoryTree::RemoveItem(Node item) {
    delete static_cast<QTreeWidgetItem*>(item);
}

void CategoryTree::RemoveCategory(Node category) {
    delete static_cast<QTreeWidgetItem*>(category);
}

void CategoryTree::SetCategoryIcon(Node category, std::int32_t icon) {
    SetIcon(static_cast<QTreeWidgetItem*>(category), icon);
}

MergeTarget::Node CategoryTree::AddCategory(const std::u16string& name, std::int32_t icon) {
    return InsertNode(nullptr, QString::fromStdU16String(name), icon, nullptr);
}

MergeTarget::Node CategoryTree::AddItem(Node category, ItemRecord& record) {
    auto held = std::make_unique<ItemRecord>(std::move(record));
    // The clear text lives on only in the label.
    std::u16string description = m_describe ? m_describe(held->mDesc) : std::u16string();
    const QString label = QString::fromStdU16String(description);
    SecureWipe(description);
    const int icon = held->wIcon;
    return InsertNode(static_cast<QTreeWidgetItem*>(category), label, icon, std::move(held));
}

void CategoryTree::ReplaceRecord(Node item, ItemRecord& record) {
    SetRecord(static_cast<QTreeWidgetItem*>(item), std::make_unique<ItemRecord>(std::move(record)));
}

void CategoryTree::Carried(const MergeItemRef& from, Node to) {
    m_carried.emplace_back(from, Keep(static_cast<QTreeWidgetItem*>(to)));
}

void CategoryTree::MergeDone() {
    if (m_mergeDone) {
        m_mergeDone();
    }
    m_carried.clear();
}

}  // namespace cofrix::device
