// The pure routines of the mini-HTML renderer: attribute values, colours,
// numbers, tag stripping and the preparation of the markup.

#include "skin/controls/HtmlMarkup.h"

#include "platform/rtl/StringUtils.h"

#include <gtest/gtest.h>

using namespace skin;

namespace {

struct TTextRow {
    const char* Name;
    const char16_t* In;
    const char16_t* Out;
};

// HtmlAttributeValue takes what follows the first equals sign, skips spaces before the value, and
// stops at the next space or, for a quoted value, at the closing quote; an unclosed quote falls
// back to stopping at a space.
TEST(HtmlMarkupTest, AttributeValuesRunToTheirQuoteOrSpace) {
    const TTextRow rows[] = {
        {"plain to the space", u"HREF=abc def", u"abc"},
        {"spaces after the equals sign", u"X =   12 more", u"12"},
        {"quoted with spaces", u"TITLE=\"a b\" c", u"a b"},
        {"unterminated quote runs to a space", u"TITLE=\"open more", u"open"},
        {"no equals sign", u"WRAP", u""},
        {"nothing after it", u"X=", u""},
        {"the first equals sign counts", u"A=b=c", u"b=c"},
    };
    // EXPECT rather than ASSERT, so every failing row is reported, each tagged with its Name.
    for (const TTextRow& row : rows)
        EXPECT_EQ(HtmlAttributeValue(row.In), row.Out) << row.Name;
}

// The search runs on the upper-cased copy while the value is cut from the original, so
// "Docs/File.TXT" keeps its mixed case although the tag was written in lower case.
TEST(HtmlMarkupTest, TagAttributesAreFoundUpperCasedAndCutAsWritten) {
    const rtl::String tag = u"a href=\"Docs/File.TXT\" title=Open BGCOLORTO=#0000ff bgcolor=#ff0000";
    const rtl::String upper = rtl::UpperCase(tag);
    EXPECT_EQ(HtmlTagAttribute(tag, upper, u"HREF"), u"Docs/File.TXT");
    EXPECT_EQ(HtmlTagAttribute(tag, upper, u"TITLE"), u"Open");
    // A name that is the start of another is found where it has a value.
    EXPECT_EQ(HtmlTagAttribute(tag, upper, u"BGCOLOR"), u"#ff0000");
    EXPECT_EQ(HtmlTagAttribute(tag, upper, u"BGCOLORTO"), u"#0000ff");
    // The tag's upper-cased text never holds " COLOR" with its leading space, so the lookup yields
    // an empty string.
    EXPECT_EQ(HtmlTagAttribute(tag, upper, u" COLOR"), u"");
    EXPECT_EQ(HtmlTagAttribute(tag, upper, u"ALT"), u"");
}

// TColor keeps red in the low byte, so "#123456" gives 0x563412: 12 is red in the lowest byte, 34
// is green, 56 is blue in the high byte.
TEST(HtmlMarkupTest, ColourValues) {
    struct TRow {
        const char* Name;
        const char16_t* Value;
        vcl::TColor Expected;
    };
    const TRow rows[] = {
        {"hash RRGGBB", u"#FF0000", vcl::clRed},
        {"dollar RRGGBB", u"$FF0000", vcl::clRed},
        {"lower-case digits", u"#ff8000", 0x0080FF},
        {"channels in order", u"#123456", 0x563412},
        {"other characters count 0", u"#GG10ZZ", 0x001000},
        {"a short value leaves the missing channels 0", u"#12", 0x000012},
        {"a lone digit counts 0", u"#F", 0},
        {"a standard colour name", u"clRed", vcl::clRed},
        {"names ignore case", u"CLBLUE", vcl::clBlue},
        {"an unknown name is black", u"nosuchcolour", 0},
        {"empty takes the default", u"", 0x123456},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(HtmlColorValue(row.Value, 0x123456), row.Expected) << row.Name;
    // Every code below 0x180, hex digit or not, must give a pair value that fits a channel byte;
    // ASSERT stops at the first failure instead of flooding the log.
    for (char16_t c = 0; c < 0x180; ++c)
        ASSERT_LE(HtmlHexPair(c, c), 255) << int(c);
}

// Leading spaces and a sign are taken, trailing text is ignored, text with no number is 0, and
// values beyond int are clamped.
TEST(HtmlMarkupTest, IntegerValuesTakeTheLeadingNumber) {
    EXPECT_EQ(HtmlIntegerValue(u"12px"), 12);
    EXPECT_EQ(HtmlIntegerValue(u"  -7"), -7);
    EXPECT_EQ(HtmlIntegerValue(u"+3"), 3);
    EXPECT_EQ(HtmlIntegerValue(u"px"), 0);
    EXPECT_EQ(HtmlIntegerValue(u""), 0);
    EXPECT_EQ(HtmlIntegerValue(u"99999999999999"), 2147483647);
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    EXPECT_EQ(HtmlIntegerValue(u"-99999999999999"), -2147483647 - 1);
}

// BR in any case becomes CR LF, other tags vanish with their attributes, an unclosed tag at the
// end is dropped, and entities stay as written.
TEST(HtmlMarkupTest, StrippingKeepsLineBreaksAsCrLf) {
    EXPECT_EQ(HtmlStripTags(u"a<br>b<B>c</B><BR>d"), u"a\r\nbc\r\nd");
    EXPECT_EQ(HtmlStripTags(u"x<a href=y>link</a>"), u"xlink");
    EXPECT_EQ(HtmlStripTags(u"cut <b"), u"cut ");
    EXPECT_EQ(HtmlStripTags(u"&amp; stays"), u"&amp; stays");
}

// noPrefix is both input and output: a lone "&" followed by a space sets it, and with it set
// "&amp;" becomes one "&" instead of the doubled "&&".
TEST(HtmlMarkupTest, PreparationDecodesEntitiesInOrderAndMarksBreaks) {
    struct TRow {
        const char* Name;
        const char16_t* In;
        bool NoPrefix;
        const char16_t* Out;
        bool NoPrefixAfter;
    };
    const TRow rows[] = {
        {"ampersand with prefixes doubles", u"a&amp;b", false, u"a&&b", false},
        {"ampersand without prefixes", u"a&amp;b", true, u"a&b", true},
        {"a spaced ampersand turns prefixes off", u"x & y&amp;z", false, u"x & y&z", true},
        {"named entities in any case", u"&QUOT;&sect;&Permil;&reg;&copy;&para;&trade;&euro;", true,
         u"\"\u00A7\u2030\u00AE\u00A9\u00B6\u2122\u20AC", true},
        {"ampersand first, so its result is decoded again", u"&amp;copy;", true, u"\u00A9", true},
        {"run entities wait for their run", u"&nbsp;&lt;&gt;", true, u"&nbsp;&lt;&gt;", true},
        {"hash constructs lose their brackets", u"<#1>a>", true, u"#1a>", true},
        {"CR LF and a lone CR become BR", u"a\r\nb\rc\nd", true, u"a<BR>b<BR>c\nd", true},
    };
    for (const TRow& row : rows) {
        // A mutable copy is made because the row is const and HtmlPrepareText updates the flag
        // through it.
        bool noPrefix = row.NoPrefix;
        EXPECT_EQ(HtmlPrepareText(row.In, noPrefix), row.Out) << row.Name;
        EXPECT_EQ(noPrefix, row.NoPrefixAfter) << row.Name;
    }
}

// Offsets hold one source index per output character plus the source length: "&nbsp;" at 1 gives
// the space, "&LT;" at 7 gives "<", b is at 11, the undecoded "&gt" covers 12 to 14, and 15 ends
// the list.
TEST(HtmlMarkupTest, RunEntitiesMapBackToTheirSource) {
    std::vector<std::size_t> offsets;
    EXPECT_EQ(HtmlDecodeRunEntities(u"a&nbsp;&LT;b&gt", &offsets), u"a <b&gt");
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 7, 11, 12, 13, 14, 15}));
}

} // namespace
