// The main window's Find: the box above the tree and what it does to the tree.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "desktop/ui/FindBar.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/TreeFinder.h"
#include "desktop/ui/VaultTree.h"

namespace cofrix::desktop {

namespace {

// Runs the search over the tree: opening it records the selection and the expanded categories,
// each text typed is handed to the finder, and ending it puts the recorded state back. The finder
// must be prepared on opening, before any filtering. The count of the last filtering is kept so
// that the status line can be written again later. A selection that the filter hides is dropped,
// and a node counts as hidden if it or any ancestor is; being inside a collapsed category does not
// matter.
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
    return m_finder->IsFiltering();
}

void MainForm::OpenFind() {
    if (m_state != State::Unlocked || m_mainData == nullptr || !m_mainData->IsKeyed()) {
        return;
    }
    // The state is recorded only when the box was closed. Asking for Find again during a search
    // would otherwise record the filtered tree as the one to return to.
    if (m_findBar->isHidden()) {
        m_selectedBeforeFind = m_mainTree->SelectedNode();
        m_expandedBeforeFind.clear();
        for (int c = 0; c < m_mainTree->CategoryCount(); ++c) {
            if (VaultNode* category = m_mainTree->Category(c); category->isExpanded()) {
                m_expandedBeforeFind.push_back(category);
            }
        }
        m_finder->Prepare(*m_mainData);
    }
    m_findBar->Open();
}

void MainForm::FilterTree(const QString& text) {
    if (m_mainData == nullptr || !m_mainData->IsKeyed()) {
        return;
    }
    // The folded text decides, so input that folds to nothing counts as an emptied box.
    if (TreeFinder::Fold(text).isEmpty()) {
        // An emptied box shows the tree as it was before the search; the selection stays.
        m_finder->ShowAll();
        for (int c = 0; c < m_mainTree->CategoryCount(); ++c) {
            VaultNode* category = m_mainTree->Category(c);
            // A category added since the search opened is not in the list and ends up collapsed.
            category->setExpanded(std::ranges::count(m_expandedBeforeFind, category) > 0);
        }
        if (VaultNode* selected = m_mainTree->SelectedNode()) {
            m_mainTree->scrollToItem(selected);
        }
        m_readyPanel->setText(QStringLiteral("Ready"));
        return;
    }
    m_foundCount = m_finder->Filter(text, *m_mainData);
    DropHiddenSelection();
    m_readyPanel->setText(FoundText(m_foundCount));
}

QString MainForm::RestingStatus() const {
    return m_finder->IsFiltering() ? FoundText(m_foundCount) : QStringLiteral("Ready");
}

void MainForm::FollowSearch(bool showCount) {
    if (!m_finder->IsFiltering() || m_mainData == nullptr || !m_mainData->IsKeyed()) {
        return;
    }
    // The filter runs again with the text still in the box, since the tree may have changed. The
    // count is stored even when showCount is false and another message keeps the status line.
    m_foundCount = m_finder->Filter(m_findBar->Text(), *m_mainData, TreeFinder::Expand::NewlyShown);
    DropHiddenSelection();
    if (showCount) {
        m_readyPanel->setText(FoundText(m_foundCount));
    }
}

// Returns true when the key was used up here. The event type must be tested first: the cast to
// QKeyEvent is valid only for a key event.
bool MainForm::EscapeEndsFind(const QEvent& event) {
    // Enter leaves the box for the tree; Escape there still gives the search up. A name being
    // edited in place keeps Escape for itself.
    if (event.type() != QEvent::KeyPress ||
        static_cast<const QKeyEvent&>(event).key() != Qt::Key_Escape || m_findBar->isHidden() ||
        m_mainTree->IsRenaming()) {
        return false;
    }
    EndFind(true);
    return true;
}

void MainForm::SelectFirstMatch() {
    if (!m_finder->IsFiltering()) {
        return;
    }
    // With no item shown there is nothing to select, and the focus stays where it is.
    if (VaultNode* first = m_finder->FirstShownItem()) {
        m_mainTree->ShowNode(first);
        m_mainTree->setFocus(Qt::OtherFocusReason);
    }
}

void MainForm::EndFind(bool restoreSelection) {
    // Callers need not know whether a search is on: with the box closed and no filter this does
    // nothing, and the selection and status line are left alone.
    if (m_findBar->isHidden() && !m_finder->IsFiltering()) {
        return;
    }
    m_findBar->Dismiss();
    m_finder->ShowAll();
    m_finder->Forget();
    // Nodes deleted during the search are not brought back.
    std::vector<const QTreeWidgetItem*> present;
    for (int c = 0; c < m_mainTree->CategoryCount(); ++c) {
        VaultNode* category = m_mainTree->Category(c);
        // The tree is two levels deep, so the categories and their direct children are all its
        // nodes.
        present.push_back(category);
        for (int i = 0; i < category->childCount(); ++i) {
            present.push_back(category->child(i));
        }
        category->setExpanded(std::ranges::count(m_expandedBeforeFind, category) > 0);
    }
    // The binary search below needs the pointers in order.
    std::ranges::sort(present);
    const auto stillThere = [&present](const QTreeWidgetItem* node) {
        return std::ranges::binary_search(present, node);
    };
    VaultNode* keep = m_mainTree->SelectedNode();
    if (restoreSelection) {
        // The recorded node may have been deleted, so its pointer is looked up among the present
        // nodes before it is used. If nothing was selected at the start, the null pointer is not
        // found either and the selection is cleared.
        keep = stillThere(m_selectedBeforeFind) ? m_selectedBeforeFind : nullptr;
    }
    m_selectedBeforeFind = nullptr;
    m_expandedBeforeFind.clear();
    if (keep != nullptr) {
        m_mainTree->ShowNode(keep);
    } else {
        m_mainTree->clearSelection();
        m_mainTree->setCurrentItem(nullptr);
        LoadItem(nullptr);
    }
    m_readyPanel->setText(QStringLiteral("Ready"));
    m_mainTree->setFocus(Qt::OtherFocusReason);
    UpdateClipCommands();
}

void MainForm::DropHiddenSelection() {
    VaultNode* selected = m_mainTree->SelectedNode();
    QTreeWidgetItem* current = m_mainTree->currentItem();
    // Qt keeps the current item apart from the selection, so one can be hidden while the other is
    // not or is missing. Either being hidden drops both.
    if ((selected == nullptr || IsShown(selected)) && (current == nullptr || IsShown(current))) {
        return;
    }
    m_mainTree->clearSelection();
    m_mainTree->setCurrentItem(nullptr);
    LoadItem(nullptr);
    UpdateClipCommands();
}

}  // namespace cofrix::desktop
