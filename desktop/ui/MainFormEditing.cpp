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

namespace cofrix::desktop {

QString MainForm::Description(const DataItem& item) const {
    return DecryptedText(*m_mainData, item.Desc());
}

void MainForm::NewCategory() {
    CateForm form(this);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    // What is added is seen: the search ends.
    m_find->End(false);
    m_mainTree->ShowNode(m_mainTree->AddCategory(form.CateName, form.iIcon));
    SaveVault();
}

void MainForm::NewItem() {
    VaultNode* selected = m_mainTree->SelectedNode();
    if (selected == nullptr) {
        return;
    }
    ItemForm form(*m_mainData, nullptr, m_services.clock, m_services.configs, this);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    VaultNode* category = selected->IsItem() ? VaultTree::Node(selected->parent()) : selected;
    const std::shared_ptr<DataItem> record = form.GetItem();
    m_find->End(false);
    m_mainTree->ShowNode(m_mainTree->AddItem(category, Description(*record), record));
    SaveVault();
}

void MainForm::ModifySelection() {
    VaultNode* node = m_mainTree->SelectedNode();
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
        ItemForm form(*m_mainData, node->Record(), m_services.clock, m_services.configs, this);
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        node->setText(0, Description(*node->Record()));
        node->SetIconNumber(node->Record()->wIcon);
        LoadItem(node);
    }
    m_mainTree->scrollToItem(node);
    SaveVault();
}

void MainForm::MakeCopy() {
    VaultNode* source = m_mainTree->SelectedNode();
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
        m_find->End(false);
        copy = m_mainTree->AddCategory(form.CateName, form.iIcon);
    } else {
        ItemForm form(*m_mainData, std::shared_ptr<DataItem>(source->Record()->Clone()),
                      m_services.clock, m_services.configs, this);
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        const std::shared_ptr<DataItem> record = form.GetItem();
        m_find->End(false);
        copy = m_mainTree->AddItem(VaultTree::Node(source->parent()), Description(*record), record);
    }
    m_mainTree->ShowNode(copy);
    LoadItem(copy);
}

void MainForm::DeleteSelection() {
    VaultNode* node = m_mainTree->SelectedNode();
    if (node == nullptr) {
        return;
    }
    if (node->IsCategory()) {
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
        for (int i = 0; i < node->childCount(); ++i) {
            VaultNode* item = VaultTree::Node(node->child(i));
            if (item == m_clipNode) {
                m_clipItem.reset();
                m_clipNode = nullptr;
            }
            if (item != nullptr && item->Record()) {
                item->Record()->Clear();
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
            m_clipNode = nullptr;
        }
        node->Record()->Clear();
    }
    // The node displayed just above: an item's previous sibling or its category; the last
    // visible node of the category before a category. The first category has none: the one
    // that takes its place is selected, so the list never shows what was deleted.
    VaultNode* above = VaultTree::Node(m_mainTree->itemAbove(node));
    if (above != nullptr) {
        m_mainTree->ShowNode(above);
    }
    delete node;
    if (above == nullptr && m_mainTree->CategoryCount() > 0) {
        m_mainTree->ShowNode(m_mainTree->Category(0));
    }
    // The category above was shown while the deleted item still counted among its children.
    RefreshDetails();
    UpdateClipCommands();
}

void MainForm::CutItem() {
    VaultNode* node = m_mainTree->SelectedNode();
    if (node == nullptr || !node->CanCut() || m_clipItem) {
        return;
    }
    m_clipItem = node->Record();
    m_clipNode = node;
    // The node stays where it is until the paste, drawn dimmed as a cut waiting to land.
    node->setForeground(0, m_mainTree->palette().brush(QPalette::Disabled, QPalette::Text));
    UpdateClipCommands();
}

void MainForm::PasteItem() {
    VaultNode* target = m_mainTree->SelectedNode();
    if (target == nullptr || !target->AcceptsPaste() || !m_clipItem || m_clipNode == nullptr) {
        return;
    }
    VaultNode* pasted = m_clipNode;
    m_mainTree->MoveItem(pasted, target);
    pasted->SetRecord(m_clipItem);
    pasted->setData(0, Qt::ForegroundRole, QVariant());
    m_clipItem.reset();
    m_clipNode = nullptr;
    m_mainTree->ShowNode(pasted);
    UpdateClipCommands();
}

void MainForm::UpdateClipCommands() {
    const VaultNode* node = m_readOnly ? nullptr : m_mainTree->SelectedNode();
    m_commands->Action(QStringLiteral("Cut"))
        ->setEnabled(node != nullptr && node->CanCut() && !m_clipItem);
    m_commands->Action(QStringLiteral("Paste"))
        ->setEnabled(node != nullptr && node->AcceptsPaste() && m_clipItem);
}

void MainForm::OnTreeMenuRequested(const QPoint& position) {
    VaultNode* node = VaultTree::Node(m_mainTree->itemAt(position));
    if (node != nullptr) {
        m_mainTree->ShowNode(node);
    }
    m_treePopup->popup(m_mainTree->viewport()->mapToGlobal(position));
}

}  // namespace cofrix::desktop
