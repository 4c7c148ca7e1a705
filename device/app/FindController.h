#pragma once

#include <QObject>

#include <functional>
#include <vector>

#include "device/app/TreeViewState.h"

#include <QModelIndex>
#include <QPersistentModelIndex>

class QWidget;

namespace cofrix::platform {
class VaultFindFilter;
}  // namespace cofrix::platform

namespace cofrix::device {

class CategoryTree;
class FindBar;
enum class Command;

// Find on the main screen: the search box above the tree, the filter behind it, and the tree as
// it was before the search, given back when the search ends.
class FindController : public QObject {
    Q_OBJECT

public:
    // What the screen does for a search: lay itself out again with the box shown or hidden,
    // show the selection in the detail pane, and count a keystroke as activity.
    struct Screen {
        std::function<void()> relayout;
        std::function<void()> refreshPane;
        std::function<void()> activity;
    };

    // The tree shows the filter that the search narrows.
    FindController(CategoryTree& tree, QWidget& host, Screen screen);
    ~FindController() override;

    [[nodiscard]] FindBar* Bar() const { return m_bar; }
    [[nodiscard]] platform::VaultFindFilter& Filter();
    [[nodiscard]] bool IsOpen() const { return m_open; }

    // Shows the box with the focus, reading the searchable text of every item.
    void Show();
    // Shows the whole tree again and hides the box, with the expansion of before the search
    // and its selection, unless a match was chosen meanwhile: that one stays selected.
    void End();

    // The selection changed; while searching, a choice made by the person counts as a match
    // chosen.
    void SelectionChanged();
    // After a command while searching: an addition ends the search so the new node is seen;
    // an edit searches the changed tree again.
    void FollowCommand(Command id, const QModelIndex& selectedBefore);
    // The tree changed under the search (a merge): searches it again.
    void Refilter();
    // Lets go of the item texts read for the search.
    void Forget();

private:
    void OnText(const QString& text);
    void SelectFirstMatch();
    void Apply(const QString& text);
    // A node the filter hides is never acted on: the selection leaves it.
    void KeepShownSelection(const QPersistentModelIndex& selected);
    // Notes which shown categories are open, before the filter changes.
    void NoteExpanded();
    // Every category that shows a match is open; with nothing to find, each category is open
    // as it was when last shown.
    void ExpandShown();

    CategoryTree& m_tree;
    Screen m_screen;
    FindBar* m_bar;
    TreeViewState m_before;
    // The categories open when last shown during this search: the view forgets a row the
    // filter hides.
    std::vector<QPersistentModelIndex> m_expanded;
    bool m_open = false;
    bool m_chosen = false;
    bool m_filtering = false;
};

}  // namespace cofrix::device
