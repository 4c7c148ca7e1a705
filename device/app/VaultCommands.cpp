#include "device/app/VaultCommands.h"

#include <QMessageBox>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/MainView.h"
#include "device/dialogs/CateDlg.h"
#include "device/dialogs/DeviceTime.h"
#include "device/dialogs/ItemSheet.h"
#include "device/dialogs/MoveToDlg.h"
#include "device/dialogs/SecretText.h"
#include "device/shell/DeviceStrings.h"
#include "device/store/ItemRecord.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/VaultItemModel.h"

namespace cofrix::device {

namespace {

QString Description(const DeviceStore& store, const ItemRecord& record) {
    return DecryptText(store, record.mDesc.data(), record.mDesc.size());
}

// The record as the tree holds it; the edited one is wiped.
std::shared_ptr<DataItem> Held(ItemRecord& record) {
    return std::make_shared<DataItem>(std::move(record));
}

}  // namespace

void VaultCommands::SelectAndShow(const QModelIndex& node) {
    CategoryTree& tree = *m_view.Tree();
    // A node the search hides cannot be selected: the search ends so that it is seen.
    if (node.isValid() && !tree.IsShown(node) && m_view.IsFinding()) {
        m_view.EndFind();
    }
    tree.Select(node);
    tree.ScrollTo(node);
    m_view.RefreshDetailPane();
}

QModelIndex VaultCommands::TargetCategory() const {
    const QModelIndex selected = m_view.Tree()->Selection();
    return platform::VaultItemModel::IsItem(selected) ? selected.parent() : selected;
}

void VaultCommands::NewCategory() {
    CategoryTree& tree = *m_view.Tree();
    CateDlg dialog(tree.Images());
    dialog.SetName(QString());
    dialog.SetIcon(0);
    dialog.exec(m_view.window());
    if (dialog.Name().isEmpty()) {
        return;
    }
    SelectAndShow(m_view.Model().InsertCategory(dialog.Name(), dialog.Icon()));
}

void VaultCommands::NewItem() {
    CategoryTree& tree = *m_view.Tree();
    // An item outside every category would be written back as an empty category and its
    // fields lost, so without a category to hold it there is no new item.
    const QPersistentModelIndex category = TargetCategory();
    if (!category.isValid()) {
        return;
    }
    const QDateTime now = m_view.Clock().now();
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), m_view.Store(), nullptr, now.date());
    sheet.exec(m_view.window());
    std::unique_ptr<ItemRecord> record = sheet.TakeNewItem();
    if (!record || !category.isValid()) {
        return;
    }
    record->ModifyDate = WallClockToFileTime(m_view.Clock().now());
    const QString label = Description(m_view.Store(), *record);
    SelectAndShow(m_view.Model().InsertItem(category, label, Held(*record)));
}

void VaultCommands::Modify() {
    const QModelIndex node = m_view.Tree()->Selection();
    if (!node.isValid()) {
        return;
    }
    if (platform::VaultItemModel::IsItem(node)) {
        ModifyItem(node);
    } else {
        ModifyCategory(node);
    }
}

void VaultCommands::ModifyItem(const QModelIndex& node) {
    CategoryTree& tree = *m_view.Tree();
    platform::VaultItemModel& model = m_view.Model();
    const QPersistentModelIndex kept = node;
    // The sheet edits a copy, put back into the same record afterwards.
    const std::shared_ptr<DataItem> held = model.RecordOf(node);
    ItemRecord record = EditableRecord(*held);
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), m_view.Store(), &record, m_view.Clock().now().date());
    // Only a confirmed edit counts as a change of the item.
    if (sheet.exec(m_view.window()) == QDialog::Accepted) {
        record.ModifyDate = WallClockToFileTime(m_view.Clock().now());
    }
    PutRecord(*held, record);
    if (kept.isValid()) {
        model.ChangeItem(kept, Description(m_view.Store(), record), held);
    }
    m_view.RefreshDetailPane();
}

void VaultCommands::ModifyCategory(const QModelIndex& node) {
    CategoryTree& tree = *m_view.Tree();
    platform::VaultItemModel& model = m_view.Model();
    const QPersistentModelIndex kept = node;
    CateDlg dialog(tree.Images());
    // The whole name: a name of the longest length keeps its last character.
    dialog.SetName(node.data().toString());
    dialog.SetIcon(static_cast<std::uint16_t>(model.CategoryOf(node)->icon));
    dialog.exec(m_view.window());
    if (kept.isValid()) {
        const QModelIndex renamed = model.RenameCategory(kept, dialog.Name());
        model.SetCategoryIcon(renamed, dialog.Icon());
    }
    m_view.RefreshDetailPane();
}

void VaultCommands::MoveTo() {
    CategoryTree& tree = *m_view.Tree();
    const QModelIndex node = tree.Selection();
    if (!platform::VaultItemModel::IsItem(node)) {
        return;
    }
    const QPersistentModelIndex kept = node;
    MoveToDlg dialog(m_view.Model(), node, tree.Images());
    if (dialog.exec(m_view.window()) != QDialog::Accepted) {
        return;
    }
    const QModelIndex category = dialog.Chosen();
    // Without a chosen category the item stays where it is: at the top level it would be
    // written back as a category and its fields lost.
    if (!category.isValid() || !kept.isValid()) {
        return;
    }
    // The same record moves, under the same label, to its sorted place there.
    SelectAndShow(m_view.Model().MoveItem(kept, category));
}

void VaultCommands::CreateCopy() {
    CategoryTree& tree = *m_view.Tree();
    platform::VaultItemModel& model = m_view.Model();
    const QModelIndex node = tree.Selection();
    if (!node.isValid()) {
        return;
    }
    if (!platform::VaultItemModel::IsItem(node)) {
        // An empty category of the same name and icon, opened for editing at once.
        SelectAndShow(model.InsertCategory(node.data().toString(), model.CategoryOf(node)->icon));
        m_view.PostCommand(Command::Modify);
        return;
    }
    const QPersistentModelIndex category = node.parent();
    ItemRecord copy;
    CopyItemRecord(copy, EditableRecord(*model.RecordOf(node)));
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), m_view.Store(), &copy, m_view.Clock().now().date());
    // The copy is added whether or not its editor was confirmed.
    sheet.exec(m_view.window());
    if (!category.isValid()) {
        return;
    }
    const QString label = Description(m_view.Store(), copy);
    SelectAndShow(model.InsertItem(category, label, Held(copy)));
}

void VaultCommands::Delete() {
    const QModelIndex node = m_view.Tree()->Selection();
    if (!node.isValid()) {
        return;
    }
    const QPersistentModelIndex kept = node;
    const int question = platform::VaultItemModel::IsItem(node) ? ids::kDeleteItemQuestion
                                                                : ids::kDeleteCategoryQuestion;
    const QMessageBox::StandardButton answer = m_view.Boxes().show(
        &m_view, LoadDeviceString(ids::kAppName), LoadDeviceString(question), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No || !kept.isValid()) {
        return;
    }
    // The node goes with its record, and a category with the records of all its items.
    m_view.Model().Remove(kept);
    m_view.RefreshDetailPane();
}

}  // namespace cofrix::device
