/*
 * Runs a search over the tree from Show() to End(). Show() saves the state of the tree, each
 * change of the text goes through Apply(), and End() lifts the filter and puts the saved state
 * back. While m_filtering is set, selection changes come from the filter and not from the person,
 * and SelectionChanged() ignores them. m_chosen decides which selection survives the search: the
 * present one when set, the saved one otherwise.
 */
#include "device/app/FindController.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/FindBar.h"
#include "platform/VaultFindFilter.h"
#include "platform/VaultItemModel.h"

namespace cofrix::device {

FindController::FindController(CategoryTree& tree, QWidget& host, Screen screen)
    : QObject(nullptr), m_tree(tree), m_screen(std::move(screen)), m_bar(new FindBar(&host)) {
    m_bar->hide();
    connect(m_bar, &FindBar::textEdited, this, &FindController::OnText);
    connect(m_bar, &FindBar::accepted, this, &FindController::SelectFirstMatch);
    connect(m_bar, &FindBar::dismissed, this, &FindController::End);
}

FindController::~FindController() = default;

platform::VaultFindFilter& FindController::Filter() {
    return m_tree.Filter();
}

void FindController::Show() {
    if (!m_open) {
        m_open = true;
        m_chosen = false;
        // Must come before the first Apply(), which expands categories and may drop the selection.
        m_before.Keep(m_tree);
        m_expanded.clear();
        // Read now, so that typing only compares.
        Filter().Prepare();
        m_bar->show();
        m_screen.relayout();
    }
    // Reached for an open search too: the text is then only selected, so that typing replaces it.
    m_bar->Box()->setFocus(Qt::ShortcutFocusReason);
    m_bar->Box()->selectAll();
}

void FindController::End() {
    if (!m_open) {
        return;
    }
    // Cleared before the steps below, so that the selections they make do not count as a match
    // chosen.
    m_open = false;
    // Stays invalid when no match was chosen, which lets the saved selection win further down.
    const QPersistentModelIndex chosen = m_chosen ? m_tree.Selection() : QModelIndex();
    m_filtering = true;
    Filter().Forget();
    m_filtering = false;
    m_bar->Box()->clear();
    // Read before hide(), because hiding a widget takes the focus from it.
    const bool hadFocus = m_bar->Box()->hasFocus();
    m_bar->hide();
    m_screen.relayout();

    const QModelIndex keptSelection = m_before.Restore(m_tree, true);
    m_before.Clear();
    m_expanded.clear();
    const QModelIndex selected = chosen.isValid() ? QModelIndex(chosen) : keptSelection;
    if (selected.isValid()) {
        // The restored state may have this category closed: an item found in a category that was
        // closed before the search would otherwise be selected out of sight.
        if (selected.parent().isValid()) {
            m_tree.SetExpanded(selected.parent(), true);
        }
        m_tree.Select(selected);
        m_tree.ScrollTo(selected);
    } else {
        m_tree.Select({});
    }
    m_screen.refreshPane();
    if (hadFocus) {
        m_tree.setFocus(Qt::OtherFocusReason);
    }
}

void FindController::SelectionChanged() {
    if (m_open && !m_filtering) {
        m_chosen = true;
    }
}

void FindController::FollowCommand(Command id, const QModelIndex& selectedBefore) {
    if (!m_open) {
        return;
    }
    if (IsAddingCommand(id)) {
        const QModelIndex selected = m_tree.Selection();
        // When the selection is empty or the same as before, nothing new is there to show and the
        // search goes on.
        if (selected.isValid() && selected != selectedBefore) {
            // Without this, End() would go back to the selection of before the search instead of
            // the new node.
            m_chosen = true;
            End();
        }
    } else if (IsEditingCommand(id)) {
        Refilter();
    }
}

void FindController::Refilter() {
    if (m_open) {
        Apply(m_bar->Box()->text());
    }
}

void FindController::Forget() {
    m_filtering = true;
    Filter().Forget();
    m_filtering = false;
}

void FindController::OnText(const QString& text) {
    Apply(text);
    // Typing is activity, as a tap is.
    m_screen.activity();
}

void FindController::Apply(const QString& text) {
    m_filtering = true;
    const QPersistentModelIndex selected = m_tree.Selection();
    // The earlier setting is put back rather than true, so a caller that had already turned
    // painting off keeps it off.
    const bool updates = m_tree.updatesEnabled();
    m_tree.setUpdatesEnabled(false);
    // The order matters: the open categories are noted while their rows still show, then the
    // filter changes, then the rows left are expanded. A category that was closed and got opened
    // for a match is noted as open at the next keystroke, so it stays open when the box is
    // emptied; only End() closes it again.
    NoteExpanded();
    Filter().SetFindText(text);
    ExpandShown();
    m_tree.setUpdatesEnabled(updates);
    KeepShownSelection(selected);
    // A category still selected counts what it shows now.
    m_screen.refreshPane();
    m_filtering = false;
}

void FindController::NoteExpanded() {
    // A hidden category keeps what was noted while it showed.
    const platform::VaultItemModel& model = m_tree.Model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex category = model.index(row, 0);
        if (!m_tree.IsShown(category)) {
            continue;
        }
        const auto noted = std::ranges::find(m_expanded, QPersistentModelIndex(category));
        const bool expanded = m_tree.IsExpanded(category);
        if (expanded && noted == m_expanded.end()) {
            m_expanded.emplace_back(category);
        } else if (!expanded && noted != m_expanded.end()) {
            m_expanded.erase(noted);
        }
    }
}

void FindController::ExpandShown() {
    const platform::VaultFindFilter& filter = Filter();
    if (!filter.IsFiltering()) {
        // Every category shows again, each open as it was when last shown.
        for (const QPersistentModelIndex& category : m_expanded) {
            if (category.isValid() && !m_tree.IsExpanded(category)) {
                m_tree.SetExpanded(category, true);
            }
        }
        return;
    }
    for (int row = 0; row < filter.rowCount(); ++row) {
        const QModelIndex category = filter.index(row, 0);
        // These indexes belong to the filter, which the view shows, so the view's own calls take
        // them; m_expanded holds indexes of the model beneath, which go through SetExpanded().
        if (!m_tree.isExpanded(category)) {
            m_tree.expand(category);
        }
    }
}

void FindController::SelectFirstMatch() {
    const QModelIndex first = m_tree.Node(Filter().FirstShownItem());
    if (first.isValid()) {
        m_tree.Select(first);
        m_tree.ScrollTo(first);
        // Set here as well, since selecting the row that is already selected may report no change.
        m_chosen = true;
    }
}

void FindController::KeepShownSelection(const QPersistentModelIndex& selected) {
    // A view whose current row goes selects a neighbour instead: the selection goes back to
    // the node selected before, or to none when the filter hides it.
    const QModelIndex now = m_tree.Selection();
    if (selected.isValid() && m_tree.IsShown(selected)) {
        if (now != selected) {
            m_tree.Select(selected);
        }
    } else if (now.isValid() || m_tree.currentIndex().isValid()) {
        m_tree.Select({});
    }
}

}  // namespace cofrix::device
