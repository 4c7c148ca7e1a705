#pragma once

#include <QString>

#include <unordered_map>

#include "vault/DataStore.h"

namespace cofrix::desktop {

class VaultNode;
class VaultTree;

// Narrows the vault tree to the items that hold a text, hiding the other nodes (the tree, and
// so the vault, keeps them all). An item is searched in its description, its note and every
// field its type does not mask, compared without regard to case or accents. That text is
// decrypted and folded once, at the first search that needs it, and kept for the searches that
// follow until Forget wipes it: typing stays quick on a large vault.
class TreeFinder {
public:
    explicit TreeFinder(VaultTree& tree);
    ~TreeFinder();
    TreeFinder(const TreeFinder&) = delete;
    TreeFinder& operator=(const TreeFinder&) = delete;

    // Readies the text of every item for the searches to come, so that the first is as quick
    // as the others.
    void Prepare(const DataStore& store);
    // Which categories a filter expands: every one it shows (a new search text), or only those
    // it brings back (the same search after the tree changed, keeping what the user collapsed).
    enum class Expand { AllShown, NewlyShown };
    // Shows only the items holding `text`, and their categories. An empty text shows every node
    // as it was. Returns the number of items shown.
    int Filter(const QString& text, const DataStore& store, Expand expand = Expand::AllShown);
    // Shows every node again; the expansion is left as it is.
    void ShowAll();
    [[nodiscard]] bool IsFiltering() const { return m_filtering; }
    // The first item shown, in display order; nullptr when there is none.
    VaultNode* FirstShownItem() const;

    // Wipes and drops the text kept for searching: the items changed, or the vault is locking.
    void Forget();

private:
    const QString& Searchable(const VaultNode& item, const DataStore& store);

    VaultTree& m_tree;
    std::unordered_map<const DataItem*, QString> m_texts;
    bool m_filtering = false;
};

}  // namespace cofrix::desktop
