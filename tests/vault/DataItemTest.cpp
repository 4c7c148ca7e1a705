/*
 * Checks how a DataItem stores, clones, clears and validates its encrypted blocks. Texts are
 * encrypted through a DataStore, put into an item, then read back by decrypting what the item, its
 * copy or its stored bytes hold. No vault file is read or written here. Encryption has to follow
 * InitCrypto, which is why the fixture's constructor calls it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "vault/DataItem.h"
#include "vault/VaultFixtures.h"

namespace cofrix {
namespace {

template <typename Block>
bool AllZero(const Block* bytes) {
    // Null counts as a failure, so a missing block can't pass for a wiped one.
    return bytes != nullptr &&
           std::all_of(bytes->begin(), bytes->end(), [](auto b) { return b == 0; });
}

class DataItemTest : public ::testing::Test {
protected:
    DataItemTest() : store("unused", sink) { store.InitCrypto(u"pw"); }

    // Declared before the store that is given it, so it is built first and destroyed last.
    test::RecordingSink sink;
    DataStore store;
};

TEST_F(DataItemTest, RecordSizeDependsOnWhetherThereIsANote) {
    // Without a note, 128 bytes of description, 4 before the info blocks, 7 x 64 of info, 2 of
    // note length and 8 more make 590. A note adds its whole 512-byte block, even for one
    // character: 1102.
    for (const auto& [note, size] : {std::pair{u"", 590u}, std::pair{u"n", 1102u}}) {
        auto item = test::MakeItem(store, {.description = u"d", .note = note});
        BinaryWriter out;
        item->Store(out);
        ASSERT_EQ(out.Buffer().size(), size);

        BinaryReader in(out.Buffer());
        DataItem read(in, 350);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(read.GetNoteLength(), static_cast<int>(std::u16string_view(note).size()));
        EXPECT_EQ(read.ModifyDate, item->ModifyDate);
        if (read.GetNoteLength() == 0) {
            // A note absent from the record reads back as a zeroed block, not as null.
            EXPECT_TRUE(AllZero(read.GetInfoNote()));
        } else {
            EXPECT_EQ(store.DecryptString(*read.GetInfoNote()), note);
        }
    }
}

TEST_F(DataItemTest, CloneIsIndependentAndStampedNow) {
    auto item =
        test::MakeItem(store, {.description = u"Bank", .note = u"a note", .type = 1, .icon = 9});
    item->ModifyDate = 42;
    auto copy = item->Clone();

    EXPECT_EQ(test::Decrypt(store, *copy).note, u"a note");
    EXPECT_EQ(copy->GetNoteLength(), 6);
    EXPECT_EQ(copy->wType, 1);
    EXPECT_EQ(copy->wIcon, 9);
    EXPECT_GT(copy->ModifyDate, 42);

    // Changing and clearing the original would show in the copy if the two shared a block.
    item->SetDesc(store.EncryptString(u"Changed", DataItem::DescLen));
    item->Clear();
    EXPECT_EQ(store.DecryptString(*copy->Desc()), u"Bank");
}

TEST_F(DataItemTest, CloneOfANewItemWithoutANoteHasNoNote) {
    DataItem fresh;
    fresh.SetDesc(store.EncryptString(u"x", DataItem::DescLen));
    fresh.SetInfoNote(std::nullopt, 0);
    auto copy = fresh.Clone();
    EXPECT_EQ(copy->GetNoteLength(), 0);
    EXPECT_EQ(copy->GetInfoNote(), nullptr);
}

TEST_F(DataItemTest, ClearingWipesInPlaceAndKeepsTheDate) {
    auto item =
        test::MakeItem(store, {.description = u"d", .note = u"secret", .type = 3, .icon = 7});
    item->ModifyDate = 1234;
    const NoteBlock* note = item->GetInfoNote();
    // A length of 0 wins over the block passed with it.
    item->SetInfoNote(store.EncryptString(u"ignored", DataItem::NoteLen), 0);
    EXPECT_EQ(item->GetInfoNote(), note);  // same buffer, wiped in place
    EXPECT_TRUE(AllZero(note));

    item->Clear();
    EXPECT_EQ(item->Desc(), nullptr);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(item->Info(i), nullptr);
    }
    EXPECT_EQ(item->wType, 0);
    EXPECT_EQ(item->wIcon, 0);
    EXPECT_EQ(item->GetNoteLength(), 0);
    EXPECT_EQ(item->ModifyDate, 1234);

    Bytes field{1, 2, 3};
    DataItem::ClearField(&field);
    EXPECT_TRUE(AllZero(&field));
    DataItem::ClearField(nullptr);
}

TEST_F(DataItemTest, StoringARecordWithoutItsBlocksIsRefused) {
    DataItem empty;
    BinaryWriter out;
    EXPECT_THROW(empty.Store(out), std::logic_error);
}

TEST_F(DataItemTest, ABlockOfAnotherSizeIsRefusedAndLeavesTheItemAsItWas) {
    auto item = test::MakeItem(store, {.description = u"Bank", .note = u"n"});
    EXPECT_THROW(item->SetDesc(Bytes(DataItem::DescLen + 1, 7)), std::invalid_argument);
    // A description block is twice the size of an info block, so it doesn't fit here.
    EXPECT_THROW(item->SetInfo(3, Bytes(DataItem::DescLen, 7)), std::invalid_argument);
    EXPECT_THROW(item->SetInfoNote(Bytes(1, 7), 1), std::invalid_argument);
    EXPECT_THROW(item->SetInfo(8, std::nullopt), std::out_of_range);
    const auto texts = test::Decrypt(store, *item);
    EXPECT_EQ(texts.description, u"Bank");
    EXPECT_EQ(texts.note, u"n");
    EXPECT_NE(item->Info(3), nullptr);
}

}  // namespace
}  // namespace cofrix
