// The main window's Find: the box above the tree and what it does to the tree.
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "desktop/ui/FindBar.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/TreeFinder.h"
#include "desktop/ui/VaultTree.h"

namespace cofrix::desktop {

namespace {

bool IsShown(const QTreeWidgetItem* node) {
    for (; node != nullptr; node = node->parent()) {
        if (node->isHidden()) {
            return false;
        }
    }
    return true;
}

QString FoundText(int count) {
    if (count == 0) {
        return QStringLiteral("No items found");
    }
    return count == 1 ? QStringLiteral("1 item found")
                      : QStringLiteral("%1 items found").arg(count);
}

}  // namespace

bool MainForm::IsFiltering() const {
    return finder_->IsFiltering();
}

void MainForm::OpenFind() {
    if (state_ != State::Unlocked || MainData == nullptr || !MainData->IsKeyed()) {
        return;
    }
    if (findBar_->isHidden()) {
        selectedBeforeFind_ = MainTree->SelectedNode();
        expandedBeforeFind_.clear();
        for (int c = 0; c < MainTree->CategoryCount(); ++c) {
            if (VaultNode* category = MainTree->Category(c); category->isExpanded()) {
                expandedBeforeFind_.push_back(category);
            }
        }
        finder_->Prepare(*MainData);
    }
    findBar_->Open();
}

void MainForm::FilterTree(const QString& text) {
    if (MainData == nullptr || !MainData->IsKeyed()) {
        return;
    }
    if (TreeFinder::Fold(text).isEmpty()) {
        // An emptied box shows the tree as it was before the search; the selection stays.
        finder_->ShowAll();
        for (int c = 0; c < MainTree->CategoryCount(); ++c) {
            VaultNode* category = MainTree->Category(c);
            category->setExpanded(std::ranges::count(expandedBeforeFind_, category) > 0);
        }
        if (VaultNode* selected = MainTree->SelectedNode()) {
            MainTree->scrollToItem(selected);
        }
        readyPanel_->setText(QStringLiteral("Ready"));
        return;
    }
    const int found = finder_->Filter(text, *MainData);
    DropHiddenSelection();
    readyPanel_->setText(FoundText(found));
}

void MainForm::SelectFirstMatch() {
    if (!finder_->IsFiltering()) {
        return;
    }
    if (VaultNode* first = finder_->FirstShownItem()) {
        ShowNode(first);
        MainTree->setFocus(Qt::OtherFocusReason);
    }
}

void MainForm::EndFind(bool restoreSelection) {
    if (findBar_->isHidden() && !finder_->IsFiltering()) {
        return;
    }
    findBar_->Dismiss();
    finder_->ShowAll();
    finder_->Forget();
    // Nodes deleted during the search are not brought back.
    std::vector<const QTreeWidgetItem*> present;
    for (int c = 0; c < MainTree->CategoryCount(); ++c) {
        VaultNode* category = MainTree->Category(c);
        present.push_back(category);
        for (int i = 0; i < category->childCount(); ++i) {
            present.push_back(category->child(i));
        }
        category->setExpanded(std::ranges::count(expandedBeforeFind_, category) > 0);
    }
    std::ranges::sort(present);
    const auto stillThere = [&present](const QTreeWidgetItem* node) {
        return std::ranges::binary_search(present, node);
    };
    VaultNode* keep = MainTree->SelectedNode();
    if (restoreSelection) {
        keep = stillThere(selectedBeforeFind_) ? selectedBeforeFind_ : nullptr;
    }
    selectedBeforeFind_ = nullptr;
    expandedBeforeFind_.clear();
    if (keep != nullptr) {
        ShowNode(keep);
    } else {
        MainTree->clearSelection();
        MainTree->setCurrentItem(nullptr);
        LoadItem(nullptr);
    }
    readyPanel_->setText(QStringLiteral("Ready"));
    MainTree->setFocus(Qt::OtherFocusReason);
    UpdateClipCommands();
}

void MainForm::DropHiddenSelection() {
    VaultNode* selected = MainTree->SelectedNode();
    QTreeWidgetItem* current = MainTree->currentItem();
    if ((selected == nullptr || IsShown(selected)) && (current == nullptr || IsShown(current))) {
        return;
    }
    MainTree->clearSelection();
    MainTree->setCurrentItem(nullptr);
    LoadItem(nullptr);
    UpdateClipCommands();
}

}  // namespace cofrix::desktop
