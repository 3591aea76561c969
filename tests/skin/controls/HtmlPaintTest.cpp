// Pixels of the mini-HTML renderer on a premultiplied buffer through the
// GDI alpha hooks: text colours, backgrounds, bands, rules, the zigzag,
// bullets, shadows and what draws nothing.

#include "HtmlTestSupport.h"

#include <gtest/gtest.h>

using namespace htmltest;
using skin::HtmlDrawText;
using skin::THtmlDrawParams;
using skin::THtmlDrawResult;

namespace {

// Pixels are 0xAARRGGBB; with full alpha the premultiplied values equal the plain colours.
constexpr std::uint32_t OPAQUE_RED = 0xFFFF0000u;
constexpr std::uint32_t OPAQUE_GREEN = 0xFF00FF00u;
constexpr std::uint32_t OPAQUE_BLUE = 0xFF0000FFu;

class HtmlPaintTest : public ::testing::Test {
protected:
    // The null second argument means no image list, which the IDX image test depends on.
    THtmlDrawResult Paint(TBuffer& buffer, const rtl::String& markup, const vcl::TRect& rect,
                          THtmlDrawParams params = {}) {
        THtmlDrawResult result;
        HtmlDrawText(&buffer.Canvas, nullptr, markup, rect, params, result);
        return result;
    }
    THtmlDrawResult Paint(const rtl::String& markup, THtmlDrawParams params = {}) {
        return Paint(Buffer, markup, Buffer.Bounds(), params);
    }

    // Members are built in declaration order, so Fonts exists before Buffer and Text.
    TPinnedFonts Fonts;
    TBuffer Buffer{120, 40};
    // Expected positions come from Text's widths and heights rather than fixed numbers, so the
    // checks follow whatever font metrics Text reports.
    TMeasure Text;
};

TEST_F(HtmlPaintTest, FontColoursAreExactWhateverTheirNotation) {
    for (const char16_t* markup : {u"<FONT COLOR=#FF0000>H</FONT>", u"<FONT COLOR=$FF0000>H</FONT>",
                                   u"<font color=#ff0000>H</font>", u"<FONT COLOR=clRed>H</FONT>"}) {
        // A fresh 20x20 buffer per notation keeps one markup's pixels out of the next one's
        // checks.
        TBuffer buffer(20, 20);
        Paint(buffer, markup, buffer.Bounds());
        int opaque = 0;
        int touched = 0;
        for (const std::uint32_t p : buffer.Pixels()) {
            if (p == 0)
                continue;
            ++touched;
            opaque += p == OPAQUE_RED;
            // Premultiplied pure red: red equals alpha, no green or blue.
            EXPECT_EQ(p & 0xFFFFu, 0u) << rtl::StringToUtf8(markup);
            EXPECT_EQ(p >> 24, (p >> 16) & 0xFF) << rtl::StringToUtf8(markup);
        }
        // Glyph cores must be fully opaque red; touched exceeding opaque shows anti-aliased edges,
        // which must still be pure red at partial alpha.
        EXPECT_GT(opaque, 4) << rtl::StringToUtf8(markup);
        EXPECT_GT(touched, opaque) << rtl::StringToUtf8(markup);
    }
}

TEST_F(HtmlPaintTest, AFontBackgroundFillsItsRunsBoxAndClNoneNone) {
    Paint(u"<FONT BGCOLOR=#00FF00>ab</FONT>c");
    const int w = Text.Width(u"ab");
    const int th = Text.TextHeight();
    EXPECT_EQ(Buffer.At(0, 0), OPAQUE_GREEN);
    EXPECT_EQ(Buffer.At(w - 1, th - 1), OPAQUE_GREEN);
    EXPECT_EQ(Buffer.At(0, th), 0u);
    // Column w is where "c" begins, and it has no background.
    EXPECT_NE(Buffer.At(w, 0), OPAQUE_GREEN);
    TBuffer clear(120, 40);
    Paint(clear, u"<FONT BGCOLOR=clNone>ab</FONT>", clear.Bounds());
    EXPECT_EQ(clear.At(0, 0), 0u);
}

// The rectangle spans x 10 to 49 and y 5 to 29; the fill starts two pixels further left, at x 8,
// while the right and bottom edges stay exclusive.
TEST_F(HtmlPaintTest, ABodyColourFillsTheLayoutRectangleFromTwoPixelsLeft) {
    Paint(Buffer, u"<BODY BGCOLOR=#0000FF>", vcl::Rect(10, 5, 50, 30));
    EXPECT_EQ(Buffer.At(7, 5), 0u);
    EXPECT_EQ(Buffer.At(8, 5), OPAQUE_BLUE);
    EXPECT_EQ(Buffer.At(49, 29), OPAQUE_BLUE);
    EXPECT_EQ(Buffer.At(50, 29), 0u);
    EXPECT_EQ(Buffer.At(20, 30), 0u);
    EXPECT_EQ(Buffer.At(20, 4), 0u);
}

TEST_F(HtmlPaintTest, ABodyGradientRunsFromTheFirstColourToTheSecond) {
    TBuffer h(100, 10);
    // With the rectangle starting at x 2, the fill starts at x 0, so column 0 is the pure first
    // colour; a blue byte above 0xF0 at the far end means the second colour has nearly been
    // reached.
    Paint(h, u"<BODY BGCOLOR=#FF0000 BGCOLORTO=#0000FF>", vcl::Rect(2, 0, 100, 10));
    EXPECT_EQ(h.At(0, 5), OPAQUE_RED);
    EXPECT_GT(h.At(99, 5) & 0xFF, 0xF0u);
    // A horizontal gradient is the same down each column, and the DIR=V gradient is the same along
    // each row.
    EXPECT_EQ(h.At(0, 0), h.At(0, 9));
    TBuffer v(10, 100);
    Paint(v, u"<BODY BGCOLOR=#FF0000 BGCOLORTO=#0000FF DIR=V>", vcl::Rect(2, 0, 10, 100));
    EXPECT_EQ(v.At(0, 0), OPAQUE_RED);
    EXPECT_EQ(v.At(0, 0), v.At(9, 0));
    EXPECT_GT(v.At(0, 99) & 0xFF, 0xF0u);
}

TEST_F(HtmlPaintTest, AParagraphBandFillsItsLinesAcrossTheRectangle) {
    const int th = Text.TextHeight();
    Paint(u"<P BGCOLOR=#00FF00>a<BR>b</P><BR>c");
    // Rows 0 to 2*th-1 cover lines "a" and "b"; x 60 and 119 lie past the glyphs, so only the band
    // can colour them.
    for (const int y : {0, th, 2 * th - 1}) {
        EXPECT_EQ(Buffer.At(119, y), OPAQUE_GREEN) << y;
        EXPECT_EQ(Buffer.At(60, y), OPAQUE_GREEN) << y;
    }
    // The line after </P> has no band; at x 119 the "c" glyph does not reach, so the pixel stays
    // clear.
    EXPECT_EQ(Buffer.At(119, 2 * th), 0u);
}

TEST_F(HtmlPaintTest, ARuleIsOnePixelBelowItsLine) {
    const int th = Text.TextHeight();
    Paint(Buffer, u"a<HR COLOR=#ff0000>b", vcl::Rect(5, 0, 100, 40));
    // The rule spans the rectangle's width from x 5, lies on row th just below the first line, and
    // is one pixel thick.
    for (int x = 5; x < 99; ++x)
        ASSERT_EQ(Buffer.At(x, th), OPAQUE_RED) << x;
    EXPECT_EQ(Buffer.At(4, th), 0u);
    EXPECT_EQ(Buffer.At(100, th), 0u);
    EXPECT_EQ(Buffer.At(50, th - 1), 0u);
    EXPECT_EQ(Buffer.At(50, th + 1), 0u);
    TBuffer black(120, 40);
    // An HR without COLOR is drawn in opaque black.
    Paint(black, u"a<HR>b", black.Bounds());
    EXPECT_EQ(black.At(50, th), 0xFF000000u);
}

TEST_F(HtmlPaintTest, ErrorTextGetsARedZigzagFromAnEvenX) {
    const int th = Text.TextHeight();
    // With the rectangle's left at 3, the zigzag starts at the even x 2, one pixel left of the
    // text.
    Paint(Buffer, u"<E>abc</E>", vcl::Rect(3, 0, 100, 40));
    // Points every 2 pixels from x 2, alternating bottom - 1 and bottom + 1.
    const int bottom = th;
    EXPECT_EQ(Buffer.At(2, bottom - 1), OPAQUE_RED);
    EXPECT_EQ(Buffer.At(4, bottom + 1), OPAQUE_RED);
    EXPECT_EQ(Buffer.At(6, bottom - 1), OPAQUE_RED);
    // (3, bottom) is the midpoint of the segment from (2, bottom - 1) to (4, bottom + 1).
    EXPECT_EQ(Buffer.At(3, bottom), OPAQUE_RED);
    EXPECT_EQ(Buffer.At(2, bottom + 1), 0u);
    EXPECT_NE(Buffer.At(4, bottom - 1), OPAQUE_RED);
    EXPECT_EQ(Buffer.At(1, bottom - 1), 0u);
}

TEST_F(HtmlPaintTest, AShadowInClNoneIsSkipped) {
    TBuffer plain(120, 40);
    // With default params, SH output matches plain text pixel for pixel, so nothing extra is
    // drawn.
    Paint(plain, u"shadow", plain.Bounds());
    Paint(u"<SH>shadow</SH>");
    EXPECT_EQ(Buffer.Pixels(), plain.Pixels());
    TBuffer red(120, 40);
    THtmlDrawParams params;
    params.ShadowColor = vcl::clRed;
    Paint(red, u"<SH>shadow</SH>", red.Bounds(), params);
    // Pure premultiplied red where the shadow shows beside the text.
    int reds = 0;
    for (const std::uint32_t p : red.Pixels())
        reds += p != 0 && (p & 0xFFFF) == 0 && (p >> 24) == ((p >> 16) & 0xFF);
    EXPECT_GT(reds, 4);
}

TEST_F(HtmlPaintTest, BlinkingTextInItsOffPhaseTakesTheBackgroundColour) {
    THtmlDrawParams off;
    off.BlinkPhase = false;
    // In the off phase the text takes the background colour; with no background nothing at all is
    // written.
    Paint(u"<BL>blink</BL>", off);
    EXPECT_EQ(Buffer.Pixels(), std::vector<std::uint32_t>(120 * 40, 0u));
    TBuffer green(120, 40);
    Paint(green, u"<FONT BGCOLOR=#00FF00><BLINK>blink</BLINK></FONT>", green.Bounds(), off);
    for (int x = 0; x < Text.Width(u"blink"); ++x)
        for (int y = 0; y < Text.TextHeight(); ++y)
            ASSERT_EQ(green.At(x, y), OPAQUE_GREEN) << x << "," << y;
}

TEST_F(HtmlPaintTest, SquareBulletsAreEightPixelsInTheirColour) {
    Paint(u"<UL><LI TYPE=SQUARE COLOR=#0000FF>x</UL>");
    // The square covers x 0 to 7 and y 2 to 9, in the LI tag's COLOR.
    for (int y = 2; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Buffer.At(x, y), OPAQUE_BLUE) << x << "," << y;
    EXPECT_EQ(Buffer.At(8, 5), 0u);
    EXPECT_EQ(Buffer.At(3, 1), 0u);
    EXPECT_EQ(Buffer.At(3, 10), 0u);
}

TEST_F(HtmlPaintTest, ImagesOfAnImageListAndHiddenTextDrawNothing) {
    const THtmlDrawResult r = Paint(u"<IMG SRC=\"IDX:3\"><Z>hidden</Z>");
    // With no image list an IDX image takes no width, and Z text is neither measured nor drawn.
    EXPECT_EQ(r.XSize, 0);
    EXPECT_EQ(Buffer.Pixels(), std::vector<std::uint32_t>(120 * 40, 0u));
}

TEST_F(HtmlPaintTest, ShellIconsDrawOpaqueFolderAndFilePictures) {
    Paint(u"<IMG SRC=\"SSYS:/\"><IMG SRC=\"SSYS:/no/such/file.txt\">");
    // The folder's body and the page are opaque; the icons' corners clear.
    EXPECT_EQ(Buffer.At(8, 8) >> 24, 0xFFu);
    // The second icon starts 16 pixels to the right; its middle is opaque white.
    EXPECT_EQ(Buffer.At(16 + 8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Buffer.At(0, 0), 0u);
    EXPECT_EQ(Buffer.At(16, 0), 0u);
}

TEST_F(HtmlPaintTest, ACutNeverFallsBetweenAnAmpersandAndItsCharacter) {
    // With prefixes, "&b" shows an underlined b; breaking the word before
    // "&" keeps the underline on the second line.
    THtmlDrawParams params;
    params.ShowPrefix = true;
    params.WrapChar = true;
    const int th = Text.TextHeight();
    const THtmlDrawResult r =
        Paint(Buffer, u"aaaa&bbb", vcl::Rect(0, 0, Text.Width(u"aaaa") + 1, 40), params);
    EXPECT_EQ(r.Lines, 2);
    TBuffer alone(120, 40);
    Paint(alone, u"&bbb", vcl::Rect(0, th, 120, 40), params);
    // The second line must match "&bbb" drawn alone at y th, so the underline stays under its b.
    for (int y = th; y < 2 * th; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(Buffer.At(x, y), alone.At(x, y)) << x << "," << y;
}

TEST_F(HtmlPaintTest, KeepColoursIgnoresTheTagsColours) {
    THtmlDrawParams keep;
    keep.KeepColors = true;
    // KeepColors drops both COLOR and BGCOLOR, so the output equals plain "H".
    Paint(u"<FONT COLOR=#FF0000 BGCOLOR=#00FF00>H</FONT>", keep);
    TBuffer plain(120, 40);
    Paint(plain, u"H", plain.Bounds());
    EXPECT_EQ(Buffer.Pixels(), plain.Pixels());
}

} // namespace
