/*
 * Tests the in-memory tree of categories and items: where inserted and merged nodes end up, how
 * items from load events find their category, what an item without a record leads to, and how a
 * change of key rewrites the stored blocks. The order, merge and event tests use records whose
 * description is plain bytes, so they need no key, and they compare the tree as one line of text
 * per category. The key test works with blocks encrypted by two stores with different passwords.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vault/DataStore.h"
#include "vault/Rekey.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

// A record whose description block holds its name in plain bytes, and the rule that reads it
// back: enough to see where a merge puts what it brings.
ItemRecord Named(std::u16string_view name) {
    ItemRecord record;
    // at() throws when the name is longer than the block, and the cast keeps the low byte of a
    // code unit, so names given here must stay below U+0100.
    for (std::size_t i = 0; i < name.size(); ++i) {
        record.mDesc.at(i) = static_cast<std::uint8_t>(name[i]);
    }
    return record;
}

std::u16string ReadName(const DescBlock& block) {
    std::u16string name;
    // A zero byte ends the name; a name that fills the block needs none, as the loop then ends
    // with the block.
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

// Gives one string per category in tree order, so a single comparison covers names, sorting and
// placement: "bank: card pin", or "c:" for a category without items.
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
        // The reference is used up before the next category goes in, so it need not stay valid
        // across another InsertCategory.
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
             // Looks at first letters alone, which makes y and y2 equal, and likewise the two
             // categories named a; x still moves ahead of both y items.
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
    // Positions in the plan count in the tree as it stands before the merge: {0, 1} means pin,
    // even though atm goes in ahead of it. Category numbers from oursCategories upwards mean added
    // ones, so 2 is auto, the first of them.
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
    // Sorting puts auto ahead of bank, so the icon the plan changed at position 0 is found at
    // position 1 afterwards.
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
    // With b raised first and a second, sorting leaves b at the end. An item filed under the last
    // node would land in b, while the file order wants it in a.
    store.LoadCategory.Raise(store, second);
    store.LoadCategory.Raise(store, first);
    store.LoadItem.Raise(store, item);
    EXPECT_EQ(Names(vault), (std::vector<std::u16string>{u"a: x", u"b:"}));
}

TEST(VaultTest, AnItemWithoutARecordIsADamagedVault) {
    Vault vault;
    Vault::Category& category = vault.InsertCategory(u"a", 0);
    // The tree takes a null item as long as it gets a description; the exception comes when the
    // record is asked for.
    vault.InsertItem(category, nullptr, u"lost");
    EXPECT_THROW((void)vault.Item(0, 0), MissingRecord);
}

TEST(VaultTest, APasswordChangeMovesEveryFieldAndTheNoteToTheNewKey) {
    test::RecordingSink errors;
    DataStore oldKey("unused.pnd", errors);
    DataStore newKey("unused.pnd", errors);
    oldKey.InitCrypto(u"old");
    newKey.InitCrypto(u"new");

    Vault tree;
    Vault::Category& category = tree.InsertCategory(u"Cards", 0);
    auto make = [&](const std::u16string& desc, const std::u16string& note) {
        auto item = std::make_shared<DataItem>();
        item->SetDesc(oldKey.EncryptString(desc, DataItem::DescLen));
        for (int field = 1; field <= 7; ++field) {
            // Puts the field number behind the first four characters of the description, as in
            // "dddd-7", so a block that ends up in the wrong field shows. For a shorter text such
            // as "Odd", substr stops at its end.
            item->SetInfo(field, oldKey.EncryptString(
                                     desc.substr(0, 4) + u"-" + std::u16string(1, u'0' + field),
                                     DataItem::InfoLen));
        }
        item->SetInfoNote(oldKey.EncryptString(note, DataItem::NoteLen),
                          static_cast<std::int16_t>(note.size()));
        tree.InsertItem(category, item, desc);
        return item;
    };
    const std::u16string longNote(256, u'n');
    const auto noted = make(std::u16string(64, u'd'), longNote);
    const auto bare = make(u"Bare", u"");
    // A length below 0, as a file may hold for no note, is kept as read.
    const auto odd = make(u"Odd", u"");
    odd->SetInfoNote(std::nullopt, -1);

    // The tree shares its items with the pointers kept here, so the outcome can be read through
    // noted, bare and odd.
    RekeyVault(tree, oldKey.Key()->Blocks(), newKey.Key()->Blocks());

    EXPECT_EQ(newKey.DecryptString(*noted->Desc()), std::u16string(64, u'd'));
    EXPECT_EQ(noted->Desc()->size(), DataItem::DescLen);
    // Field 7 is the last one written above, the one that would keep the old key if a loop over
    // the fields ended too early.
    EXPECT_EQ(newKey.DecryptString(*noted->Info(7)), u"dddd-7");
    EXPECT_EQ(noted->Info(2)->size(), DataItem::InfoLen);
    EXPECT_EQ(newKey.DecryptString(*noted->GetInfoNote()), longNote);
    EXPECT_EQ(noted->GetNoteLength(), 256);
    EXPECT_EQ(newKey.DecryptString(*bare->Info(2)), u"Bare-2");
    EXPECT_EQ(bare->GetNoteLength(), 0);
    EXPECT_EQ(newKey.DecryptString(*odd->Desc()), u"Odd");
    EXPECT_EQ(odd->GetNoteLength(), -1);
}

}  // namespace
}  // namespace cofrix
