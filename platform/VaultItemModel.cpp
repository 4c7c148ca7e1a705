/*
 * Shows the vault to Qt views as a tree of categories and their items, and keeps views and
 * persistent indexes in step with edits. An edit asks the vault for the sorted place, announces
 * that row, changes the vault and closes the announcement, so place and change must agree. A
 * category's index carries a null pointer and an item's index the pointer to its category, which
 * is how parent() finds the way back. A merge drives the same tree through node pointers; while
 * Quiet() holds, its steps change the vault without announcing rows.
 */
#include "platform/VaultItemModel.h"

namespace cofrix::platform {

namespace {

std::u16string ToU16(const QString& text) {
    return text.toStdU16String();
}

}  // namespace

VaultItemModel::VaultItemModel(Vault& vault, Renamed renamed, QObject* parent)
    : QAbstractItemModel(parent), m_vault(vault), m_renamed(renamed) {}

void VaultItemModel::SetFlags(Qt::ItemFlags category, Qt::ItemFlags item) {
    m_categoryFlags = category;
    m_itemFlags = item;
}

// Opens a reset that stays open until EndLoad, so the two calls must be paired. The vault is
// cleared only after the reset is announced, while listeners such as the find filter can still let
// go of what they hold for the old nodes.
void VaultItemModel::BeginLoad() {
    beginResetModel();
    m_loading = true;
    m_carried.clear();
    m_vault.Clear();
}

// The flag drops first, so whoever reacts to the finished reset finds the model out of loading.
void VaultItemModel::EndLoad() {
    m_loading = false;
    endResetModel();
}

void VaultItemModel::Clear() {
    BeginLoad();
    EndLoad();
}

QModelIndex VaultItemModel::CategoryIndex(int category) const {
    return index(category, 0);
}

QModelIndex VaultItemModel::ItemIndex(int category, int item) const {
    return index(item, 0, CategoryIndex(category));
}

// Gives null for an item and for an index of another model, such as a filter in front of this one,
// whose rows count differently. The editing methods use that null as their check of the argument.
Vault::Category* VaultItemModel::CategoryOf(const QModelIndex& index) const {
    if (!IsCategory(index) || index.model() != this) {
        return nullptr;
    }
    return &m_vault.CategoryAt(index.row());
}

// The row is looked up in the category the index points to, so the index must be a current one;
// at() throws when the row is past the end.
Vault::Entry* VaultItemModel::EntryOf(const QModelIndex& index) const {
    if (!IsItem(index) || index.model() != this) {
        return nullptr;
    }
    const auto* category = static_cast<const Vault::Category*>(index.internalPointer());
    return category->items.at(static_cast<std::size_t>(index.row())).get();
}

std::shared_ptr<DataItem> VaultItemModel::RecordOf(const QModelIndex& index) const {
    const Vault::Entry* entry = EntryOf(index);
    return entry != nullptr ? entry->record : nullptr;
}

QModelIndex VaultItemModel::IndexOf(const Vault::Category* category) const {
    const int row = m_vault.RowOf(category);
    return row >= 0 ? CategoryIndex(row) : QModelIndex();
}

// Builds the index that index() would give: the row within the category, with the pointer to the
// category and not to the item.
QModelIndex VaultItemModel::IndexOf(const Vault::Entry* item) const {
    const Vault::Category* category = m_vault.Holder(item);
    if (category == nullptr) {
        return {};
    }
    return createIndex(Vault::RowOf(*category, item), 0, const_cast<Vault::Category*>(category));
}

// The place is asked for first, because beginInsertRows needs the row before anything changes and
// the name is moved away afterwards.
QModelIndex VaultItemModel::InsertCategory(const QString& name, std::int32_t icon) {
    std::u16string text = ToU16(name);
    const int row = m_vault.CategoryPlace(text);
    beginInsertRows({}, row, row);
    m_vault.InsertCategory(std::move(text), icon);
    endInsertRows();
    return CategoryIndex(row);
}

QModelIndex VaultItemModel::InsertItem(const QModelIndex& category, const QString& description,
                                       std::shared_ptr<DataItem> record) {
    Vault::Category* holder = CategoryOf(category);
    if (holder == nullptr) {
        return {};
    }
    std::u16string text = ToU16(description);
    const int row = m_vault.ItemPlace(*holder, text);
    beginInsertRows(category, row, row);
    m_vault.InsertItem(*holder, std::move(record), std::move(text));
    endInsertRows();
    return index(row, 0, category);
}

// The change is announced at the old row, before Resort may move it. The index passed in can then
// name another category, so callers go on with the one returned.
QModelIndex VaultItemModel::RenameCategory(const QModelIndex& category, const QString& name) {
    Vault::Category* node = CategoryOf(category);
    if (node == nullptr) {
        return {};
    }
    m_vault.Rename(*node, ToU16(name));
    emit dataChanged(category, category, {Qt::DisplayRole, Qt::EditRole});
    return Resort(category);
}

// No roles are named in the signal, since the new record can change the icon as well as the text.
// As with a rename, the returned index is the one to use afterwards.
QModelIndex VaultItemModel::ChangeItem(const QModelIndex& item, const QString& description,
                                       std::shared_ptr<DataItem> record) {
    Vault::Entry* entry = EntryOf(item);
    if (entry == nullptr) {
        return {};
    }
    m_vault.Redescribe(*entry, ToU16(description));
    entry->record = std::move(record);
    emit dataChanged(item, item);
    return Resort(item);
}

void VaultItemModel::SetCategoryIcon(const QModelIndex& category, std::int32_t icon) {
    if (Vault::Category* node = CategoryOf(category)) {
        node->icon = icon;
        emit dataChanged(category, category, {Qt::DecorationRole, IconNumberRole});
    }
}

// Returns the item's index unchanged when either argument does not fit or the item is already in
// that category. The target row needs no correction as in Resort, because taking the item out of
// one category does not shift rows in another.
QModelIndex VaultItemModel::MoveItem(const QModelIndex& item, const QModelIndex& category) {
    Vault::Entry* entry = EntryOf(item);
    Vault::Category* to = CategoryOf(category);
    if (entry == nullptr || to == nullptr) {
        return item;
    }
    const QModelIndex from = item.parent();
    if (from == category) {
        return item;
    }
    Vault::Category& holder = *CategoryOf(from);
    const int toRow = m_vault.ItemPlace(*to, entry->description);
    beginMoveRows(from, item.row(), item.row(), category, toRow);
    m_vault.MoveItem(holder, item.row(), *to, toRow);
    endMoveRows();
    return index(toRow, 0, category);
}

// For a category only its own row is announced; Qt takes the items under it as gone with it. The
// parent is fetched before the removal, while the index still leads to it.
void VaultItemModel::Remove(const QModelIndex& index) {
    if (Vault::Category* category = CategoryOf(index)) {
        beginRemoveRows({}, index.row(), index.row());
        m_vault.RemoveCategory(category);
        endRemoveRows();
    } else if (IsItem(index) && index.model() == this) {
        const QModelIndex parent = index.parent();
        beginRemoveRows(parent, index.row(), index.row());
        m_vault.RemoveItemAt(*CategoryOf(parent), index.row());
        endRemoveRows();
    }
}

// Moves a changed node to its sorted place unless the model was made with Renamed::StaysPut. The
// node's present row is passed along with its text when the place is asked for, and the result is
// the row it ends up at.
QModelIndex VaultItemModel::Resort(const QModelIndex& index) {
    if (m_renamed == Renamed::StaysPut) {
        return index;
    }
    const int row = index.row();
    if (Vault::Category* category = CategoryOf(index)) {
        const int to = m_vault.CategoryPlace(category->name, row);
        if (to == row) {
            return index;
        }
        // Qt wants the row to insert before, counted while the node is still in its old place.
        // Going from row 1 to row 3 therefore passes 4, while going from 3 to 1 passes 1. Qt
        // refuses a move onto itself, hence the return above.
        beginMoveRows({}, row, row, {}, to > row ? to + 1 : to);
        m_vault.MoveCategory(row, to);
        endMoveRows();
        return CategoryIndex(to);
    }
    const QModelIndex parent = index.parent();
    Vault::Category& holder = *CategoryOf(parent);
    const int to = m_vault.ItemPlace(holder, EntryOf(index)->description, row);
    if (to == row) {
        return index;
    }
    beginMoveRows(parent, row, row, parent, to > row ? to + 1 : to);
    m_vault.MoveItem(holder, row, holder, to);
    endMoveRows();
    return this->index(to, 0, parent);
}

// The third item of the second category is {1, 2}, that category itself is {1, -1}, and no
// selection is {-1, -1}.
MergeItemRef VaultItemModel::PlaceOf(const QModelIndex& index) {
    if (!index.isValid()) {
        return {-1, -1};
    }
    return IsItem(index) ? MergeItemRef{index.parent().row(), index.row()}
                         : MergeItemRef{index.row(), -1};
}

// The kept index is persistent, so it has followed rows inserted or moved since; it is invalid
// once its node is removed.
QModelIndex VaultItemModel::CarriedFrom(const MergeItemRef& place) const {
    // The newest first: a merge that stopped part-way never cleared what it carried.
    for (auto kept = m_carried.rbegin(); kept != m_carried.rend(); ++kept) {
        if (kept->first == place) {
            return kept->second;
        }
    }
    return {};
}

// An item as parent gives no category, so items have no children.
QModelIndex VaultItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row < m_vault.CategoryCount() ? createIndex(row, 0, nullptr) : QModelIndex();
    }
    Vault::Category* category = CategoryOf(parent);
    if (category == nullptr || row >= static_cast<int>(category->items.size())) {
        return {};
    }
    return createIndex(row, 0, category);
}

// The category's row is looked up anew from the pointer, so an item's index still finds its parent
// after the categories changed places.
QModelIndex VaultItemModel::parent(const QModelIndex& child) const {
    if (!IsItem(child)) {
        return {};
    }
    return IndexOf(static_cast<const Vault::Category*>(child.internalPointer()));
}

int VaultItemModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return m_vault.CategoryCount();
    }
    const Vault::Category* category = CategoryOf(parent);
    return category != nullptr ? static_cast<int>(category->items.size()) : 0;
}

int VaultItemModel::columnCount(const QModelIndex&) const {
    return 1;
}

// An item without a record shows icon number 0. Without an icon function the decoration is empty,
// but the number can still be asked for.
QVariant VaultItemModel::data(const QModelIndex& index, int role) const {
    std::int32_t icon = 0;
    QString text;
    if (const Vault::Category* category = CategoryOf(index)) {
        icon = category->icon;
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            text = QString::fromStdU16String(category->name);
        }
    } else if (const Vault::Entry* entry = EntryOf(index)) {
        icon = entry->record ? entry->record->wIcon : 0;
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            text = QString::fromStdU16String(entry->description);
        }
    } else {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text;
        case Qt::DecorationRole:
            return m_iconFor ? QVariant(m_iconFor(icon)) : QVariant();
        case IconNumberRole:
            return icon;
        default:
            return {};
    }
}

// SetFlags can only add to these two: every valid node stays enabled and selectable.
Qt::ItemFlags VaultItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable |
           (IsItem(index) ? m_itemFlags : m_categoryFlags);
}

// Only a category can be renamed in place, and only when its flags include editing. The row may
// differ afterwards if the rename sorts it elsewhere.
bool VaultItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !IsCategory(index) || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    RenameCategory(index, value.toString());
    return true;
}

// A node the vault does not hold is passed over, though the call still counts as a merge step.
void VaultItemModel::RemoveItem(Node item) {
    BeginMergeStep();
    const auto* entry = static_cast<const Vault::Entry*>(item);
    Vault::Category* category = m_vault.Holder(entry);
    if (category == nullptr) {
        return;
    }
    const int row = Vault::RowOf(*category, entry);
    if (Quiet()) {
        m_vault.RemoveItemAt(*category, row);
        return;
    }
    const QModelIndex parent = IndexOf(category);
    beginRemoveRows(parent, row, row);
    m_vault.RemoveItemAt(*category, row);
    endRemoveRows();
}

void VaultItemModel::RemoveCategory(Node category) {
    BeginMergeStep();
    const int row = m_vault.RowOf(static_cast<const Vault::Category*>(category));
    if (row < 0) {
        return;
    }
    // While quiet, no row signals are sent, so the vault is changed directly.
    if (Quiet()) {
        m_vault.RemoveCategoryAt(row);
        return;
    }
    beginRemoveRows({}, row, row);
    m_vault.RemoveCategoryAt(row);
    endRemoveRows();
}

void VaultItemModel::SetCategoryIcon(Node category, std::int32_t icon) {
    BeginMergeStep();
    m_vault.SetCategoryIcon(category, icon);
    if (!Quiet()) {
        const QModelIndex at = IndexOf(static_cast<const Vault::Category*>(category));
        emit dataChanged(at, at, {Qt::DecorationRole, IconNumberRole});
    }
}

MergeTarget::Node VaultItemModel::AddCategory(const std::u16string& name, std::int32_t icon) {
    BeginMergeStep();
    if (Quiet()) {
        return m_vault.AddCategory(name, icon);
    }
    // This row is announced before the vault adds the category, so AddCategory has to put it
    // exactly where CategoryPlace says.
    const int row = m_vault.CategoryPlace(name);
    beginInsertRows({}, row, row);
    Node added = m_vault.AddCategory(name, icon);
    endInsertRows();
    return added;
}

MergeTarget::Node VaultItemModel::AddItem(Node category, ItemRecord& record) {
    BeginMergeStep();
    if (Quiet()) {
        return m_vault.AddItem(category, record);
    }
    auto& holder = *static_cast<Vault::Category*>(category);
    // The description decides the row, so it is read from the record before the record is moved
    // into the new item. The caller's record is left emptied by that move.
    std::u16string description = m_vault.DescribeBlock(record.mDesc);
    const int row = m_vault.ItemPlace(holder, description);
    beginInsertRows(IndexOf(&holder), row, row);
    Node added = &m_vault.InsertItem(holder, std::make_shared<DataItem>(std::move(record)),
                                     std::move(description));
    endInsertRows();
    return added;
}

void VaultItemModel::ReplaceRecord(Node item, ItemRecord& record) {
    BeginMergeStep();
    m_vault.ReplaceRecord(item, record);
    if (!Quiet()) {
        // The index is taken once the record is replaced, and the change is announced there before
        // Resort can move the item and make the index outdated.
        const QModelIndex at = IndexOf(static_cast<const Vault::Entry*>(item));
        emit dataChanged(at, at);
        Resort(at);
    }
}

// The node comes without its type: it is looked up among the categories first and, if it is not
// there, among the items. The persistent index keeps pointing at it while later steps of the merge
// insert and move rows.
void VaultItemModel::Carried(const MergeItemRef& from, Node to) {
    BeginMergeStep();
    QModelIndex at = IndexOf(static_cast<const Vault::Category*>(to));
    if (!at.isValid()) {
        at = IndexOf(static_cast<const Vault::Entry*>(to));
    }
    m_carried.emplace_back(from, QPersistentModelIndex(at));
}

// What was carried is kept, so receivers of Merged can still ask CarriedFrom where a node went;
// the next merge or load clears it.
void VaultItemModel::MergeDone() {
    m_merging = false;
    emit Merged();
}

// A merge has no opening call, so its first step is recognised here and forgets the places of the
// merge before. Later steps find m_merging set and add to the list. During a load nothing is done,
// as BeginLoad has already cleared it.
void VaultItemModel::BeginMergeStep() {
    if (!m_loading && !m_merging) {
        m_merging = true;
        m_carried.clear();
    }
}

}  // namespace cofrix::platform
