#include "desktop/ui/FindController.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "desktop/ui/DecryptedText.h"
#include "desktop/ui/FindBar.h"
#include "desktop/ui/VaultTree.h"
#include "vault/DataStore.h"

namespace cofrix::desktop {

namespace {

QString FoundText(int count) {
    if (count == 0) {
        return QStringLiteral("No items found");
    }
    return count == 1 ? QStringLiteral("1 item found")
                      : QStringLiteral("%1 items found").arg(count);
}

}  // namespace

FindController::FindController(QWidget& window, VaultTree& tree, QLabel& status)
    : QObject(&window), m_tree(tree), m_status(status), m_bar(new FindBar(&window)) {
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
    m_tree.Filter().SetDecrypt(
        [this](std::span<const std::uint8_t> block) { return DecryptedText(*m_store, block); });
}

bool FindController::CanSearch() const {
    return m_store != nullptr && m_store->IsKeyed();
}

bool FindController::IsFiltering() const {
    return m_tree.Filter().IsFiltering();
}

void FindController::Forget() {
    m_tree.Filter().ForgetTexts();
}

void FindController::Open() {
    if (!CanSearch()) {
        return;
    }
    if (m_bar->isHidden()) {
        m_selectedBefore = m_tree.SelectedNode();
        m_expandedBefore.clear();
        for (int c = 0; c < m_tree.CategoryCount(); ++c) {
            if (const QModelIndex category = m_tree.Category(c); m_tree.IsExpanded(category)) {
                m_expandedBefore.emplace_back(category);
            }
        }
        m_tree.Filter().Prepare();
    }
    m_bar->Open();
}

void FindController::NoteHidden() {
    m_hidden.clear();
    if (!IsFiltering()) {
        return;
    }
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        if (const QModelIndex category = m_tree.Category(c); !m_tree.IsShown(category)) {
            m_hidden.emplace_back(category);
        }
    }
}

void FindController::RestoreExpansion() {
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        const QModelIndex category = m_tree.Category(c);
        const bool before = std::ranges::any_of(
            m_expandedBefore, [&category](const QModelIndex& was) { return was == category; });
        m_tree.SetExpanded(category, before);
    }
}

void FindController::FilterTree(const QString& text) {
    if (!CanSearch()) {
        return;
    }
    m_tree.Filter().SetFindText(text);
    if (!m_tree.Filter().IsFiltering()) {
        // An emptied box shows the tree as it was before the search; the selection stays.
        m_hidden.clear();
        RestoreExpansion();
        m_tree.ScrollToNode(m_tree.SelectedNode());
        m_status.setText(QStringLiteral("Ready"));
        emit ShownChanged();
        return;
    }
    // A new search text expands every category it shows.
    for (int c = 0; c < m_tree.Filter().rowCount(); ++c) {
        m_tree.expand(m_tree.Filter().index(c, 0));
    }
    NoteHidden();
    m_foundCount = m_tree.Filter().ShownItemCount();
    DropHiddenSelection();
    m_status.setText(FoundText(m_foundCount));
    emit ShownChanged();
}

QString FindController::RestingStatus() const {
    return IsFiltering() ? FoundText(m_foundCount) : QStringLiteral("Ready");
}

void FindController::Follow(bool showCount) {
    if (!IsFiltering() || !CanSearch()) {
        return;
    }
    // The filter followed the vault model as it changed. A category it hid at the last search
    // and shows now is expanded; one the user collapsed while it stayed shown, or one new to
    // the vault, is left as it is.
    for (const QPersistentModelIndex& category : m_hidden) {
        if (category.isValid() && m_tree.IsShown(category)) {
            m_tree.SetExpanded(category, true);
        }
    }
    NoteHidden();
    m_foundCount = m_tree.Filter().ShownItemCount();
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
    if (!IsFiltering()) {
        return;
    }
    if (const QModelIndex first = m_tree.Filter().FirstShownItem(); first.isValid()) {
        m_tree.ShowNode(m_tree.ToModel(first));
        m_tree.setFocus(Qt::OtherFocusReason);
    }
}

void FindController::End(bool restoreSelection) {
    if (m_bar->isHidden() && !IsFiltering()) {
        return;
    }
    m_bar->Dismiss();
    m_tree.Filter().Forget();
    RestoreExpansion();
    // Nodes deleted during the search are not brought back.
    QModelIndex keep = m_tree.SelectedNode();
    if (restoreSelection) {
        keep = m_selectedBefore;
    }
    m_selectedBefore = QPersistentModelIndex();
    m_expandedBefore.clear();
    m_hidden.clear();
    if (keep.isValid()) {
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
    // A selected node the filter hid left the view's selection with it.
    if (!m_tree.SelectedNode().isValid()) {
        ClearSelection();
    }
}

void FindController::ClearSelection() {
    m_tree.clearSelection();
    m_tree.setCurrentIndex(QModelIndex());
    emit SelectionCleared();
}

}  // namespace cofrix::desktop
