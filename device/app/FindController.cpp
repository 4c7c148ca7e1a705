#include "device/app/FindController.h"

#include <QLineEdit>
#include <QWidget>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/FindBar.h"
#include "device/app/TreeFilter.h"

namespace cofrix::device {

FindController::FindController(CategoryTree& tree, const DeviceStore& store, QWidget& host,
                               Screen screen)
    : QObject(nullptr),
      m_tree(tree),
      m_screen(std::move(screen)),
      m_bar(new FindBar(&host)),
      m_filter(std::make_unique<TreeFilter>(tree, store)) {
    m_bar->hide();
    connect(m_bar, &FindBar::textEdited, this, &FindController::OnText);
    connect(m_bar, &FindBar::accepted, this, &FindController::SelectFirstMatch);
    connect(m_bar, &FindBar::dismissed, this, &FindController::End);
}

FindController::~FindController() = default;

void FindController::Show() {
    if (!m_open) {
        m_open = true;
        m_chosen = false;
        m_before.Keep(m_tree);
        // Read now, so that typing only compares.
        m_filter->Index();
        m_bar->show();
        m_screen.relayout();
    }
    m_bar->Box()->setFocus(Qt::ShortcutFocusReason);
    m_bar->Box()->selectAll();
}

void FindController::End() {
    if (!m_open) {
        return;
    }
    m_open = false;
    QTreeWidgetItem* chosen = m_chosen ? m_tree.Selection() : nullptr;
    m_filter->Forget();
    m_bar->Box()->clear();
    const bool hadFocus = m_bar->Box()->hasFocus();
    m_bar->hide();
    m_screen.relayout();

    QTreeWidgetItem* keptSelection = m_before.Restore(m_tree, true);
    m_before.Clear();
    QTreeWidgetItem* selected = chosen != nullptr ? chosen : keptSelection;
    if (selected != nullptr) {
        if (selected->parent() != nullptr) {
            selected->parent()->setExpanded(true);
        }
        m_tree.Select(selected);
        m_tree.scrollToItem(selected);
    } else {
        m_tree.setCurrentItem(nullptr);
        m_tree.clearSelection();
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

void FindController::FollowCommand(Command id, const QTreeWidgetItem* selectedBefore) {
    if (!m_open) {
        return;
    }
    if (IsAddingCommand(id)) {
        QTreeWidgetItem* selected = m_tree.Selection();
        if (selected != nullptr && selected != selectedBefore) {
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
    m_filter->Forget();
}

void FindController::OnText(const QString& text) {
    Apply(text);
    // Typing is activity, as a tap is.
    m_screen.activity();
}

void FindController::Apply(const QString& text) {
    m_filtering = true;
    m_filter->Apply(text);
    DropHiddenSelection();
    // A category still selected counts what it shows now.
    m_screen.refreshPane();
    m_filtering = false;
}

void FindController::SelectFirstMatch() {
    if (QTreeWidgetItem* first = m_filter->FirstMatch()) {
        m_tree.Select(first);
        m_tree.scrollToItem(first);
        m_chosen = true;
    }
}

void FindController::DropHiddenSelection() {
    QTreeWidgetItem* selected = m_tree.Selection();
    if (selected == nullptr) {
        return;
    }
    const bool hidden =
        selected->isHidden() || (selected->parent() != nullptr && selected->parent()->isHidden());
    if (hidden) {
        m_tree.setCurrentItem(nullptr);
        m_tree.clearSelection();
    }
}

}  // namespace cofrix::device
