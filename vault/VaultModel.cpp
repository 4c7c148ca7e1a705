/*
 * Keeps a flat list of categories and item records in step with the store: load events append to
 * it, and a merge event runs a plan against it through a short-lived target. The target hands out
 * categories as numbers and items as record addresses, and flags removed categories in a parallel
 * list. Those categories leave the list when the target is destroyed, so a merge is complete only
 * then.
 */
#include "vault/VaultModel.h"

#include <algorithm>
#include <cstdint>

namespace cofrix {

namespace {

// Categories are handed out by number (the list may grow meanwhile), items by record.
class ModelMergeTarget final : public MergeTarget {
public:
    explicit ModelMergeTarget(std::vector<VaultModel::Category>& categories)
        : m_categories(categories) {}

    // Removed categories leave the list only now, so that numbers stay valid until then.
    ~ModelMergeTarget() override {
        // Closes the gaps in order: with categories 0, 1, 2 and 1 removed, 2 moves to slot 1 and
        // the list shrinks to two. The test for equal slots avoids moving a category onto itself,
        // which could empty it.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            if (!m_removed[i]) {
                if (kept != i) {
                    m_categories[kept] = std::move(m_categories[i]);
                }
                ++kept;
            }
        }
        m_categories.resize(kept);
    }

    Node CategoryNode(int category) override { return ToNode(category); }
    Node ItemNode(int category, int index) override {
        return m_categories.at(static_cast<std::size_t>(category))
            .items.at(static_cast<std::size_t>(index))
            .get();
    }
    // Matches by address, so positions shifted by earlier removals do not matter.
    void RemoveItem(Node item) override {
        for (auto& category : m_categories) {
            std::erase_if(category.items,
                          [item](const auto& record) { return record.get() == item; });
        }
    }
    void RemoveCategory(Node category) override { m_removed.at(FromNode(category)) = true; }
    void SetCategoryIcon(Node category, std::int32_t icon) override {
        m_categories.at(FromNode(category)).icon = icon;
    }
    Node AddCategory(const std::u16string& name, std::int32_t icon) override {
        m_categories.push_back({name, icon, {}});
        // The flags must grow with the list, because the destructor reads one per category without
        // a bounds check.
        m_removed.push_back(false);
        return ToNode(static_cast<int>(m_categories.size()) - 1);
    }
    Node AddItem(Node category, ItemRecord& record) override {
        auto& items = m_categories.at(FromNode(category)).items;
        items.push_back(std::make_shared<DataItem>(std::move(record)));
        return items.back().get();
    }
    void ReplaceRecord(Node item, ItemRecord& record) override {
        for (auto& category : m_categories) {
            for (auto& held : category.items) {
                if (held.get() == item) {
                    // The new record has its own address, so the old handle finds nothing from
                    // here on.
                    held = std::make_shared<DataItem>(std::move(record));
                    return;
                }
            }
        }
    }

private:
    // Adding one keeps category 0 from becoming a null handle: 0 travels as 1, and FromNode takes
    // the one off again.
    static Node ToNode(int index) {
        return reinterpret_cast<Node>(static_cast<std::uintptr_t>(index) + 1);
    }
    static std::size_t FromNode(Node node) { return reinterpret_cast<std::uintptr_t>(node) - 1; }

    std::vector<VaultModel::Category>& m_categories;
    // Sized from m_categories, so it has to stay declared after it.
    std::vector<bool> m_removed = std::vector<bool>(m_categories.size(), false);
};

}  // namespace

void VaultModel::Attach(DataStore& store) {
    // The handlers hold this model's address, so it must stay in place while the store can raise
    // these events.
    store.LoadCategory.Add([this](DataStore&, CategoryEventArgs& e) {
        m_categories.push_back(Category{e.Name, e.IconIndex, {}});
    });
    store.LoadItem.Add([this](DataStore&, ItemEventArgs& e) {
        // Items before any category have nowhere to go; the file format cannot produce them.
        if (!m_categories.empty()) {
            m_categories.back().items.push_back(e.AItem);
        }
    });
    store.MergeChanges.Add([this](DataStore&, MergeEventArgs& e) { ApplyMerge(e.Plan); });
}

void VaultModel::ApplyMerge(MergePlan& plan) {
    ModelMergeTarget target(m_categories);
    ApplyMergePlan(plan, target);
}

}  // namespace cofrix
