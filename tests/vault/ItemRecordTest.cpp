/*
 * Checks that an ItemRecord survives copying, moving and a round trip through BinaryWriter and
 * BinaryReader, and what it holds after the input ends early. Sample supplies a filled record, and
 * Fields turns a record into a tuple so that one comparison covers the listed members. A
 * default-constructed record serves as the picture of a wiped one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>

#include "vault/ItemLayout.h"

namespace cofrix {
namespace {

// The blocks get different fill bytes (1, then 2, 3 and so on for mInfo, 9 for the note), so a
// block copied or read into the wrong place shows up. Nothing is left at zero, which keeps a
// sample distinct from a wiped record.
ItemRecord Sample() {
    ItemRecord record;
    record.mDesc.fill(1);
    for (std::size_t i = 0; i < record.mInfo.size(); ++i) {
        record.mInfo[i].fill(static_cast<std::uint8_t>(2 + i));
    }
    record.mInfoNote.fill(9);
    record.iNoteLength = 5;
    record.wType = 3;
    record.wIcon = 7;
    record.ModifyDate = 133'000'000'000'000'000;
    return record;
}

// std::tie stores references, so the record has to outlive the tuple. A member left out here would
// go unnoticed by the tests.
auto Fields(const ItemRecord& r) {
    return std::tie(r.mDesc, r.mInfo, r.mInfoNote, r.iNoteLength, r.wType, r.wIcon, r.ModifyDate);
}

TEST(ItemRecordTest, CopiesKeepTheSourceAndMovesLeaveItWiped) {
    struct Case {
        const char* name;
        std::function<void(ItemRecord& source, ItemRecord& dest)> take;
        bool sourceKept;
    };
    const Case cases[] = {
        {"copy", [](ItemRecord& s, ItemRecord& d) { d = s; }, true},
        {"CopyItemRecord", [](ItemRecord& s, ItemRecord& d) { CopyItemRecord(d, s); }, true},
        {"move", [](ItemRecord& s, ItemRecord& d) { d = std::move(s); }, false},
        {"move construction",
         [](ItemRecord& s, ItemRecord& d) {
             // The move constructor is what is under test; the plain copy after it just brings the
             // result to dest.
             ItemRecord taken(std::move(s));
             d = taken;
         },
         false},
    };
    const ItemRecord expected = Sample();
    const ItemRecord cleared;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemRecord source = Sample();
        ItemRecord dest;
        c.take(source, dest);
        EXPECT_EQ(Fields(dest), Fields(expected));
        EXPECT_EQ(Fields(source), Fields(c.sourceKept ? expected : cleared));
    }
}

TEST(ItemRecordTest, ReadsWhatItWroteAndKeepsWhatWasReadBeforeTheEnd) {
    const ItemRecord written = Sample();
    BinaryWriter out;
    written.WriteItemRecord(out);

    BinaryReader whole(out.Buffer());
    ItemRecord read;
    EXPECT_TRUE(read.ReadItemRecord(whole, kCurrentVersion));
    EXPECT_EQ(Fields(read), Fields(written));
    EXPECT_EQ(whole.Remaining(), 0u);

    // Ends inside the first information block.
    BinaryReader cut(std::span(out.Buffer()).first(kDescLen + 6));
    // Starts filled instead of blank: a zero ModifyDate or a blank mInfo[1] afterwards then proves
    // that the failed read cleared what it did not reach, instead of leaving old values mixed with
    // new ones.
    ItemRecord partial = Sample();
    EXPECT_FALSE(partial.ReadItemRecord(cut, kCurrentVersion));
    EXPECT_EQ(partial.mDesc, written.mDesc);
    EXPECT_EQ(partial.wIcon, written.wIcon);
    EXPECT_EQ(partial.mInfo[1], ItemRecord{}.mInfo[1]);
    EXPECT_EQ(partial.ModifyDate, 0);
}

}  // namespace
}  // namespace cofrix
