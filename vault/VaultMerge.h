#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vault/FieldCipher.h"
#include "vault/ItemLayout.h"
#include "vault/VaultContent.h"

namespace cofrix {

// An item of the vault in memory, numbered as it stood before a merge.
struct MergeItemRef {
    int category = 0;
    int index = 0;
    bool operator==(const MergeItemRef&) const = default;
};

// What a three-way merge changes in the vault in memory ("ours"). Categories and items are
// numbered as they stood before; categories added by the merge are numbered after them.
struct MergePlan {
    struct NewCategory {
        std::u16string name;
        std::int32_t icon = 0;
        // The category of ours it carries on under a name changed elsewhere; -1 for a new one.
        int from = -1;
    };
    struct NewItem {
        int category = 0;
        ItemRecord record;
        // The item of ours it carries on into its renamed category; category -1 for a new one.
        MergeItemRef from{-1, -1};
    };
    struct RekeyedItem {
        MergeItemRef item;
        ItemRecord record;
    };
    // An item that two sides changed differently; both versions are kept.
    struct TwoVersions {
        std::u16string category;
        std::u16string description;
    };

    std::vector<MergeItemRef> removedItems;
    std::vector<int> removedCategories;  // emptied by removedItems first
    std::vector<std::pair<int, std::int32_t>> changedIcons;
    std::vector<NewCategory> addedCategories;
    std::vector<NewItem> addedItems;
    // Every item that stays, in the merged vault's key, when that key is not ours.
    std::vector<RekeyedItem> rekeyedItems;
    FieldDescriptions fieldDescs;
    bool fieldDescsChanged = false;
    std::vector<TwoVersions> twoVersions;
    // The vault in memory held changes that the base did not.
    bool oursChanged = false;
    // Categories the vault in memory had; added ones are numbered from here.
    int oursCategories = 0;

    MergePlan() = default;
    MergePlan(MergePlan&&) noexcept = default;
    MergePlan& operator=(MergePlan&&) noexcept = default;

    // Whether applying the plan changes anything in memory.
    [[nodiscard]] bool ChangesOurs() const;
};

// The keys the three sides are encrypted with, and the key of the merged vault.
struct MergeKeys {
    const FieldCipher& base;
    const FieldCipher& theirs;
    const FieldCipher& ours;
    const FieldCipher& result;
};

// Three-way merge on the vaults' contents. An item is its whole record; per category the items
// are multisets, and whatever either side added or changed since `base` is kept. A category is
// followed across the three versions by the items it shares (so a rename is seen as one), then
// by name, icon and position among namesakes; a name or icon changed on one side is taken. An
// empty base merges two vaults with no common history: all that either holds, identical items
// once.
MergePlan MergeVaults(const VaultContent& base, const VaultContent& theirs, const VaultView& ours,
                      const FieldDescriptions& oursLabels, const MergeKeys& keys);

// The vault in memory, as a merge changes it. Handles stay valid until the plan is applied.
class MergeTarget {
public:
    using Node = void*;
    virtual ~MergeTarget() = default;
    virtual Node CategoryNode(int category) = 0;
    virtual Node ItemNode(int category, int index) = 0;
    virtual void RemoveItem(Node item) = 0;
    virtual void RemoveCategory(Node category) = 0;
    virtual void SetCategoryIcon(Node category, std::int32_t icon) = 0;
    virtual Node AddCategory(const std::u16string& name, std::int32_t icon) = 0;
    // The records are in the merged vault's key; the target may take them.
    virtual Node AddItem(Node category, ItemRecord& record) = 0;
    virtual void ReplaceRecord(Node item, ItemRecord& record) = 0;
    // What stood at `from` (numbered as before; index -1 for a category) and was removed is
    // now `to`: a category renamed elsewhere comes back as a new one, with its items. Whoever
    // pointed at the old node can follow it.
    virtual void Carried(const MergeItemRef& from, Node to) {
        (void)from;
        (void)to;
    }
};

// Applies the plan's tree changes; the field descriptions are the store's to take.
void ApplyMergePlan(MergePlan& plan, MergeTarget& target);

}  // namespace cofrix
