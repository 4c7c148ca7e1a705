/*
 * Narrows the tree to the nodes matching a search text, working on decrypted text that is folded
 * once and then reused. Filter folds the typed text, looks for it in what Searchable returns and
 * changes the hidden state of items and categories to fit. Searchable fills m_texts, keyed by the
 * record's address, and Prepare fills it ahead of time. A cached text is not compared with its
 * record again, so Forget has to run when records change, or searches go on matching the old
 * content.
 */
#include "desktop/ui/TreeFinder.h"

#include <QStringMatcher>

#include <array>

#include "desktop/ui/DecryptedText.h"
#include "desktop/ui/VaultTree.h"
#include "platform/FindFolding.h"
#include "platform/WipeText.h"

namespace cofrix::desktop {

TreeFinder::TreeFinder(VaultTree& tree) : m_tree(tree) {}

TreeFinder::~TreeFinder() {
    Forget();
}

const QString& TreeFinder::Searchable(const VaultNode& item, const DataStore& store) {
    const DataItem& record = *item.Record();
    // Inserts an empty text when the record is new, to be filled below through the same entry. The
    // returned reference outlasts later insertions, since an unordered_map does not move its
    // elements; Forget ends it.
    const auto [entry, added] = m_texts.try_emplace(&record);
    if (!added) {
        return entry->second;
    }
    // The description is in clear in the node already; the other texts are decrypted one at
    // a time. The parts are joined in one buffer of the right size, so no larger copy is left.
    std::array<QString, 2 + kNumInfoFields> parts;
    std::size_t count = 0;
    parts[count++] = platform::FoldForFind(item.text(0));
    // Empty texts take no slot. The decrypted text is wiped once its folded form is stored.
    const auto add = [&](const auto* block) {
        QString clear = DecryptedText(store, block);
        if (!clear.isEmpty()) {
            parts[count++] = platform::FoldForFind(clear);
        }
        platform::WipeText(clear);
    };
    // Info counts fields from 1 and IsMaskedField from 0, so field 1 is checked as 0.
    for (int field = 1; field <= kNumInfoFields; ++field) {
        if (!IsMaskedField(record.wType, field - 1)) {
            add(record.Info(field));
        }
    }
    if (record.GetNoteLength() > 0) {
        add(record.GetInfoNote());
    }
    // A line break between the parts: a match never runs from one into the next, since the
    // one-line find box cannot hold a break.
    qsizetype length = 0;
    // One more unit per part for its line break: parts of 5 and 3 units reserve 6 + 4 = 10.
    for (std::size_t i = 0; i < count; ++i) {
        length += parts[i].size() + 1;
    }
    QString& joined = entry->second;
    joined.reserve(length);
    for (std::size_t i = 0; i < count; ++i) {
        joined.append(parts[i]);
        joined.append(u'\n');
        platform::WipeText(parts[i]);
    }
    return joined;
}

void TreeFinder::Prepare(const DataStore& store) {
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        const VaultNode* category = m_tree.Category(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (const VaultNode* item = VaultTree::Node(category->child(i));
                item != nullptr && item->IsItem()) {
                Searchable(*item, store);
            }
        }
    }
}

int TreeFinder::Filter(const QString& text, const DataStore& store, Expand expand) {
    const QString folded = platform::FoldForFind(text);
    if (folded.isEmpty()) {
        ShowAll();
        return 0;
    }
    // Both sides are folded already, so an exact comparison is enough.
    const QStringMatcher matcher(folded, Qt::CaseSensitive);
    const bool wasFiltering = m_filtering;
    m_filtering = true;
    int shown = 0;
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        VaultNode* category = m_tree.Category(c);
        // Read before the category's hidden state is updated below. With NewlyShown, a category
        // already on show in a running filter keeps its collapsed state, but the first filter
        // after ShowAll expands each category with a match.
        const bool expandIt = expand == Expand::AllShown || !wasFiltering || category->isHidden();
        int found = 0;
        for (int i = 0; i < category->childCount(); ++i) {
            VaultNode* item = VaultTree::Node(category->child(i));
            const bool match =
                item != nullptr && item->IsItem() && matcher.indexIn(Searchable(*item, store)) >= 0;
            // Hidden and matching, or shown and not matching, are the two states that need a
            // change; the others are left untouched.
            if (item != nullptr && item->isHidden() == match) {
                item->setHidden(!match);
            }
            found += match ? 1 : 0;
        }
        if (category->isHidden() != (found == 0)) {
            category->setHidden(found == 0);
        }
        if (found > 0 && expandIt && !category->isExpanded()) {
            category->setExpanded(true);
        }
        shown += found;
    }
    return shown;
}

// Keeps m_texts, so the next search needs no decrypting.
void TreeFinder::ShowAll() {
    m_filtering = false;
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        VaultNode* category = m_tree.Category(c);
        if (category->isHidden()) {
            category->setHidden(false);
        }
        for (int i = 0; i < category->childCount(); ++i) {
            if (QTreeWidgetItem* item = category->child(i); item->isHidden()) {
                item->setHidden(false);
            }
        }
    }
}

VaultNode* TreeFinder::FirstShownItem() const {
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        const VaultNode* category = m_tree.Category(c);
        if (category->isHidden()) {
            continue;
        }
        for (int i = 0; i < category->childCount(); ++i) {
            VaultNode* item = VaultTree::Node(category->child(i));
            if (item != nullptr && !item->isHidden()) {
                return item;
            }
        }
    }
    return nullptr;
}

// Wiped before the clear, which would just free the memory with the text still in it.
void TreeFinder::Forget() {
    for (auto& [record, text] : m_texts) {
        platform::WipeText(text);
    }
    m_texts.clear();
}

}  // namespace cofrix::desktop
