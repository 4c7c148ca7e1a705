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
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"

namespace cofrix::device {

namespace {

QString Description(const DeviceStore& store, const ItemRecord& record) {
    return DecryptText(store, record.mDesc.data(), record.mDesc.size());
}

}  // namespace

void VaultCommands::SelectAndShow(QTreeWidgetItem* node) {
    CategoryTree& tree = *view_.Tree();
    tree.Select(node);
    tree.scrollToItem(node);
    view_.RefreshDetailPane();
}

QTreeWidgetItem* VaultCommands::TargetCategory() const {
    QTreeWidgetItem* selected = view_.Tree()->Selection();
    if (selected == nullptr) {
        return nullptr;
    }
    return CategoryTree::IsItem(selected) ? selected->parent() : selected;
}

void VaultCommands::NewCategory() {
    CategoryTree& tree = *view_.Tree();
    CateDlg dialog(tree.Images());
    dialog.SetName(QString());
    dialog.SetIcon(0);
    dialog.exec(view_.window());
    if (dialog.Name().isEmpty()) {
        return;
    }
    SelectAndShow(tree.InsertNode(nullptr, dialog.Name(), dialog.Icon(), nullptr));
}

void VaultCommands::NewItem() {
    CategoryTree& tree = *view_.Tree();
    // An item outside every category would be written back as an empty category and its
    // fields lost, so without a category to hold it there is no new item.
    QTreeWidgetItem* category = TargetCategory();
    if (category == nullptr) {
        return;
    }
    const QDateTime now = view_.Clock().now();
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), view_.Store(), nullptr, now.date());
    sheet.exec(view_.window());
    std::unique_ptr<ItemRecord> record = sheet.TakeNewItem();
    if (!record) {
        return;
    }
    record->ModifyDate = WallClockToFileTime(view_.Clock().now());
    const QString label = Description(view_.Store(), *record);
    const int icon = record->wIcon;
    SelectAndShow(tree.InsertNode(category, label, icon, std::move(record)));
}

void VaultCommands::Modify() {
    QTreeWidgetItem* node = view_.Tree()->Selection();
    if (node == nullptr) {
        return;
    }
    if (CategoryTree::IsItem(node)) {
        ModifyItem(node);
    } else {
        ModifyCategory(node);
    }
}

void VaultCommands::ModifyItem(QTreeWidgetItem* node) {
    CategoryTree& tree = *view_.Tree();
    ItemRecord& record = *CategoryTree::Record(node);
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), view_.Store(), &record, view_.Clock().now().date());
    // Only a confirmed edit counts as a change of the item.
    if (sheet.exec(view_.window()) == QDialog::Accepted) {
        record.ModifyDate = WallClockToFileTime(view_.Clock().now());
    }
    node->setText(0, Description(view_.Store(), record));
    tree.SetIcon(node, record.wIcon);
    view_.RefreshDetailPane();
}

void VaultCommands::ModifyCategory(QTreeWidgetItem* node) {
    CategoryTree& tree = *view_.Tree();
    CateDlg dialog(tree.Images());
    // The whole name: a name of the longest length keeps its last character.
    dialog.SetName(node->text(0));
    dialog.SetIcon(static_cast<std::uint16_t>(CategoryTree::Icon(node)));
    dialog.exec(view_.window());
    node->setText(0, dialog.Name());
    tree.SetIcon(node, dialog.Icon());
    view_.RefreshDetailPane();
}

void VaultCommands::MoveTo() {
    CategoryTree& tree = *view_.Tree();
    QTreeWidgetItem* node = tree.Selection();
    if (node == nullptr || !CategoryTree::IsItem(node)) {
        return;
    }
    MoveToDlg dialog(tree, tree.Images(), &CategoryTree::Icon);
    if (dialog.exec(view_.window()) != QDialog::Accepted) {
        return;
    }
    QTreeWidgetItem* category = dialog.Chosen();
    // Without a chosen category the item stays where it is: at the top level it would be
    // written back as a category and its fields lost.
    if (category == nullptr) {
        return;
    }
    // The same record moves: taken from the old node before that node goes.
    std::unique_ptr<ItemRecord> record = CategoryTree::TakeRecord(node);
    const QString label = node->text(0);
    const int icon = CategoryTree::Icon(node);
    delete node;
    SelectAndShow(tree.InsertNode(category, label, icon, std::move(record)));
}

void VaultCommands::CreateCopy() {
    CategoryTree& tree = *view_.Tree();
    QTreeWidgetItem* node = tree.Selection();
    if (node == nullptr) {
        return;
    }
    if (!CategoryTree::IsItem(node)) {
        // An empty category of the same name and icon, opened for editing at once.
        SelectAndShow(tree.InsertNode(nullptr, node->text(0), CategoryTree::Icon(node), nullptr));
        view_.PostCommand(Command::Modify);
        return;
    }
    auto copy = std::make_unique<ItemRecord>();
    CopyItemRecord(*copy, *CategoryTree::Record(node));
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), view_.Store(), copy.get(), view_.Clock().now().date());
    // The copy is added whether or not its editor was confirmed.
    sheet.exec(view_.window());
    QTreeWidgetItem* category = node->parent();
    const QString label = Description(view_.Store(), *copy);
    const int icon = copy->wIcon;
    SelectAndShow(tree.InsertNode(category, label, icon, std::move(copy)));
}

void VaultCommands::Delete() {
    CategoryTree& tree = *view_.Tree();
    QTreeWidgetItem* node = tree.Selection();
    if (node == nullptr) {
        return;
    }
    const int question =
        CategoryTree::IsItem(node) ? ids::kDeleteItemQuestion : ids::kDeleteCategoryQuestion;
    const QMessageBox::StandardButton answer = view_.Boxes().show(
        &view_, LoadDeviceString(ids::kAppName), LoadDeviceString(question), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No) {
        return;
    }
    // The node frees its record, and a category the records of all its items.
    delete node;
    view_.RefreshDetailPane();
}

}  // namespace cofrix::device
