/*
 * Merges two edited copies of a vault, theirs and ours, against the base they share, and expresses
 * the result as edits to ours. MergeVaults first copies ours and puts the three versions under one
 * key, because records are compared as encrypted blocks. MatchCategories then pairs up the
 * categories, and Merger goes through the resulting triples, counting equal items in each version
 * to decide what is kept, added or removed. These decisions collect in one MergePlan, numbered by
 * the positions ours had when it was read. ApplyMergePlan carries the plan out on a target that
 * must still have that numbering.
 */
#include "vault/VaultMerge.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "vault/Rekey.h"

namespace cofrix {

namespace {

// The values are array positions (in the counts, the group slots and the infos of MatchCategories)
// and also a sort key: among equal hashes, base entries come first, then theirs, then ours.
enum Side : std::uint8_t { kBase = 0, kTheirs = 1, kOurs = 2 };

// Folds one word into a running hash. Each step is reversible (the multiplier is odd), so from the
// same h two different words give different results. The last step brings high bits down into the
// low ones, which multiplication alone leaves weakly mixed.
std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    h ^= word;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

template <std::size_t N>
std::uint64_t HashBlock(std::uint64_t h, const std::array<std::uint8_t, N>& block) {
    // The loop reads whole 8-byte words, so a size that is not a multiple of 8 would make the last
    // read run past the array.
    static_assert(N % 8 == 0);
    for (std::size_t i = 0; i < N; i += 8) {
        std::uint64_t word;
        // memcpy, because the byte array need not be aligned for a 64-bit read. The word takes the
        // machine's byte order, so hashes are only comparable within one run and must not be
        // stored.
        std::memcpy(&word, block.data() + i, 8);
        h = Mix(h, word);
    }
    return h;
}

// Must depend on nothing that SameItem ignores: equal items with different hashes would land in
// different runs in MergeItems and never be counted together. The reverse is allowed, since
// SameItem sorts out collisions there.
std::uint64_t HashItem(const ItemRecord& item) {
    std::uint64_t h = 0x243F6A8885A308D3ull;
    h = HashBlock(h, item.mDesc);
    for (const auto& block : item.mInfo) {
        h = HashBlock(h, block);
    }
    // Through 16 unsigned bits, so that a negative length stays in the low part of the word
    // instead of spreading its sign over type and icon. Type 2, icon 5 and length 10 give
    // 0x20005000A; a length of -1 fills just the low four digits with F.
    const auto noteLength = static_cast<std::uint16_t>(item.iNoteLength);
    h = Mix(h, (std::uint64_t{item.wType} << 32) | (std::uint64_t{item.wIcon} << 16) | noteLength);
    // Without a note the note block is left out, so whatever bytes it holds do not make two items
    // differ. SameItem does likewise.
    if (HasNote(item)) {
        h = HashBlock(h, item.mInfoNote);
    }
    return Mix(h, static_cast<std::uint64_t>(item.ModifyDate));
}

// An item is its whole content: every block, type, icon, note and date.
bool SameItem(const ItemRecord& a, const ItemRecord& b) {
    if (a.wType != b.wType || a.wIcon != b.wIcon || a.ModifyDate != b.ModifyDate ||
        static_cast<std::int16_t>(a.iNoteLength) != static_cast<std::int16_t>(b.iNoteLength) ||
        a.mDesc != b.mDesc || a.mInfo != b.mInfo) {
        return false;
    }
    // Asking only about a is enough: the note lengths were found equal above.
    return !HasNote(a) || a.mInfoNote == b.mInfoNote;
}

// How many copies of an item the merge keeps, from the copies in base, theirs and ours.
// A change on one side only gives that side; removals on both, the fewer copies; otherwise
// the more: additions on both count once, and an addition stands against a removal. So
// merging the result again with either side gives the same count.
int MergedCount(int base, int theirs, int ours) {
    // With three equal counts this also returns the common one. Examples as base, theirs, ours: 1,
    // 1, 0 gives 0 (we removed it); 1, 2, 1 gives 2 (they added a copy); 3, 1, 2 gives 1 (both
    // removed some); 0, 1, 1 gives 1 (the same addition twice); 2, 1, 3 gives 3 (an addition
    // against a removal).
    if (theirs == base) {
        return ours;
    }
    if (ours == base) {
        return theirs;
    }
    if (theirs < base && ours < base) {
        return std::min(theirs, ours);
    }
    return std::max(theirs, ours);
}

// Turns a view into a record of its own, so that it can be hashed, re-encrypted and put in the
// plan.
ItemRecord CopyRecord(const ItemRecordView& view) {
    ItemRecord record;
    std::copy(view.desc.begin(), view.desc.end(), record.mDesc.begin());
    for (std::size_t i = 0; i < record.mInfo.size(); ++i) {
        std::copy(view.info[i].begin(), view.info[i].end(), record.mInfo[i].begin());
    }
    record.iNoteLength = view.noteLength;
    // The length is read as signed: at zero or below there is no note to copy, and the record's
    // note block stays as it was constructed.
    if (static_cast<std::int16_t>(view.noteLength) > 0) {
        std::copy(view.note.begin(), view.note.end(), record.mInfoNote.begin());
    }
    record.wType = view.type;
    record.wIcon = view.icon;
    record.ModifyDate = view.modifyDate;
    return record;
}

// Keeps the order of categories and items, because the plan addresses the live vault by these
// positions.
VaultContent CopyOurs(const VaultView& ours, const FieldDescriptions& labels,
                      const PasswordHash& hash) {
    VaultContent content;
    content.hash = hash;
    content.fieldDescs = labels;
    const int categories = ours.CategoryCount();
    // A negative count would turn into a huge size when cast; clamped to 0 it leaves the content
    // empty, and the loop below does not run.
    content.categories.resize(static_cast<std::size_t>(std::max(0, categories)));
    for (int c = 0; c < categories; ++c) {
        auto& category = content.categories[static_cast<std::size_t>(c)];
        category.name = ours.CategoryName(c);
        category.icon = ours.CategoryIcon(c);
        const int items = ours.ItemCount(c);
        category.items.reserve(static_cast<std::size_t>(std::max(0, items)));
        for (int i = 0; i < items; ++i) {
            category.items.push_back(CopyRecord(ours.Item(c, i)));
        }
    }
    return content;
}

// Brings a side into the merged vault's key; a side already in it is used as it is.
const VaultContent& InKey(const VaultContent& side, const FieldCipher& from, const FieldCipher& to,
                          VaultContent& storage) {
    // The result refers either to side itself or to storage, so both must outlive it. MergeVaults
    // later compares addresses to learn which of the two it got.
    if (HashesEqual(from.Hash(), to.Hash())) {
        return side;
    }
    storage = side;
    storage.hash = to.Hash();
    for (auto& category : storage.categories) {
        for (auto& item : category.items) {
            RekeyRecord(item, from, to);
        }
    }
    return storage;
}

// What matching looks at in a category: its name, icon and the hashes of its items, sorted.
struct CategoryInfo {
    // Points into the vault that was described, which therefore has to outlive this.
    const std::u16string* name = nullptr;
    std::int32_t icon = 0;
    std::vector<std::uint64_t> items;
    std::vector<std::uint64_t> distinct;  // copies once
};

// The infos stand in the order of the categories, so a position here is also a category number.
// The item hashes are sorted because SharedItems walks two lists in step.
std::vector<CategoryInfo> Describe(const VaultContent& vault) {
    std::vector<CategoryInfo> infos;
    infos.reserve(vault.categories.size());
    for (const auto& category : vault.categories) {
        CategoryInfo info{&category.name, category.icon, {}, {}};
        info.items.reserve(category.items.size());
        for (const auto& item : category.items) {
            info.items.push_back(HashItem(item));
        }
        std::sort(info.items.begin(), info.items.end());
        info.distinct = info.items;
        info.distinct.erase(std::unique(info.distinct.begin(), info.distinct.end()),
                            info.distinct.end());
        infos.push_back(std::move(info));
    }
    return infos;
}

// Items two sorted lists have in common, copies counted.
std::size_t SharedItems(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    // Each match uses up one entry on both sides: 3, 3, 5 against 3, 5, 7 share two items, since
    // the second 3 finds no partner.
    std::size_t shared = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++shared;
            ++i;
            ++j;
        }
    }
    return shared;
}

// One category across the three versions; -1 where a version does not hold it.
struct Triple {
    int base = -1;
    int theirs = -1;
    int ours = -1;
};

// Categories of base, theirs and ours gathered into groups of at most one of each version.
class CategoryGroups {
public:
    // Every category starts in a group of its own, with the other two slots at -1. Matching then
    // only joins groups.
    explicit CategoryGroups(const std::array<std::size_t, 3>& counts) {
        for (std::size_t v = 0; v < counts.size(); ++v) {
            for (std::size_t i = 0; i < counts[v]; ++i) {
                std::array<int, 3> group{-1, -1, -1};
                group[v] = static_cast<int>(i);
                m_groupOf[v].push_back(static_cast<int>(m_groups.size()));
                m_groups.push_back(group);
            }
        }
    }

    // How many categories the two groups would hold together; 0 when they cannot join.
    [[nodiscard]] int JoinedSize(int va, int a, int vb, int b) const {
        const auto& x = m_groups[GroupOf(va, a)];
        const auto& y = m_groups[GroupOf(vb, b)];
        if (&x == &y) {
            return 0;
        }
        int size = 0;
        for (std::size_t v = 0; v < 3; ++v) {
            // Both groups already hold a category of this version, and a group has room for one.
            // With base 0 and theirs 1 joined, ours 0 can still come in and make 3, but theirs 2
            // is turned away with 0.
            if (x[v] >= 0 && y[v] >= 0) {
                return 0;
            }
            size += (x[v] >= 0 ? 1 : 0) + (y[v] >= 0 ? 1 : 0);
        }
        return size;
    }

    // Moves the second group's categories into the first. Call it only when JoinedSize is above 0:
    // otherwise an occupied slot would be overwritten, and a group joined with itself would end up
    // empty.
    void Join(int va, int a, int vb, int b) {
        const std::size_t into = GroupOf(va, a);
        auto& from = m_groups[GroupOf(vb, b)];
        for (std::size_t v = 0; v < 3; ++v) {
            if (from[v] >= 0) {
                m_groups[into][v] = from[v];
                m_groupOf[v][static_cast<std::size_t>(from[v])] = static_cast<int>(into);
                // The emptied group stays in the list, so the group numbers in m_groupOf remain
                // right; Triples passes over it.
                from[v] = -1;
            }
        }
    }

    [[nodiscard]] std::vector<Triple> Triples() const {
        std::vector<Triple> triples;
        for (const auto& group : m_groups) {
            if (group[kBase] >= 0 || group[kTheirs] >= 0 || group[kOurs] >= 0) {
                triples.push_back({group[kBase], group[kTheirs], group[kOurs]});
            }
        }
        return triples;
    }

private:
    [[nodiscard]] std::size_t GroupOf(int version, int index) const {
        return static_cast<std::size_t>(
            m_groupOf[static_cast<std::size_t>(version)][static_cast<std::size_t>(index)]);
    }

    // One slot for each version, indexed by Side, holding a category number or -1.
    std::vector<std::array<int, 3>> m_groups;
    // For each version, the group its categories are in now. Join must keep this in step with
    // m_groups, since GroupOf looks nowhere else.
    std::array<std::vector<int>, 3> m_groupOf;
};

// What two categories of different versions have in common.
struct Likeness {
    int versionA, a, versionB, b;
    int shared;
    std::size_t apart;  // items in one and not the other
    bool sameName;
    bool sameIcon;
    int rankGap;  // between their places among their namesakes
};

// Which categories of base, theirs and ours are the same, weighing the three versions at
// once so that what one version's items show is not undone by a name another repeats.
// Items first: shared under one name, or mostly the same under two (a rename); the most
// shared and closest first. Then one name, with the same icon or the same items besides:
// the same icon first, then the closest items, then the pairing that makes a category whole
// across the three, and last the position among namesakes.
std::vector<Triple> MatchCategories(const VaultContent& base, const VaultContent& theirs,
                                    const VaultContent& ours) {
    const std::array<std::vector<CategoryInfo>, 3> infos{Describe(base), Describe(theirs),
                                                         Describe(ours)};
    // The place of a category among those of the same name in its version: names A, B, A get ranks
    // 0, 0, 1.
    std::array<std::vector<int>, 3> ranks;
    for (std::size_t v = 0; v < infos.size(); ++v) {
        std::map<std::u16string_view, int> seen;
        for (const auto& info : infos[v]) {
            ranks[v].push_back(seen[*info.name]++);
        }
    }

    // Only categories that share a name or an item can be alike: found through an index.
    std::array<std::unordered_map<std::uint64_t, std::vector<int>>, 3> byHash;
    std::array<std::map<std::u16string_view, std::vector<int>>, 3> byNameIndex;
    for (std::size_t v = 0; v < infos.size(); ++v) {
        for (std::size_t i = 0; i < infos[v].size(); ++i) {
            for (std::uint64_t hash : infos[v][i].distinct) {
                byHash[v][hash].push_back(static_cast<int>(i));
            }
            byNameIndex[v][*infos[v][i].name].push_back(static_cast<int>(i));
        }
    }

    // Two lists, because items are stronger evidence than a name: all joins from byItems are made
    // before byName is looked at.
    std::vector<Likeness> byItems;
    std::vector<Likeness> byName;
    std::vector<int> candidates;
    const std::array<std::pair<int, int>, 3> versionPairs{
        {{kBase, kTheirs}, {kBase, kOurs}, {kTheirs, kOurs}}};
    for (const auto& [va, vb] : versionPairs) {
        const auto& left = infos[static_cast<std::size_t>(va)];
        const auto& right = infos[static_cast<std::size_t>(vb)];
        const auto& rightByHash = byHash[static_cast<std::size_t>(vb)];
        const auto& rightByName = byNameIndex[static_cast<std::size_t>(vb)];
        for (std::size_t a = 0; a < left.size(); ++a) {
            const auto& x = left[a];
            candidates.clear();
            for (std::uint64_t hash : x.distinct) {
                if (const auto it = rightByHash.find(hash); it != rightByHash.end()) {
                    candidates.insert(candidates.end(), it->second.begin(), it->second.end());
                }
            }
            if (const auto it = rightByName.find(*x.name); it != rightByName.end()) {
                candidates.insert(candidates.end(), it->second.begin(), it->second.end());
            }
            // One category can turn up several times, through different items and again through
            // its name. Sorting and dropping repeats lets each pair be weighed once.
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            for (int candidate : candidates) {
                const auto b = static_cast<std::size_t>(candidate);
                const auto& y = right[b];
                const bool sameName = *x.name == *y.name;
                const std::size_t shared = SharedItems(x.items, y.items);
                // Copies of one record count once here: they say nothing of where it came from.
                const std::size_t sharedDistinct = SharedItems(x.distinct, y.distinct);
                // At least half of each side's distinct items must be in the other. With 4 and 5
                // distinct items, 3 shared are enough (6 against 4 and 5), but 2 are not (4
                // against 5). Two empty categories pass too, which is why shared > 0 is also
                // required below.
                const bool mostlyShared = 2 * sharedDistinct >= x.distinct.size() &&
                                          2 * sharedDistinct >= y.distinct.size();
                // Each shared item is in both sizes, hence taken off twice: 5 and 4 items with 3
                // shared leave 3 apart.
                const Likeness likeness{va,
                                        static_cast<int>(a),
                                        vb,
                                        candidate,
                                        static_cast<int>(shared),
                                        x.items.size() + y.items.size() - 2 * shared,
                                        sameName,
                                        x.icon == y.icon,
                                        std::abs(ranks[static_cast<std::size_t>(va)][a] -
                                                 ranks[static_cast<std::size_t>(vb)][b])};
                // A pair with the same name gets to the second branch only when it shares nothing.
                // There apart is the sum of both sizes, so it is 0 just when both are empty.
                // Namesakes with different icons and no common item, at least one of them not
                // empty, are not paired at all.
                if (shared > 0 && (sameName || mostlyShared)) {
                    byItems.push_back(likeness);
                } else if (sameName && (likeness.sameIcon || likeness.apart == 0)) {
                    byName.push_back(likeness);
                }
            }
        }
    }

    CategoryGroups groups({infos[0].size(), infos[1].size(), infos[2].size()});
    // Smaller tuples come first, so shared is negated, and sameName is inverted because false
    // sorts before true. Versions and positions at the end break the remaining ties, which makes
    // the outcome the same on each run although std::sort is not stable.
    auto itemsKey = [](const Likeness& l) {
        return std::tuple(-l.shared, l.apart, !l.sameName, l.rankGap, l.versionA, l.versionB, l.a,
                          l.b);
    };
    std::sort(byItems.begin(), byItems.end(),
              [&](const Likeness& x, const Likeness& y) { return itemsKey(x) < itemsKey(y); });
    // Greedy: the best pair joins first, and a later pair is skipped when its groups have come to
    // hold the same version or are already one.
    for (const auto& l : byItems) {
        if (groups.JoinedSize(l.versionA, l.a, l.versionB, l.b) > 0) {
            groups.Join(l.versionA, l.a, l.versionB, l.b);
        }
    }

    // The best pairing by name depends on what is already joined: chosen one at a time.
    auto nameKey = [&groups](const Likeness& l) {
        return std::tuple(!l.sameIcon, l.apart,
                          -groups.JoinedSize(l.versionA, l.a, l.versionB, l.b), l.rankGap,
                          l.versionA, l.versionB, l.a, l.b);
    };
    for (;;) {
        // Drops pairs that can no longer join. This also ends the loop: the pair joined in the
        // last round is now in one group, gives 0 and goes, so the list shrinks each time.
        std::erase_if(byName, [&](const Likeness& l) {
            return groups.JoinedSize(l.versionA, l.a, l.versionB, l.b) == 0;
        });
        if (byName.empty()) {
            break;
        }
        const auto best = std::min_element(
            byName.begin(), byName.end(),
            [&](const Likeness& x, const Likeness& y) { return nameKey(x) < nameKey(y); });
        groups.Join(best->versionA, best->a, best->versionB, best->b);
    }
    return groups.Triples();
}

// One item of a category triple. Side and index lead back to its record, so sorting moves these
// small entries and not the records.
struct Entry {
    std::uint64_t hash;
    Side side;
    int index;
};

// Works out the plan for three versions that must already be under resultKey. It keeps references
// to everything passed in, so those objects have to outlive it, and Run is meant for a plan that
// is still empty, as it only adds to it.
class Merger {
public:
    Merger(const VaultContent& base, const VaultContent& theirs, const VaultContent& ours,
           const FieldCipher& resultKey, MergePlan& plan)
        : m_base(base), m_theirs(theirs), m_ours(ours), m_key(resultKey), m_plan(plan) {}

    void Run() {
        auto triples = MatchCategories(m_base, m_theirs, m_ours);
        // Ours in their order, then what theirs alone holds: added categories follow that order.
        auto order = [](const Triple& t) {
            // Triples with ours sort as (0, ours), those with theirs but not ours as (1, theirs),
            // and those only base holds as (2, -1). The last ones tie, but they add no edits, so
            // their order does not matter.
            return t.ours >= 0 ? std::pair(0, t.ours) : std::pair(t.theirs >= 0 ? 1 : 2, t.theirs);
        };
        std::sort(triples.begin(), triples.end(),
                  [&](const Triple& a, const Triple& b) { return order(a) < order(b); });
        for (const auto& triple : triples) {
            // Has to be noted here, because MergeCategory returns at once for a category that both
            // sides deleted, before it compares ours with base.
            if (triple.base >= 0 && triple.ours < 0) {
                m_plan.oursChanged = true;  // removed here
            }
            MergeCategory(triple.base, triple.theirs, triple.ours);
        }
        // ApplyMergePlan needs this number to fetch nodes for our categories; the numbers from
        // here on belong to added ones.
        m_plan.oursCategories = static_cast<int>(m_ours.categories.size());
        MergeLabels();
    }

private:
    static const VaultContent::Category* At(const VaultContent& vault, int index) {
        return index < 0 ? nullptr : &vault.categories[static_cast<std::size_t>(index)];
    }

    // Merges one triple, given as category numbers or -1. The items are settled first, because
    // whether the category itself stays depends on them.
    void MergeCategory(int b, int t, int o) {
        const auto* base = At(m_base, b);
        const auto* theirs = At(m_theirs, t);
        const auto* ours = At(m_ours, o);
        // From here on at least one of the two exists, so the name and icon below may fall back on
        // theirs when ours is null.
        if (!theirs && !ours) {
            return;  // deleted on both sides
        }
        const int present = MergedCount(base ? 1 : 0, theirs ? 1 : 0, ours ? 1 : 0);
        if (static_cast<bool>(base) != static_cast<bool>(ours)) {
            m_plan.oursChanged = true;
        }

        std::vector<int> keptOurs;
        std::vector<int> addedTheirs;
        std::vector<int> newOurs;  // ours alone holds them, base never did
        MergeItems(base, theirs, ours, keptOurs, addedTheirs, newOurs);

        // An edited or new item outweighs the removal of its category. If they deleted a category
        // in which we added one item, present is 0 but keptOurs holds that item: the category
        // stays with it alone, and the items unchanged since base go.
        const bool survives = present > 0 || !keptOurs.empty() || !addedTheirs.empty();
        // A name or icon changed on one side is taken; changed on both, ours.
        const bool theirsRenamed = base && theirs && theirs->name != base->name;
        const bool oursRenamed = base && ours && ours->name != base->name;
        // Theirs wins only when it alone was renamed. Without a base neither counts as renamed, so
        // two added categories that were matched keep our name.
        const std::u16string& name =
            ours && !(theirsRenamed && !oursRenamed) ? ours->name : theirs->name;
        std::int32_t icon = ours ? ours->icon : theirs->icon;
        // Our icon is still the base one, so theirs is either a change to take over or the same
        // value.
        if (ours && base && theirs && ours->icon == base->icon) {
            icon = theirs->icon;
        }
        if (oursRenamed || (base && ours && ours->icon != base->icon)) {
            m_plan.oursChanged = true;
        }
        if (ours) {
            // Removing a category lists each of its items as well. MergeVaults relies on that to
            // drop their re-encrypted records.
            if (!survives || name != ours->name) {
                for (int i = 0; i < static_cast<int>(ours->items.size()); ++i) {
                    m_plan.removedItems.push_back({o, i});
                }
                m_plan.removedCategories.push_back(o);
            }
            if (!survives) {
                return;
            }
            if (name == ours->name) {
                RemoveUnkept(o, ours->items.size(), keptOurs);
                if (icon != ours->icon) {
                    m_plan.changedIcons.emplace_back(o, icon);
                }
                AddTheirs(o, theirs, addedTheirs);
            } else {
                // Renamed on their side: the plan renames nothing, so the category comes
                // back under its new name with what it keeps.
                const int index = AddCategory(name, icon, o);
                for (int i : keptOurs) {
                    m_plan.addedItems.push_back(
                        {index, ours->items[static_cast<std::size_t>(i)], {o, i}});
                }
                AddTheirs(index, theirs, addedTheirs);
            }
        } else if (survives && theirs) {
            AddTheirs(AddCategory(name, icon), theirs, addedTheirs);
        }
        if (ours && theirs) {
            NoteTwoVersions(name, *ours, *theirs, newOurs, addedTheirs);
        }
    }

    int AddCategory(const std::u16string& name, std::int32_t icon, int from = -1) {
        const int index =
            static_cast<int>(m_ours.categories.size() + m_plan.addedCategories.size());
        m_plan.addedCategories.push_back({name, icon, from});
        return index;
    }

    // Compares by content only, so an edit shows up as one item gone and another added. If we turn
    // X into Y and they turn X into Z, X counts 1, 0, 0 and goes, while Y (0, 0, 1) is kept and Z
    // (0, 1, 0) is added.
    void MergeItems(const VaultContent::Category* base, const VaultContent::Category* theirs,
                    const VaultContent::Category* ours, std::vector<int>& keptOurs,
                    std::vector<int>& addedTheirs, std::vector<int>& newOurs) {
        std::vector<Entry> entries;
        auto collect = [&entries](const VaultContent::Category* category, Side side) {
            if (!category) {
                return;
            }
            for (std::size_t i = 0; i < category->items.size(); ++i) {
                entries.push_back({HashItem(category->items[i]), side, static_cast<int>(i)});
            }
        };
        collect(base, kBase);
        collect(theirs, kTheirs);
        collect(ours, kOurs);
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.hash, a.side, a.index) < std::tie(b.hash, b.side, b.index);
        });

        auto record = [&](const Entry& e) -> const ItemRecord& {
            const auto* category = e.side == kBase ? base : e.side == kTheirs ? theirs : ours;
            return category->items[static_cast<std::size_t>(e.index)];
        };

        std::vector<const Entry*> group;
        std::vector<bool> taken;
        for (std::size_t start = 0; start < entries.size();) {
            std::size_t end = start;
            while (end < entries.size() && entries[end].hash == entries[start].hash) {
                ++end;
            }
            // Within a run of equal hashes, items still have to be equal to count together.
            taken.assign(end - start, false);
            // Normally a run is a single group. After a hash collision, each item not yet taken
            // starts a group and gathers its equals, so different records are never counted as
            // copies.
            for (std::size_t first = start; first < end; ++first) {
                if (taken[first - start]) {
                    continue;
                }
                group.clear();
                for (std::size_t other = first; other < end; ++other) {
                    if (!taken[other - start] &&
                        (other == first ||
                         SameItem(record(entries[first]), record(entries[other])))) {
                        taken[other - start] = true;
                        group.push_back(&entries[other]);
                    }
                }
                Count(group, keptOurs, addedTheirs, newOurs);
            }
            start = end;
        }
        // The groups came in hash order. RemoveUnkept needs the kept positions ascending, and
        // added items should follow the order they have in theirs.
        std::sort(keptOurs.begin(), keptOurs.end());
        std::sort(addedTheirs.begin(), addedTheirs.end());
        std::sort(newOurs.begin(), newOurs.end());
    }

    void Count(const std::vector<const Entry*>& group, std::vector<int>& keptOurs,
               std::vector<int>& addedTheirs, std::vector<int>& newOurs) {
        int counts[3] = {0, 0, 0};
        for (const Entry* e : group) {
            ++counts[e->side];
        }
        const int b = counts[kBase];
        const int t = counts[kTheirs];
        const int o = counts[kOurs];
        if (o != b) {
            m_plan.oursChanged = true;
        }
        const int merged = MergedCount(b, t, o);
        // Entries are sorted by side and index: ours in their order, theirs likewise.
        int keep = std::min(o, merged);
        int add = merged - keep;
        for (const Entry* e : group) {
            if (e->side == kOurs && keep > 0) {
                keptOurs.push_back(e->index);
                if (b == 0 && t == 0) {
                    newOurs.push_back(e->index);
                }
                --keep;
            } else if (e->side == kTheirs && add > 0) {
                addedTheirs.push_back(e->index);
                --add;
            }
        }
    }

    void RemoveUnkept(int category, std::size_t count, const std::vector<int>& kept) {
        // Walks positions and kept list together: 4 items with 1 and 3 kept put 0 and 2 on the
        // removal list.
        std::size_t next = 0;
        for (int i = 0; i < static_cast<int>(count); ++i) {
            if (next < kept.size() && kept[next] == i) {
                ++next;
            } else {
                m_plan.removedItems.push_back({category, i});
            }
        }
    }

    // Only theirs can hold items to add.
    void AddTheirs(int category, const VaultContent::Category* theirs,
                   const std::vector<int>& indices) {
        for (int i : indices) {
            m_plan.addedItems.push_back({category, theirs->items[static_cast<std::size_t>(i)]});
        }
    }

    // Two new versions in one category under one description: an item both sides changed.
    void NoteTwoVersions(const std::u16string& category, const VaultContent::Category& ours,
                         const VaultContent::Category& theirs, const std::vector<int>& newOurs,
                         const std::vector<int>& addedTheirs) {
        // Checked first, so that nothing is decrypted unless both sides bring something in.
        if (newOurs.empty() || addedTheirs.empty()) {
            return;
        }
        std::vector<std::u16string> ourDescriptions;
        for (int i : newOurs) {
            ourDescriptions.push_back(
                m_key.DecryptString(ours.items[static_cast<std::size_t>(i)].mDesc));
        }
        for (int i : addedTheirs) {
            std::u16string description =
                m_key.DecryptString(theirs.items[static_cast<std::size_t>(i)].mDesc);
            const bool both = std::find(ourDescriptions.begin(), ourDescriptions.end(),
                                        description) != ourDescriptions.end();
            // One entry is enough for a category name and description, however many items carry
            // it.
            const bool listed =
                std::any_of(m_plan.twoVersions.begin(), m_plan.twoVersions.end(),
                            [&](const MergePlan::TwoVersions& v) {
                                return v.category == category && v.description == description;
                            });
            if (both && !listed) {
                m_plan.twoVersions.push_back({category, description});
            }
            // The plain text is wiped on each pass, after the entry has been built from it.
            SecureWipe(description);
        }
        for (auto& description : ourDescriptions) {
            SecureWipe(description);
        }
    }

    void MergeLabels() {
        m_plan.fieldDescs = m_ours.fieldDescs;
        for (std::size_t type = 0; type < m_plan.fieldDescs.size(); ++type) {
            const auto& base = m_base.fieldDescs[type];
            const auto& theirs = m_theirs.fieldDescs[type];
            // Decided for each label by itself: a label we changed stays, even if they changed it
            // too; one we left alone takes their change.
            if (m_ours.fieldDescs[type] != base) {
                m_plan.oursChanged = true;
            } else if (theirs != base) {
                m_plan.fieldDescs[type] = theirs;
                m_plan.fieldDescsChanged = true;
            }
        }
    }

    const VaultContent& m_base;
    const VaultContent& m_theirs;
    const VaultContent& m_ours;
    const FieldCipher& m_key;
    MergePlan& m_plan;
};

}  // namespace

// Tells whether applying the plan would alter ours. oursChanged is left out because it compares
// ours with base: it can be true while this is false, when ours already is the merged result.
bool MergePlan::ChangesOurs() const {
    return !removedItems.empty() || !removedCategories.empty() || !changedIcons.empty() ||
           !addedCategories.empty() || !addedItems.empty() || !rekeyedItems.empty() ||
           fieldDescsChanged;
}

MergePlan MergeVaults(const VaultContent& base, const VaultContent& theirs, const VaultView& ours,
                      const FieldDescriptions& oursLabels, const MergeKeys& keys) {
    MergePlan plan;
    VaultContent oursInOwnKey = CopyOurs(ours, oursLabels, keys.ours.Hash());
    VaultContent baseStorage;
    VaultContent theirStorage;
    VaultContent ourStorage;
    const VaultContent& baseIn = InKey(base, keys.base, keys.result, baseStorage);
    const VaultContent& theirsIn = InKey(theirs, keys.theirs, keys.result, theirStorage);
    const VaultContent& oursIn = InKey(oursInOwnKey, keys.ours, keys.result, ourStorage);
    Merger(baseIn, theirsIn, oursIn, keys.result, plan).Run();
    // A different key counts as a change on our side even when no item differs, and the merger
    // cannot see it, since by then the versions are under one key.
    if (!HashesEqual(keys.ours.Hash(), keys.base.Hash())) {
        plan.oursChanged = true;
    }
    // Different addresses mean InKey made a re-encrypted copy, so our items need new records in
    // the result key. Positions are the same in both copies.
    if (&oursIn != &oursInOwnKey) {
        for (std::size_t c = 0; c < oursIn.categories.size(); ++c) {
            const auto& items = oursIn.categories[c].items;
            for (std::size_t i = 0; i < items.size(); ++i) {
                plan.rekeyedItems.push_back({{static_cast<int>(c), static_cast<int>(i)}, items[i]});
            }
        }
        // Items the merge removes need no new record.
        std::vector<std::pair<int, int>> removed;
        // This includes the items of a category that comes back under a new name; they return
        // through addedItems, already in the result key.
        for (const auto& ref : plan.removedItems) {
            removed.emplace_back(ref.category, ref.index);
        }
        std::sort(removed.begin(), removed.end());
        std::erase_if(plan.rekeyedItems, [&](MergePlan::RekeyedItem& rekeyed) {
            const bool gone =
                std::binary_search(removed.begin(), removed.end(),
                                   std::pair(rekeyed.item.category, rekeyed.item.index));
            if (gone) {
                rekeyed.record.ClearItemRecord();
            }
            return gone;
        });
    }
    return plan;
}

// Expects a target with the same categories and items, in the same order, as the view the plan was
// made from. The nodes it hands out must stay usable while other nodes are added and removed.
void ApplyMergePlan(MergePlan& plan, MergeTarget& target) {
    // Handles first: removals and additions below must not shift what the plan numbers.
    std::vector<MergeTarget::Node> categories;
    // Looks the list up at each call, so it also finds categories appended further down. A number
    // outside the list throws std::out_of_range.
    auto category = [&](int index) { return categories.at(static_cast<std::size_t>(index)); };
    for (int c = 0; c < plan.oursCategories; ++c) {
        categories.push_back(target.CategoryNode(c));
    }
    std::vector<MergeTarget::Node> removedItems;
    for (const auto& ref : plan.removedItems) {
        removedItems.push_back(target.ItemNode(ref.category, ref.index));
    }
    // The pointers lead into plan.rekeyedItems, which must not grow or shrink until the records
    // have been replaced.
    std::vector<std::pair<MergeTarget::Node, ItemRecord*>> rekeyed;
    for (auto& item : plan.rekeyedItems) {
        rekeyed.emplace_back(target.ItemNode(item.item.category, item.item.index), &item.record);
    }

    for (auto& [node, record] : rekeyed) {
        target.ReplaceRecord(node, *record);
    }
    for (const auto& [index, icon] : plan.changedIcons) {
        target.SetCategoryIcon(category(index), icon);
    }
    for (MergeTarget::Node node : removedItems) {
        target.RemoveItem(node);
    }
    for (int index : plan.removedCategories) {
        target.RemoveCategory(category(index));
    }
    // Before the added items, which may belong to these categories and look up their nodes by
    // number.
    for (const auto& added : plan.addedCategories) {
        categories.push_back(target.AddCategory(added.name, added.icon));
        if (added.from >= 0) {
            // Tells the target which node now stands for a renamed category of ours; the index -1
            // means the category itself and not an item in it.
            target.Carried({added.from, -1}, categories.back());
        }
    }
    for (auto& item : plan.addedItems) {
        MergeTarget::Node node = target.AddItem(category(item.category), item.record);
        // Kept items of a renamed category bring their old position along, so the target can
        // connect it with the new node.
        if (item.from.category >= 0) {
            target.Carried(item.from, node);
        }
    }
}

}  // namespace cofrix
