// The commands that edit the tree: new, modify, delete, make copy, cut and paste.
#include <QMenu>

#include "desktop/app/AppRes.h"
#include "desktop/ui/CateForm.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/DecryptedText.h"
#include "desktop/ui/FindController.h"
#include "desktop/ui/ItemForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/VaultTree.h"
#include "platform/MessageBoxes.h"
#include "platform/VaultItemModel.h"

namespace cofrix::desktop {

// Carries out the commands that add, change, copy, remove and move nodes of the vault tree, where
// an item's label is its description, decrypted here through the open store. A command that works
// on a node takes the tree's selection and returns quietly when there is none or, for cut and
// paste, when it is of the wrong kind. Where a dialog or a question comes up, the model is changed
// only after it is accepted. Inserts, renames and moves hand back an index, and the later steps
// use that one. A cut lives in m_clipItem and m_clipNode, set and reset together, until a paste
// moves the node.
QString MainForm::Description(const DataItem& item) const {
    return DecryptedText(*m_mainData, item.Desc());
}

using platform::VaultItemModel;

void MainForm::NewCategory() {
    CateForm form(this);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    // What is added is seen: the search ends.
    m_find->End(false);
    m_mainTree->ShowNode(m_model->InsertCategory(form.CateName, form.iIcon));
    SaveVault();
}

void MainForm::NewItem() {
    const QModelIndex selected = m_mainTree->SelectedNode();
    if (!selected.isValid()) {
        return;
    }
    ItemForm form(*m_mainData, nullptr, m_services.clock, m_services.configs, this);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    // Items sit directly under categories: with an item selected the new one joins it in the
    // parent category, with a category selected it goes into that one.
    const QModelIndex category = VaultItemModel::IsItem(selected) ? selected.parent() : selected;
    // The form was opened with no record to edit, so the finished one is fetched from it.
    const std::shared_ptr<DataItem> record = form.GetItem();
    m_find->End(false);
    m_mainTree->ShowNode(m_model->InsertItem(category, Description(*record), record));
    SaveVault();
}

void MainForm::ModifySelection() {
    QModelIndex node = m_mainTree->SelectedNode();
    if (!node.isValid()) {
        return;
    }
    // A null category means the node is an item; this test picks the dialog and the model calls
    // that follow.
    if (const Vault::Category* category = m_model->CategoryOf(node)) {
        CateForm form(this);
        form.CateName = QString::fromStdU16String(category->name);
        form.iIcon = category->icon;
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        // From here on the index returned by the rename stands for the node: the icon and the
        // scrolling below both go through it.
        node = m_model->RenameCategory(node, form.CateName);
        m_model->SetCategoryIcon(node, form.iIcon);
    } else {
        const std::shared_ptr<DataItem> record = m_model->RecordOf(node);
        ItemForm form(*m_mainData, record, m_services.clock, m_services.configs, this);
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        // The form was given the entry's own record, so the same pointer goes back in. The label
        // is decrypted again because the description may have been edited.
        node = m_model->ChangeItem(node, Description(*record), record);
        LoadItem(node);
    }
    m_mainTree->ScrollToNode(node);
    SaveVault();
}

void MainForm::MakeCopy() {
    const QModelIndex source = m_mainTree->SelectedNode();
    if (!source.isValid()) {
        return;
    }
    QModelIndex copy;
    if (const Vault::Category* category = m_model->CategoryOf(source)) {
        // A new, empty category named like the source: items are not copied.
        CateForm form(this);
        form.CateName = QString::fromStdU16String(category->name);
        form.iIcon = category->icon;
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        m_find->End(false);
        copy = m_model->InsertCategory(form.CateName, form.iIcon);
    } else {
        // The dialog gets a clone, so neither edits nor a cancel reach the source's record.
        ItemForm form(*m_mainData, std::shared_ptr<DataItem>(m_model->RecordOf(source)->Clone()),
                      m_services.clock, m_services.configs, this);
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        const std::shared_ptr<DataItem> record = form.GetItem();
        // The search ending may move the source's index: its category is held across it.
        const QPersistentModelIndex holder = source.parent();
        m_find->End(false);
        copy = m_model->InsertItem(holder, Description(*record), record);
    }
    m_mainTree->ShowNode(copy);
    LoadItem(copy);
}

void MainForm::DeleteSelection() {
    // The index is persistent because the question below runs its own event loop and the tree may
    // change before the answer comes.
    const QPersistentModelIndex node = m_mainTree->SelectedNode();
    if (!node.isValid()) {
        return;
    }
    if (const Vault::Category* category = m_model->CategoryOf(node)) {
        // The last category cannot be deleted: with two, either may go, and the one left is then
        // refused before any question is asked.
        if (m_mainTree->CategoryCount() == 1) {
            m_services.boxes.show(this, AppRes::Caption(), AppRes::Text(u"CantDelOne"),
                                  QMessageBox::Warning);
            return;
        }
        if (m_services.boxes.show(this, AppRes::Caption(), AppRes::Text(u"AskDelCate"),
                                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        // A cut item may be among those deleted with their category. It is recognised by its
        // record, and the cut is given up so that no later paste can bring back a cleared record.
        for (const auto& item : category->items) {
            if (item->record && item->record == m_clipItem) {
                m_clipItem.reset();
                m_clipNode = QPersistentModelIndex();
            }
            if (item->record) {
                item->record->Clear();
            }
        }
    } else {
        if (m_services.boxes.show(this, AppRes::Caption(), AppRes::Text(u"AskDelItem"),
                                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        if (node == m_clipNode) {
            m_clipItem.reset();
            m_clipNode = QPersistentModelIndex();
        }
        m_model->RecordOf(node)->Clear();
    }
    // The node displayed just above: an item's previous sibling or its category; the last
    // visible node of the category before a category. The first category has none: the one
    // that takes its place is selected, so the list never shows what was deleted.
    const QModelIndex above = m_mainTree->ToModel(m_mainTree->indexAbove(m_mainTree->ToView(node)));
    // Selected before the removal, while both nodes exist. With category A holding a1 and a2,
    // deleting a2 shows a1, and deleting a1 shows A. Deleting a category B that follows shows a2
    // if A is expanded, otherwise A itself.
    if (above.isValid()) {
        m_mainTree->ShowNode(above);
    }
    m_model->Remove(node);
    // After the removal only the validity of the old index is asked, which tells whether a node
    // stood above. If none did, the category now at position 0 is the former second one.
    if (!above.isValid() && m_mainTree->CategoryCount() > 0) {
        m_mainTree->ShowNode(m_mainTree->Category(0));
    }
    // The category above was shown while the deleted item still counted among its children.
    RefreshDetails();
    UpdateClipCommands();
}

void MainForm::CutItem() {
    const QModelIndex node = m_mainTree->SelectedNode();
    // Only one cut can wait at a time: a second is refused until the first is pasted or its item
    // is deleted.
    if (!VaultItemModel::IsItem(node) || m_clipItem) {
        return;
    }
    m_clipItem = m_model->RecordOf(node);
    m_clipNode = node;
    // The node stays where it is until the paste, drawn dimmed as a cut waiting to land.
    m_mainTree->SetCutNode(node);
    UpdateClipCommands();
}

void MainForm::PasteItem() {
    const QModelIndex target = m_mainTree->SelectedNode();
    // The persistent index turns invalid when its node leaves the model, so a cut whose node has
    // gone is not pasted even though m_clipItem still holds the record.
    if (!VaultItemModel::IsCategory(target) || !m_clipItem || !m_clipNode.isValid()) {
        return;
    }
    const QModelIndex pasted = m_model->MoveItem(m_clipNode, target);
    // The moved entry is given the record held since the cut, so this must come before m_clipItem
    // is reset.
    m_model->EntryOf(pasted)->record = m_clipItem;
    m_mainTree->SetCutNode({});
    m_clipItem.reset();
    m_clipNode = QPersistentModelIndex();
    m_mainTree->ShowNode(pasted);
    UpdateClipCommands();
}

// Cut needs an empty clip and Paste a filled one, so the two are never enabled together. It runs
// after each change of the clip and whenever the tree's popup is about to show.
void MainForm::UpdateClipCommands() {
    // A read-only run puts an empty index in place of the selection. It counts as neither item nor
    // category, so both commands stay disabled there.
    const QModelIndex node = m_readOnly ? QModelIndex() : m_mainTree->SelectedNode();
    m_commands->Action(QStringLiteral("Cut"))
        ->setEnabled(VaultItemModel::IsItem(node) && !m_clipItem);
    m_commands->Action(QStringLiteral("Paste"))
        ->setEnabled(VaultItemModel::IsCategory(node) && m_clipItem);
}

// The node under the pointer is selected first, because the menu's commands and the enabling done
// as it opens go by the selection. A click on empty space keeps the selection as it was.
void MainForm::OnTreeMenuRequested(const QPoint& position) {
    if (const QModelIndex node = m_mainTree->NodeAt(position); node.isValid()) {
        m_mainTree->ShowNode(node);
    }
    m_treePopup->popup(m_mainTree->viewport()->mapToGlobal(position));
}

}  // namespace cofrix::desktop
