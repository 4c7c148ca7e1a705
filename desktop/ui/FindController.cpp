#include "desktop/ui/FindController.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "desktop/ui/FindBar.h"
#include "desktop/ui/TreeFinder.h"
#include "desktop/ui/VaultTree.h"
#include "platform/FindFolding.h"
#include "vault/DataStore.h"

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

FindController::FindController(QWidget& window, VaultTree& tree, QLabel& status)
    : QObject(&window),
      m_tree(tree),
      m_status(status),
      m_bar(new FindBar(&window)),
      m_finder(std::make_unique<TreeFinder>(tree)) {
    connect(m_bar, &FindBar::TextChanged, this, &FindController::FilterTree);
    connect(m_bar, &FindBar::Accepted, this, &FindController::SelectFirstMatch);
    connect(m_bar, &FindBar::Cancelled, this, [this] { End(true); });
    connect(m_bar, &FindBar::Closed, this, [this] { End(false); });
    connect(&m_tree, &VaultTree::ItemDropped, this, [this] { Follow(true); });
    m_tree.installEventFilter(this);
}

FindController::~FindController() = default;

void FindController::Attach(const DataStore& store) {
    m_store = &store;
}

bool FindController::CanSearch() const {
    return m_store != nullptr && m_store->IsKeyed();
}

bool FindController::IsFiltering() const {
    return m_finder->IsFiltering();
}

void FindController::Forget() {
    m_finder->Forget();
}

void FindController::Open() {
    if (!CanSearch()) {
        return;
    }
    if (m_bar->isHidden()) {
        m_selectedBefore = m_tree.SelectedNode();
        m_expandedBefore.clear();
        for (int c = 0; c < m_tree.CategoryCount(); ++c) {
            if (VaultNode* category = m_tree.Category(c); category->isExpanded()) {
                m_expandedBefore.push_back(category);
            }
        }
        m_finder->Prepare(*m_store);
    }
    m_bar->Open();
}

void FindController::FilterTree(const QString& text) {
    if (!CanSearch()) {
        return;
    }
    if (platform::FoldForFind(text).isEmpty()) {
        // An emptied box shows the tree as it was before the search; the selection stays.
        m_finder->ShowAll();
        for (int c = 0; c < m_tree.CategoryCount(); ++c) {
            VaultNode* category = m_tree.Category(c);
            category->setExpanded(std::ranges::count(m_expandedBefore, category) > 0);
        }
        if (VaultNode* selected = m_tree.SelectedNode()) {
            m_tree.scrollToItem(selected);
        }
        m_status.setText(QStringLiteral("Ready"));
        emit ShownChanged();
        return;
    }
    m_foundCount = m_finder->Filter(text, *m_store);
    DropHiddenSelection();
    m_status.setText(FoundText(m_foundCount));
    emit ShownChanged();
}

QString FindController::RestingStatus() const {
    return m_finder->IsFiltering() ? FoundText(m_foundCount) : QStringLiteral("Ready");
}

void FindController::Follow(bool showCount) {
    if (!m_finder->IsFiltering() || !CanSearch()) {
        return;
    }
    m_foundCount = m_finder->Filter(m_bar->Text(), *m_store, TreeFinder::Expand::NewlyShown);
    DropHiddenSelection();
    if (showCount) {
        m_status.setText(FoundText(m_foundCount));
    }
    emit ShownChanged();
}

bool FindController::eventFilter(QObject* watched, QEvent* event) {
    // Enter leaves the box for the tree; Escape there still gives the search up. A name being
    // edited in place keeps Escape for itself.
    if (watched != &m_tree || event->type() != QEvent::KeyPress ||
        static_cast<const QKeyEvent*>(event)->key() != Qt::Key_Escape || m_bar->isHidden() ||
        m_tree.IsRenaming()) {
        return QObject::eventFilter(watched, event);
    }
    End(true);
    return true;
}

void FindController::SelectFirstMatch() {
    if (!m_finder->IsFiltering()) {
        return;
    }
    if (VaultNode* first = m_finder->FirstShownItem()) {
        m_tree.ShowNode(first);
        m_tree.setFocus(Qt::OtherFocusReason);
    }
}

void FindController::End(bool restoreSelection) {
    if (m_bar->isHidden() && !m_finder->IsFiltering()) {
        return;
    }
    m_bar->Dismiss();
    m_finder->ShowAll();
    m_finder->Forget();
    // Nodes deleted during the search are not brought back.
    std::vector<const QTreeWidgetItem*> present;
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        VaultNode* category = m_tree.Category(c);
        present.push_back(category);
        for (int i = 0; i < category->childCount(); ++i) {
            present.push_back(category->child(i));
        }
        category->setExpanded(std::ranges::count(m_expandedBefore, category) > 0);
    }
    std::ranges::sort(present);
    const auto stillThere = [&present](const QTreeWidgetItem* node) {
        return std::ranges::binary_search(present, node);
    };
    VaultNode* keep = m_tree.SelectedNode();
    if (restoreSelection) {
        keep = stillThere(m_selectedBefore) ? m_selectedBefore : nullptr;
    }
    m_selectedBefore = nullptr;
    m_expandedBefore.clear();
    if (keep != nullptr) {
        m_tree.ShowNode(keep);
    } else {
        ClearSelection();
    }
    m_status.setText(QStringLiteral("Ready"));
    m_tree.setFocus(Qt::OtherFocusReason);
    emit ShownChanged();
    emit Ended();
}

void FindController::DropHiddenSelection() {
    VaultNode* selected = m_tree.SelectedNode();
    QTreeWidgetItem* current = m_tree.currentItem();
    if ((selected == nullptr || IsShown(selected)) && (current == nullptr || IsShown(current))) {
        return;
    }
    ClearSelection();
}

void FindController::ClearSelection() {
    m_tree.clearSelection();
    m_tree.setCurrentItem(nullptr);
    emit SelectionCleared();
}

}  // namespace cofrix::desktop
