// Nine-slice drawing on a coded picture: every pixel of a 6 x 6 source is a
// letter, so each destination row reads as the source pixels it shows.

#include "skin/imaging/DesignGraphic.h"

#include "platform/vcl/Bitmap.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngImageCanvas.h"
#include "support/png/PngImageTestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace skin::pngtest {

namespace {

// Source pixel (c, r): opaque, red c + 1, green r + 1.
TPixels CodedPixels() {
    // Red and green start at 1, so no coded pixel is 0; a zero pixel can then only be one the
    // drawing left alone.
    TPixels pixels;
    for (std::uint32_t r = 0; r < 6; ++r)
        for (std::uint32_t c = 0; c < 6; ++c)
            pixels.push_back(0xFF000000u | (c + 1) << 16 | (r + 1) << 8);
    return pixels;
}

// Letters a-z then A-Z for source pixels in reading order; '.' untouched.
std::vector<std::string> Letters(const TPixels& pixels, int w) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % std::size_t(w) == 0)
            rows.emplace_back();
        const std::uint32_t p = pixels[i];
        // Subtracting 1 recovers column and row; n = r * 6 + c runs 0 to 35, giving a-z then A-J.
        // For example pixel (c 2, r 1) has n 8, 'i'.
        const int c = int(p >> 16 & 0xFF) - 1;
        const int r = int(p >> 8 & 0xFF) - 1;
        const int n = r * 6 + c;
        rows.back() += p == 0 ? '.' : n < 26 ? char('a' + n) : char('A' + n - 26);
    }
    return rows;
}

// L, T, R, B are the design margins, W and H the destination size, and Expected the destination
// rows as letters.
struct TSliceRow {
    const char* Name;
    TSuperStretchMode Mode;
    int L, T, R, B, W, H;
    std::vector<std::string> Expected;
};

// Stretch trace, margins 1 and width 8: corners a and f take one column each, and source columns
// b-e (4) stretch to 6 as "bbcdde". In fill, the 9 centre columns tile b-e as "bcdebcdeb", and the
// 5 centre rows tile source rows 1-4 and then row 1 again (g m s y g). In the wide-margins row,
// the bottom-right corner ends at the rectangle's edge, so destination (0, 0) shows source (2, 2):
// n 14, 'o'.
const TSliceRow SliceRows[] = {
    {"stretch",
     sdmStretch,
     1,
     1,
     1,
     1,
     8,
     7,
     {"abbcddef", "ghhijjkl", "ghhijjkl", "mnnoppqr", "sttuvvwx", "yzzABBCD", "EFFGHHIJ"}},
    // Centre 4 x 4 and edges 4 long are tiled from the top-left corner.
    {"fill",
     sdmFill,
     1,
     1,
     1,
     1,
     11,
     7,
     {"abcdebcdebf", "ghijkhijkhl", "mnopqnopqnr", "stuvwtuvwtx", "yzABCzABCzD", "ghijkhijkhl",
      "EFGHIFGHIFJ"}},
    {"frame",
     sdmFrame,
     1,
     1,
     1,
     1,
     8,
     7,
     {"abbcddef", "g......l", "g......l", "m......r", "s......x", "y......D", "EFFGHHIJ"}},
    {"corner",
     sdmCorner,
     1,
     1,
     1,
     1,
     8,
     7,
     {"a......f", "........", "........", "........", "........", "........", "E......J"}},
    // The width is the picture's: no left and right margins.
    {"default, same width",
     sdmDefault,
     2,
     1,
     1,
     2,
     6,
     8,
     {"abcdef", "ghijkl", "ghijkl", "mnopqr", "mnopqr", "stuvwx", "yzABCD", "EFGHIJ"}},
    {"negative margins count as 0",
     sdmStretch,
     -3,
     1,
     1,
     -1,
     8,
     7,
     {"aabccdef", "gghiijkl", "gghiijkl", "mmnoopqr", "sstuuvwx", "yyzAABCD", "EEFGGHIJ"}},
    // Corners of 5 x 5 overlap in a 4 x 4 rectangle; the last drawn shows.
    {"margins wider than the rectangle", sdmStretch, 5, 5, 5, 5, 4, 4, {"opqr", "uvwx", "ABCD", "GHIJ"}},
};

TEST(DesignGraphicTest, EveryModeOnACodedPicture) {
    for (const TSliceRow& row : SliceRows) {
        SCOPED_TRACE(row.Name);
        TPngPtr picture = Bgra(6, 6, CodedPixels());
        // The destination starts all zero, so every pixel not drawn reads as '.'.
        TPngPtr buffer = Bgra(row.W, row.H, TPixels(std::size_t(row.W) * row.H, 0), pamPremultiplied, true);
        TDesignRect design;
        design.SetValue(row.L, row.T, row.R, row.B);
        design.SetStretchMode(row.Mode);
        // The canvas is null, so drawing goes to the buffer's DC.
        DrawDesignGraphic(nullptr, picture.get(), vcl::Rect(0, 0, row.W, row.H), &design,
                          buffer->HeaderOrNull()->ImageDC);
        EXPECT_EQ(Letters(PixelsOf(buffer.get()), row.W), row.Expected);
    }
}

TEST(DesignGraphicTest, WholePictureAndNothingCases) {
    TPngPtr picture = Bgra(6, 6, CodedPixels());
    // No margins: the picture stretched on the canvas.
    TPngPtr buffer = Bgra(3, 3, TPixels(9, 0), pamPremultiplied, true);
    DrawDesignGraphic(buffer->Canvas(), picture.get(), vcl::Rect(0, 0, 3, 3), nullptr, nullptr);
    // 6 x 6 shrunk to 3 x 3 keeps source columns and rows 0, 2 and 4: n 0, 2, 4 are "ace", n 12,
    // 14, 16 are "moq", n 24, 26, 28 are "yAC".
    EXPECT_EQ(Letters(PixelsOf(buffer.get()), 3), (std::vector<std::string>{"ace", "moq", "yAC"}));

    // Nothing without a destination, at opacity 0, or for an empty picture.
    TPngPtr untouched = Bgra(3, 3, TPixels(9, 0), pamPremultiplied, true);
    win::HDC dc = untouched->HeaderOrNull()->ImageDC;
    // Neither a canvas nor a DC is given.
    DrawDesignGraphic(nullptr, picture.get(), vcl::Rect(0, 0, 3, 3), nullptr, nullptr);
    // The third BLENDFUNCTION field, the constant source alpha, is 0 here.
    DrawGraphicAlpha({win::AC_SRC_OVER, 0, 0, win::AC_SRC_ALPHA}, nullptr, picture.get(),
                     vcl::Rect(0, 0, 3, 3), nullptr, dc);
    TPngPtr empty = NewPng();
    DrawDesignGraphic(nullptr, empty.get(), vcl::Rect(0, 0, 3, 3), nullptr, dc);
    EXPECT_EQ(PixelsOf(untouched.get()), TPixels(9, 0));
}

// A translucent 5 x 5 picture and a varied backdrop, so that blending shows.
TPixels TranslucentPixels() {
    TPixels pixels;
    // Each channel is at most i * 7 (no carries for i < 25) and never above 63, while alpha is 40
    // + 8 * i, so every pixel is valid premultiplied BGRA and alpha varies across the picture.
    for (std::uint32_t i = 0; i < 25; ++i)
        pixels.push_back((40 + i * 8) << 24 | (i * 0x030507u & 0x3F3F3F));
    return pixels;
}

TPixels Backdrop(int w, int h) {
    TPixels pixels;
    // Opaque, with a colour that changes with the pixel index, so a blend onto it differs from
    // place to place.
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(0xFF000000u | std::uint32_t(i * 0x010305));
    return pixels;
}

TEST(DesignGraphicTest, TilingInOnePassEqualsOneDrawPerTile) {
    const int w = 23, h = 17;
    TPngPtr picture = Bgra(5, 5, TranslucentPixels(), pamPremultiplied);
    TPngPtr tiled = Bgra(w, h, Backdrop(w, h), pamPremultiplied, true);
    // The area is 20 x 13 at (1, 2), with opacity 200 for every tile.
    picture->DrawTiled(tiled->HeaderOrNull()->ImageDC, 1, 2, w - 3, h - 4, 0, 0, 5, 5, 200, false, nullptr);
    TPngPtr perTile = Bgra(w, h, Backdrop(w, h), pamPremultiplied);
    for (int y = 0; y < h - 4; y += 5)
        for (int x = 0; x < w - 3; x += 5) {
            // Edge tiles are cut to what is left: 20 wide gives four full columns, and 13 high
            // gives rows of 5, 5 and 3 (min(5, 13 - 10) = 3).
            const int tw = std::min(5, w - 3 - x);
            const int th = std::min(5, h - 4 - y);
            // With a null DC, DrawRect writes into perTile, the last argument.
            picture->DrawRect(static_cast<win::HDC>(nullptr), 1 + x, 2 + y, tw, th, 0, 0, tw, th, 200, false,
                              psfDefault, perTile.get());
        }
    EXPECT_EQ(PixelsOf(tiled.get()), PixelsOf(perTile.get()));
}

TEST(DesignGraphicTest, A32BitBitmapBlendsWithoutBeingChanged) {
    const TPixels pixels = TranslucentPixels();
    vcl::TBitmap bitmap;
    bitmap.SetPixelFormat(vcl::pf32bit);
    bitmap.SetSize(5, 5);
    for (int y = 0; y < 5; ++y)
        std::copy_n(pixels.begin() + y * 5, 5, static_cast<std::uint32_t*>(bitmap.ScanLine(y)));
    TDesignRect design;
    design.SetValue(2, 2, 2, 2);
    // Constant source alpha 180, with per-pixel source alpha.
    const win::BLENDFUNCTION blend{win::AC_SRC_OVER, 0, 180, win::AC_SRC_ALPHA};
    TPngPtr drawn = Bgra(9, 9, Backdrop(9, 9), pamPremultiplied, true);
    DrawGraphicAlpha(blend, nullptr, &bitmap, vcl::Rect(0, 0, 9, 9), &design, drawn->HeaderOrNull()->ImageDC);
    // Drawing must leave the bitmap's own pixels as they were, with no in-place premultiplying.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(TPixels(static_cast<std::uint32_t*>(bitmap.ScanLine(y)),
                          static_cast<std::uint32_t*>(bitmap.ScanLine(y)) + 5),
                  TPixels(pixels.begin() + y * 5, pixels.begin() + y * 5 + 5));
    // The same pixels as a straight PNG image drawn the same way.
    TPngPtr picture = Bgra(5, 5, pixels, pamDefined);
    TPngPtr expected = Bgra(9, 9, Backdrop(9, 9), pamPremultiplied, true);
    DrawGraphicAlpha(blend, nullptr, picture.get(), vcl::Rect(0, 0, 9, 9), &design,
                     expected->HeaderOrNull()->ImageDC);
    // The bitmap is drawn the same way as the straight-alpha (pamDefined) PNG, and the last check
    // shows something was drawn at all.
    EXPECT_EQ(PixelsOf(drawn.get()), PixelsOf(expected.get()));
    EXPECT_NE(PixelsOf(drawn.get()), Backdrop(9, 9));
}

} // namespace

} // namespace skin::pngtest
