#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault/DataStore.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

// A record whose description block holds its name in plain bytes, and the rule that reads it
// back: enough to see where a merge puts what it brings.
ItemRecord Named(std::u16string_view name) {
    ItemRecord record;
    for (std::size_t i = 0; i < name.size(); ++i) {
        record.mDesc.at(i) = static_cast<std::uint8_t>(name[i]);
    }
    return record;
}

std::u16string ReadName(const DescBlock& block) {
    std::u16string name;
    for (std::uint8_t byte : block) {
        if (byte == 0) {
            break;
        }
        name.push_back(byte);
    }
    return name;
}

int Compare(std::u16string_view a, std::u16string_view b) {
    return a.compare(b);
}

std::vector<std::u16string> Names(const Vault& vault) {
    std::vector<std::u16string> names;
    for (const auto& category : vault.Nodes()) {
        names.push_back(category->name + u":");
        for (const auto& item : category->items) {
            names.back() += u" " + item->description;
        }
    }
    return names;
}

std::shared_ptr<DataItem> NamedItem(std::u16string_view name) {
    return std::make_shared<DataItem>(Named(name));
}

void Fill(Vault& vault,
          const std::vector<std::pair<std::u16string, std::vector<std::u16string>>>& categories) {
    for (const auto& [name, items] : categories) {
        Vault::Category& category = vault.InsertCategory(name, 0);
        for (const auto& item : items) {
            vault.InsertItem(category, NamedItem(item), item);
        }
    }
}

TEST(VaultTest, SiblingsStandInTheOrderGivenOrAsTheyCame) {
    struct Case {
        const char* name;
        Vault::Order order;
        std::vector<std::u16string> expected;
    };
    const Case cases[] = {
        {"as they came", {}, {u"b: y x y2", u"a: k", u"c:", u"a:"}},
        // Namesakes keep the order they came in, whatever the order says of them.
        {"sorted",
         [](std::u16string_view a, std::u16string_view b) {
             return Compare(a.substr(0, 1), b.substr(0, 1));
         },
         {u"a: k", u"a:", u"b: x y y2", u"c:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vault vault(c.order);
        Fill(vault, {{u"b", {u"y", u"x", u"y2"}}, {u"a", {u"k"}}, {u"c", {}}, {u"a", {}}});
        EXPECT_EQ(Names(vault), c.expected);
    }
}

TEST(VaultTest, AMergeChangesTheVaultInPlaceAndDescribesWhatItBrings) {
    Vault vault(Compare, ReadName);
    Fill(vault, {{u"bank", {u"card", u"pin"}}, {u"home", {u"alarm"}}});

    MergePlan plan;
    plan.oursCategories = 2;
    plan.removedItems = {{1, 0}};
    plan.removedCategories = {1};
    plan.changedIcons = {{0, 5}};
    plan.addedCategories = {{u"auto", 2, -1}};
    plan.addedItems.push_back({0, Named(u"atm"), {-1, -1}});
    plan.addedItems.push_back({2, Named(u"tyres"), {-1, -1}});
    plan.rekeyedItems.push_back({{0, 1}, Named(u"zip")});
    vault.ApplyMerge(plan);

    // Replaced records get their description again, though the node keeps its place.
    EXPECT_EQ(Names(vault), (std::vector<std::u16string>{u"auto: tyres", u"bank: atm card zip"}));
    EXPECT_EQ(vault.CategoryIcon(1), 5);
    EXPECT_EQ(vault.CategoryIcon(0), 2);
}

TEST(VaultTest, FollowsTheDesktopStoresLoadIntoTheCategoryReadLast) {
    // The store's events in file order: under a sorted vault the category read last is not
    // the last one, and its items must still go under it.
    Vault vault(Compare, ReadName);
    test::RecordingSink errors;
    DataStore store("unused", errors);
    vault.Attach(store);
    CategoryEventArgs second{u"b", 0};
    CategoryEventArgs first{u"a", 0};
    ItemEventArgs item{NamedItem(u"x")};
    store.LoadCategory.Raise(store, second);
    store.LoadCategory.Raise(store, first);
    store.LoadItem.Raise(store, item);
    EXPECT_EQ(Names(vault), (std::vector<std::u16string>{u"a: x", u"b:"}));
}

TEST(VaultTest, AnItemWithoutARecordIsADamagedVault) {
    Vault vault;
    Vault::Category& category = vault.InsertCategory(u"a", 0);
    vault.InsertItem(category, nullptr, u"lost");
    EXPECT_THROW((void)vault.Item(0, 0), MissingRecord);
}

}  // namespace
}  // namespace cofrix
