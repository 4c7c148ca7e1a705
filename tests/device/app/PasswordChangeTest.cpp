/*
 * Checks that ReEncryptItems carries a vault's items from one store's key to another, or changes
 * none of them when it fails. The fixture encrypts two descriptions with one store and files them
 * in a tree; each test then runs the re-encryption and decrypts the records through the store
 * whose key should fit.
 */
#include "device/app/PasswordChange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "device/store/DeviceStore.h"
#include "device/store/ItemRecord.h"
#include "platform/NameOrder.h"
#include "vault/Vault.h"

namespace cofrix::device {
namespace {

class ReEncryptItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(from.InitCrypto(u"old"));
        std::u16string_view names[] = {u"Mail", u"Bank"};
        Vault::Category& category = tree.InsertCategory(u"Web", 0);
        for (std::u16string_view name : names) {
            ItemRecord record;
            ASSERT_TRUE(from.EncryptString(name, kDescLen, record.mDesc.data()));
            tree.InsertItem(category, std::make_shared<DataItem>(std::move(record)),
                            std::u16string(name));
        }
    }

    std::u16string Description(int index, const DeviceStore& store) const {
        const ItemRecordView record = tree.Item(0, index);
        return store.DecryptString(record.desc.data(), record.desc.size());
    }

    Vault tree{platform::NameOrder()};
    DeviceStore from{std::filesystem::path(), std::filesystem::path()};
};

TEST_F(ReEncryptItemsTest, PutsEveryItemUnderTheNewKey) {
    DeviceStore to{std::filesystem::path(), std::filesystem::path()};
    ASSERT_FALSE(to.InitCrypto(u"new"));
    ASSERT_TRUE(ReEncryptItems(tree, from, to));
    // Bank comes first although Mail was inserted first, because the tree keeps its items in name
    // order.
    EXPECT_EQ(Description(0, to), u"Bank");
    EXPECT_EQ(Description(1, to), u"Mail");
}

TEST_F(ReEncryptItemsTest, AFailureLeavesEveryItemUnderTheOldKey) {
    // InitCrypto is not called on this store, so it has no key to encrypt with and the call must
    // return false.
    DeviceStore keyless{std::filesystem::path(), std::filesystem::path()};
    EXPECT_FALSE(ReEncryptItems(tree, from, keyless));
    EXPECT_EQ(Description(0, from), u"Bank");
    EXPECT_EQ(Description(1, from), u"Mail");
}

}  // namespace
}  // namespace cofrix::device
