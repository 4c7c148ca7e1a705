/*
 * Keeps the tree as nested vectors, appending new nodes without sorting them. Handles are plain
 * addresses of heap objects owned here: a category's is its Category, an item's is its ItemRecord.
 * Removing or replacing an item searches the categories for that address, while access by index
 * goes through bounds-checked lookups.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/store/DeviceTree.h"

namespace cofrix::device {

// A tree kept in the order it was filled, for tools and tests that have no window.
class ListDeviceTree : public DeviceTree {
public:
    struct Entry {
        std::u16string description;
        std::int32_t icon = 0;
        std::unique_ptr<ItemRecord> record;
    };
    struct Category {
        std::u16string name;
        std::int32_t icon = 0;
        std::vector<Entry> items;
    };

    CategoryHandle InsertCategory(const std::u16string& name, std::int32_t icon) override {
        categories_.push_back(std::make_unique<Category>(Category{name, icon, {}}));
        return categories_.back().get();
    }
    ItemHandle InsertItem(CategoryHandle category, const std::u16string& description,
                          std::int32_t icon, std::unique_ptr<ItemRecord> record) override {
        // The cast is unchecked: the handle must come from this tree and its category must still
        // be in it.
        auto& items = static_cast<Category*>(category)->items;
        items.push_back(Entry{description, icon, std::move(record)});
        // The record's address, not the Entry's: entries lie in the vector by value and move when
        // it grows or an earlier one is erased.
        return items.back().record.get();
    }

    int CategoryCount() const override { return static_cast<int>(categories_.size()); }
    std::u16string CategoryName(int category) const override { return At(category).name; }
    std::int32_t CategoryIcon(int category) const override { return At(category).icon; }
    int ItemCount(int category) const override {
        return static_cast<int>(At(category).items.size());
    }
    const ItemRecord& Item(int category, int index) const override {
        return *At(category).items.at(static_cast<std::size_t>(index)).record;
    }

    CategoryHandle CategoryAt(int category) override {
        return categories_.at(static_cast<std::size_t>(category)).get();
    }
    ItemHandle ItemAt(int category, int index) override {
        return categories_.at(static_cast<std::size_t>(category))
            ->items.at(static_cast<std::size_t>(index))
            .record.get();
    }
    void RemoveItem(ItemHandle item) override {
        for (auto& category : categories_) {
            std::erase_if(category->items,
                          [item](const Entry& entry) { return entry.record.get() == item; });
        }
    }
    // The category's items are destroyed with it, so handles to them end here too.
    void RemoveCategory(CategoryHandle category) override {
        std::erase_if(categories_, [category](const auto& c) { return c.get() == category; });
    }
    void SetCategoryIcon(CategoryHandle category, std::int32_t icon) override {
        static_cast<Category*>(category)->icon = icon;
    }
    void ReplaceRecord(ItemHandle item, std::unique_ptr<ItemRecord> record) override {
        for (auto& category : categories_) {
            for (auto& entry : category->items) {
                if (entry.record.get() == item) {
                    // Read before the move below, which leaves record null.
                    entry.icon = record->wIcon;
                    entry.record = std::move(record);
                    return;
                }
            }
        }
    }

    std::vector<std::unique_ptr<Category>>& Categories() { return categories_; }

private:
    // A bad index throws std::out_of_range, a negative one included: -1 cast to size_t becomes the
    // largest value.
    const Category& At(int category) const {
        return *categories_.at(static_cast<std::size_t>(category));
    }

    // Held by pointer so that each Category keeps its address, and so its handle, while this
    // vector grows or shrinks.
    std::vector<std::unique_ptr<Category>> categories_;
};

}  // namespace cofrix::device
