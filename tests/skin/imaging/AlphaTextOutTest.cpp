// Alpha-aware text on premultiplied buffers, through the hooks: coverage
// as alpha by the formulas, measured against GDI's own drawing of the same
// text; translucent colours, the glow, the box that nothing leaves.

#include "skin/imaging/AlphaTextOut.h"

#include "AlphaDrawTestSupport.h"
#include "platform/pixel/PixelMath.h"
#include "skin/imaging/GdiAlphaHooks.h"
#include "support/NamedRows.h"

#include <string>

#include <gtest/gtest.h>

using namespace skin;
using namespace skin::alphatest;

namespace {

// Most tests draw into buffers of this size. The text is placed inside it, so edge clipping plays
// no part.
constexpr int W = 60;
constexpr int H = 30;

win::HFONT CaptionFont(win::BYTE quality, int height = -16) {
    // A negative height asks for that character height in the GDI font-mapping convention. The
    // quality argument selects antialiased, default or one-bit glyphs.
    return win::CreateFontW(height, 0, 0, 0, win::FW_NORMAL, 0, 0, 0, win::DEFAULT_CHARSET, 0, 0, quality, 0,
                            u"Segoe UI");
}

// Selects the caption font and a text colour for a scope.
struct TTextSetup {
    // TSelect deletes the font when the setup goes out of scope. The text colour and background
    // mode stay set on the DC afterwards.
    TTextSetup(win::HDC dc, win::BYTE quality, win::COLORREF colour, int bkMode = win::TRANSPARENT)
        : Font(dc, CaptionFont(quality)) {
        win::SetTextColor(dc, colour);
        win::SetBkMode(dc, bkMode);
    }
    TSelect Font;
};

// The coverage formulas, from GDI's black text over white.
TPixels ExpectedText(const TPixels& overWhite, win::COLORREF colour, bool antialiased) {
    // The top byte of the colour carries text alpha, and 0 means fully opaque. For example,
    // 0x40FF00FF gives ta = 0x40 and 0x00204080 gives 255.
    const std::uint32_t ta = (colour >> 24) == 0 ? 255 : colour >> 24;
    TPixels out(overWhite.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint32_t p = overWhite[i];
        // Pure white in the reference means no glyph covers that pixel, so the expected pixel
        // stays 0, fully transparent.
        if (p == 0xFFFFFFFFu)
            continue;
        const std::uint32_t r = pixel::Channel(p, 16);
        // Darkness d comes from the red channel squared over 255 for antialiased text, otherwise
        // from the pixel's grey. For example, antialiased r = 128 gives d = 64, so a = 255 × 191 /
        // 255 = 191 for opaque text.
        const std::uint32_t d = antialiased ? pixel::MulDivRound255(r, r)
                                            : pixel::GreyOfRgb(r, pixel::Channel(p, 8), pixel::Channel(p, 0));
        const std::uint32_t a = pixel::MulDivRound255(ta, 255 - d);
        // A COLORREF holds red in its low byte. Red therefore moves to bits 16 to 23 of the BGRA
        // result and blue to bits 0 to 7, each premultiplied by a.
        out[i] = a << 24 | pixel::MulDivRound255(a, colour & 0xFF) << 16 |
                 pixel::MulDivRound255(a, (colour >> 8) & 0xFF) << 8 |
                 pixel::MulDivRound255(a, (colour >> 16) & 0xFF);
    }
    return out;
}

struct TCoverageRow {
    const char* Name;
    win::BYTE Quality;
    win::COLORREF Colour;
};

void PrintTo(const TCoverageRow& row, std::ostream* os) {
    *os << row.Name;
}

const TCoverageRow CoverageRows[] = {
    {"antialiased opaque", win::ANTIALIASED_QUALITY, 0x00204080},
    {"antialiased translucent", win::ANTIALIASED_QUALITY, 0x80000000},
    {"default quality opaque", win::DEFAULT_QUALITY, 0x00A03010},
    {"nonantialiased translucent", win::NONANTIALIASED_QUALITY, 0x40FF00FF},
};

class TTextCoverage : public testing::TestWithParam<TCoverageRow> {};

TEST_P(TTextCoverage, BecomesAlphaByTheFormulas) {
    const TCoverageRow& row = GetParam();
    const std::u16string text = u"Hg Wy";
    TPlainDib reference(W, H);
    reference.Fill(0xFFFFFFFFu);
    {
        // The reference is black text on white, drawn with the export itself on a plain DIB. Its
        // darkness is GDI's own coverage, which the formulas turn into alpha.
        TTextSetup setup(reference.DC(), row.Quality, 0);
        win::direct::TextOutW(reference.DC(), 4, 5, text.c_str(), static_cast<int>(text.size()));
    }
    TAlphaBuffer buffer(W, H);
    {
        TTextSetup setup(buffer.DC(), row.Quality, row.Colour);
        // This call goes through the program's import entry, so it takes the alpha-aware path on
        // the premultiplied buffer.
        EXPECT_NE(win::TextOutW(buffer.DC(), 4, 5, text.c_str(), static_cast<int>(text.size())), 0);
    }
    const TPixels expected =
        ExpectedText(reference.Pixels(), row.Colour, row.Quality == win::ANTIALIASED_QUALITY);
    EXPECT_EQ(buffer.Pixels(), expected) << FirstDifference(buffer.Pixels(), expected, W);
    // Something was drawn, and a translucent colour never passes its alpha.
    std::uint32_t maxAlpha = 0;
    for (std::uint32_t p : buffer.Pixels())
        maxAlpha = std::max(maxAlpha, p >> 24);
    // Fully covered pixels have d = 0, so the highest alpha drawn must equal the text alpha
    // exactly: 255 for opaque colours, the top byte otherwise.
    EXPECT_EQ(maxAlpha, (row.Colour >> 24) == 0 ? 255u : row.Colour >> 24);
}

INSTANTIATE_TEST_SUITE_P(Rows, TTextCoverage, testing::ValuesIn(CoverageRows),
                         testsupport::RowName<TCoverageRow>);

TEST(AlphaTextOutTest, OpaqueTextOnAnOpaqueBackgroundIsTheSystemsMadeOpaque) {
    const std::u16string text = u"Opaque";
    TPlainDib reference(W, H);
    // The plain DIB's background has alpha 0. After the alpha bytes are forced to 255 below, it
    // matches the buffer's opaque 0xFFD0D0D0.
    reference.Fill(0x00D0D0D0u);
    {
        TTextSetup setup(reference.DC(), win::NONANTIALIASED_QUALITY, 0x00102030);
        win::direct::TextOutW(reference.DC(), 3, 4, text.c_str(), static_cast<int>(text.size()));
    }
    TAlphaBuffer buffer(W, H);
    buffer.Fill(0xFFD0D0D0u);
    {
        TTextSetup setup(buffer.DC(), win::NONANTIALIASED_QUALITY, 0x00102030);
        EXPECT_NE(win::TextOutW(buffer.DC(), 3, 4, text.c_str(), static_cast<int>(text.size())), 0);
    }
    TPixels expected = reference.Pixels();
    // Every pixel, glyph or background, must come out as the system drew it with alpha 255.
    for (std::uint32_t& p : expected)
        p |= 0xFF000000u;
    EXPECT_EQ(buffer.Pixels(), expected) << FirstDifference(buffer.Pixels(), expected, W);
}

// Every pixel that changed lies inside rect.
void ExpectChangesInside(const TPixels& before, const TPixels& after, const win::RECT& rect, int w) {
    // Index i maps to x = i % w and y = i / w. The rectangle's right and bottom edges are
    // exclusive, as in GDI.
    for (std::size_t i = 0; i < before.size(); ++i) {
        const int x = static_cast<int>(i % w);
        const int y = static_cast<int>(i / w);
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        if (inside)
            continue;
        EXPECT_EQ(after[i], before[i]) << "changed outside at " << x << "," << y;
    }
}

TEST(AlphaTextOutTest, NothingOutsideTheTextBoxChanges) {
    const std::u16string text = u"Centred";
    TAlphaBuffer buffer(120, 60);
    buffer.SetPixels(Backdrop(120, 60));
    const TPixels before = buffer.Pixels();
    TTextSetup setup(buffer.DC(), win::ANTIALIASED_QUALITY, 0x80204080);
    win::TEXTMETRICW tm{};
    win::GetTextMetricsW(buffer.DC(), &tm);
    win::SIZE size{};
    win::GetTextExtentPoint32W(buffer.DC(), text.c_str(), static_cast<int>(text.size()), &size);
    // The allowed box extends past the measured extent by half the average character width plus 5
    // horizontally. Vertically it extends by the external leading (at least 1) plus 5, to allow
    // for glyph overhang.
    const int mx = tm.tmAveCharWidth / 2 + 5;
    const int my = std::max<int>(tm.tmExternalLeading, 1) + 5;

    // Centred in a large rectangle: only the centred text's box is touched.
    win::RECT r{0, 0, 120, 60};
    EXPECT_NE(win::DrawTextW(buffer.DC(), text.c_str(), -1, &r,
                             win::DT_SINGLELINE | win::DT_CENTER | win::DT_VCENTER),
              0);
    // The centre of the 120 by 60 rectangle is (60, 30), so the text's top-left lies half the
    // extent before it.
    const int left = 60 - size.cx / 2;
    const int top = 30 - size.cy / 2;
    ExpectChangesInside(before, buffer.Pixels(),
                        {left - mx, top - my, left + size.cx + mx, top + size.cy + my}, 120);
    // The box check alone would pass if nothing were drawn, so the buffer must also have changed.
    EXPECT_NE(buffer.Pixels(), before);

    // TA_CENTER places the box around X, whose left half is drawn too.
    buffer.SetPixels(before);
    // With TA_CENTER, x = 60 is the middle of the text. The box therefore reaches half the width
    // to the left, and 1 more pixel to the right for odd widths.
    win::SetTextAlign(buffer.DC(), win::TA_CENTER);
    EXPECT_NE(win::TextOutW(buffer.DC(), 60, 10, text.c_str(), static_cast<int>(text.size())), 0);
    // The alignment is reset at once, because it stays set on the DC that the later calls share.
    win::SetTextAlign(buffer.DC(), win::TA_LEFT);
    const TPixels centred = buffer.Pixels();
    ExpectChangesInside(before, centred,
                        {60 - size.cx / 2 - mx, 10 - my, 60 + size.cx / 2 + mx + 1, 10 + size.cy + my}, 120);
    bool leftOfX = false;
    for (int y = 10; y < 10 + size.cy; ++y)
        for (int x = 60 - size.cx / 2; x < 55; ++x)
            leftOfX = leftOfX || centred[std::size_t(y) * 120 + x] != before[std::size_t(y) * 120 + x];
    EXPECT_TRUE(leftOfX);
}

TEST(AlphaTextOutTest, AnOpaqueBackgroundBecomesOpaqueOnlyWhereTheSystemFilledIt) {
    const std::u16string text = u"Cell";
    TAlphaBuffer buffer(W, H);
    buffer.SetPixels(Backdrop(W, H));
    const TPixels before = buffer.Pixels();
    TTextSetup setup(buffer.DC(), win::ANTIALIASED_QUALITY, 0x00000080, win::OPAQUE);
    win::SetBkColor(buffer.DC(), 0x00E0F0FF);
    win::SIZE size{};
    win::GetTextExtentPoint32W(buffer.DC(), text.c_str(), static_cast<int>(text.size()), &size);
    EXPECT_NE(win::TextOutW(buffer.DC(), 10, 6, text.c_str(), static_cast<int>(text.size())), 0);
    // In OPAQUE mode the system fills the whole text cell, from the origin over the measured
    // extent. The cell must become fully opaque and nothing outside it may change.
    const win::RECT cell{10, 6, 10 + size.cx, 6 + size.cy};
    ExpectChangesInside(before, buffer.Pixels(), cell, W);
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            EXPECT_EQ(buffer.At(x, y) >> 24, 255u) << x << "," << y;
    // The call must leave the DC's background mode as the caller set it.
    EXPECT_EQ(win::GetBkMode(buffer.DC()), win::OPAQUE);

    // clNone as the background: no background, and the mode stays OPAQUE.
    TAlphaBuffer clear(W, H);
    TTextSetup none(clear.DC(), win::ANTIALIASED_QUALITY, 0x00000080, win::OPAQUE);
    // The background colour 0x1FFFFFFF counts as clNone. The buffer starts at zero, so a pixel in
    // the cell's last row that no glyph reaches stays 0.
    win::SetBkColor(clear.DC(), 0x1FFFFFFF);
    EXPECT_NE(win::TextOutW(clear.DC(), 10, 6, text.c_str(), static_cast<int>(text.size())), 0);
    EXPECT_EQ(clear.At(10, 6 + size.cy - 1), 0u);
    EXPECT_EQ(win::GetBkMode(clear.DC()), win::OPAQUE);
}

TEST(AlphaTextOutTest, AnOpaqueRectangleIsFilledWholeWhateverTheMode) {
    const std::u16string text = u"Rect";
    const win::RECT r{4, 3, 50, 24};
    for (const int mode : {win::OPAQUE, win::TRANSPARENT}) {
        SCOPED_TRACE(mode);
        TAlphaBuffer buffer(W, H);
        buffer.SetPixels(Backdrop(W, H));
        const TPixels before = buffer.Pixels();
        TTextSetup setup(buffer.DC(), win::ANTIALIASED_QUALITY, 0x00000080, mode);
        win::SetBkColor(buffer.DC(), 0x0000FFFF);
        // ETO_OPAQUE fills the rectangle in either background mode. ETO_CLIPPED keeps the text
        // inside it, so no change may fall outside r.
        EXPECT_NE(win::ExtTextOutW(buffer.DC(), 6, 5, win::ETO_OPAQUE | win::ETO_CLIPPED, &r, text.c_str(),
                                   static_cast<win::UINT>(text.size()), nullptr),
                  0);
        ExpectChangesInside(before, buffer.Pixels(), r, W);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                EXPECT_EQ(buffer.At(x, y) >> 24, 255u) << x << "," << y;
        // The COLORREF 0x0000FFFF has red and green at 0xFF and blue at 0. As opaque BGRA this is
        // 0xFFFFFF00, found at a corner pixel that the glyphs do not reach.
        EXPECT_EQ(buffer.At(r.right - 1, r.bottom - 1), 0xFFFFFF00u);
        EXPECT_EQ(win::GetBkMode(buffer.DC()), mode);
    }
}

// White "Glow" centred in plain, and with the glow in glowing.
void DrawGlowPair(TAlphaBuffer& plain, TAlphaBuffer& glowing, win::BYTE quality) {
    for (TAlphaBuffer* b : {&plain, &glowing}) {
        TTextSetup setup(b->DC(), quality, 0x00FFFFFF);
        win::RECT r{0, 0, W, H};
        // The same white text is drawn into both buffers, and only the second gets DT_ALPHAGLOW,
        // so any difference between them is the glow.
        const win::UINT glow = b == &glowing ? DT_ALPHAGLOW : 0u;
        EXPECT_NE(win::DrawTextW(b->DC(), u"Glow", -1, &r,
                                 win::DT_SINGLELINE | win::DT_CENTER | win::DT_VCENTER | glow),
                  0);
    }
}

TEST(AlphaTextOutTest, TheGlowIsABlurredDarkCopyOnePixelLower) {
    TAlphaBuffer plain(W, H);
    TAlphaBuffer glowing(W, H);
    DrawGlowPair(plain, glowing, win::ANTIALIASED_QUALITY);
    int darkened = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t p = plain.At(x, y);
            const std::uint32_t g = glowing.At(x, y);
            // The glow only adds: more alpha, never more light.
            EXPECT_GE(g >> 24, p >> 24) << x << "," << y;
            // The low byte is blue. Premultiplied white text has equal channels, so a glow that
            // made no pixel brighter keeps it at or below the plain value.
            EXPECT_LE(g & 0xFF, p & 0xFF) << x << "," << y;
            if (p == 0 && g != 0) {
                ++darkened;
                // Where the plain text left nothing, the glow may add only black with some alpha:
                // colour bytes 0.
                EXPECT_EQ(g & 0x00FFFFFFu, 0u) << "glow pixels are black, " << x << "," << y;
            }
        }
    EXPECT_GT(darkened, 20);
    // Below the last row of the text the glow still shows.
    int lastTextRow = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (plain.At(x, y))
                lastTextRow = y;
    bool below = false;
    for (int x = 0; x < W; ++x)
        below = below || glowing.At(x, lastTextRow + 1) != 0;
    EXPECT_TRUE(below);
}

TEST(AlphaTextOutTest, TheGlowDarkensAnOpaqueBackgroundTooAndKeepsItOpaque) {
    // Opaque text in a one-bit font on an opaque backdrop: the direct case.
    TAlphaBuffer plain(W, H);
    TAlphaBuffer glowing(W, H);
    // Both buffers start opaque white. With a one-bit font and opaque text, the glow must darken
    // the backdrop while leaving every alpha at 255.
    plain.Fill(0xFFFFFFFFu);
    glowing.Fill(0xFFFFFFFFu);
    DrawGlowPair(plain, glowing, win::NONANTIALIASED_QUALITY);
    int darkened = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            EXPECT_EQ(glowing.At(x, y) >> 24, 255u) << x << "," << y;
            darkened += glowing.At(x, y) != plain.At(x, y) ? 1 : 0;
        }
    EXPECT_GT(darkened, 20);
}

TEST(AlphaTextOutTest, CallsTheSystemHandlesAloneStayTheSystems) {
    TAlphaBuffer buffer(W, H);
    buffer.SetPixels(Backdrop(W, H));
    const TPixels before = buffer.Pixels();
    TTextSetup setup(buffer.DC(), win::ANTIALIASED_QUALITY, 0x00000000);
    // DT_CALCRECT measures and draws nothing, as the system does.
    win::RECT measured{0, 0, W, H};
    win::RECT direct{0, 0, W, H};
    const int height = win::DrawTextW(buffer.DC(), u"Measure me", -1, &measured, win::DT_CALCRECT);
    // DT_CALCRECT must give the same height and rectangle as the export, and the buffer must stay
    // unchanged until the TextOutW check below.
    EXPECT_EQ(height, win::direct::DrawTextW(buffer.DC(), u"Measure me", -1, &direct, win::DT_CALCRECT));
    EXPECT_EQ(measured.right, direct.right);
    EXPECT_EQ(measured.bottom, direct.bottom);
    // A count of -1 cannot be measured by TextOutW: nothing is drawn.
    EXPECT_EQ(win::TextOutW(buffer.DC(), 2, 2, u"Text", -1), 0);
    EXPECT_EQ(buffer.Pixels(), before);
}

TEST(AlphaTextOutTest, CutsTheTextInAPrivateCopyUnlessAskedToModifyIt) {
    TAlphaBuffer buffer(W, 40);
    TTextSetup setup(buffer.DC(), win::ANTIALIASED_QUALITY, 0x00000000);
    const std::u16string original = u"A rather long caption that cannot fit";
    std::u16string caller = original;
    win::RECT r{0, 0, W, 40};
    const win::UINT format = win::DT_WORDBREAK | win::DT_END_ELLIPSIS | win::DT_CENTER;
    // Without DT_MODIFYSTRING the text is cut in a private copy, so the caller's string must come
    // back unchanged while the text is still drawn.
    EXPECT_NE(win::DrawTextW(buffer.DC(), caller.c_str(), static_cast<int>(caller.size()), &r, format), 0);
    EXPECT_EQ(caller, original);
    bool drawn = false;
    for (std::uint32_t p : buffer.Pixels())
        drawn = drawn || p != 0;
    EXPECT_TRUE(drawn);

    // Asked for, the caller's buffer gets the cut text, as from the system.
    std::u16string modified = original + std::u16string(8, u'\0');
    std::u16string system = modified;
    win::RECT r2{0, 0, W, 40};
    win::RECT r3{0, 0, W, 40};
    TPlainDib plain(W, 40);
    TTextSetup plainSetup(plain.DC(), win::ANTIALIASED_QUALITY, 0x00000000);
    win::DrawTextW(buffer.DC(), modified.data(), -1, &r2, format | win::DT_MODIFYSTRING);
    win::direct::DrawTextW(plain.DC(), system.data(), -1, &r3, format | win::DT_MODIFYSTRING);
    // The hooked call must write back exactly what the system writes into its own copy, and that
    // text must differ from the original.
    EXPECT_EQ(modified, system);
    EXPECT_NE(modified, original + std::u16string(8, u'\0'));
}

} // namespace
