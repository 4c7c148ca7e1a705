#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vault/DataItem.h"
#include "vault/VaultContent.h"
#include "vault/VaultMerge.h"

namespace cofrix {

class DataStore;

// The vault in memory as a store sees it: read in saving order, changed by a merge, and
// filled by a load through the same AddCategory and AddItem. Nodes stay valid until removed.
class VaultNodes : public VaultView, public MergeTarget {
public:
    // Called once a merge has changed the tree.
    virtual void MergeDone() {}
};

// The vault in memory without a window: categories with their items, each item its record and
// its description in the clear. Siblings stand in the order given; without one, in the order
// they came, as the file holds them.
class Vault final : public VaultNodes {
public:
    // A three-way comparison of two names: below zero when the first goes first.
    using Order = std::function<int(std::u16string_view, std::u16string_view)>;
    // The description in the clear of a record that comes in by a load or a merge, from its
    // encrypted block.
    using Describe = std::function<std::u16string(const DescBlock&)>;

    struct Entry {
        std::u16string description;
        std::shared_ptr<DataItem> record;

        Entry(std::u16string text, std::shared_ptr<DataItem> data)
            : description(std::move(text)), record(std::move(data)) {}
        ~Entry() { SecureWipe(description); }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
    };
    struct Category {
        std::u16string name;
        std::int32_t icon = 0;
        std::vector<std::unique_ptr<Entry>> items;
    };
    using Categories = std::vector<std::unique_ptr<Category>>;

    explicit Vault(Order order = {}, Describe describe = {});

    void SetDescribe(Describe describe) { m_describe = std::move(describe); }
    // The description in the clear of an encrypted block, as a load or a merge gives it.
    [[nodiscard]] std::u16string DescribeBlock(const DescBlock& block) const {
        return DescriptionOf(&block);
    }

    // A node at its place among its siblings: the sorted one, or last without an order. A
    // node that sorts after its last sibling (nearly every one of a load, since files are
    // written in order) goes last without a scan.
    Category& InsertCategory(std::u16string name, std::int32_t icon);
    Entry& InsertItem(Category& category, std::shared_ptr<DataItem> record,
                      std::u16string description = {});
    void Clear() {
        m_loading = nullptr;
        m_categories.clear();
        m_inOrder = true;
    }

    // The row a node would take among its siblings under `name`; `except` is its own row when
    // it already stands there, and the answer is then counted without it.
    [[nodiscard]] int CategoryPlace(std::u16string_view name, int except = -1) const;
    [[nodiscard]] int ItemPlace(const Category& category, std::u16string_view name,
                                int except = -1) const;
    // Moves a node to another row, as CategoryPlace or ItemPlace counts it.
    void MoveCategory(int from, int to);
    void MoveItem(Category& from, int row, Category& to, int toRow);
    void RemoveCategoryAt(int row);
    void RemoveItemAt(Category& category, int row);
    // A name changed where the node stands: its siblings may stand out of order from now on.
    void Rename(Category& category, std::u16string name);
    void Redescribe(Entry& item, std::u16string description);

    [[nodiscard]] int RowOf(const Category* category) const;
    [[nodiscard]] static int RowOf(const Category& category, const Entry* item);
    // The category holding an item, or null.
    [[nodiscard]] Category* Holder(const Entry* item) const;

    [[nodiscard]] const Categories& Nodes() const { return m_categories; }
    [[nodiscard]] Category& CategoryAt(int category) const;
    [[nodiscard]] const DataItem& Record(int category, int index) const;

    // Fills the vault from the desktop store's load events and follows its merges.
    void Attach(DataStore& store);
    // Applies changes made elsewhere.
    void ApplyMerge(MergePlan& plan);

    // VaultView
    [[nodiscard]] int CategoryCount() const override {
        return static_cast<int>(m_categories.size());
    }
    [[nodiscard]] std::u16string CategoryName(int category) const override {
        return CategoryAt(category).name;
    }
    [[nodiscard]] std::int32_t CategoryIcon(int category) const override {
        return CategoryAt(category).icon;
    }
    [[nodiscard]] int ItemCount(int category) const override {
        return static_cast<int>(CategoryAt(category).items.size());
    }
    [[nodiscard]] ItemRecordView Item(int category, int index) const override {
        return Record(category, index).View();
    }

    // MergeTarget
    Node CategoryNode(int category) override { return &CategoryAt(category); }
    Node ItemNode(int category, int index) override;
    void RemoveItem(Node item) override;
    void RemoveCategory(Node category) override;
    void SetCategoryIcon(Node category, std::int32_t icon) override;
    Node AddCategory(const std::u16string& name, std::int32_t icon) override;
    Node AddItem(Node category, ItemRecord& record) override;
    void ReplaceRecord(Node item, ItemRecord& record) override;

private:
    template <typename Sibling, typename NameOf>
    [[nodiscard]] std::size_t PlaceAmong(const std::vector<std::unique_ptr<Sibling>>& siblings,
                                         std::u16string_view name, NameOf nameOf,
                                         std::ptrdiff_t except = -1) const;
    [[nodiscard]] std::u16string DescriptionOf(const DescBlock* block) const;

    Order m_order;
    Describe m_describe;
    Categories m_categories;
    // The category a desktop load is filling: the one read last.
    Category* m_loading = nullptr;
    // Every sibling list is in order: no name changed in place since the vault was emptied.
    bool m_inOrder = true;
};

}  // namespace cofrix
