/*
 * Narrows the category tree to the items whose text contains what was typed. Index decrypts the
 * searched fields once into one folded text per item, Apply matches against those texts and hides
 * nodes, and ShowAll brings everything back. Changes in the tree's model drop the index, and the
 * next Apply rebuilds it. Since the index holds clear text and raw node pointers, Invalidate wipes
 * the texts before letting them go.
 */
#include "device/app/TreeFilter.h"

#include <QTreeWidgetItem>

#include <array>

#include "device/app/CategoryTree.h"
#include "device/dialogs/SecretText.h"
#include "device/store/DeviceStore.h"
#include "platform/FindFolding.h"
#include "platform/WipeText.h"

namespace cofrix::device {

TreeFilter::TreeFilter(CategoryTree& tree, const DeviceStore& store)
    : m_tree(tree), m_store(store) {
    // Nodes added, removed or relabelled leave the index behind; it is read again when needed.
    QAbstractItemModel* model = m_tree.model();
    // The signal before the removal, not the one after: the entries hold raw node pointers and
    // must be gone before the nodes are.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TreeFilter::Invalidate);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TreeFilter::Invalidate);
    connect(model, &QAbstractItemModel::dataChanged, this, &TreeFilter::Invalidate);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TreeFilter::Invalidate);
}

TreeFilter::~TreeFilter() {
    Invalidate();
    platform::WipeText(m_folded);
    platform::WipeText(m_typed);
}

void TreeFilter::Invalidate() {
    for (Entry& entry : m_entries) {
        platform::WipeText(entry.text);
    }
    m_entries.clear();
    m_categories.clear();
    m_indexed = false;
}

// Lays all entries out in one list, with each category owning a run of it. Three items in the
// first category and two in the second give first 0, count 3 and first 3, count 2. A node without
// a record gets no entry, so count may be below the child count.
void TreeFilter::Index() {
    Invalidate();
    const int categoryCount = m_tree.topLevelItemCount();
    m_categories.reserve(static_cast<std::size_t>(categoryCount));
    for (int c = 0; c < categoryCount; ++c) {
        QTreeWidgetItem* category = m_tree.topLevelItem(c);
        const int itemCount = category->childCount();
        // The list's present size is where this category's run starts; count grows as its entries
        // are added.
        m_categories.push_back({category, m_entries.size(), 0, !category->isHidden()});
        for (int i = 0; i < itemCount; ++i) {
            QTreeWidgetItem* node = category->child(i);
            const ItemRecord* record = CategoryTree::Record(node);
            if (record == nullptr) {
                continue;
            }
            // One folded line per searched field; a masked field is never read.
            std::array<QString, 2 + kNumInfoFields> parts;
            std::size_t partCount = 0;
            const auto add = [&](const std::uint8_t* block, std::size_t size) {
                QString plain = DecryptText(m_store, block, size);
                if (!plain.isEmpty()) {
                    parts[partCount++] = platform::FoldForFind(plain);
                }
                platform::WipeText(plain);
            };
            add(record->mDesc.data(), record->mDesc.size());
            if (record->iNoteLength > 0) {
                add(record->mInfoNote.data(), record->mInfoNote.size());
            }
            for (int field = 0; field < kNumInfoFields; ++field) {
                if (!IsMaskedField(record->wType, field)) {
                    const auto& block = record->mInfo[static_cast<std::size_t>(field)];
                    add(block.data(), block.size());
                }
            }
            // The exact length is reserved up front, so appending does not outgrow the buffer and
            // leave an unwiped copy of clear text in freed memory. "visa" and "1234" need 5 + 5 =
            // 10.
            qsizetype length = 0;
            for (std::size_t p = 0; p < partCount; ++p) {
                length += parts[p].size() + 1;
            }
            QString text;
            text.reserve(length);
            for (std::size_t p = 0; p < partCount; ++p) {
                // The line break keeps fields apart: "bc" does not match an item with the fields
                // "ab" and "cd".
                text.append(parts[p]).append(u'\n');
                platform::WipeText(parts[p]);
            }
            m_entries.push_back({node, std::move(text), !node->isHidden()});
            ++m_categories.back().count;
        }
    }
    m_indexed = true;
}

// entry.shown mirrors the node's state, so the tree is touched only on a change. Code that hides
// or shows nodes has to keep the two in step.
void TreeFilter::Show(Entry& entry, bool show) {
    if (entry.shown != show) {
        entry.node->setHidden(!show);
        entry.shown = show;
    }
}

void TreeFilter::Apply(const QString& text) {
    if (!m_indexed) {
        Index();
    }
    QString folded = platform::FoldForFind(text);
    if (folded.isEmpty()) {
        platform::WipeText(folded);
        ShowAll();
        return;
    }
    // A longer text only narrows: what is hidden stays hidden.
    const bool narrowing = !m_folded.isEmpty() && folded.contains(m_folded);
    platform::WipeText(m_folded);
    m_folded = std::move(folded);
    platform::WipeText(m_typed);
    m_typed = text;

    const bool updates = m_tree.updatesEnabled();
    m_tree.setUpdatesEnabled(false);
    for (Category& category : m_categories) {
        bool any = false;
        for (std::size_t i = category.first; i < category.first + category.count; ++i) {
            Entry& entry = m_entries[i];
            // Going from "ban" to "bank" narrows, so an entry already hidden is skipped without a
            // text search. Going back from "bank" to "ban" does not, and every entry is tested
            // again.
            const bool match = (entry.shown || !narrowing) && entry.text.contains(m_folded);
            Show(entry, match);
            any = any || match;
        }
        // A category stays visible only through a matching item, so one without entries is hidden
        // during a search.
        if (category.shown != any) {
            category.node->setHidden(!any);
            category.shown = any;
        }
        if (any && !category.node->isExpanded()) {
            category.node->setExpanded(true);
        }
    }
    // Puts back the earlier state and not simply true, in case the caller had already turned
    // updates off.
    m_tree.setUpdatesEnabled(updates);
}

// Nodes are unhidden, but categories that a search expanded stay expanded. The index is kept, so
// the next search need not decrypt again.
void TreeFilter::ShowAll() {
    // From the tree itself: the index may be older than the nodes.
    const bool updates = m_tree.updatesEnabled();
    m_tree.setUpdatesEnabled(false);
    for (int c = 0; c < m_tree.topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = m_tree.topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (QTreeWidgetItem* node = category->child(i); node->isHidden()) {
                node->setHidden(false);
            }
        }
        if (category->isHidden()) {
            category->setHidden(false);
        }
    }
    for (Entry& entry : m_entries) {
        entry.shown = true;
    }
    for (Category& category : m_categories) {
        category.shown = true;
    }
    m_tree.setUpdatesEnabled(updates);
    platform::WipeText(m_folded);
    platform::WipeText(m_typed);
}

// Unlike ShowAll alone, this also drops the decrypted index; a later Apply has to read the records
// again.
void TreeFilter::Forget() {
    ShowAll();
    Invalidate();
}

// Goes by the hidden flags in display order, so with no search active it gives the first item of
// the first category that has one. Categories themselves are not returned; null means no item is
// visible.
QTreeWidgetItem* TreeFilter::FirstMatch() const {
    for (int c = 0; c < m_tree.topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = m_tree.topLevelItem(c);
        if (category->isHidden()) {
            continue;
        }
        for (int i = 0; i < category->childCount(); ++i) {
            if (!category->child(i)->isHidden()) {
                return category->child(i);
            }
        }
    }
    return nullptr;
}

}  // namespace cofrix::device
