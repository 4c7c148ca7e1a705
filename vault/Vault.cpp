#include "vault/Vault.h"

#include <algorithm>
#include <stdexcept>

#include "vault/DataStore.h"

namespace cofrix {

Vault::Vault(Order order, Describe describe)
    : m_order(std::move(order)), m_describe(std::move(describe)) {}

template <typename Sibling, typename NameOf>
std::size_t Vault::PlaceAmong(const std::vector<std::unique_ptr<Sibling>>& siblings,
                              std::u16string_view name, NameOf nameOf) const {
    if (!m_order || siblings.empty() || m_order(nameOf(*siblings.back()), name) <= 0) {
        return siblings.size();
    }
    // After every sibling that does not sort after it: namesakes keep the order they came in.
    const auto place = std::upper_bound(siblings.begin(), siblings.end(), name,
                                        [&](std::u16string_view key, const auto& sibling) {
                                            return m_order(key, nameOf(*sibling)) < 0;
                                        });
    return static_cast<std::size_t>(place - siblings.begin());
}

Vault::Category& Vault::InsertCategory(std::u16string name, std::int32_t icon) {
    const std::size_t place = PlaceAmong(
        m_categories, name, [](const Category& c) -> std::u16string_view { return c.name; });
    auto category = std::make_unique<Category>(Category{std::move(name), icon, {}});
    return **m_categories.insert(m_categories.begin() + static_cast<std::ptrdiff_t>(place),
                                 std::move(category));
}

Vault::Entry& Vault::InsertItem(Category& category, std::shared_ptr<DataItem> record,
                                std::u16string description) {
    auto& items = category.items;
    const std::size_t place = PlaceAmong(
        items, description, [](const Entry& i) -> std::u16string_view { return i.description; });
    auto item = std::make_unique<Entry>(std::move(description), std::move(record));
    return **items.insert(items.begin() + static_cast<std::ptrdiff_t>(place), std::move(item));
}

Vault::Category& Vault::CategoryAt(int category) const {
    return *m_categories.at(static_cast<std::size_t>(category));
}

const DataItem& Vault::Record(int category, int index) const {
    const auto& item = CategoryAt(category).items.at(static_cast<std::size_t>(index));
    if (!item->record) {
        throw MissingRecord();
    }
    return *item->record;
}

void Vault::Attach(DataStore& store) {
    store.LoadCategory.Add([this](DataStore&, CategoryEventArgs& e) {
        m_loading = &InsertCategory(e.Name, e.IconIndex);
    });
    store.LoadItem.Add([this](DataStore&, ItemEventArgs& e) {
        // Items before any category have nowhere to go; the file format cannot produce them.
        if (m_loading != nullptr) {
            InsertItem(*m_loading, e.AItem, DescriptionOf(e.AItem->Desc()));
        }
    });
    store.MergeChanges.Add([this](DataStore&, MergeEventArgs& e) { ApplyMerge(e.Plan); });
}

void Vault::ApplyMerge(MergePlan& plan) {
    ApplyMergePlan(plan, *this);
    MergeDone();
}

MergeTarget::Node Vault::ItemNode(int category, int index) {
    return CategoryAt(category).items.at(static_cast<std::size_t>(index)).get();
}

void Vault::RemoveItem(Node item) {
    for (auto& category : m_categories) {
        std::erase_if(category->items, [item](const auto& held) { return held.get() == item; });
    }
}

void Vault::RemoveCategory(Node category) {
    if (m_loading == category) {
        m_loading = nullptr;
    }
    std::erase_if(m_categories, [category](const auto& held) { return held.get() == category; });
}

void Vault::SetCategoryIcon(Node category, std::int32_t icon) {
    static_cast<Category*>(category)->icon = icon;
}

MergeTarget::Node Vault::AddCategory(const std::u16string& name, std::int32_t icon) {
    return &InsertCategory(name, icon);
}

MergeTarget::Node Vault::AddItem(Node category, ItemRecord& record) {
    std::u16string description = DescriptionOf(&record.mDesc);
    return &InsertItem(*static_cast<Category*>(category),
                       std::make_shared<DataItem>(std::move(record)), std::move(description));
}

void Vault::ReplaceRecord(Node item, ItemRecord& record) {
    auto* held = static_cast<Entry*>(item);
    SecureWipe(held->description);
    held->description = DescriptionOf(&record.mDesc);
    held->record = std::make_shared<DataItem>(std::move(record));
}

std::u16string Vault::DescriptionOf(const DescBlock* block) const {
    return m_describe && block != nullptr ? m_describe(*block) : std::u16string();
}

}  // namespace cofrix
