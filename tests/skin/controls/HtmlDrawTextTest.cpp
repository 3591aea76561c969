// The mini-HTML renderer: measured sizes derived from the text layer's own
// measurements, line breaking, the vertical limit, hit tests, and the
// measure and paint passes agreeing on every input.

#include "HtmlTestSupport.h"
#include "fuzz/HtmlMarkupInput.h"
#include "support/NamedRows.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

using namespace htmltest;
using skin::HtmlDrawText;
using skin::THtmlDrawParams;
using skin::THtmlDrawResult;

namespace {

// Fixture for the renderer's tests. Draw runs HtmlDrawText on the buffer's canvas and checks two
// things on every call: the returned bool must match whether a link lies under the point
// (MouseLink >= 0), and the renderer's own check that a line's two passes agreed must not have
// failed. Measure makes the same call with CalcOnly set.
class HtmlDrawTextTest : public ::testing::Test {
protected:
    // params is taken by value, so Measure can set CalcOnly without touching the caller's copy.
    THtmlDrawResult Draw(const rtl::String& markup, const vcl::TRect& rect, THtmlDrawParams params = {},
                         skin::THtmlLinkItems* links = nullptr) {
        THtmlDrawResult result;
        // A point over no link gives false here and a MouseLink of -1, as the hit rows expect.
        const bool over = HtmlDrawText(&Buffer.Canvas, links, markup, rect, params, result);
        EXPECT_EQ(over, result.MouseLink >= 0);
        // PassesDisagree is set by the renderer itself. The markup is printed in UTF-8 so a
        // failing call names its input.
        EXPECT_FALSE(result.PassesDisagree) << rtl::StringToUtf8(markup);
        return result;
    }
    THtmlDrawResult Measure(const rtl::String& markup, const vcl::TRect& rect, THtmlDrawParams params = {},
                            skin::THtmlLinkItems* links = nullptr) {
        // CalcOnly is the only difference between a measure and a paint, so tests that compare the
        // two isolate that path.
        params.CalcOnly = true;
        return Draw(markup, rect, params, links);
    }

    // Members are built in declaration order and destroyed in reverse, so Fonts exists before
    // Buffer and Text are made and outlives them.
    TPinnedFonts Fonts;
    // Buffer.Bounds() serves as the roomy rectangle for tests whose text should not wrap.
    TBuffer Buffer{300, 100};
    // Expected sizes are computed from this measure at run time rather than written as numbers, so
    // rows hold whatever the machine's font metrics are.
    TMeasure Text;
};

// --- measured sizes

struct TSize {
    // X and Y are compared with XSize and YSize, and Lines with the line count.
    int X, Y, Lines;
};

// One measured-size case. Expected is a function so the numbers come from live measurements inside
// the test body.
struct TSizeRow {
    const char* Name;
    const char16_t* Markup;
    // Negative values are codes that the test body resolves to widths that just hold a given text.
    int Width; // of the layout rectangle
    THtmlDrawParams Params;
    // Receives the fixture's Text for the base font. Rows that need another font or size build
    // their own TMeasure.
    std::function<TSize(const TMeasure& text)> Expected;
};

// gtest prints a parameter through PrintTo. Only the name is printed, because the row also holds a
// std::function.
void PrintTo(const TSizeRow& row, std::ostream* os) {
    *os << row.Name;
}

// Sets only LineSpacing and leaves every other parameter at its default.
THtmlDrawParams Spacing(int n) {
    THtmlDrawParams p;
    p.LineSpacing = n;
    return p;
}

// Turns on breaking inside words.
THtmlDrawParams CharWrap() {
    THtmlDrawParams p;
    p.WrapChar = true;
    return p;
}

// Each expectation is derived from the text layer's widths and heights, so the rows are
// independent of the fonts' exact metrics.
const TSizeRow SizeRows[] = {
    {"plain text",
     u"Hello world",
     300,
     {},
     [](const TMeasure& t) {
         // One line: the whole string's width at one text height.
         return TSize{t.Width(u"Hello world"), t.TextHeight(), 1};
     }},
    {"a bold run",
     u"Hello <B>world</B>",
     300,
     {},
     [](const TMeasure& t) {
         // Mixed runs add up per run. The bold word is measured with a bold font of the same
         // height and face and added to the normal prefix.
         return TSize{t.Width(u"Hello ") + TMeasure(-12, u"Segoe UI", win::FW_BOLD).Width(u"world"),
                      t.TextHeight(), 1};
     }},
    {"a break",
     u"one<BR>three",
     300,
     {},
     [](const TMeasure& t) {
         // XSize is the widest line, here the second, and YSize is one text height per line.
         return TSize{t.Width(u"three"), 2 * t.TextHeight(), 2};
     }},
    {"CR LF breaks once",
     u"one\r\nthree",
     300,
     {},
     [](const TMeasure& t) {
         // CR LF counts as one break, giving the same result as a single <BR>.
         return TSize{t.Width(u"three"), 2 * t.TextHeight(), 2};
     }},
    {"size 3 is 12 points",
     u"<FONT SIZE=3>Hg</FONT>",
     300,
     {},
     [](const TMeasure&) {
         // The -16 height matches 12 points at 96 pixels per inch (12 × 96 / 72 = 16).
         const TMeasure m(-16);
         return TSize{m.Width(u"Hg"), m.TextHeight(), 1};
     }},
    {"size 20 is 20 points",
     u"<FONT SIZE=20>Hg</FONT>",
     300,
     {},
     [](const TMeasure&) {
         // 20 points is 20 × 96 / 72 = 26.67 pixels, taken as 27.
         const TMeasure m(-27);
         return TSize{m.Width(u"Hg"), m.TextHeight(), 1};
     }},
    {"style font-size 9pt",
     u"<FONT SIZE=5 STYLE=\"FONT-SIZE:9PT\">Hg</FONT>",
     300,
     {},
     [](const TMeasure& t) {
         // The style's 9pt overrides SIZE=5. Since 9 × 96 / 72 = 12, this is the base measure.
         return TSize{t.Width(u"Hg"), t.TextHeight(), 1};
     }},
    {"a face",
     u"<FONT FACE=\"Courier New\">Hg</FONT>",
     300,
     {},
     [](const TMeasure&) {
         // Same height as the base font, different face.
         const TMeasure m(-12, u"Courier New");
         return TSize{m.Width(u"Hg"), m.TextHeight(), 1};
     }},
    {"a superscript adds a quarter",
     u"x<sup>2</sup>",
     300,
     {},
     [](const TMeasure& t) {
         // A superscript raises the line by a quarter of the text height, using integer division.
         // For example, a height of 15 adds 3.
         return TSize{t.Width(u"x") + t.Width(u"2"), t.TextHeight() + t.TextHeight() / 4, 1};
     }},
    {"subscript and superscript each add one",
     u"x<sub>1</sub><sup>2</sup><sup>3</sup>",
     300,
     {},
     [](const TMeasure& t) {
         // All the subscripts together add one quarter and all the superscripts another. The
         // second superscript adds nothing more, so the total is two quarters, not three.
         return TSize{t.Width(u"x") + t.Width(u"1") + t.Width(u"2") + t.Width(u"3"),
                      t.TextHeight() + 2 * (t.TextHeight() / 4), 1};
     }},
    {"line spacing follows every line", u"a<BR>b", 300, Spacing(5),
     [](const TMeasure& t) {
         // Spacing follows the last line too: 2 lines × 5 = 10.
         return TSize{t.Width(u"b"), 2 * t.TextHeight() + 10, 2};
     }},
    {"a break's own spacing", u"a<BR LINESPACE=7>b", 300, Spacing(5),
     [](const TMeasure& t) {
         // The break's LINESPACE=7 replaces the 5 for the first line only, and the second line
         // keeps 5: 7 + 5 = 12.
         return TSize{t.Width(u"b"), 2 * t.TextHeight() + 12, 2};
     }},
    {"a line-spacing tag",
     u"<LINESPACE=3>a<BR>b",
     300,
     {},
     [](const TMeasure& t) {
         // The tag sets the spacing to 3 for both lines: 2 × 3 = 6.
         return TSize{t.Width(u"b"), 2 * t.TextHeight() + 6, 2};
     }},
    {"wraps after the last word that fits",
     u"aaa bbb ccc",
     -1,
     {},
     [](const TMeasure& t) {
         // Code -1 is "aaa bbb" plus 2 pixels, so "ccc" moves on and the first line sets XSize.
         return TSize{t.Width(u"aaa bbb"), 2 * t.TextHeight(), 2};
     }},
    {"hanging spaces are not counted",
     u"aaa      aa",
     -2,
     {},
     [](const TMeasure& t) {
         // Code -2 holds only "aaa". The run of spaces hangs at the end of the first line and adds
         // nothing to XSize.
         return TSize{t.Width(u"aaa"), 2 * t.TextHeight(), 2};
     }},
    {"a first word wider than the line stays whole",
     u"abcdefgh ij",
     10,
     {},
     [](const TMeasure& t) {
         // Without WrapChar a word is never split, so the 10-pixel line holds the whole first word
         // and overflows.
         return TSize{t.Width(u"abcdefgh"), 2 * t.TextHeight(), 2};
     }},
    {"a word moves to the next line whole",
     u"ab cdefgh",
     -3,
     {},
     [](const TMeasure& t) {
         // Code -3 is exactly "ab c" wide, so "cdefgh" cannot follow "ab " and moves whole. The
         // second line is the widest.
         return TSize{t.Width(u"cdefgh"), 2 * t.TextHeight(), 2};
     }},
    {"spaces before a word that moves on hang",
     u"ab <B>cdefgh</B>",
     -3,
     {},
     [](const TMeasure& t) {
         // Each line is measured in its own font and XSize is the wider of the two. The space
         // after "ab" hangs and is not counted.
         return TSize{std::max(t.Width(u"ab"), TMeasure(-12, u"Segoe UI", win::FW_BOLD).Width(u"cdefgh")),
                      2 * t.TextHeight(), 2};
     }},
    {"character wrap breaks inside a word", u"abcdefgh", -4, CharWrap(),
     [](const TMeasure& t) {
         // Code -4 is "abcd" plus 1 pixel. With WrapChar exactly four characters fit on the first
         // line.
         return TSize{t.Width(u"abcd"), 2 * t.TextHeight(), 2};
     }},
    {"two list items, two lines",
     u"<UL><LI>one<LI>two</UL>",
     300,
     {},
     [](const TMeasure& t) {
         // A list level indents 12 pixels, and each item starts its own line.
         return TSize{12 + t.Width(u"two"), 2 * t.TextHeight(), 2};
     }},
    {"a nested list steps 12 pixels",
     u"<UL><UL><LI>one</UL></UL>",
     300,
     {},
     [](const TMeasure& t) {
         // Two nested levels indent 2 × 12 = 24 pixels, even with no item tag.
         return TSize{24 + t.Width(u"one"), t.TextHeight(), 1};
     }},
    {"a list after text starts a line",
     u"x<UL><LI>one</UL>",
     300,
     {},
     [](const TMeasure& t) {
         // Text before a list ends its line, so the item takes a second line.
         return TSize{12 + t.Width(u"one"), 2 * t.TextHeight(), 2};
     }},
    {"hidden text takes no room",
     u"a<Z>hidden</Z>b",
     300,
     {},
     [](const TMeasure& t) {
         // Text inside <Z> is hidden and takes no width.
         return TSize{t.Width(u"a") + t.Width(u"b"), t.TextHeight(), 1};
     }},
    {"a paragraph indent",
     u"<P INDENT=\"20\">x",
     300,
     {},
     [](const TMeasure& t) {
         // The paragraph's INDENT of 20 is added before the text.
         return TSize{20 + t.Width(u"x"), t.TextHeight(), 1};
     }},
    {"an offset stays for the following lines",
     u"<OFFSET X=\"30\">a<BR>b</O>",
     300,
     {},
     [](const TMeasure& t) {
         // The offset applies to every following line until </O>, so the second line starts at 30
         // too.
         return TSize{30 + t.Width(u"b"), 2 * t.TextHeight(), 2};
     }},
    {"an indent tag moves right only",
     u"ab<IND X=\"40\">c<IND X=\"1\">d",
     300,
     {},
     [](const TMeasure& t) {
         // IND places the pen at an absolute X. X=40 moves "c" to 40, but X=1 is left of the pen,
         // so "d" follows "c" directly.
         return TSize{40 + t.Width(u"c") + t.Width(u"d"), t.TextHeight(), 1};
     }},
    {"a paragraph after text ends the line",
     u"a<P>b</P>c",
     300,
     {},
     [](const TMeasure& t) {
         // <P> ends the line holding "a", and </P> ends the one holding "b": three lines in all.
         return TSize{t.Width(u"b"), 3 * t.TextHeight(), 3};
     }},
    {"a rule ends the line",
     u"b<HR>a",
     300,
     {},
     [](const TMeasure& t) {
         // The rule ends the first line, and "a" goes to the next.
         return TSize{t.Width(u"b"), 2 * t.TextHeight(), 2};
     }},
    {"an empty text is one text high",
     u"",
     300,
     {},
     [](const TMeasure& t) {
         // Empty markup gives no lines but still reports one text height.
         return TSize{0, t.TextHeight(), 0};
     }},
    {"unknown tags are dropped",
     u"a<QQ>b<?x>",
     300,
     {},
     [](const TMeasure& t) {
         // An unknown tag and a <? ...> tag both vanish, leaving no text behind.
         return TSize{t.Width(u"a") + t.Width(u"b"), t.TextHeight(), 1};
     }},
    {"a doubled angle bracket is text",
     u"a<<b>",
     300,
     {},
     [](const TMeasure& t) {
         // "<<" is a literal "<". The following "<b>" is then an ordinary bold tag with nothing
         // after it.
         return TSize{t.Width(u"a<"), t.TextHeight(), 1};
     }},
    {"an unterminated tag ends the text",
     u"ab<B",
     300,
     {},
     [](const TMeasure& t) {
         // A tag with no closing ">" swallows the rest of the input.
         return TSize{t.Width(u"ab"), t.TextHeight(), 1};
     }},
    {"run entities",
     u"&lt;B&gt;",
     300,
     {},
     [](const TMeasure& t) {
         // Entities decode to characters, so "<B>" here is text and not a tag.
         return TSize{t.Width(u"<B>"), t.TextHeight(), 1};
     }},
    {"a small shell icon is 16 pixels",
     u"<IMG SRC=\"SSYS:/\">x",
     300,
     {},
     [](const TMeasure& t) {
         // The small icon is 16 pixels wide, and the line is as tall as the taller of the icon and
         // the text.
         return TSize{16 + t.Width(u"x"), std::max(16, t.TextHeight()), 1};
     }},
    {"a large one 32, and WRAP keeps the text height",
     u"<IMG SRC=\"LSYS:/\" WRAP>x",
     300,
     {},
     [](const TMeasure& t) {
         // The large icon is 32 pixels wide. With WRAP its height stays out of the line height.
         return TSize{32 + t.Width(u"x"), t.TextHeight(), 1};
     }},
};

class HtmlSizeTest : public HtmlDrawTextTest, public ::testing::WithParamInterface<TSizeRow> {};

TEST_P(HtmlSizeTest, MeasuresWhatTheTextLayerMeasures) {
    const TSizeRow& row = GetParam();
    // Negative widths name rectangles that just hold a text.
    int width = row.Width;
    // Resolve the width codes from the rows, using the same measurements the expectations use.
    if (width == -1)
        width = Text.Width(u"aaa bbb") + 2;
    else if (width == -2)
        width = Text.Width(u"aaa") + 2;
    else if (width == -3)
        width = Text.Width(u"ab c");
    else if (width == -4)
        width = Text.Width(u"abcd") + 1;
    const TSize expected = row.Expected(Text);
    // A height of 1000 leaves room for every row, so OutOfRect must stay false.
    const THtmlDrawResult r = Measure(row.Markup, vcl::Rect(0, 0, width, 1000), row.Params);
    EXPECT_EQ(r.XSize, expected.X);
    EXPECT_EQ(r.YSize, expected.Y);
    EXPECT_EQ(r.Lines, expected.Lines);
    EXPECT_FALSE(r.OutOfRect);
    // The paint pass must report exactly what the measure pass did.
    const THtmlDrawResult p = Draw(row.Markup, vcl::Rect(0, 0, width, 1000), row.Params);
    EXPECT_EQ(p.XSize, r.XSize);
    EXPECT_EQ(p.YSize, r.YSize);
    EXPECT_EQ(p.Lines, r.Lines);
}

INSTANTIATE_TEST_SUITE_P(Rows, HtmlSizeTest, ::testing::ValuesIn(SizeRows), testsupport::RowName<TSizeRow>);

// StripVal drops the tags and the hidden <Z> text. <BR> and each paragraph end become CR LF.
TEST_F(HtmlDrawTextTest, PlainTextHasTheTextWithoutTagsAndBreaksAsCrLf) {
    EXPECT_EQ(Measure(u"<B>a</B> b<BR>c<P>d</P><Z>e</Z>", Buffer.Bounds()).StripVal, u"a b\r\nc\r\nd\r\n");
    const int narrow = Text.Width(u"aaa bbb") + 2;
    // Soft wraps add no breaks to the plain text: the spaces stay as they were.
    EXPECT_EQ(Measure(u"aaa bbb ccc", vcl::Rect(0, 0, narrow, 100)).StripVal, u"aaa bbb ccc");
}

// Measures once in a wide rectangle, then again in one exactly XSize wide. The line count must not
// grow, because the fit test accepts equality.
TEST_F(HtmlDrawTextTest, TextFittingExactlyKeepsItsLines) {
    // Fit tests are inclusive: the label paints into a rectangle exactly
    // as wide as it measured.
    for (const char16_t* markup : {u"Hello world", u"aaa bbb<BR>cc dd", u"<UL><LI>one two</UL>"}) {
        const THtmlDrawResult wide = Measure(markup, Buffer.Bounds());
        const THtmlDrawResult exact = Measure(markup, vcl::Rect(0, 0, wide.XSize, 100));
        EXPECT_EQ(exact.Lines, wide.Lines) << rtl::StringToUtf8(markup);
        EXPECT_EQ(exact.XSize, wide.XSize) << rtl::StringToUtf8(markup);
    }
}

// A height of 2.5 lines: the third line starts inside the rectangle but reaches past it. It is
// laid out and counted, then layout stops and OutOfRect is set.
TEST_F(HtmlDrawTextTest, LayoutStopsAfterTheFirstLineBelowTheRectangle) {
    const int th = Text.TextHeight();
    const rtl::String five = u"1<BR>2<BR>3<BR>4<BR>5";
    const THtmlDrawResult cut = Measure(five, vcl::Rect(0, 0, 100, 2 * th + th / 2));
    EXPECT_TRUE(cut.OutOfRect);
    EXPECT_EQ(cut.Lines, 3);
    EXPECT_EQ(cut.YSize, 3 * th);
    // Two lines in exactly two text heights is not out of the rectangle: the bottom edge is
    // inclusive.
    const THtmlDrawResult exact = Measure(u"1<BR>2", vcl::Rect(0, 0, 100, 2 * th));
    EXPECT_FALSE(exact.OutOfRect);
    EXPECT_EQ(exact.Lines, 2);
    // The paint pass stops at the same line as the measure pass.
    const THtmlDrawResult painted = Draw(five, vcl::Rect(0, 0, 100, 2 * th + th / 2));
    EXPECT_TRUE(painted.OutOfRect);
    EXPECT_EQ(painted.Lines, 3);
}

// --- hit tests

struct THitRow {
    const char* Name;
    const char16_t* Markup;
    vcl::TAlignment Alignment;
    // -1 is a code for a width that just holds "x aaa".
    int Width;
    // The point and what it hits, from the text layer's widths.
    std::function<vcl::TPoint(const TMeasure&, int width)> Point;
    // -1 means no link is hit. Href and Title are then empty, and LinkRect gives (-1, -1, -1, -1).
    int Link;
    const char16_t* Href;
    const char16_t* Title;
    std::function<vcl::TRect(const TMeasure&, int width)> LinkRect;
};

void PrintTo(const THitRow& row, std::ostream* os) {
    *os << row.Name;
}

// Link boxes exclude their right edge. x = width("one") - 1 hits the first link, while x =
// width("one") already hits the second.
const THitRow HitRows[] = {
    {"the first of two adjacent links", u"<A HREF=a>one</A><A HREF=b TITLE=\"Second one\">two</A>",
     vcl::taLeftJustify, 300, [](const TMeasure& t, int) { return vcl::Point(t.Width(u"one") - 1, 5); }, 0,
     u"a", u"", [](const TMeasure& t, int) { return vcl::Rect(0, 0, t.Width(u"one"), t.TextHeight()); }},
    {"the second of two adjacent links", u"<A HREF=a>one</A><A HREF=b TITLE=\"Second one\">two</A>",
     vcl::taLeftJustify, 300, [](const TMeasure& t, int) { return vcl::Point(t.Width(u"one"), 5); }, 1, u"b",
     u"Second one",
     [](const TMeasure& t, int) {
         // The second box begins where the first ends.
         return vcl::Rect(t.Width(u"one"), 0, t.Width(u"one") + t.Width(u"two"), t.TextHeight());
     }},
    {"below the text", u"<A HREF=a>one</A>", vcl::taLeftJustify, 300,
     [](const TMeasure& t, int) { return vcl::Point(1, t.TextHeight()); }, -1, u"", u"",
     [](const TMeasure&, int) { return vcl::Rect(-1, -1, -1, -1); }},
    {"a wrapped link is the union of its boxes", u"x <A HREF=w>aaa bbbbbb</A>", vcl::taLeftJustify, -1,
     [](const TMeasure& t, int) { return vcl::Point(2, t.TextHeight() + 2); }, 0, u"w", u"",
     [](const TMeasure& t, int) {
         // A wrapped link's rectangle is the union of its boxes on both lines. The second line
         // starts at 0, so the union starts at 0 and spans two text heights.
         return vcl::Rect(0, 0, std::max(t.Width(u"x ") + t.Width(u"aaa"), t.Width(u"bbbbbb")),
                          2 * t.TextHeight());
     }},
    {"right alignment", u"<A HREF=r>right</A>", vcl::taRightJustify, 200,
     [](const TMeasure&, int width) { return vcl::Point(width - 1, 3); }, 0, u"r", u"",
     [](const TMeasure& t, int width) {
         // Right-aligned text ends exactly at the rectangle's right edge, so width - 1 is the last
         // pixel inside it.
         return vcl::Rect(width - t.Width(u"right"), 0, width, t.TextHeight());
     }},
    {"left of a right-aligned link", u"<A HREF=r>right</A>", vcl::taRightJustify, 200,
     [](const TMeasure& t, int width) { return vcl::Point(width - t.Width(u"right") - 1, 3); }, -1, u"", u"",
     [](const TMeasure&, int) { return vcl::Rect(-1, -1, -1, -1); }},
    {"centre alignment", u"<A HREF=c>centre</A>", vcl::taCenter, 201,
     [](const TMeasure& t, int width) { return vcl::Point((width - t.Width(u"centre")) / 2, 3); }, 0, u"c",
     u"",
     [](const TMeasure& t, int width) {
         // 201 is odd, so centring truncates; the layout and this expectation must round the same
         // way.
         const int left = (width - t.Width(u"centre")) / 2;
         return vcl::Rect(left, 0, left + t.Width(u"centre"), t.TextHeight());
     }},
    {"a paragraph aligns its own lines", u"x<P ALIGN=RIGHT><A HREF=p>end</A></P>", vcl::taLeftJustify, 150,
     [](const TMeasure& t, int width) { return vcl::Point(width - 2, t.TextHeight() + 1); }, 0, u"p", u"",
     [](const TMeasure& t, int width) {
         // The paragraph's own ALIGN=RIGHT applies to its line, the second one, even though the
         // call aligns left.
         return vcl::Rect(width - t.Width(u"end"), t.TextHeight(), width, 2 * t.TextHeight());
     }},
    {"names keep their case", u"<a href=\"Docs/File.TXT\" title=\"Open It\">f</a>", vcl::taLeftJustify, 300,
     [](const TMeasure&, int) { return vcl::Point(1, 1); }, 0, u"Docs/File.TXT", u"Open It",
     [](const TMeasure& t, int) { return vcl::Rect(0, 0, t.Width(u"f"), t.TextHeight()); }},
};

class HtmlHitTest : public HtmlDrawTextTest, public ::testing::WithParamInterface<THitRow> {};

TEST_P(HtmlHitTest, FindsTheLinkUnderThePoint) {
    const THitRow& row = GetParam();
    // Resolve the -1 code; other rows give their width directly.
    const int width = row.Width == -1 ? Text.Width(u"x aaa") + 2 : row.Width;
    const vcl::TPoint point = row.Point(Text, width);
    const vcl::TRect expected = row.LinkRect(Text, width);
    THtmlDrawParams params;
    params.Alignment = row.Alignment;
    params.XPos = point.x;
    params.YPos = point.y;
    // The hit test must give the same link, texts and rectangle whether the call measures or
    // paints.
    for (const bool calcOnly : {true, false}) {
        params.CalcOnly = calcOnly;
        const THtmlDrawResult r = Draw(row.Markup, vcl::Rect(0, 0, width, 100), params);
        EXPECT_EQ(r.MouseLink, row.Link) << "CalcOnly " << calcOnly;
        EXPECT_EQ(r.AnchorVal, row.Href) << "CalcOnly " << calcOnly;
        EXPECT_EQ(r.Title, row.Title) << "CalcOnly " << calcOnly;
        EXPECT_EQ(r.MouseLinkRect.left, expected.left) << "CalcOnly " << calcOnly;
        EXPECT_EQ(r.MouseLinkRect.top, expected.top) << "CalcOnly " << calcOnly;
        EXPECT_EQ(r.MouseLinkRect.right, expected.right) << "CalcOnly " << calcOnly;
        EXPECT_EQ(r.MouseLinkRect.bottom, expected.bottom) << "CalcOnly " << calcOnly;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HtmlHitTest, ::testing::ValuesIn(HitRows), testsupport::RowName<THitRow>);

// Four lines: "x y", "z", then one for each of the two items. The point sits one pixel into the
// second line, over the second anchor.
TEST_F(HtmlDrawTextTest, AnchorsCountOnceAcrossTheTwoPassesOfEachLine) {
    // Every line is processed twice; the second pass starts from the same
    // snapshot, so the second anchor is link 1, not 3.
    const rtl::String markup = u"<A HREF=a>x</A> y<BR><A HREF=b>z</A><OL><LI>p<LI>q</OL>";
    THtmlDrawParams params;
    params.XPos = 1;
    // One pixel below the first line's bottom, so the point is on line two.
    params.YPos = Text.TextHeight() + 1;
    for (const bool calcOnly : {true, false}) {
        params.CalcOnly = calcOnly;
        const THtmlDrawResult r = Draw(markup, Buffer.Bounds(), params);
        EXPECT_EQ(r.LinkCount, 2);
        EXPECT_EQ(r.MouseLink, 1);
        EXPECT_EQ(r.AnchorVal, u"b");
        EXPECT_EQ(r.Lines, 4);
    }
}

// --- link items

TEST_F(HtmlDrawTextTest, LinkItemsGiveFontsAndLearnTheirText) {
    // Only two entries, yet three anchors. LinkCount still counts every anchor in the markup.
    TLinks links(2);
    const rtl::String markup = u"<A HREF=a>one <B>bold</B></A> <A>two</A> <A>three</A>";
    const THtmlDrawResult plain = Measure(markup, Buffer.Bounds(), {}, &links);
    EXPECT_EQ(plain.LinkCount, 3);
    // An item's PlainText gathers the link's text across nested tags, here the bold run.
    EXPECT_EQ(links.Entries[0].PlainText, u"one bold");
    EXPECT_EQ(links.Entries[1].PlainText, u"two");
    EXPECT_FALSE(links.Entries[0].Ellipsis);
    // The hover font (bold) widens link 1 only.
    THtmlDrawParams hover;
    // HoverLink selects the second link (0-based). Only its hover font changes width, so XSize
    // grows by the difference for "two" alone.
    hover.HoverLink = 1;
    const THtmlDrawResult hovered = Measure(markup, Buffer.Bounds(), hover, &links);
    const TMeasure bold(-12, u"Segoe UI", win::FW_BOLD);
    EXPECT_EQ(hovered.XSize - plain.XSize, bold.Width(u"two") - Text.Width(u"two"));
}

TEST_F(HtmlDrawTextTest, ALinkLimitedToOneLineIsCutWithAnEllipsis) {
    // MaxLine 1 limits the link to one line. The width holds only "a long link", so the rest must
    // be cut.
    TLinks links(1);
    links.Entries[0].Item.MaxLine = 1;
    const rtl::String markup = u"<A>a long link text that cannot fit</A> after";
    const int width = Text.Width(u"a long link");
    const THtmlDrawResult r = Measure(markup, vcl::Rect(0, 0, width, 100), {}, &links);
    EXPECT_TRUE(links.Entries[0].Ellipsis);
    // The item still learns the full text, not the cut one.
    EXPECT_EQ(links.Entries[0].PlainText, u"a long link text that cannot fit");
    EXPECT_LE(r.XSize, width);
    // " after" follows on its own line, giving two lines.
    EXPECT_EQ(r.Lines, 2); // the link's one line, then " after"
    // The same link unlimited wraps over several lines and is not cut.
    links.Entries[0].Item.MaxLine = -1;
    EXPECT_GT(Measure(markup, vcl::Rect(0, 0, width, 100), {}, &links).Lines, 2);
    EXPECT_FALSE(links.Entries[0].Ellipsis);
    // A fixed-width item is one line too; MAXLINE overrides the item.
    links.Entries[0].Item.FixedWidth = true;
    EXPECT_EQ(Measure(markup, vcl::Rect(0, 0, width, 100), {}, &links).Lines, 2);
    EXPECT_TRUE(links.Entries[0].Ellipsis);
    // MAXLINE=3 in the markup overrides the item and allows more than one line.
    EXPECT_GT(
        Measure(u"<A MAXLINE=3>a long link text that cannot fit</A>", vcl::Rect(0, 0, width, 100), {}, &links)
            .Lines,
        1);
}

// A break inside a one-line link ends it there. The default style appends "..." to "first", and
// "x" after the link takes the second line.
TEST_F(HtmlDrawTextTest, ABreakOnALinksLastLineCutsItWithAnEllipsis) {
    TLinks links(1);
    links.Entries[0].Item.MaxLine = 1;
    const rtl::String markup = u"<A>first<BR>second <B>bold</B></A>x";
    const THtmlDrawResult r = Measure(markup, Buffer.Bounds(), {}, &links);
    EXPECT_EQ(r.Lines, 2);
    EXPECT_EQ(r.XSize, Text.Width(u"first..."));
    EXPECT_TRUE(links.Entries[0].Ellipsis);
    // The path style appends nothing; a link whose text ends at the break
    // is not cut.
    THtmlDrawParams path;
    // The path style cuts at the same place but appends nothing, so XSize is just "first".
    path.Ellipsis = skin::hePathEllipsis;
    EXPECT_EQ(Measure(markup, Buffer.Bounds(), path, &links).XSize, Text.Width(u"first"));
    // When the link's text ends at the break, nothing is cut and no ellipsis is set.
    EXPECT_EQ(Measure(u"<A>first<BR></A>after", Buffer.Bounds(), {}, &links).Lines, 2);
    EXPECT_FALSE(links.Entries[0].Ellipsis);
}

// --- robustness

TEST_F(HtmlDrawTextTest, EveryLineConsumesSomethingWhateverTheInput) {
    // Degenerate inputs for width, font size, offsets and spacing, each run in both passes.
    struct TRow {
        const char* Name;
        const char16_t* Markup;
        vcl::TRect Rect;
        THtmlDrawParams Params;
    };
    // No wrapping with an end ellipsis in a 3-pixel rectangle, so every word overflows.
    THtmlDrawParams noWrap;
    noWrap.WordWrap = false;
    noWrap.Ellipsis = skin::heEndEllipsis;
    const TRow rows[] = {
        {"a negative width", u"some words here", vcl::Rect(50, 0, 10, 100), {}},
        {"a zero width", u"some words here", vcl::Rect(0, 0, 0, 100), CharWrap()},
        {"size 0", u"<FONT SIZE=0>a b c</FONT>", vcl::Rect(0, 0, 5, 100), {}},
        {"an unrealisable font", u"<FONT SIZE=99999>a b c</FONT>d", vcl::Rect(0, 0, 5, 100), {}},
        {"a negative size", u"<FONT SIZE=-4>a b</FONT>", vcl::Rect(0, 0, 5, 100), {}},
        {"bullets only", u"<LI><LI><LI><LI>", vcl::Rect(0, 0, 5, 100), {}},
        {"images wider than the line",
         u"<IMG SRC=\"LSYS:x\"><IMG SRC=\"LSYS:x\">",
         vcl::Rect(0, 0, 5, 100),
         {}},
        {"no wrapping, no room", u"abc def ghi", vcl::Rect(0, 0, 3, 100), noWrap},
        {"an offset past the right edge", u"<OF X=\"500\">a b c", vcl::Rect(0, 0, 50, 100), {}},
        {"breaks only", u"<BR><BR><P></P><HR></L>", vcl::Rect(0, 0, 50, 100), {}},
        {"huge offsets and spacings",
         u"<OF X=99999999999>a<IND X=\"99999999999\">b<P INDENT=\"-99999999999\">c",
         vcl::Rect(0, 0, 50, 100),
         {}},
        {"huge spacings",
         u"<LINESPACE=99999999999>a<BR LINESPACE=-99999999999>b",
         vcl::Rect(0, 0, 50, 100),
         {}},
    };
    for (const TRow& row : rows) {
        for (const bool calcOnly : {true, false}) {
            THtmlDrawParams params = row.Params;
            params.CalcOnly = calcOnly;
            const THtmlDrawResult r = Draw(row.Markup, row.Rect, params);
            // A bound of one line per markup character means every line consumes at least one
            // character, so layout cannot stall.
            EXPECT_LE(r.Lines, int(std::u16string_view(row.Markup).size())) << row.Name;
            // Huge negative spacings must not drive the height below zero.
            EXPECT_GE(r.YSize, 0) << row.Name;
        }
    }
}

// The renderer must restore the DC's selected font, text colour and background mode, and the
// canvas font height, after using colours, sizes, bullets and a rule.
TEST_F(HtmlDrawTextTest, TheCanvasIsLeftAsItWas) {
    const win::HDC dc = Buffer.Canvas.Handle();
    const win::HGDIOBJ font = win::GetCurrentObject(dc, win::OBJ_FONT);
    // Distinctive values are set first so any change the drawing leaves behind is detectable.
    win::SetTextColor(dc, 0x123456);
    win::SetBkMode(dc, win::OPAQUE);
    Draw(u"<FONT COLOR=#FF0000 BGCOLOR=#00FF00 SIZE=5>x</FONT><E>y</E><UL><LI TYPE=SQUARE>z</UL><HR>",
         Buffer.Bounds());
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_FONT), font);
    EXPECT_EQ(win::GetTextColor(dc), 0x123456u);
    EXPECT_EQ(win::GetBkMode(dc), win::OPAQUE);
    EXPECT_EQ(Buffer.Canvas.Font()->Height(), -12);
}

// Compares everything both passes report. The name identifies the input and width in failures.
void ExpectSameLayout(const THtmlDrawResult& m, const THtmlDrawResult& p, const std::string& name) {
    EXPECT_EQ(m.XSize, p.XSize) << name;
    EXPECT_EQ(m.YSize, p.YSize) << name;
    EXPECT_EQ(m.Lines, p.Lines) << name;
    EXPECT_EQ(m.OutOfRect, p.OutOfRect) << name;
    EXPECT_EQ(m.LinkCount, p.LinkCount) << name;
    EXPECT_EQ(m.MouseLink, p.MouseLink) << name;
    EXPECT_EQ(m.AnchorVal, p.AnchorVal) << name;
    EXPECT_EQ(m.StripVal, p.StripVal) << name;
    EXPECT_EQ(m.MouseLinkRect.left, p.MouseLinkRect.left) << name;
    EXPECT_EQ(m.MouseLinkRect.top, p.MouseLinkRect.top) << name;
    EXPECT_EQ(m.MouseLinkRect.right, p.MouseLinkRect.right) << name;
    EXPECT_EQ(m.MouseLinkRect.bottom, p.MouseLinkRect.bottom) << name;
}

// Measuring and painting agree on sizes, lines, links and plain text, and
// each line's second pass ends where its measure pass did.
TEST_F(HtmlDrawTextTest, MeasureAndPaintAgreeOnEveryInput) {
    // The second entry gets MaxLine 1 so the corpus also reaches the link-cutting paths.
    TLinks links(2);
    links.Entries[1].Item.MaxLine = 1;
    // Inputs mixing tags, entities, lists, images, offsets and link cuts. The first two once made
    // the passes differ.
    const char16_t* corpus[] = {
        // Found by the fuzz target: text after a link's cut on its last line
        // was dropped by the measure pass only.
        u"a long first line <A MAXLINE=1>limited link text here <FONT SIZE=4>huge</FONT><<b>",
        // ... and a space before an indent hung at the wrap after it.
        u"o <IND X=\"51\">i and more",
        u"<P ALIGN=CENTER>o <IND X=\"90\">wide words here</P>",
        u"Hello <B>world</B>, <I>italic</I> <U>under</U> <S>strike</S>",
        u"<A HREF=x>first link</A> and <A HREF=y TITLE=t>a second link that wraps around</A> done",
        u"<P ALIGN=CENTER BGCOLOR=#FFFF00>centred paragraph text</P><P ALIGN=RIGHT>right</P>",
        u"<OL><LI>one<LI>two<UL><LI TYPE=CIRCLE>three</UL></OL>",
        u"x<sup>2</sup> + y<sub>i</sub> <SH>shadow</SH> <E>error</E> <HI>mark</HI>",
        u"<FONT SIZE=5 COLOR=clRed>big</FONT> <FONT STYLE=\"FONT-SIZE:7PT\">small</FONT> <Z>gone</Z>",
        u"<IMG SRC=\"SSYS:/tmp\" ALIGN=\"MIDDLE\"> icon <A HREF=i><IMG SRC=\"LSYS:/\" ALT=Folder></A>",
        u"&amp; &lt;tag&gt; &copy; tab\there <R a=90>turned</R> <BL>blink</BL>",
        u"averyveryverylongwordthatcannotfit and more words <OF X=\"10\">off</O>",
        u"<BODY BGCOLOR=#102030 BGCOLORTO=#405060 DIR=V><SPAN STYLE=\"BACKGROUND-COLOR:#00ff00\">span</SPAN>",
    };
    for (const char16_t* markup : corpus) {
        // Width 23 also turns on WrapChar, so narrow layouts split words as well.
        for (const int width : {300, 80, 23}) {
            // (-1, -1) lies outside the text, and the other two points fall inside it, so the hit
            // paths are compared too.
            for (const vcl::TPoint point : {vcl::Point(-1, -1), vcl::Point(5, 5), vcl::Point(40, 20)}) {
                THtmlDrawParams params;
                params.XPos = point.x;
                params.YPos = point.y;
                params.WrapChar = width == 23;
                params.CalcOnly = true;
                const THtmlDrawResult m = Draw(markup, vcl::Rect(0, 0, width, 60), params, &links);
                params.CalcOnly = false;
                const THtmlDrawResult p = Draw(markup, vcl::Rect(0, 0, width, 60), params, &links);
                ExpectSameLayout(m, p, rtl::StringToUtf8(markup) + " at width " + std::to_string(width));
            }
        }
    }
}

// The inputs of the fuzz target's seed folder, the ones it found among
// them, replayed as the target reads them.
TEST_F(HtmlDrawTextTest, TheFuzzSeedsMeasureAndPaintAlike) {
    // Walks every file in the seed folder of the fuzz target.
    const std::filesystem::path seeds =
        std::filesystem::path(LUMORA_SOURCE_DIR) / "tests/fuzz/seeds/html_markup";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string bytes = testsupport::ReadTextFile(entry.path().string());
        htmlfuzz::TInput input;
        // A seed that no longer decodes stops this test instead of being skipped.
        ASSERT_TRUE(
            htmlfuzz::DecodeInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), input));
        // All MaxItems entries are configured first, then trimmed to the input's LinkCount.
        TLinks links(htmlfuzz::MaxItems);
        for (int i = 0; i < htmlfuzz::MaxItems; ++i) {
            TLinks::TEntry& e = links.Entries[std::size_t(i)];
            // Heights -11, -14, -17 and so on differ per item. Each item also uses its own font as
            // its hover font.
            e.Font->SetHeight(-11 - 3 * i);
            e.Item.FontHover = e.Font.get();
            e.Item.MaxLine = input.Items[i].MaxLine;
            e.Item.FixedWidth = input.Items[i].FixedWidth;
            e.Item.ColorBg = input.Items[i].Background ? vcl::clYellow : vcl::clNone;
        }
        // Shrinks the list to the count the input asks for, after configuring the entries.
        links.Entries.resize(std::size_t(input.LinkCount));
        // A buffer of the fuzz target's own size, not the fixture's, so layouts match what the
        // target saw.
        TBuffer buffer(htmlfuzz::W, htmlfuzz::H);
        // The input's parameters are used as decoded; only CalcOnly is switched between the two
        // calls.
        THtmlDrawParams params = input.Params;
        THtmlDrawResult m;
        params.CalcOnly = true;
        HtmlDrawText(&buffer.Canvas, &links, input.Markup, input.Rect, params, m);
        THtmlDrawResult p;
        params.CalcOnly = false;
        HtmlDrawText(&buffer.Canvas, &links, input.Markup, input.Rect, params, p);
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(m.PassesDisagree) << name;
        EXPECT_FALSE(p.PassesDisagree) << name;
        ExpectSameLayout(m, p, name);
        ++replayed;
    }
    // At least nine seeds must be replayed, so an empty or moved folder fails instead of passing
    // with nothing checked.
    EXPECT_GE(replayed, 9);
}

} // namespace
