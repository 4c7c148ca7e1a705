#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <vector>

class QLabel;
class QWidget;

namespace cofrix {
class DataStore;
}

namespace cofrix::desktop {

class FindBar;
class VaultTree;

// The main window's Find: the box above the tree narrows it to what matches, the status line
// counts the matches, and Escape puts back the selection and expansion of before the search.
// While a search is active the tree follows the commands that change it.
class FindController : public QObject {
    Q_OBJECT

public:
    // The bar is made a child of `window`, for the window to place; `status` shows the count.
    FindController(QWidget& window, VaultTree& tree, QLabel& status);
    ~FindController() override;

    // The store whose key decrypts the items searched.
    void Attach(const DataStore& store);

    [[nodiscard]] FindBar* Bar() const { return m_bar; }
    // The tree shows only what matches the search.
    [[nodiscard]] bool IsFiltering() const;

    // Shows the box, remembering what the tree showed if no search was active.
    void Open();
    // Shows the whole tree again and hides the box, either putting back the selection of
    // before the search or keeping the current one in view.
    void End(bool restoreSelection);
    // After a change of the tree, shows again exactly what matches the search, if one is
    // active; the count replaces the status line's text unless told not to.
    void Follow(bool showCount);
    // Wipes the text kept for searching: the items changed, or the window is closing.
    void Forget();
    // What the status line says when nothing else is to be told: the search's count, or Ready.
    [[nodiscard]] QString RestingStatus() const;

signals:
    // The search left no node selected: the window empties what it showed of one.
    void SelectionCleared();
    // The search ended.
    void Ended();
    // The tree shows other items: what the window shows of a category may have changed.
    void ShownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool CanSearch() const;
    void FilterTree(const QString& text);
    // The categories expanded when the search began are expanded again, the others collapsed.
    void RestoreExpansion();
    // Notes which categories the search hides now, for Follow to expand those it brings back.
    void NoteHidden();
    void SelectFirstMatch();
    // A node the filter hides is never acted on: the selection leaves it.
    void DropHiddenSelection();
    void ClearSelection();

    VaultTree& m_tree;
    QLabel& m_status;
    FindBar* m_bar;
    const DataStore* m_store = nullptr;
    // What the tree showed when the search began.
    QPersistentModelIndex m_selectedBefore;
    std::vector<QPersistentModelIndex> m_expandedBefore;
    int m_foundCount = 0;
    // The categories the search hid when it was last applied.
    std::vector<QPersistentModelIndex> m_hidden;
};

}  // namespace cofrix::desktop
