#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vault/DataStore.h"

namespace cofrix {

// The vault as a plain list, in the order it was filled: what the command-line tool and tests
// hand to the store where the window program hands its tree.
class VaultModel : public CategoryNodes {
public:
    struct Category {
        std::u16string name;
        std::int32_t icon = 0;
        std::vector<std::shared_ptr<DataItem>> items;
    };

    // Fills the model from the store's load events, and follows the merges of changes made
    // elsewhere.
    void Attach(DataStore& store);
    void ApplyMerge(MergePlan& plan);

    std::vector<Category>& Categories() { return m_categories; }
    [[nodiscard]] const std::vector<Category>& Categories() const { return m_categories; }

    [[nodiscard]] int CategoryCount() const override {
        return static_cast<int>(m_categories.size());
    }
    [[nodiscard]] std::u16string CategoryName(int category) const override {
        return At(category).name;
    }
    [[nodiscard]] std::int32_t CategoryIcon(int category) const override {
        return At(category).icon;
    }
    [[nodiscard]] int ItemCount(int category) const override {
        return static_cast<int>(At(category).items.size());
    }
    [[nodiscard]] const DataItem* Item(int category, int index) const override {
        return At(category).items.at(static_cast<std::size_t>(index)).get();
    }

private:
    [[nodiscard]] const Category& At(int category) const {
        return m_categories.at(static_cast<std::size_t>(category));
    }

    std::vector<Category> m_categories;
};

}  // namespace cofrix
