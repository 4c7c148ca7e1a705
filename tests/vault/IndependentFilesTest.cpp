// Files written by an independent implementation of the format (fuzz/make_seeds.py, with
// Python's own MD5 and a textbook RC4; p400.pnd is v350.pnd sealed by
// fixtures/make_envelope_vector.py) must load, and the current ones must be rewritten byte for
// byte (the protected one around the same image, under a new nonce).
#include <gtest/gtest.h>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

// COFRIX_VAULT_FIXTURES is a macro that has to be defined for this source to compile. The path is
// only read from: the tests copy a file out before a store touches it.
const std::filesystem::path kFixtures = COFRIX_VAULT_FIXTURES;

TEST(IndependentFiles, DesktopEngineLoadsAndRewritesThemUnchanged) {
    // Each file gets its own temporary directory because SaveData below overwrites what was
    // loaded. The fixture has to stay as it was, since it is also what the result is compared
    // with.
    for (const char* name : {"p400.pnd", "v350.pnd", "v300.pnd"}) {
        test::TempDir dir;
        const auto file = dir / "CXData3.pnd";
        std::filesystem::copy_file(kFixtures / name, file);
        auto vault = test::LoadDesktopVault(file, u"fuzz");
        ASSERT_EQ(vault->result, LoadResult::Success) << name;
        const auto& categories = vault->tree.Nodes();
        ASSERT_EQ(categories.size(), 2u);
        EXPECT_EQ(categories[1]->name, u"Cards");
        const test::PlainItem second =
            test::Decrypt(vault->store, *categories[0]->items.at(1)->record);
        EXPECT_EQ(second.description, u"Item");
        EXPECT_EQ(second.info[6], u"info6");
        EXPECT_EQ(second.note, u"a note");
        EXPECT_EQ(second.type, 3);

        ASSERT_TRUE(vault->store.SaveData(vault->tree));
        // All three files must load and save, but only v350.pnd has to come back byte for byte.
        if (std::string(name) == "v350.pnd") {
            EXPECT_EQ(test::ReadFile(file), test::ReadFile(kFixtures / name));
            ASSERT_TRUE(vault->store.GetFieldDescriptions()[1]);
            EXPECT_EQ((*vault->store.GetFieldDescriptions()[1])[0], u"L0");
        }
        if (std::string(name) == "p400.pnd") {
            ASSERT_TRUE(vault->store.IsProtected());
            Bytes image;
            // Open returns something that tests false on success. The file bytes differ after a
            // save because of the new nonce, so the comparison is made on the image inside the
            // envelope, which has to equal the whole of v350.pnd.
            ASSERT_FALSE(vault->store.Key()->Envelope()->Open(test::ReadFile(file), image));
            EXPECT_EQ(image, test::ReadFile(kFixtures / "v350.pnd"));
        }
    }
}

TEST(IndependentFiles, DeviceEngineLoadsEveryVersion) {
    for (const char* name : {"p400.pnd", "v350.pnd", "v300.pnd", "v200.pnd", "v150.pnd"}) {
        test::TempDir dir;
        std::filesystem::copy_file(kFixtures / name, dir / "CXData3.pnd");
        device::DeviceStore store(dir.path());
        ASSERT_FALSE(store.OpenDataFile()) << name;
        ASSERT_FALSE(store.InitCrypto(u"fuzz"));
        // The separate password check is made just for files below kCurrentVersion, and after
        // InitCrypto has been given the password.
        if (store.Version() < kCurrentVersion) {
            EXPECT_TRUE(store.CheckOldPassword()) << name;
        }
        Vault tree;
        ASSERT_FALSE(store.Load(tree)) << name;
        ASSERT_EQ(tree.CategoryCount(), 2) << name;
        EXPECT_EQ(tree.CategoryName(0), u"General") << name;
        EXPECT_EQ(tree.Nodes()[0]->items.size(), 2u) << name;
        const ItemRecordView record = tree.Item(0, 1);
        // Notes are expected from version 200 on. "a note" is six characters, so noteLength is 6
        // there, while v150.pnd has to report 0 and its note is not decrypted.
        const bool hasNotes = store.Version() >= 200;
        EXPECT_EQ(record.noteLength, hasNotes ? 6 : 0) << name;
        if (hasNotes) {
            EXPECT_EQ(store.DecryptString(record.note.data(), kNoteLen), u"a note") << name;
        }
    }
}

}  // namespace
}  // namespace cofrix
