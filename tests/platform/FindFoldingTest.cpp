#include "platform/FindFolding.h"

#include <gtest/gtest.h>

namespace cofrix::platform {
namespace {

TEST(FindFoldingTest, ANeedleIsFoundInAHaystackWhenBothAreFolded) {
    struct Case {
        const char16_t* haystack;
        const char16_t* needle;
        bool found;
    };
    const Case cases[] = {
        {u"Hello World", u"wORLD", true},
        {u"Hello World", u"Worlds", false},
        // Accents, precomposed or combining, on either side.
        {u"Caf\u00e9 au lait", u"CAFE", true},
        {u"Cafe\u0301 au lait", u"CAFE", true},
        {u"Cafe au lait", u"caf\u00c9", true},
        {u"\u00e9", u"E", true},
        {u"e\u0301", u"E", true},
        // Outside the basic plane: a pair is folded as one character, either way.
        {u"\U00010400", u"\U00010428", true},
        {u"\U00010428", u"\U00010400", true},
        {u"key \U00010400\U00010401", u"KEY \U00010428\U00010429", true},
        // A combining mark outside the basic plane is dropped; so is one that decomposes from
        // a character there.
        {u"a\U0001D167b", u"AB", true},
        {u"\U0001D15E", u"\U0001D157", true},
        // Syllables that decompose into several letters, the text growing as it is folded.
        {u"\ud55c\uad6d\uc5b4 \ud14d\uc2a4\ud2b8 Done", u"\u1112\u1161\u11ab\uad6d", true},
        {u"\ud55c\uad6d\uc5b4 \ud14d\uc2a4\ud2b8 Done", u"\ud2b8 DONE", true},
        // An empty text holds only the empty needle.
        {u"", u"a", false},
        {u"", u"", true},
        // A lone surrogate stays as it is, and stays apart from its neighbours.
        {u"x\xd800y", u"X\xd800Y", true},
        {u"x\xdc00y", u"xy", false},
        {u"\xd800\U00010400", u"\xd800\U00010428", true},
    };
    for (const Case& c : cases) {
        const QString haystack = QString::fromUtf16(c.haystack);
        const QString needle = QString::fromUtf16(c.needle);
        EXPECT_EQ(FoldForFind(haystack).contains(FoldForFind(needle)), c.found)
            << haystack.toStdString() << " / " << needle.toStdString();
    }
    EXPECT_TRUE(FoldForFind(u"").isEmpty());
    EXPECT_EQ(FoldForFind(u"\xd800"), QString(QChar(0xd800)));
}

}  // namespace
}  // namespace cofrix::platform
