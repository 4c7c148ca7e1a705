/*
 * Keeps the tree of categories and items in memory and puts each inserted node at the row its name
 * calls for. A store's load events and a merge's additions both end in InsertCategory or
 * InsertItem, which ask PlaceAmong for the row. Nodes are held by unique_ptr, so their addresses
 * survive inserts and moves; that lets m_loading and the merge's Node handles point straight at
 * them. m_inOrder is one flag for all the lists: it allows the binary search, and changing a name
 * in place under an order turns it off until Clear.
 */
#include "vault/Vault.h"

#include <algorithm>
#include <stdexcept>

#include "vault/DataStore.h"

namespace cofrix {

Vault::Vault(Order order, Describe describe)
    : m_order(std::move(order)), m_describe(std::move(describe)) {}

namespace {

const std::u16string& NameOfCategory(const Vault::Category& category) {
    return category.name;
}
const std::u16string& NameOfItem(const Vault::Entry& item) {
    return item.description;
}

// Takes the node out first, so `to` is a row of the shortened list: with A, B, C, moving 0 to 2
// leaves B, C and then gives B, C, A. PlaceAmong counts its answer the same way when `except` is
// given.
template <typename T>
void MoveWithin(std::vector<std::unique_ptr<T>>& list, int from, int to) {
    auto held = std::move(list.at(static_cast<std::size_t>(from)));
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(held));
}

}  // namespace

template <typename Sibling, typename NameOf>
std::size_t Vault::PlaceAmong(const std::vector<std::unique_ptr<Sibling>>& siblings,
                              std::u16string_view name, NameOf nameOf,
                              std::ptrdiff_t except) const {
    const auto count = static_cast<std::ptrdiff_t>(siblings.size()) - (except >= 0 ? 1 : 0);
    if (!m_order || count <= 0) {
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(count, 0));
    }
    // The binary search needs a sorted list and cannot skip a row, so it serves new nodes while
    // m_inOrder holds. The count is above zero here, so back() exists.
    if (except < 0 && m_inOrder) {
        // Nearly every node of a load sorts after its last sibling: no search.
        if (m_order(nameOf(*siblings.back()), name) <= 0) {
            return siblings.size();
        }
        // After every sibling that does not sort after it: namesakes keep the order they came.
        const auto place = std::upper_bound(siblings.begin(), siblings.end(), name,
                                            [&](std::u16string_view key, const auto& sibling) {
                                                return m_order(key, nameOf(*sibling)) < 0;
                                            });
        return static_cast<std::size_t>(place - siblings.begin());
    }
    // Before the first sibling that sorts after it, whether or not the list is in order.
    std::size_t place = 0;
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(siblings.size()); ++i) {
        // The node's own row is passed without counting it: for a, c, e with `except` 0 and the
        // name d, c is counted, e sorts after d, and the answer is 1, the right row once a has
        // been taken out.
        if (i == except) {
            continue;
        }
        // Strictly above zero, so an equal name is passed over, as in the binary search.
        if (m_order(nameOf(*siblings[static_cast<std::size_t>(i)]), name) > 0) {
            return place;
        }
        ++place;
    }
    return place;
}

Vault::Category& Vault::InsertCategory(std::u16string name, std::int32_t icon) {
    // The row is found before the name is moved into the category; afterwards it could no longer
    // be compared.
    const std::size_t place = PlaceAmong(m_categories, name, NameOfCategory);
    auto category = std::make_unique<Category>(Category{std::move(name), icon, {}});
    return **m_categories.insert(m_categories.begin() + static_cast<std::ptrdiff_t>(place),
                                 std::move(category));
}

Vault::Entry& Vault::InsertItem(Category& category, std::shared_ptr<DataItem> record,
                                std::u16string description) {
    auto& items = category.items;
    const std::size_t place = PlaceAmong(items, description, NameOfItem);
    auto item = std::make_unique<Entry>(std::move(description), std::move(record));
    return **items.insert(items.begin() + static_cast<std::ptrdiff_t>(place), std::move(item));
}

int Vault::CategoryPlace(std::u16string_view name, int except) const {
    return static_cast<int>(PlaceAmong(m_categories, name, NameOfCategory, except));
}

int Vault::ItemPlace(const Category& category, std::u16string_view name, int except) const {
    return static_cast<int>(PlaceAmong(category.items, name, NameOfItem, except));
}

void Vault::MoveCategory(int from, int to) {
    MoveWithin(m_categories, from, to);
}

// Within one category toRow counts the list after the removal; between two, the target list loses
// nothing and toRow counts it as it stands. The Entry keeps its address either way.
void Vault::MoveItem(Category& from, int row, Category& to, int toRow) {
    if (&from == &to) {
        MoveWithin(from.items, row, toRow);
        return;
    }
    auto held = std::move(from.items.at(static_cast<std::size_t>(row)));
    from.items.erase(from.items.begin() + row);
    to.items.insert(to.items.begin() + toRow, std::move(held));
}

void Vault::RemoveCategoryAt(int row) {
    // Goes through RemoveCategory so that m_loading is reset when it points at this category.
    RemoveCategory(m_categories.at(static_cast<std::size_t>(row)).get());
}

void Vault::RemoveItemAt(Category& category, int row) {
    category.items.erase(category.items.begin() + row);
}

void Vault::Rename(Category& category, std::u16string name) {
    category.name = std::move(name);
    // Without an order names do not decide places, so the flag can stay; with one, later inserts
    // fall back to the linear scan.
    m_inOrder = m_inOrder && !m_order;
}

void Vault::Redescribe(Entry& item, std::u16string description) {
    // Wiped before the assignment, since a move may give up the old buffer with the clear text
    // still in it.
    SecureWipe(item.description);
    item.description = std::move(description);
    m_inOrder = m_inOrder && !m_order;
}

int Vault::RowOf(const Category* category) const {
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i].get() == category) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Vault::RowOf(const Category& category, const Entry* item) {
    for (std::size_t i = 0; i < category.items.size(); ++i) {
        if (category.items[i].get() == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Vault::Category* Vault::Holder(const Entry* item) const {
    for (const auto& category : m_categories) {
        if (RowOf(*category, item) >= 0) {
            return category.get();
        }
    }
    return nullptr;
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

// The handlers keep a bare `this`, so the vault must exist as long as the store can raise these
// events. An item goes into the category announced last, so each category's event has to come
// before those of its items.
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
        // The node does not tell its category, so every list is searched; a node that is not found
        // changes nothing.
        std::erase_if(category->items, [item](const auto& held) { return held.get() == item; });
    }
}

void Vault::RemoveCategory(Node category) {
    // A later item event would otherwise insert through a pointer to a destroyed category.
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
    // Taken first, because the arguments below are evaluated in no fixed order and the record
    // might already have been moved away.
    std::u16string description = DescriptionOf(&record.mDesc);
    return &InsertItem(*static_cast<Category*>(category),
                       std::make_shared<DataItem>(std::move(record)), std::move(description));
}

void Vault::ReplaceRecord(Node item, ItemRecord& record) {
    auto* held = static_cast<Entry*>(item);
    Redescribe(*held, DescriptionOf(&record.mDesc));
    held->record = std::make_shared<DataItem>(std::move(record));
}

std::u16string Vault::DescriptionOf(const DescBlock* block) const {
    return m_describe && block != nullptr ? m_describe(*block) : std::u16string();
}

}  // namespace cofrix
