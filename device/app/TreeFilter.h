#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QTreeWidgetItem;

namespace cofrix::device {

class CategoryTree;
class DeviceStore;

// Find on the main screen: narrows the tree to the items whose description, note or unmasked
// fields hold a text, ignoring case and accents. Only nodes are hidden and categories
// expanded; the vault is not touched. The searchable text is read once, folded, and kept
// until the tree changes or Forget(), so each keystroke only compares.
class TreeFilter : public QObject {
public:
    TreeFilter(CategoryTree& tree, const DeviceStore& store);
    ~TreeFilter() override;
    TreeFilter(const TreeFilter&) = delete;
    TreeFilter& operator=(const TreeFilter&) = delete;

    // Reads the searchable text of every item of the tree as it is now.
    void Index();
    [[nodiscard]] bool IsIndexed() const { return m_indexed; }
    // Shows only the matching items, their categories expanded; an empty text shows all.
    // Indexes first when needed.
    void Apply(const QString& text);
    // Shows every node again; the index stays.
    void ShowAll();
    // Shows every node and wipes the index.
    void Forget();
    // Wipes the index, leaving the nodes as they are; the next Apply reads the tree again.
    void Invalidate();

    // The text applied last, as typed; empty when the tree shows everything.
    [[nodiscard]] const QString& Text() const { return m_typed; }
    // The first shown item in tree order, or null.
    [[nodiscard]] QTreeWidgetItem* FirstMatch() const;

private:
    struct Entry {
        QTreeWidgetItem* node;
        QString text;  // folded fields, one per line
        bool shown;
    };
    struct Category {
        QTreeWidgetItem* node;
        std::size_t first;  // its items in entries_
        std::size_t count;
        bool shown;
    };

    void Show(Entry& entry, bool show);

    CategoryTree& m_tree;
    const DeviceStore& m_store;
    std::vector<Category> m_categories;
    std::vector<Entry> m_entries;
    QString m_typed;
    QString m_folded;
    bool m_indexed = false;
};

}  // namespace cofrix::device
