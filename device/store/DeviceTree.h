#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/store/ItemRecord.h"
#include "vault/VaultMerge.h"

namespace cofrix::device {

// The handheld's category tree as the store sees it: filled while loading (each node inserted
// at its sorted place) and walked in tree order while saving.
class DeviceTree {
public:
    using CategoryHandle = void*;
    using ItemHandle = void*;

    virtual ~DeviceTree() = default;

    virtual CategoryHandle InsertCategory(const std::u16string& name, std::int32_t icon) = 0;
    virtual ItemHandle InsertItem(CategoryHandle category, const std::u16string& description,
                                  std::int32_t icon, std::unique_ptr<ItemRecord> record) = 0;

    [[nodiscard]] virtual int CategoryCount() const = 0;
    [[nodiscard]] virtual std::u16string CategoryName(int category) const = 0;
    [[nodiscard]] virtual std::int32_t CategoryIcon(int category) const = 0;
    [[nodiscard]] virtual int ItemCount(int category) const = 0;
    [[nodiscard]] virtual const ItemRecord& Item(int category, int index) const = 0;

    // A merge of changes made elsewhere changes the tree through these; handles found before
    // any change stay valid until the merge is done.
    virtual CategoryHandle CategoryAt(int category) = 0;
    virtual ItemHandle ItemAt(int category, int index) = 0;
    virtual void RemoveItem(ItemHandle item) = 0;
    virtual void RemoveCategory(CategoryHandle category) = 0;
    virtual void SetCategoryIcon(CategoryHandle category, std::int32_t icon) = 0;
    virtual void ReplaceRecord(ItemHandle item, std::unique_ptr<ItemRecord> record) = 0;
    // What stood at `from` before the merge (index -1: a category) was removed and came back
    // as `to`: a category renamed elsewhere, with its items.
    virtual void Carried(const MergeItemRef& from, void* to) {
        (void)from;
        (void)to;
    }
    // Called once a merge has changed the tree.
    virtual void MergeDone() {}
};

}  // namespace cofrix::device
