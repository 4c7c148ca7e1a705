/*
 * Tests the three-way merge of vaults, first in memory and then through the desktop and handheld
 * stores on real files. Vaults are written down as clear texts, encrypted into file content for
 * the base and their side and into a tree for ours, merged, decrypted, sorted and compared as
 * strings. One table of cases checks the results and also that merging again changes nothing,
 * which randomly drawn vaults check once more. The store tests replace the file between a load and
 * a save or refresh, then look at the tree, the file and what the store reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"
#include "vault/DataStore.h"
#include "vault/PasswordCheck.h"
#include "vault/Rekey.h"
#include "vault/SafeSave.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"
#include "vault/VaultMerge.h"

namespace cofrix {
namespace {

// A small vault in the clear. An item is "description" or "description:secret" (Info2).
struct Category {
    std::u16string name;
    std::int32_t icon = 0;
    std::vector<std::u16string> items;
};
// The order of the fields matters to the brace lists below: categories first, then the labels,
// which stay empty when left out.
struct PlainVault {
    std::vector<Category> categories;
    FieldDescriptions labels = {};
};

// Splits the text at its first colon: "Visa:1234" gives the description "Visa" and the secret
// "1234", and "a:b:c" would give the secret "b:c". Without a colon the whole text is the
// description, since substr takes everything up to npos.
ItemRecord MakeRecord(const FieldCipher& key, std::u16string_view text) {
    const auto colon = text.find(u':');
    ItemRecord record;
    key.EncryptStringInto(text.substr(0, colon), record.mDesc);
    // Index 1 is Info2, where the secret goes. The other fields, and Info2 when there is no colon,
    // hold an encrypted empty text, so that ToPlain can decrypt them like the rest.
    for (std::size_t i = 0; i < record.mInfo.size(); ++i) {
        key.EncryptStringInto(i == 1 && colon != text.npos ? text.substr(colon + 1) : u"",
                              record.mInfo[i]);
    }
    // Type, icon and date are fixed, so they never make two records of the same text differ in a
    // merge.
    record.wType = 3;
    record.wIcon = 6;
    record.ModifyDate = 133'000'000'000'000'000;
    return record;
}

// Gives a vault the form of a file's content, which the merge takes for the base and for their
// side. The hash comes from the key, so the content and its records agree on the password.
VaultContent ToContent(const PlainVault& vault, const FieldCipher& key) {
    VaultContent content;
    content.hash = key.Hash();
    content.fieldDescs = vault.labels;
    for (const auto& category : vault.categories) {
        content.categories.push_back({category.name, category.icon, {}});
        for (const auto& item : category.items) {
            content.categories.back().items.push_back(MakeRecord(key, item));
        }
    }
    return content;
}

// Gives a vault the form of the tree in memory, which the merge takes for our side. The labels are
// not part of the tree; MergeVaults gets them as an argument of its own.
Vault ToModel(const PlainVault& vault, const FieldCipher& key) {
    Vault tree;
    for (const auto& category : vault.categories) {
        Vault::Category& node = tree.InsertCategory(category.name, category.icon);
        for (const auto& item : category.items) {
            auto record = MakeRecord(key, item);
            tree.InsertItem(node, std::make_shared<DataItem>(std::move(record)));
        }
    }
    return tree;
}

// Items sorted, categories by name, then icon and items: namesakes come in no set order.
PlainVault Sorted(PlainVault vault) {
    // Items go first, because the order of the categories below falls back on their item lists:
    // two categories "A" with icon 1 are told apart by nothing else.
    for (auto& category : vault.categories) {
        std::sort(category.items.begin(), category.items.end());
    }
    std::sort(vault.categories.begin(), vault.categories.end(),
              [](const Category& a, const Category& b) {
                  return std::tie(a.name, a.icon, a.items) < std::tie(b.name, b.icon, b.items);
              });
    return vault;
}

// The model back in the clear, in the order of Sorted: the trees sort them anyway.
template <class Key>
PlainVault ToPlain(const Vault& model, const FieldDescriptions& labels, const Key& key) {
    // Key is a FieldCipher or a whole DataStore; DecryptString is the one thing asked of it.
    PlainVault vault{{}, labels};
    for (const auto& category : model.Nodes()) {
        Category plain{category->name, category->icon, {}};
        for (const auto& item : category->items) {
            std::u16string text = key.DecryptString(*item->record->Desc());
            const std::u16string secret = key.DecryptString(*item->record->Info(2));
            // Undoes MakeRecord: the colon comes back only with a secret, so "X" stays "X" and
            // does not turn into "X:".
            if (!secret.empty()) {
                text += u":" + secret;
            }
            plain.items.push_back(text);
        }
        vault.categories.push_back(plain);
    }
    return Sorted(vault);
}

// Writes a vault on one line, to compare and to read in a failure: a sorted Bank with icon 1 gives
// "Bank(1)[PIN:0000 Visa:1234 ] ". Characters are narrowed to char, so the test texts have to stay
// within ASCII.
std::string Show(const PlainVault& vault) {
    std::string text;
    for (const auto& category : vault.categories) {
        text += std::string(category.name.begin(), category.name.end()) + "(" +
                std::to_string(category.icon) + ")[";
        for (const auto& item : category.items) {
            text += std::string(item.begin(), item.end()) + " ";
        }
        text += "] ";
    }
    for (std::size_t type = 0; type < vault.labels.size(); ++type) {
        // A type without labels of its own writes nothing. Of a set, the first label is written,
        // the one that Labels fills in.
        if (vault.labels[type]) {
            const auto& first = (*vault.labels[type])[0];
            text += "labels" + std::to_string(type) + "=" + std::string(first.begin(), first.end());
        }
    }
    return text;
}

// Gives one item type a label set whose first label is filled in; the other types keep no set at
// all.
FieldDescriptions Labels(int type, std::u16string first) {
    FieldDescriptions labels;
    FieldLabels set;
    set[0] = std::move(first);
    labels[static_cast<std::size_t>(type)] = set;
    return labels;
}

// One merge and its outcome. The expected vault may be written in another order, as the test sorts
// it. In twoVersions stand the items both sides changed differently, as "category/description"
// with the category's merged name; empty means that none is expected.
struct MergeCase {
    const char* name;
    PlainVault base;
    PlainVault theirs;
    PlainVault ours;
    PlainVault expected;
    std::vector<std::u16string> twoVersions = {};
};

// The common base of most cases. The store tests count on its order: Bank is category 0 and Web is
// category 1.
const PlainVault kShared{{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}};

// A row holds the name, base, theirs, ours and expected, in that order. A deletion wins over an
// item left alone but not over a changed one: Visa deleted by them and set to 5555 by us stays as
// Visa:5555. Two different changes keep both versions. Copies are counted: from one Mail in the
// base, our two and their one plus Shop give two Mails and a Shop.
std::vector<MergeCase> Cases() {
    // Where both sides change a category's name or icon, or the labels, ours stands: icon 2 turned
    // into 8 by them and 9 by us ends as 9. A category deleted on one side comes back with just
    // what the other side added: Web with Mail and a new Shop keeps Shop alone. Namesakes are
    // paired by more than their position: in the row with "A" of icons 1 and 2, deleting the first
    // does not shift our change of the second onto it.
    return {
        {"identical sides", kShared, kShared, kShared, kShared},
        {"change on their side only",
         kShared,
         {{{u"Bank", 1, {u"Visa:9999", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         kShared,
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:9999"}}, {u"Web", 2, {u"Mail:pw"}}}}},
        {"change on our side only",
         kShared,
         kShared,
         {{{u"Bank", 1, {u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}},
         {{{u"Bank", 1, {u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}}},
        {"disjoint changes on both sides",
         kShared,
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000", u"Amex:1"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw"}}, {u"Home", 3, {u"Door:7"}}}},
         {{{u"Bank", 1, {u"Amex:1", u"Visa:1234"}},
           {u"Home", 3, {u"Door:7"}},
           {u"Web", 2, {u"Mail:pw"}}}}},
        {"changed on one side, deleted on the other",
         kShared,
         {{{u"Bank", 1, {u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"Visa:5555", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:5555"}}, {u"Web", 2, {u"Mail:pw"}}}}},
        {"changed differently on both sides",
         kShared,
         {{{u"Bank", 1, {u"Visa:1111", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"Visa:2222", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:1111", u"Visa:2222"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {u"Bank/Visa"}},
        {"category renamed on one side",
         kShared,
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Internet", 2, {u"Mail:pw"}}}},
         kShared,
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:1234"}}, {u"Internet", 2, {u"Mail:pw"}}}}},
        {"category deleted on one side, item added in it on the other",
         kShared,
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}},
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}}},
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:1234"}}, {u"Web", 2, {u"Shop:x"}}}}},
        {"duplicates in a category",
         {{{u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Web", 2, {u"Mail:pw", u"Shop:x"}}}},
         {{{u"Web", 2, {u"Mail:pw", u"Mail:pw"}}}},
         {{{u"Web", 2, {u"Mail:pw", u"Mail:pw", u"Shop:x"}}}}},
        {"copies added against the record removed keep the copies",
         {{{u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Web", 2, {}}}},
         {{{u"Web", 2, {u"Mail:pw", u"Mail:pw"}}}},
         {{{u"Web", 2, {u"Mail:pw", u"Mail:pw"}}}}},
        {"the same addition on both sides counts once",
         kShared,
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}},
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}},
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}}},
        {"two categories of one name match in order",
         {{{u"A", 1, {u"x"}}, {u"A", 1, {u"y"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 1, {u"y", u"z"}}}},
         {{{u"A", 1, {u"x", u"w"}}, {u"A", 1, {u"y"}}}},
         {{{u"A", 1, {u"w", u"x"}}, {u"A", 1, {u"y", u"z"}}}}},
        {"icons: one side's change, and ours when both changed",
         kShared,
         {{{u"Bank", 7, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 8, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 9, {u"Mail:pw"}}}},
         {{{u"Bank", 7, {u"PIN:0000", u"Visa:1234"}}, {u"Web", 9, {u"Mail:pw"}}}}},
        {"custom labels changed on their side",
         kShared,
         {kShared.categories, Labels(3, u"Site")},
         kShared,
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw"}}},
          Labels(3, u"Site")}},
        {"custom labels changed on both sides keep ours",
         kShared,
         {kShared.categories, Labels(3, u"Site")},
         {kShared.categories, Labels(3, u"Host")},
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw"}}},
          Labels(3, u"Host")}},
        {"a category deleted on one side while the other renames another to its name",
         {{{u"Home", 1, {u"Door:7"}}, {u"Work", 2, {u"Desk:1"}}}},
         {{{u"Work", 1, {u"Door:7"}}, {u"Work", 2, {u"Desk:1"}}}},
         {{{u"Home", 1, {u"Door:7"}}}},
         {{{u"Work", 1, {u"Door:7"}}}}},
        {"the same with the renamed category empty",
         {{{u"Home", 1, {}}, {u"Work", 2, {u"Desk:1"}}}},
         {{{u"Work", 1, {}}, {u"Work", 2, {u"Desk:1"}}}},
         {{{u"Home", 1, {}}}},
         {{{u"Work", 1, {}}}}},
        {"one of two namesakes deleted on one side, changed on the other",
         {{{u"A", 1, {u"x"}}, {u"A", 2, {u"y"}}}},
         {{{u"A", 2, {u"y"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 2, {u"y", u"z"}}}},
         {{{u"A", 2, {u"y", u"z"}}}}},
        {"a namesake inserted before one changed on the other side",
         {{{u"A", 1, {u"x"}}}},
         {{{u"A", 3, {u"w"}}, {u"A", 1, {u"x"}}}},
         {{{u"A", 1, {u"x", u"v"}}}},
         {{{u"A", 1, {u"v", u"x"}}, {u"A", 3, {u"w"}}}}},
        {"one of two namesakes renamed on one side, changed on the other",
         {{{u"A", 1, {u"x"}}, {u"A", 1, {u"y"}}}},
         {{{u"A", 1, {u"x"}}, {u"B", 1, {u"y"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 1, {u"y", u"z"}}}},
         {{{u"A", 1, {u"x"}}, {u"B", 1, {u"y", u"z"}}}}},
        {"namesakes whose items all changed pair by icon, then by position",
         {{{u"A", 1, {u"x"}}, {u"A", 2, {u"y"}}}},
         {{{u"A", 2, {u"y2"}}, {u"A", 1, {u"x"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 2, {u"y"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 2, {u"y2"}}}}},
        {"a rename follows the items and keeps what the other side added",
         kShared,
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Internet", 2, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}},
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:1234"}}, {u"Internet", 2, {u"Mail:pw", u"Shop:x"}}}}},
        {"renamed on both sides keeps our name, and names the item changed twice",
         kShared,
         {{{u"Cards", 1, {u"Visa:1111", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Money", 1, {u"Visa:2222", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Money", 1, {u"PIN:0000", u"Visa:1111", u"Visa:2222"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {u"Money/Visa"}},
        {"their rename names the item changed twice",
         kShared,
         {{{u"Cards", 1, {u"Visa:1111", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"Visa:2222", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Cards", 1, {u"PIN:0000", u"Visa:1111", u"Visa:2222"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {u"Cards/Visa"}},
        {"identical namesakes: one deleted, one changed",
         {{{u"A", 1, {u"x"}}, {u"A", 1, {u"x"}}}},
         {{{u"A", 1, {u"x"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 1, {u"x", u"y"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 1, {u"y"}}}}},
        {"identical items in two categories, one deleted, the other changed",
         {{{u"A", 1, {u"x"}}, {u"B", 1, {u"x"}}}},
         {{{u"A", 1, {u"x"}}}},
         {{{u"A", 1, {u"x", u"y"}}, {u"B", 1, {u"x"}}}},
         {{{u"A", 1, {u"x", u"y"}}}}},
        {"the same namesake added on both sides counts once",
         {{{u"A", 1, {u"x"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 2, {u"y"}}}},
         {{{u"A", 2, {u"y"}}, {u"A", 1, {u"x"}}}},
         {{{u"A", 1, {u"x"}}, {u"A", 2, {u"y"}}}}},
        {"a renamed category deleted on the other side keeps only its additions",
         kShared,
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Internet", 2, {u"Mail:pw", u"Shop:x"}}}},
         {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}}},
         {{{u"Bank", 1, {u"PIN:0000", u"Visa:1234"}}, {u"Internet", 2, {u"Shop:x"}}}}},
        {"no common history keeps all, identical items once",
         {},
         {{{u"Bank", 1, {u"Visa:1234", u"Amex:1"}}}},
         {{{u"Bank", 1, {u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw"}}}},
         {{{u"Bank", 1, {u"Amex:1", u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw"}}}}},
    };
}

// The vault in memory after merging, in the clear; the items the merge kept in two versions.
PlainVault MergeInMemory(const PlainVault& base, const PlainVault& theirs, const PlainVault& ours,
                         std::vector<std::u16string>* twoVersions = nullptr) {
    // One key serves for all sides, so these merges need no re-encryption; the test with another
    // key covers that.
    const FieldCipher key(u"pw");
    Vault model = ToModel(ours, key);
    // The keys stand in the order base, theirs, ours, merged result.
    MergePlan plan = MergeVaults(ToContent(base, key), ToContent(theirs, key), model, ours.labels,
                                 {key, key, key, key});
    // The plan was worked out against this very tree, so nothing may change the tree between the
    // two calls.
    model.ApplyMerge(plan);
    for (const auto& item : plan.twoVersions) {
        if (twoVersions) {
            twoVersions->push_back(item.category + u"/" + item.description);
        }
    }
    // The labels are taken from the plan, since the tree passed to the merge holds none.
    return ToPlain(model, plan.fieldDescs, key);
}

TEST(VaultMerge, KeepsWhateverEitherSideAddedOrChanged) {
    for (const auto& c : Cases()) {
        // The checks below do not stop the loop, so the trace has to say which row a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        std::vector<std::u16string> twoVersions;
        EXPECT_EQ(Show(MergeInMemory(c.base, c.theirs, c.ours, &twoVersions)),
                  Show(Sorted(c.expected)));
        // Compared as they come, without sorting: a row with several such items would have to list
        // them in the plan's order.
        EXPECT_EQ(twoVersions, c.twoVersions);
    }
}

// A rename elsewhere comes back as a removed and an added category; the plan says which of
// ours each added category and item carries on, so that a window can follow its selection.
TEST(VaultMerge, ARenameElsewhereSaysWhereOurCategoryAndItemsWent) {
    const FieldCipher key(u"pw");
    const PlainVault theirs{
        {{u"Money", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw"}}}};
    // Ours still calls the category Bank and has added an item to it and one to Web. The first
    // should move along to Money, the second should stay where it is.
    const PlainVault ours{{{u"Bank", 1, {u"Visa:1234", u"PIN:0000", u"Amex:1"}},
                           {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}};
    const Vault model = ToModel(ours, key);
    const MergePlan plan = MergeVaults(ToContent(kShared, key), ToContent(theirs, key), model,
                                       ours.labels, {key, key, key, key});

    // Stops the test here if the count is wrong, as the next lines read element 0.
    ASSERT_EQ(plan.addedCategories.size(), 1u);
    EXPECT_EQ(plan.addedCategories[0].name, u"Money");
    // Position 0 in our tree is Bank, the category that Money carries on.
    EXPECT_EQ(plan.addedCategories[0].from, 0);
    // Added categories are numbered on after ours: with Bank and Web at 0 and 1, Money is 2.
    const int money = plan.oursCategories;
    std::vector<std::pair<int, int>> carried;
    for (const auto& item : plan.addedItems) {
        EXPECT_EQ(item.category, money);
        carried.emplace_back(item.from.category, item.from.index);
    }
    // Every item of the renamed category, the one only we added too; nothing else moved.
    std::sort(carried.begin(), carried.end());
    // The pairs are Visa, PIN and Amex at positions 0, 1 and 2 of category 0. Shop, in category 1,
    // must not show up.
    EXPECT_EQ(carried, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}}));

    // A category new on their side carries nothing on.
    const PlainVault added{{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}},
                            {u"Web", 2, {u"Mail:pw"}},
                            {u"Home", 3, {u"Door:7"}}}};
    // Our side equals the base here, so whatever the plan adds can come from their side alone.
    const Vault same = ToModel(kShared, key);
    const MergePlan fresh = MergeVaults(ToContent(kShared, key), ToContent(added, key), same,
                                        kShared.labels, {key, key, key, key});
    ASSERT_EQ(fresh.addedCategories.size(), 1u);
    // Here -1 stands for "none of ours"; an item says the same with -1 for both category and
    // index.
    EXPECT_EQ(fresh.addedCategories[0].from, -1);
    ASSERT_EQ(fresh.addedItems.size(), 1u);
    EXPECT_EQ(fresh.addedItems[0].from, (MergeItemRef{-1, -1}));
}

// Merging the result again with either side, from the same base, gives the result again; so
// does the other device taking the result over its own unchanged side.
void ExpectIdempotent(const PlainVault& base, const PlainVault& theirs, const PlainVault& ours) {
    // The arguments of MergeInMemory are base, theirs, ours; the four checks below differ just in
    // which vault stands where.
    const PlainVault merged = MergeInMemory(base, theirs, ours);
    SCOPED_TRACE("base " + Show(base) + "\ntheirs " + Show(theirs) + "\nours " + Show(ours) +
                 "\nmerged " + Show(merged));
    // Their same file turns up again after we have merged it: nothing in it may be added or
    // deleted a second time.
    EXPECT_EQ(Show(MergeInMemory(base, theirs, merged)), Show(merged));
    // The merged file comes in as their side while we still hold our unmerged edits; those are in
    // it already and must not double.
    EXPECT_EQ(Show(MergeInMemory(base, merged, ours)), Show(merged));
    // The other device, with nothing changed since its own version, reads the merged file and must
    // end up with exactly that.
    EXPECT_EQ(Show(MergeInMemory(theirs, merged, theirs)), Show(merged));
    // The mirror image: their side has not moved from our earlier version, so our merged tree must
    // stand as it is.
    EXPECT_EQ(Show(MergeInMemory(ours, ours, merged)), Show(merged));
}

TEST(VaultMerge, MergingTheResultAgainChangesNothing) {
    // The expected column is not used here: the result of the first merge is the measure for the
    // later ones.
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        ExpectIdempotent(c.base, c.theirs, c.ours);
    }
}

// Small vaults drawn from few names and two icons, so that names repeat. Every category
// holds items and every item drawn is new. A second merge need not read the same thing as the
// first where nothing but a name and an icon tells a category: an empty one, or one whose
// items went elsewhere (moved or copied to another category).
class VaultDraw {
public:
    // The seed settles the whole draw, so the number in a failure's trace is enough to get the
    // same three vaults again.
    explicit VaultDraw(std::uint32_t seed) : m_random(seed) {}

    // Draws 0 to 3 categories. An empty base is wanted too: it is the case of two sides without a
    // common history.
    PlainVault Base() {
        PlainVault vault;
        const int categories = Below(4);
        for (int c = 0; c < categories; ++c) {
            vault.categories.push_back(NewCategory());
        }
        return vault;
    }

    // A few of the edits a user makes: categories inserted, deleted, renamed, given another
    // icon; items added, deleted, changed or copied within their category.
    PlainVault Edit(PlainVault vault) {
        // The vault was passed by value, so the edits leave the caller's base as it was for
        // drawing the other side.
        auto& categories = vault.categories;
        // From 0 to 3 edits; with 0 this side stays equal to the base.
        const int edits = Below(4);
        for (int e = 0; e < edits; ++e) {
            // Without categories an insertion is the one edit possible, and Below must not be
            // called with 0. Otherwise 0 to 7 is drawn, where 7 ends in the default branch and
            // copies an item.
            const int which = categories.empty() ? 0 : Below(8);
            if (which == 0) {
                // The added 1 lets the new category go last as well: two categories have the three
                // places 0, 1 and 2.
                const auto at = categories.begin() + Below(static_cast<int>(categories.size()) + 1);
                categories.insert(at, NewCategory());
                continue;
            }
            // Iterators and references are taken anew in each round, as an insertion or deletion
            // in the round before may have made the old ones invalid.
            const auto category = categories.begin() + Below(static_cast<int>(categories.size()));
            auto& items = category->items;
            // Relies on the category having an item: NewCategory puts in at least one and case 5
            // leaves the last in place. An empty list would make Below divide by zero.
            const auto item = items.begin() + Below(static_cast<int>(items.size()));
            switch (which) {
                case 1:
                    categories.erase(category);
                    break;
                case 2:
                    // With just three names to draw from, this can hit another category's name, or
                    // the same name again, which changes nothing.
                    category->name = Name();
                    break;
                case 3:
                    category->icon = 1 + Below(2);
                    break;
                case 4:
                    items.push_back(ItemText());
                    break;
                case 5:
                    // The last item stays, for the draw above and because a category without items
                    // is told by name and icon alone.
                    if (items.size() > 1) {
                        items.erase(item);
                    }
                    break;
                // A change appends a quote, so "i3" becomes "i3'". Drawn texts have no quote, so
                // it cannot run into a new item, but both sides may happen to make the same
                // change.
                case 6:
                    *item += u"'";
                    break;
                default:
                    // Copies an element into its own vector, which push_back has to handle even
                    // when it moves the storage.
                    items.push_back(*item);
            }
        }
        return vault;
    }

private:
    // Gives a number from 0 to bound - 1, so Below(4) is 0 to 3. The bound must be above zero.
    int Below(int bound) {
        return static_cast<int>(m_random() % static_cast<std::uint32_t>(bound));
    }
    // One letter, A, B or C; so few that namesakes are common.
    std::u16string Name() { return std::u16string(1, static_cast<char16_t>(u'A' + Below(3))); }
    std::u16string ItemText() {
        // Appended, not `"i" + std::to_string(...)`: GCC 12 takes that for an overlapping copy
        // at -O3 (a false -Wrestrict).
        std::string text(1, 'i');
        // The count runs on through the base and both edits, so an item new on their side never
        // has the text of one new on ours.
        text += std::to_string(++m_items);
        // The braces pick the constructor from two iterators, which widens each char; the texts
        // are plain ASCII.
        return {text.begin(), text.end()};
    }
    Category NewCategory() {
        // A brace list is evaluated from left to right, so the name is drawn before the icon with
        // any compiler and a seed keeps its meaning.
        Category category{Name(), 1 + Below(2), {}};
        // One to three items and never none, which Edit depends on.
        const int items = 1 + Below(3);
        for (int i = 0; i < items; ++i) {
            category.items.push_back(ItemText());
        }
        return category;
    }

    std::mt19937 m_random;
    int m_items = 0;
};

TEST(VaultMerge, MergingTheResultAgainChangesNothingForDrawnVaults) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        VaultDraw draw(seed);
        const PlainVault base = draw.Base();
        // Both sides start from the same base but take later numbers from the one generator, so
        // their edits are independent. Swapping these two lines would give each seed other vaults.
        const PlainVault theirs = draw.Edit(base);
        const PlainVault ours = draw.Edit(base);
        ExpectIdempotent(base, theirs, ours);
    }
}

TEST(VaultMerge, IdenticalSidesChangeNothingAndKeepTheOrder) {
    const FieldCipher key(u"pw");
    const VaultContent base = ToContent(kShared, key);
    const Vault ours = ToModel(kShared, key);
    // The empty labels passed for our side match those of kShared; others would count as a change
    // of ours.
    const MergePlan plan = MergeVaults(base, base, ours, {}, {key, key, key, key});
    // The plan has nothing to do to our tree, and our side has nothing that the base lacks.
    EXPECT_FALSE(plan.ChangesOurs());
    EXPECT_FALSE(plan.oursChanged);
}

TEST(VaultMerge, TellsWhetherOurSideHeldChanges) {
    const FieldCipher key(u"pw");
    const VaultContent base = ToContent(kShared, key);
    // Their side has dropped PIN and the whole of Web, so there is something to merge; oursChanged
    // must still be false, as it compares our side with the base.
    const VaultContent theirs = ToContent({{{u"Bank", 1, {u"Visa:1234"}}}}, key);
    EXPECT_FALSE(
        MergeVaults(base, theirs, ToModel(kShared, key), {}, {key, key, key, key}).oursChanged);
    // Ours has lost Web, just as theirs has. It counts as a change of ours all the same.
    const Vault edited = ToModel({{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}}}, key);
    EXPECT_TRUE(MergeVaults(base, theirs, edited, {}, {key, key, key, key}).oursChanged);
}

TEST(VaultMerge, AnotherKeyOnTheirSideBringsEveryRecordToTheMergedKey) {
    const FieldCipher ourKey(u"old");
    const FieldCipher theirKey(u"new");
    const VaultContent base = ToContent(kShared, ourKey);
    const VaultContent theirs = ToContent(
        {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}},
        theirKey);
    // Our side has deleted PIN, so two records under the old key are left in it: Visa and Mail.
    Vault ours = ToModel({{{u"Bank", 1, {u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw"}}}}, ourKey);
    // The last key is the one the result is to be under, here theirs.
    MergePlan plan = MergeVaults(base, theirs, ours, {}, {ourKey, theirKey, ourKey, theirKey});
    // Visa and Mail have to be encrypted again. Shop comes from their side and is under the new
    // key already, so it is not counted.
    EXPECT_EQ(plan.rekeyedItems.size(), 2u);
    ours.ApplyMerge(plan);
    EXPECT_EQ(
        Show(ToPlain(ours, {}, theirKey)),
        Show(ToPlain(ToModel({{{u"Bank", 1, {u"Visa:1234"}}, {u"Web", 2, {u"Mail:pw", u"Shop:x"}}}},
                             theirKey),
                     {}, theirKey)));
}

// The file another device writes: the vault in `key`, delivered the way sync services do,
// through a temporary file renamed over the data file.
Bytes Deliver(const std::filesystem::path& file, const PlainVault& vault, const FieldCipher& key) {
    const VaultContent content = ToContent(vault, key);
    // The content is kept in a variable of its own because EncodeVault is handed a view of it.
    Bytes bytes = EncodeVault(ContentView(content), vault.labels, key);
    // In the same folder as the data file, so that the rename stays within one file system and
    // replaces the file in one step.
    const auto temporary = file.parent_path() / ".syncthing.tmp";
    test::WriteFile(temporary, bytes);
    std::filesystem::rename(temporary, file);
    // Returned so that a test can later check, byte for byte, whether the store left the file
    // alone or put it in the backup.
    return bytes;
}

// The desktop engine with its tree, as the window and the command-line tool use it.
struct DesktopSide {
    // The first password answers the prompt of a load, the second the one for a file on disk that
    // has another password. An empty second one stands for a user who gives none.
    explicit DesktopSide(const std::filesystem::path& file, std::u16string_view password,
                         std::u16string_view filePassword = u"")
        : store(file, sink) {
        tree.Attach(store);
        store.CheckPassword.Add(
            [password = std::u16string(password)](DataStore&, CheckPasswordEventArgs& e) {
                // The password is handed over along with the verdict, right or wrong; CheckPassed
                // says which it was.
                e.CheckPassed = HeaderAcceptsPassword(e.Version, e.Password, password);
                e.Pwd = password;
            });
        store.FilePassword.Add(
            [this, typed = std::u16string(filePassword)](DataStore&, FilePasswordEventArgs& e) {
                // Counted before the password is tried, so a prompt left without an answer counts
                // as well.
                ++prompts;
                // A password that does not fit leaves e.Pwd unset, which is how the tests decline.
                if (e.Accepts(typed)) {
                    e.Pwd = typed;
                }
            });
        // This handler and the one above hold a pointer to this object, so a DesktopSide must stay
        // where it was made.
        store.Synced.Add([this](DataStore&, SyncEventArgs& e) { synced.push_back(e.Result); });
        // Comes last: the tree has to be attached and the password handler added before the load
        // can use them.
        loaded = store.Load() == LoadResult::Success;
    }
    // Decrypts with the store itself, so it also shows that the records in the tree fit the key
    // the store holds after a merge.
    PlainVault Plain() const { return ToPlain(tree, store.GetFieldDescriptions(), store); }

    // Must stand before the store: members are set up in the order of their declaration, and the
    // store is given the sink when it is made.
    test::RecordingSink sink;
    DataStore store;
    Vault tree;
    bool loaded = false;
    int prompts = 0;
    std::vector<SyncResult> synced;
};

class StoreMergeTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Needs dir to be made first, so the order of the members counts. The handheld store is given
    // just the folder, so this has to be the name it opens there.
    std::filesystem::path file = dir / "CXData3.pnd";
    FieldCipher key{u"pw"};
};

TEST_F(StoreMergeTest, ASaveMergesWhatAnotherDeviceWroteAndKeepsItInTheBackup) {
    Deliver(file, kShared, key);
    DesktopSide desktop(file, u"pw");
    ASSERT_TRUE(desktop.loaded);
    // Added in memory alone; the file still holds the shared vault the store took as its base.
    desktop.tree.InsertItem(desktop.tree.CategoryAt(0),
                            std::make_shared<DataItem>(MakeRecord(key, u"Amex:1")));
    const PlainVault theirs{{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}},
                             {u"Web", 2, {u"Mail:pw"}},
                             {u"Home", 3, {u"Door:7"}}}};
    // Arrives between the load and the save, so the save finds a file that is not the one it read.
    const Bytes theirBytes = Deliver(file, theirs, key);

    ASSERT_TRUE(desktop.store.SaveData(desktop.tree));

    const PlainVault merged{{{u"Bank", 1, {u"Visa:1234", u"PIN:0000", u"Amex:1"}},
                             {u"Web", 2, {u"Mail:pw"}},
                             {u"Home", 3, {u"Door:7"}}}};
    // The save brings Home into the tree in memory too, not just into the file that is read again
    // below.
    EXPECT_EQ(Show(desktop.Plain()), Show(Sorted(merged)));
    DesktopSide reread(file, u"pw");
    EXPECT_EQ(Show(reread.Plain()), Show(Sorted(merged)));
    // The backup holds what the other device wrote, byte for byte, and not the version we had
    // loaded.
    EXPECT_EQ(test::ReadFile(BackupPathFor(file)), theirBytes);
    ASSERT_EQ(desktop.synced.size(), 1u);
    EXPECT_EQ(desktop.synced[0].outcome, SyncResult::Outcome::Merged);
    EXPECT_TRUE(desktop.sink.shown.empty());
}

TEST_F(StoreMergeTest, AnUnchangedFileIsRewrittenAsItWasAndAVanishedOneIsWrittenAgain) {
    const Bytes original = Deliver(file, kShared, key);
    DesktopSide desktop(file, u"pw");
    ASSERT_TRUE(desktop.store.SaveData(desktop.tree));
    // Saving an unedited tree gives back the same bytes, and no merge is reported.
    EXPECT_EQ(test::ReadFile(file), original);
    EXPECT_TRUE(desktop.synced.empty());

    // A missing file is not taken as "everything deleted on their side": the save writes the whole
    // tree again.
    std::filesystem::remove(file);
    ASSERT_TRUE(desktop.store.SaveData(desktop.tree));
    EXPECT_EQ(test::ReadFile(file), original);
}

TEST_F(StoreMergeTest, ARefreshMergesIntoMemoryAndWritesNothing) {
    Deliver(file, kShared, key);
    DesktopSide desktop(file, u"pw");
    // Empties Web but leaves the category, so the merged vault below expects Web without items.
    desktop.tree.CategoryAt(1).items.clear();  // not saved yet
    const PlainVault theirs{{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}},
                             {u"Web", 2, {u"Mail:pw"}},
                             {u"Home", 3, {u"Door:7"}}}};
    const Bytes theirBytes = Deliver(file, theirs, key);

    const SyncResult result = desktop.store.RefreshFromDisk(desktop.tree);

    EXPECT_EQ(result.outcome, SyncResult::Outcome::Merged);
    // Tells the caller that our side holds changes the file does not have, here the Mail we
    // deleted.
    EXPECT_TRUE(result.oursChanged);
    // The refresh worked on the tree alone; the file is still exactly what the other device wrote.
    EXPECT_EQ(test::ReadFile(file), theirBytes);
    // Mail was left alone on their side, so our deletion stands, while their new Home comes in.
    const PlainVault merged{
        {{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {}}, {u"Home", 3, {u"Door:7"}}}};
    EXPECT_EQ(Show(desktop.Plain()), Show(Sorted(merged)));
    // The file on disk is now the base: the next save writes without merging again.
    desktop.synced.clear();
    ASSERT_TRUE(desktop.store.SaveData(desktop.tree));
    EXPECT_TRUE(desktop.synced.empty());
    EXPECT_EQ(Show(DesktopSide(file, u"pw").Plain()), Show(Sorted(merged)));
}

TEST_F(StoreMergeTest, AnotherPasswordOnDiskIsAskedForAndTakenOrLeftAlone) {
    const FieldCipher newKey(u"new");
    const PlainVault theirs{{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}},
                             {u"Web", 2, {u"Mail:pw"}},
                             {u"Home", 3, {u"Door:7"}}}};
    const PlainVault merged{{{u"Bank", 1, {u"Visa:1234", u"PIN:0000", u"Amex:1"}},
                             {u"Web", 2, {u"Mail:pw"}},
                             {u"Home", 3, {u"Door:7"}}}};
    // The first round gives the file's new password, the second gives none.
    for (const std::u16string typed : {u"new", u""}) {
        // A new folder for each round, so that nothing written in the first is found in the
        // second.
        test::TempDir folder;
        const auto data = folder / "CXData3.pnd";
        Deliver(data, kShared, key);
        DesktopSide desktop(data, u"pw", typed);
        desktop.tree.InsertItem(desktop.tree.CategoryAt(0),
                                std::make_shared<DataItem>(MakeRecord(key, u"Amex:1")));
        const Bytes theirBytes = Deliver(data, theirs, newKey);

        const bool saved = desktop.store.SaveData(desktop.tree);

        // The save succeeds in both rounds: without the password our vault goes into a copy beside
        // the file.
        EXPECT_TRUE(saved);
        // Asked once and not again, even when no password was given.
        EXPECT_EQ(desktop.prompts, 1);
        ASSERT_EQ(desktop.synced.size(), 1u);
        if (!typed.empty()) {
            EXPECT_EQ(desktop.synced[0].outcome, SyncResult::Outcome::Merged);
            // Their password was taken over, so the merged file opens with "new" and no longer
            // with ours.
            EXPECT_FALSE(desktop.synced[0].keptOurPassword);
            DesktopSide reread(data, u"new");
            ASSERT_TRUE(reread.loaded);
            EXPECT_EQ(Show(reread.Plain()), Show(Sorted(merged)));
            EXPECT_EQ(Show(desktop.Plain()), Show(Sorted(merged)));
        } else {
            EXPECT_EQ(desktop.synced[0].outcome, SyncResult::Outcome::NotMerged);
            // Without the password their file must stay untouched, to the byte.
            EXPECT_EQ(test::ReadFile(data), theirBytes);
            const auto copy = desktop.synced[0].notMergedCopy;
            EXPECT_EQ(copy.parent_path(), data.parent_path());
            // A result of 0 from rfind with position 0 means that the name starts with this text.
            // What follows it is left open.
            EXPECT_EQ(copy.filename().string().rfind("CXData3 (not merged ", 0), 0u);
            // The copy opens with our own password and holds our side alone: Amex is there, Home
            // is not.
            DesktopSide ours(copy, u"pw");
            ASSERT_TRUE(ours.loaded);
            EXPECT_EQ(Show(ours.Plain()),
                      Show(Sorted({{{u"Bank", 1, {u"Visa:1234", u"PIN:0000", u"Amex:1"}},
                                    {u"Web", 2, {u"Mail:pw"}}}})));
        }
    }
}

TEST_F(StoreMergeTest, OurNewPasswordStandsWhetherTheirSideChangedItOrNot) {
    // Their side writes under its own new password, or still under the one we left.
    for (const std::u16string theirPassword : {u"theirs", u"pw"}) {
        SCOPED_TRACE(std::string(theirPassword.begin(), theirPassword.end()));
        test::TempDir folder;
        const auto data = folder / "CXData3.pnd";
        Deliver(data, kShared, key);
        // The answer "theirs" is ready in both rounds, though in the second no prompt should come.
        DesktopSide desktop(data, u"pw", u"theirs");
        // Our side changes the password: every record goes to the new key.
        const FieldCipher ourKey(u"ours");
        for (const auto& category : desktop.tree.Nodes()) {
            for (auto& item : category->items) {
                // Serves as a frame with the type, icon and date that MakeRecord gives to all
                // records here; the encrypted texts are then copied over it.
                ItemRecord raw = MakeRecord(key, u"");
                const ItemRecordView view = item->record->View();
                // These are the encrypted bytes as they stand, still under the old key;
                // RekeyRecord needs them that way.
                std::copy(view.desc.begin(), view.desc.end(), raw.mDesc.begin());
                for (std::size_t i = 0; i < raw.mInfo.size(); ++i) {
                    std::copy(view.info[i].begin(), view.info[i].end(), raw.mInfo[i].begin());
                }
                // Changes the record in place from the old key to the new one, so it must run once
                // per record and after the copying.
                RekeyRecord(raw, key, ourKey);
                item->record = std::make_shared<DataItem>(std::move(raw));
            }
        }
        // The store's key follows the records: with one changed and not the other, the tree could
        // not be decrypted at the save.
        desktop.store.InitCrypto(u"ours");
        // Their side has meanwhile added X, so there is something to merge whichever password it
        // was written under.
        Deliver(data,
                {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}}, {u"Web", 2, {u"Mail:pw", u"X"}}}},
                FieldCipher(theirPassword));

        ASSERT_TRUE(desktop.store.SaveData(desktop.tree));

        const bool theyChanged = theirPassword != u"pw";
        ASSERT_EQ(desktop.synced.size(), 1u);
        // True just when both sides changed the password and ours won. If ours alone changed,
        // there was nothing to choose between.
        EXPECT_EQ(desktop.synced[0].keptOurPassword, theyChanged);
        // A file still under "pw" opens without a question, as the store was loaded with that
        // password.
        EXPECT_EQ(desktop.prompts, theyChanged ? 1 : 0);
        // In both rounds the merged file is under our new password, with their X in it.
        DesktopSide reread(data, u"ours");
        ASSERT_TRUE(reread.loaded);
        EXPECT_EQ(Show(reread.Plain()), Show(Sorted({{{u"Bank", 1, {u"Visa:1234", u"PIN:0000"}},
                                                      {u"Web", 2, {u"Mail:pw", u"X"}}}})));
    }
}

TEST_F(StoreMergeTest, TheHandheldEngineMergesAtItsSaveAndLeavesAnotherPasswordAlone) {
    Deliver(file, kShared, key);
    device::DeviceStore store(dir.path());
    Vault tree;
    // These calls return a value that is false on success, hence ASSERT_FALSE. The file is opened,
    // then the key set, then the tree loaded.
    ASSERT_FALSE(store.OpenDataFile());
    ASSERT_FALSE(store.InitCrypto(u"pw"));
    ASSERT_FALSE(store.Load(tree));
    // Our unsaved change: Web loses its Mail, while their file below still has it and adds Amex to
    // Bank.
    tree.Nodes()[1]->items.clear();
    Deliver(file,
            {{{u"Bank", 1, {u"Visa:1234", u"PIN:0000", u"Amex:1"}}, {u"Web", 2, {u"Mail:pw"}}}},
            key);

    ASSERT_FALSE(store.SaveData(tree));

    DesktopSide reread(file, u"pw");
    // Read back with the desktop store, so this also shows that it can open what the handheld one
    // saved.
    EXPECT_EQ(
        Show(reread.Plain()),
        Show(Sorted({{{u"Bank", 1, {u"Visa:1234", u"PIN:0000", u"Amex:1"}}, {u"Web", 2, {}}}})));

    // With nobody to ask, a file with another password is never overwritten.
    const Bytes theirBytes = Deliver(file, kShared, FieldCipher(u"other"));
    // The save reports success although it leaves the data file alone, which the next line checks.
    ASSERT_FALSE(store.SaveData(tree));
    EXPECT_EQ(test::ReadFile(file), theirBytes);
}

}  // namespace
}  // namespace cofrix
