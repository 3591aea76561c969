/*
 * Checks a hashed list of name=value lines whose IndexOf and IndexOfName must keep giving the
 * lowest matching index while lines are appended, replaced and deleted without a full rebuild of
 * the hashes. The first test traces a fixed sequence, and the second runs random edits in both
 * case modes.
 */
#include "skin/resources/IniHashedStringList.h"

#include "platform/rtl/HashedListOracle.h"

#include <gtest/gtest.h>

using rtl::String;
using skin::TIniHashedStringList;

// Appends and replacements keep the hashes instead of rebuilding them; a
// replaced line's entry moves without disturbing other lines of that key.
TEST(IniHashedStringList, MaintainedHashesKeepTheLowestIndex) {
    TIniHashedStringList list;
    list.Add(u"a=1");
    EXPECT_EQ(list.IndexOfName(u"a"), 0); // builds the hashes
    EXPECT_EQ(list.IndexOf(u"A=1"), 0);
    list.AddObject(u"A=2", nullptr);
    // The list is now ["a=1", "A=2", "a=1"]; lookups ignore case by default, so all three lines
    // are named a and index 0 must win.
    list.Add(u"a=1");
    EXPECT_EQ(list.IndexOfName(u"a"), 0);
    EXPECT_EQ(list.IndexOf(u"a=1"), 0);
    // This leaves ["b=1", "A=2", "a=1"], so name a moves to index 1 and the text a=1 moves to
    // index 2.
    list.Put(0, u"b=1");
    EXPECT_EQ(list.IndexOfName(u"a"), 1);
    EXPECT_EQ(list.IndexOf(u"a=1"), 2);
    EXPECT_EQ(list.IndexOfName(u"B"), 0);
    list.Put(1, u"A=3"); // same name, new value
    EXPECT_EQ(list.IndexOfName(u"a"), 1);
    EXPECT_EQ(list.IndexOf(u"a=3"), 1);
    EXPECT_EQ(list.IndexOf(u"a=2"), -1);
    // A line without = has no name, so plain is found only as whole text.
    list.Put(2, u"plain");
    EXPECT_EQ(list.IndexOf(u"a=1"), -1);
    EXPECT_EQ(list.IndexOfName(u"plain"), -1);
    EXPECT_EQ(list.IndexOf(u"PLAIN"), 2);
    // The appended b=0 sits at index 3, but b=1 at index 0 still owns name b.
    list.AddStr(u"b=0");
    EXPECT_EQ(list.IndexOfName(u"b"), 0);
    EXPECT_EQ(list.IndexOf(u"b=0"), 3);
}

TEST(IniHashedStringList, AgreesWithLinearLookupsThroughAppendsAndReplacements) {
    for (bool caseSensitive : {false, true}) {
        TIniHashedStringList list;
        list.SetCaseSensitive(caseSensitive);
        testsupport::RunHashedListOracle(list, 2000, [&](unsigned r, const String& word) {
            const int count = list.Count();
            // r % 8 picks the edit: 0–2 append, 3–5 replace, 6 AddStr, 7 delete. For r = 29 that
            // gives 5, a replace at index 3 % count; the count checks keep both from touching an
            // empty list.
            switch (r % 8) {
            case 0:
            case 1:
            case 2:
                list.AddObject(word, nullptr);
                break;
            case 3:
            case 4:
            case 5:
                if (count)
                    list.Put(static_cast<int>(r / 8 % static_cast<unsigned>(count)), word);
                break;
            case 6:
                list.AddStr(word);
                break;
            default:
                if (count)
                    list.Delete(static_cast<int>(r / 8 % static_cast<unsigned>(count)));
            }
        });
    }
}
