/*
 * Checks the message table through its lookups: distinct keys, a text for the labels of five types
 * with eight fields each, and no result for unknown keys or numbers out of range.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "desktop/app/AppRes.h"
#include "desktop/app/MsgStrings.h"

using namespace cofrix::desktop;

TEST(MsgStrings, KeysAreDistinctAndEveryFieldLabelHasItsText) {
    std::set<std::string_view> keys;
    for (const MsgString& entry : MsgStrings()) {
        keys.insert(entry.key);
    }
    // A duplicate key would collapse in the set and leave it smaller than the table.
    EXPECT_EQ(keys.size(), MsgStrings().size());
    for (int type = 0; type < 5; ++type) {
        for (int field = 0; field < 8; ++field) {
            const auto key = FieldLabelKey(type, field);
            ASSERT_TRUE(key);
            EXPECT_TRUE(AppRes::GetString(*key)) << key->toStdString();
        }
    }
}

TEST(MsgStrings, UnknownKeysAndTypesHaveNoText) {
    EXPECT_FALSE(AppRes::GetString(u"NoSuchKey"));
    EXPECT_FALSE(AppRes::GetString(u"badpwd"));  // keys are case-sensitive
    EXPECT_FALSE(FieldLabelKey(5, 0));
    EXPECT_FALSE(FieldLabelKey(0, 8));
    EXPECT_EQ(FieldLabelKey(4, 7), QStringLiteral("Acct7"));
    EXPECT_THROW(AppRes::Text(u"NoSuchKey"), std::logic_error);
}
