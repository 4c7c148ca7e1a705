// The commands that edit the tree: new, modify, delete, make copy, cut and paste.
#include <QMenu>

#include "desktop/app/AppRes.h"
#include "desktop/ui/CateForm.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/DecryptedText.h"
#include "desktop/ui/ItemForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/VaultTree.h"
#include "platform/MessageBoxes.h"

namespace cofrix::desktop {

void MainForm::ShowNode(VaultNode* node) {
    MainTree->setCurrentItem(node);
    node->setSelected(true);
    MainTree->scrollToItem(node);
}

QString MainForm::Description(const DataItem& item) const {
    return DecryptedText(*MainData, item.Desc());
}

void MainForm::NewCategory() {
    CateForm form(this);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    // What is added is seen: the search ends.
    EndFind(false);
    ShowNode(MainTree->AddCategory(form.CateName, form.iIcon));
    SaveVault();
}

void MainForm::NewItem() {
    VaultNode* selected = MainTree->SelectedNode();
    if (selected == nullptr) {
        return;
    }
    ItemForm form(*MainData, nullptr, services_.clock, services_.configs, this);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    VaultNode* category = selected->IsItem() ? VaultTree::Node(selected->parent()) : selected;
    const std::shared_ptr<DataItem> record = form.GetItem();
    EndFind(false);
    ShowNode(MainTree->AddItem(category, Description(*record), record));
    SaveVault();
}

void MainForm::ModifySelection() {
    VaultNode* node = MainTree->SelectedNode();
    if (node == nullptr) {
        return;
    }
    if (node->IsCategory()) {
        CateForm form(this);
        form.CateName = node->text(0);
        form.iIcon = node->IconNumber();
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        node->setText(0, form.CateName);
        node->SetIconNumber(form.iIcon);
    } else {
        ItemForm form(*MainData, node->Record(), services_.clock, services_.configs, this);
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        node->setText(0, Description(*node->Record()));
        node->SetIconNumber(node->Record()->wIcon);
        LoadItem(node);
    }
    MainTree->scrollToItem(node);
    SaveVault();
}

void MainForm::MakeCopy() {
    VaultNode* source = MainTree->SelectedNode();
    if (source == nullptr) {
        return;
    }
    VaultNode* copy = nullptr;
    if (source->IsCategory()) {
        // A new, empty category named like the source: items are not copied.
        CateForm form(this);
        form.CateName = source->text(0);
        form.iIcon = source->IconNumber();
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        EndFind(false);
        copy = MainTree->AddCategory(form.CateName, form.iIcon);
    } else {
        ItemForm form(*MainData, std::shared_ptr<DataItem>(source->Record()->Clone()),
                      services_.clock, services_.configs, this);
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        const std::shared_ptr<DataItem> record = form.GetItem();
        EndFind(false);
        copy = MainTree->AddItem(VaultTree::Node(source->parent()), Description(*record), record);
    }
    ShowNode(copy);
    LoadItem(copy);
}

void MainForm::DeleteSelection() {
    VaultNode* node = MainTree->SelectedNode();
    if (node == nullptr) {
        return;
    }
    if (node->IsCategory()) {
        if (MainTree->CategoryCount() == 1) {
            services_.boxes.show(this, AppRes::Caption(), AppRes::Text(u"CantDelOne"),
                                 QMessageBox::Warning);
            return;
        }
        if (services_.boxes.show(this, AppRes::Caption(), AppRes::Text(u"AskDelCate"),
                                 QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            VaultNode* item = VaultTree::Node(node->child(i));
            if (item == clipNode_) {
                ClipItem.reset();
                clipNode_ = nullptr;
            }
            if (item != nullptr && item->Record()) {
                item->Record()->Clear();
            }
        }
    } else {
        if (services_.boxes.show(this, AppRes::Caption(), AppRes::Text(u"AskDelItem"),
                                 QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        if (node == clipNode_) {
            ClipItem.reset();
            clipNode_ = nullptr;
        }
        node->Record()->Clear();
    }
    // The node displayed just above: an item's previous sibling or its category; the last
    // visible node of the category before a category. The first category has none: the one
    // that takes its place is selected, so the list never shows what was deleted.
    VaultNode* above = VaultTree::Node(MainTree->itemAbove(node));
    if (above != nullptr) {
        ShowNode(above);
    }
    delete node;
    if (above == nullptr && MainTree->CategoryCount() > 0) {
        ShowNode(MainTree->Category(0));
    }
    // The category above was shown while the deleted item still counted among its children.
    RefreshDetails();
    UpdateClipCommands();
}

void MainForm::CutItem() {
    VaultNode* node = MainTree->SelectedNode();
    if (node == nullptr || !node->CanCut() || ClipItem) {
        return;
    }
    ClipItem = node->Record();
    clipNode_ = node;
    // The node stays where it is until the paste, drawn dimmed as a cut waiting to land.
    node->setForeground(0, MainTree->palette().brush(QPalette::Disabled, QPalette::Text));
    UpdateClipCommands();
}

void MainForm::PasteItem() {
    VaultNode* target = MainTree->SelectedNode();
    if (target == nullptr || !target->AcceptsPaste() || !ClipItem || clipNode_ == nullptr) {
        return;
    }
    VaultNode* pasted = clipNode_;
    MainTree->MoveItem(pasted, target);
    pasted->SetRecord(ClipItem);
    pasted->setData(0, Qt::ForegroundRole, QVariant());
    // A node keeps its hidden mark when it moves: one cut before the search changed is shown.
    pasted->setHidden(false);
    ClipItem.reset();
    clipNode_ = nullptr;
    ShowNode(pasted);
    UpdateClipCommands();
}

void MainForm::UpdateClipCommands() {
    const VaultNode* node = readOnly_ ? nullptr : MainTree->SelectedNode();
    commands_->Action(QStringLiteral("Cut"))
        ->setEnabled(node != nullptr && node->CanCut() && !ClipItem);
    commands_->Action(QStringLiteral("Paste"))
        ->setEnabled(node != nullptr && node->AcceptsPaste() && ClipItem);
}

void MainForm::OnTreeMenuRequested(const QPoint& position) {
    VaultNode* node = VaultTree::Node(MainTree->itemAt(position));
    if (node != nullptr) {
        ShowNode(node);
    }
    treePopup_->popup(MainTree->viewport()->mapToGlobal(position));
}

}  // namespace cofrix::desktop
