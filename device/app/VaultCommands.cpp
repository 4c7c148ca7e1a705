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
    CategoryTree& tree = *m_view.Tree();
    tree.Select(node);
    tree.scrollToItem(node);
    m_view.RefreshDetailPane();
}

QTreeWidgetItem* VaultCommands::TargetCategory() const {
    QTreeWidgetItem* selected = m_view.Tree()->Selection();
    if (selected == nullptr) {
        return nullptr;
    }
    return CategoryTree::IsItem(selected) ? selected->parent() : selected;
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
    SelectAndShow(tree.InsertNode(nullptr, dialog.Name(), dialog.Icon(), nullptr));
}

void VaultCommands::NewItem() {
    CategoryTree& tree = *m_view.Tree();
    // An item outside every category would be written back as an empty category and its
    // fields lost, so without a category to hold it there is no new item.
    QTreeWidgetItem* category = TargetCategory();
    if (category == nullptr) {
        return;
    }
    const QDateTime now = m_view.Clock().now();
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), m_view.Store(), nullptr, now.date());
    sheet.exec(m_view.window());
    std::unique_ptr<ItemRecord> record = sheet.TakeNewItem();
    if (!record) {
        return;
    }
    record->ModifyDate = WallClockToFileTime(m_view.Clock().now());
    const QString label = Description(m_view.Store(), *record);
    const int icon = record->wIcon;
    SelectAndShow(tree.InsertNode(category, label, icon, std::move(record)));
}

void VaultCommands::Modify() {
    QTreeWidgetItem* node = m_view.Tree()->Selection();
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
    CategoryTree& tree = *m_view.Tree();
    ItemRecord& record = *CategoryTree::Record(node);
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), m_view.Store(), &record, m_view.Clock().now().date());
    // Only a confirmed edit counts as a change of the item.
    if (sheet.exec(m_view.window()) == QDialog::Accepted) {
        record.ModifyDate = WallClockToFileTime(m_view.Clock().now());
    }
    node->setText(0, Description(m_view.Store(), record));
    tree.SetIcon(node, record.wIcon);
    m_view.RefreshDetailPane();
}

void VaultCommands::ModifyCategory(QTreeWidgetItem* node) {
    CategoryTree& tree = *m_view.Tree();
    CateDlg dialog(tree.Images());
    // The whole name: a name of the longest length keeps its last character.
    dialog.SetName(node->text(0));
    dialog.SetIcon(static_cast<std::uint16_t>(CategoryTree::Icon(node)));
    dialog.exec(m_view.window());
    node->setText(0, dialog.Name());
    tree.SetIcon(node, dialog.Icon());
    m_view.RefreshDetailPane();
}

void VaultCommands::MoveTo() {
    CategoryTree& tree = *m_view.Tree();
    QTreeWidgetItem* node = tree.Selection();
    if (node == nullptr || !CategoryTree::IsItem(node)) {
        return;
    }
    MoveToDlg dialog(tree, tree.Images(), &CategoryTree::Icon);
    if (dialog.exec(m_view.window()) != QDialog::Accepted) {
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
    CategoryTree& tree = *m_view.Tree();
    QTreeWidgetItem* node = tree.Selection();
    if (node == nullptr) {
        return;
    }
    if (!CategoryTree::IsItem(node)) {
        // An empty category of the same name and icon, opened for editing at once.
        SelectAndShow(tree.InsertNode(nullptr, node->text(0), CategoryTree::Icon(node), nullptr));
        m_view.PostCommand(Command::Modify);
        return;
    }
    auto copy = std::make_unique<ItemRecord>();
    CopyItemRecord(*copy, *CategoryTree::Record(node));
    ItemSheet sheet;
    sheet.SetItem(tree.Images(), m_view.Store(), copy.get(), m_view.Clock().now().date());
    // The copy is added whether or not its editor was confirmed.
    sheet.exec(m_view.window());
    QTreeWidgetItem* category = node->parent();
    const QString label = Description(m_view.Store(), *copy);
    const int icon = copy->wIcon;
    SelectAndShow(tree.InsertNode(category, label, icon, std::move(copy)));
}

void VaultCommands::Delete() {
    CategoryTree& tree = *m_view.Tree();
    QTreeWidgetItem* node = tree.Selection();
    if (node == nullptr) {
        return;
    }
    const int question =
        CategoryTree::IsItem(node) ? ids::kDeleteItemQuestion : ids::kDeleteCategoryQuestion;
    const QMessageBox::StandardButton answer = m_view.Boxes().show(
        &m_view, LoadDeviceString(ids::kAppName), LoadDeviceString(question), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No) {
        return;
    }
    // The node frees its record, and a category the records of all its items.
    delete node;
    m_view.RefreshDetailPane();
}

}  // namespace cofrix::device
