/*
 * Checks that IndexOf and IndexOfName of THashedStringList give the same answers as a plain linear
 * scan. On repeated keys they must give the lowest index, and they must follow the case rule and
 * the name separator. The fixed cases cover deletion, non-ASCII keys and long keys, and switching
 * the case rule or the separator after lines were added. The last test runs 2000 random Add, Put,
 * Delete, Insert and Exchange steps in both case modes, and after each step it compares both
 * lookups with the scans from HashedListOracle.h.
 */
#include "platform/rtl/HashedStringList.h"

#include "HashedListOracle.h"

#include <gtest/gtest.h>

using rtl::String;
using rtl::THashedStringList;
using rtl::TStringList;

namespace {

// Fill takes the base TStrings so it can fill any list, adding the lines in the order given.
void Fill(rtl::TStrings& list, std::initializer_list<const char16_t*> lines) {
    for (const char16_t* line : lines)
        list.Add(line);
}

} // namespace

TEST(HashedStringList, RepeatedKeysFindTheLowestIndex) {
    THashedStringList list;
    // In the default case-insensitive mode, "a=1", "A=2" and the second "a=1" all share the name
    // a, and "plain" and "PLAIN" are the same line.
    Fill(list, {u"b=1", u"a=1", u"A=2", u"a=1", u"plain", u"PLAIN"});
    EXPECT_EQ(list.IndexOfName(u"a"), 1);
    EXPECT_EQ(list.IndexOfName(u"A"), 1);
    EXPECT_EQ(list.IndexOf(u"a=1"), 1);
    EXPECT_EQ(list.IndexOf(u"A=1"), 1);
    EXPECT_EQ(list.IndexOf(u"plain"), 4);
    // Lines without a separator have no name.
    EXPECT_EQ(list.IndexOfName(u"plain"), -1);
    // Deleting index 1 shifts every later line up by one, so both lookups must report the new
    // lower indices.
    list.Delete(1);
    EXPECT_EQ(list.IndexOfName(u"a"), 1); // A=2 moved up
    // The repeated "a=1", first at index 3, is now at index 2.
    EXPECT_EQ(list.IndexOf(u"a=1"), 2);
}

// Short ASCII keys are folded on the stack; longer and non-ASCII keys take
// the full case mapping. Every kind must find the same lines.
TEST(HashedStringList, LookupsFoldEveryKindOfKey) {
    // The name is 74 characters, so it takes the long-key path described above.
    const String longName = String(70, u'k') + u"Tail";
    THashedStringList list;
    Fill(list, {u"zebra=0", u"\u00C4pfel=1", u"\u0394elta=2"});
    list.Add(longName + u"=3");
    // Name is the expected IndexOfName result, and it is also the value written on that line.
    const struct {
        String Probe;
        int Name;
    } rows[] = {
        {u"ZEBRA", 0},
        {u"zEbRa", 0},
        {u"\u00E4PFEL", 1},
        {u"\u03B4ELTA", 2},
        {u"DELTA", -1},
        {rtl::AnsiUpperCase(longName), 3},
        {longName.substr(1), -1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(list.IndexOfName(row.Probe), row.Name) << rtl::StringToUtf8(row.Probe);
        const int line = row.Name < 0 ? -1 : row.Name;
        // For found rows the probe is rebuilt as the whole line, e.g. "ZEBRA" becomes "ZEBRA=0",
        // which must match "zebra=0" at 0. Rows expected to miss probe the bare word.
        EXPECT_EQ(list.IndexOf(row.Name < 0 ? row.Probe : row.Probe + u"=" + rtl::IntToStr(row.Name)), line);
    }
}

TEST(HashedStringList, CaseRuleChangeIsSeenWithoutALineChange) {
    THashedStringList list;
    Fill(list, {u"Color=1", u"color=2"});
    EXPECT_EQ(list.IndexOfName(u"COLOR"), 0);
    // The case rule changes while the lines stay the same, so lookups must follow it at once.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfName(u"COLOR"), -1);
    EXPECT_EQ(list.IndexOfName(u"color"), 1);
    EXPECT_EQ(list.IndexOf(u"color=2"), 1);
    // With ':' as the separator, neither line contains one, so neither has a name.
    list.SetNameValueSeparator(u':');
    EXPECT_EQ(list.IndexOfName(u"color"), -1);
}

TEST(HashedStringList, AgreesWithLinearLookupsThroughEveryKindOfChange) {
    for (bool caseSensitive : {false, true}) {
        THashedStringList list;
        list.SetCaseSensitive(caseSensitive);
        testsupport::RunHashedListOracle(list, 2000, [&](unsigned r, const String& word) {
            const int count = list.Count();
            // The position comes from r / 8 and always lies in 0..count-1. On an empty list it is
            // 0, and only Add and Insert act.
            const int at = count ? static_cast<int>(r / 8 % static_cast<unsigned>(count)) : 0;
            // Add takes two of the six cases, so the list tends to grow over the run.
            switch (r % 6) {
            case 0:
            case 1:
                list.Add(word);
                break;
            case 2:
                if (count)
                    list.Put(at, word);
                break;
            case 3:
                if (count)
                    list.Delete(at);
                break;
            case 4:
                // Insert may use any of count + 1 positions, including the end, so it also works
                // on an empty list.
                list.Insert(static_cast<int>(r / 8 % static_cast<unsigned>(count + 1)), word);
                break;
            default:
                // Exchange needs two lines. When at equals count - 1, a line is exchanged with
                // itself.
                if (count > 1)
                    list.Exchange(at, count - 1);
            }
        });
    }
}
