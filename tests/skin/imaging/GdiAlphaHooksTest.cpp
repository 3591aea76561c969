// The GDI alpha hooks: which DCs are alpha-managed, the alpha fix, the
// installation, the pass-through on plain DCs and every replacement's
// pixels on premultiplied buffers (opaque, translucent and transparent
// destinations), with the unit started as in the program: hooks installed.

#include "skin/imaging/GdiAlphaHooks.h"

#include "AlphaDrawTestSupport.h"
#include "platform/pixel/PixelMath.h"
#include "support/NamedRows.h"

#include <functional>

#include <gtest/gtest.h>

using namespace skin;
using namespace skin::alphatest;

namespace {

// Size of the buffers for the drawing rows; every row's coordinates fit inside 24 x 18.
constexpr int W = 24;
constexpr int H = 18;

TEST(GdiAlphaHooksTest, TellsAlphaManagedAnd32BitDibDCs) {
    // Premultiplied is the default mode, the one IsAlphaDC reports.
    TAlphaBuffer buffer(4, 4);
    TAlphaBuffer ignored(4, 4, pamIgnore);
    TPlainDib plain(4, 4);
    win::HDC memory = win::CreateCompatibleDC(nullptr);
    EXPECT_TRUE(IsAlphaDC(buffer.DC()));
    EXPECT_FALSE(IsAlphaDC(ignored.DC()));
    EXPECT_FALSE(IsAlphaDC(plain.DC()));
    EXPECT_FALSE(IsAlphaDC(nullptr));
    // Is32BitDIBDC asks only what bitmap the DC holds, so a plain 32-bit DIB counts and a fresh
    // memory DC, with its default bitmap, does not.
    EXPECT_TRUE(Is32BitDIBDC(plain.DC()));
    EXPECT_TRUE(Is32BitDIBDC(buffer.DC()));
    EXPECT_FALSE(Is32BitDIBDC(memory));
    EXPECT_FALSE(Is32BitDIBDC(nullptr));
    // A DC declared 32-bit counts, whatever it holds.
    TPngImage::MakeDC32(memory, nullptr);
    EXPECT_TRUE(IsAlphaDC(memory));
    win::DeleteDC(memory);

    // Asked again and again, the answer follows the image and the registry.
    auto* image = new TAlphaBuffer(2, 2);
    const win::HDC dc = image->DC();
    EXPECT_TRUE(IsAlphaDC(dc));
    image->Image()->AlphaMode = pamIgnore;
    EXPECT_FALSE(IsAlphaDC(dc));
    image->Image()->AlphaMode = pamPremultiplied;
    EXPECT_TRUE(IsAlphaDC(dc));
    delete image;
    EXPECT_FALSE(IsAlphaDC(dc));
}

TEST(GdiAlphaHooksTest, MakeAlphaOpaqueKeepsColourAndFixesAlpha) {
    const TPixels before = {0x00102030u, 0x80402010u, 0xFF405060u, 0x00000000u};
    // Each row gives the flags and the expected first four pixels; the second row of 0x11223344
    // must stay as it was.
    struct TRow {
        const char* Name;
        unsigned Flags;
        TPixels Expected;
    };
    const TRow rows[] = {
        {"force", mofForce, {0xFF102030u, 0xFF402010u, 0xFF405060u, 0xFF000000u}},
        {"flip", 0, {0xFF102030u, 0x7F402010u, 0x00405060u, 0xFF000000u}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TAlphaBuffer buffer(4, 2);
        TPixels start = before;
        start.insert(start.end(), 4, 0x11223344u);
        buffer.SetPixels(start);
        // Kept to check that MakeAlphaOpaque puts the DC's brush selection back.
        win::HGDIOBJ brush = win::GetCurrentObject(buffer.DC(), win::OBJ_BRUSH);
        // Height 1 limits the change to the first row.
        MakeAlphaOpaque(buffer.DC(), 0, 0, 4, 1, row.Flags);
        TPixels expected = row.Expected;
        expected.insert(expected.end(), 4, 0x11223344u);
        EXPECT_EQ(buffer.Pixels(), expected);
        EXPECT_EQ(win::GetCurrentObject(buffer.DC(), win::OBJ_BRUSH), brush);
    }
}

TEST(GdiAlphaHooksTest, InstallsOnceAndRestoresTheExports) {
    // The unit installed the hooks at start, so the saved entries hold the exports and the import
    // table holds the replacements.
    const TGdiAlphaSaved& saved = GdiAlphaSaved();
    // The unit installed them: every saved entry is the export, every
    // import the replacement.
    EXPECT_EQ(saved.FillRect.Proc, reinterpret_cast<win::ImportProc>(&win::direct::FillRect));
    EXPECT_EQ(saved.ImageList_DrawEx.Proc, reinterpret_cast<win::ImportProc>(&win::direct::ImageList_DrawEx));
    EXPECT_EQ(win::FillRect.Typed(), &alphahook::FillRect);
    EXPECT_EQ(win::BitBlt.Typed(), &alphahook::BitBlt);
    EXPECT_EQ(GdiDirect().BitBlt, &win::direct::BitBlt);

    // A second install must not save the replacements as "the exports", so the saved entries still
    // point at the direct functions.
    InstallGdiAlphaHooks();
    EXPECT_EQ(saved.FillRect.Proc, reinterpret_cast<win::ImportProc>(&win::direct::FillRect));
    EXPECT_EQ(saved.LineTo.Proc, reinterpret_cast<win::ImportProc>(&win::direct::LineTo));
    EXPECT_EQ(win::LineTo.Typed(), &alphahook::LineTo);

    // Removing puts the direct functions back in every checked import, including the image-list
    // one.
    RemoveGdiAlphaHooks();
    EXPECT_EQ(win::FillRect.Current(), win::FillRect.Direct());
    EXPECT_EQ(win::DrawIconEx.Current(), win::DrawIconEx.Direct());
    EXPECT_EQ(win::ImageList_DrawEx.Current(), win::ImageList_DrawEx.Direct());
    // After a reinstall the replacements are in place again and the saved entries are still the
    // exports.
    InstallGdiAlphaHooks();
    EXPECT_EQ(win::FillRect.Typed(), &alphahook::FillRect);
    EXPECT_EQ(saved.FillRect.Proc, reinterpret_cast<win::ImportProc>(&win::direct::FillRect));
}

// --- drawing rows: the same call on any DC

using TDraw = std::function<void(win::HDC, const TCalls&)>;

// The draw function receives the DC and a TCalls table, so one row can run through the imports
// (the replacements) or the exports.
struct TDrawRow {
    const char* Name;
    TDraw Draw;
};

// Lets the test output show a parameter by its row name.
void PrintTo(const TDrawRow& row, std::ostream* os) {
    *os << row.Name;
}

win::HBRUSH Solid(win::COLORREF c) {
    return win::CreateSolidBrush(c);
}

// Draws with an object selected for the call.
template <typename F>
void With(win::HDC dc, win::HGDIOBJ object, F draw) {
    // The object is selected only while TSelect lives, that is for the draw call.
    TSelect selected(dc, object);
    draw();
}

win::HICON MaskedIcon() {
    // A 4 x 4 icon: green, the left half masked out (and black there, as
    // icons are, so that the mask's XOR leaves the screen alone).
    const std::uint8_t maskBits[] = {0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0};
    win::HBITMAP mask = win::CreateBitmap(4, 4, 1, 1, maskBits);
    std::uint32_t colour[16] = {};
    for (int i = 0; i < 16; ++i)
        colour[i] = i % 4 >= 2 ? 0x0000C000u : 0;
    win::HBITMAP image = win::CreateBitmap(4, 4, 1, 32, colour);
    win::ICONINFO info{};
    info.fIcon = 1;
    info.hbmMask = mask;
    info.hbmColor = image;
    // CreateIconIndirect copies the bitmaps, so they can be deleted once the icon exists.
    win::HICON icon = win::CreateIconIndirect(&info);
    win::DeleteObject(mask);
    win::DeleteObject(image);
    return icon;
}

// Opaque colours in R2_COPYPEN: what GDI draws ends opaque, nothing else
// changes.
const TDrawRow OpaqueRows[] = {
    {"FillRect solid",
     [](win::HDC dc, const TCalls& c) {
         const win::RECT r{2, 1, 19, 16};
         win::HBRUSH b = Solid(0x00336699);
         c.FillRect(dc, &r, b);
         win::DeleteObject(b);
     }},
    {"FillRect system colour brush",
     [](win::HDC dc, const TCalls& c) {
         const win::RECT r{0, 0, 9, 9};
         // In Win32, a system colour index plus 1, cast to a brush, stands for that system
         // colour's brush in FillRect.
         c.FillRect(dc, &r, reinterpret_cast<win::HBRUSH>(win::COLOR_HIGHLIGHT + 1));
     }},
    {"FillRect hatched transparent mode",
     [](win::HDC dc, const TCalls& c) {
         // Transparent mode leaves the gaps between hatch lines untouched.
         win::SetBkMode(dc, win::TRANSPARENT);
         const win::RECT r{1, 1, 22, 17};
         win::HBRUSH b = win::CreateHatchBrush(win::HS_DIAGCROSS, 0x00204080);
         c.FillRect(dc, &r, b);
         win::DeleteObject(b);
     }},
    {"FillRect hatched opaque mode",
     [](win::HDC dc, const TCalls& c) {
         // Opaque mode fills the gaps with the background colour set on the next line.
         win::SetBkMode(dc, win::OPAQUE);
         win::SetBkColor(dc, 0x00F0E0D0);
         const win::RECT r{1, 1, 22, 17};
         win::HBRUSH b = win::CreateHatchBrush(win::HS_CROSS, 0x00204080);
         c.FillRect(dc, &r, b);
         win::DeleteObject(b);
     }},
    {"FrameRect",
     [](win::HDC dc, const TCalls& c) {
         const win::RECT r{3, 2, 20, 15};
         win::HBRUSH b = Solid(0x000000FF);
         c.FrameRect(dc, &r, b);
         win::DeleteObject(b);
     }},
    {"DrawEdge raised all sides",
     [](win::HDC dc, const TCalls& c) {
         win::RECT r{1, 1, 22, 16};
         c.DrawEdge(dc, &r, win::EDGE_RAISED, win::BF_RECT);
     }},
    {"DrawEdge sunken left and top",
     [](win::HDC dc, const TCalls& c) {
         win::RECT r{1, 1, 22, 16};
         c.DrawEdge(dc, &r, win::EDGE_SUNKEN, win::BF_TOPLEFT);
     }},
    {"DrawEdge raised with middle",
     [](win::HDC dc, const TCalls& c) {
         win::RECT r{2, 2, 20, 14};
         c.DrawEdge(dc, &r, win::EDGE_RAISED, win::BF_RECT | win::BF_MIDDLE);
     }},
    {"DrawEdge diagonal with middle",
     [](win::HDC dc, const TCalls& c) {
         win::RECT r{2, 1, 20, 17};
         c.DrawEdge(dc, &r, win::EDGE_RAISED, win::BF_DIAGONAL_ENDBOTTOMRIGHT | win::BF_MIDDLE);
     }},
    {"DrawFrameControl radio",
     [](win::HDC dc, const TCalls& c) {
         win::RECT r{1, 1, 14, 14};
         c.DrawFrameControl(dc, &r, win::DFC_BUTTON, win::DFCS_BUTTONRADIO);
     }},
    {"DrawFrameControl check box in a wide rectangle",
     [](win::HDC dc, const TCalls& c) {
         win::RECT r{0, 2, 24, 15};
         c.DrawFrameControl(dc, &r, win::DFC_BUTTON, win::DFCS_BUTTONCHECK);
     }},
    {"DrawFrameControl push button",
     [](win::HDC dc, const TCalls& c) {
         win::RECT r{2, 2, 21, 16};
         c.DrawFrameControl(dc, &r, win::DFC_BUTTON, win::DFCS_BUTTONPUSH);
     }},
    {"SetPixel", [](win::HDC dc, const TCalls& c) { c.SetPixel(dc, 5, 4, 0x000000FF); }},
    {"Rectangle pen and brush",
     [](win::HDC dc, const TCalls& c) {
         With(dc, win::CreatePen(win::PS_SOLID, 2, 0x00008000),
              [&] { With(dc, Solid(0x00800000), [&] { c.Rectangle(dc, 2, 2, 20, 15); }); });
     }},
    {"Ellipse dashed pen opaque background",
     [](win::HDC dc, const TCalls& c) {
         win::SetBkMode(dc, win::OPAQUE);
         win::SetBkColor(dc, 0x00C0C0C0);
         With(dc, win::CreatePen(win::PS_DASH, 1, 0x00000080), [&] {
             With(dc, win::CreateHatchBrush(win::HS_FDIAGONAL, 0x00008080),
                  [&] { c.Ellipse(dc, 1, 1, 23, 17); });
         });
     }},
    {"RoundRect hollow brush",
     [](win::HDC dc, const TCalls& c) {
         With(dc, win::CreatePen(win::PS_SOLID, 1, 0x00FF00FF), [&] {
             win::HGDIOBJ old = win::SelectObject(dc, win::GetStockObject(win::NULL_BRUSH));
             c.RoundRect(dc, 1, 1, 22, 16, 8, 8);
             win::SelectObject(dc, old);
         });
     }},
    {"LineTo",
     [](win::HDC dc, const TCalls& c) {
         With(dc, win::CreatePen(win::PS_SOLID, 3, 0x00404040), [&] {
             win::MoveToEx(dc, 1, 2, nullptr);
             c.LineTo(dc, 20, 14);
         });
     }},
    {"Polyline",
     [](win::HDC dc, const TCalls& c) {
         const win::POINT points[] = {{1, 1}, {20, 3}, {10, 16}, {2, 9}};
         With(dc, win::CreatePen(win::PS_SOLID, 1, 0x00A0B0C0), [&] { c.Polyline(dc, points, 4); });
     }},
    {"BitBlt pattern copy",
     [](win::HDC dc, const TCalls& c) {
         // PATCOPY uses no source, so the DC is null and the selected brush fills the area.
         With(dc, Solid(0x00123456), [&] { c.BitBlt(dc, 3, 3, 10, 8, nullptr, 0, 0, win::PATCOPY); });
     }},
};

class TOpaqueDrawing : public testing::TestWithParam<TDrawRow> {};

TEST_P(TOpaqueDrawing, DrawnPixelsBecomeOpaqueAndTheRestStays) {
    const TPixels before = Backdrop(W, H);
    // The expected pixels come from OpaqueOracle, given the same backdrop and the same draw
    // function.
    const TPixels expected = OpaqueOracle(before, W, H, GetParam().Draw);
    TAlphaBuffer buffer(W, H);
    buffer.SetPixels(before);
    // Through the imports, so the call lands in the replacement.
    GetParam().Draw(buffer.DC(), TCalls::Imports());
    const TPixels actual = buffer.Pixels();
    EXPECT_EQ(actual, expected) << FirstDifference(actual, expected, W);
}

// Each instance is named after its row.
INSTANTIATE_TEST_SUITE_P(Rows, TOpaqueDrawing, testing::ValuesIn(OpaqueRows), testsupport::RowName<TDrawRow>);

// On a DC nobody manages, every call is the export's, byte for byte.
class TPlainDrawing : public testing::TestWithParam<TDrawRow> {};

// On plain DIBs, the drawing through the replacements and the drawing straight through the exports
// must leave identical pixels.
TEST_P(TPlainDrawing, IsTheExportsByteForByte) {
    TPlainDib hooked(W, H);
    TPlainDib direct(W, H);
    hooked.SetPixels(Backdrop(W, H));
    direct.SetPixels(Backdrop(W, H));
    GetParam().Draw(hooked.DC(), TCalls::Imports());
    GetParam().Draw(direct.DC(), TCalls::Exports());
    EXPECT_EQ(hooked.Pixels(), direct.Pixels()) << FirstDifference(hooked.Pixels(), direct.Pixels(), W);
}

const TDrawRow DrawIconRow = {"DrawIconEx masked icon",
                              [](win::HDC dc, const TCalls& c) {
                                  win::HICON icon = MaskedIcon();
                                  // Size 0 draws the icon at its own 4 x 4 at (6, 5); with the
                                  // left half masked, only columns 8 and 9, rows 5 to 8, show.
                                  c.DrawIconEx(dc, 6, 5, icon, 0, 0, 0, nullptr, win::DI_NORMAL);
                                  win::DestroyIcon(icon);
                              }};

// These rows are checked for pass-through on plain DCs only; their results on a managed buffer are
// covered by the dedicated tests below.
const TDrawRow PlainOnlyRows[] = {
    DrawIconRow,
    {"FillRect translucent",
     [](win::HDC dc, const TCalls& c) {
         const win::RECT r{2, 2, 10, 10};
         // The high byte 0x80 makes this a translucent colour rather than a plain COLORREF.
         win::HBRUSH b = Solid(0x80FF0000);
         c.FillRect(dc, &r, b);
         win::DeleteObject(b);
     }},
    {"BitBlt blackness", [](win::HDC dc, const TCalls& c) { c.BitBlt(dc, 1, 1, 5, 5, nullptr, 0, 0, 0x42); }},
    {"StretchBlt from itself",
     [](win::HDC dc, const TCalls& c) { c.StretchBlt(dc, 0, 0, 12, 9, dc, 0, 0, 6, 6, win::SRCCOPY); }},
    {"LineTo xor",
     [](win::HDC dc, const TCalls& c) {
         win::SetROP2(dc, win::R2_XORPEN);
         With(dc, win::CreatePen(win::PS_SOLID, 1, 0x00FFFFFF), [&] {
             win::MoveToEx(dc, 0, 0, nullptr);
             c.LineTo(dc, 23, 17);
         });
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, TPlainDrawing, testing::ValuesIn(OpaqueRows), testsupport::RowName<TDrawRow>);
INSTANTIATE_TEST_SUITE_P(PlainOnly, TPlainDrawing, testing::ValuesIn(PlainOnlyRows),
                         testsupport::RowName<TDrawRow>);

// --- the edge cases of translucent colours and raster operations

TEST(GdiAlphaHooksTest, FillRectBlendsTranslucentColoursAndClearsWithAHollowBrush) {
    TAlphaBuffer buffer(3, 1);
    buffer.SetPixels({0xFFFFFFFFu, 0x00000000u, 0x80402010u});
    win::HBRUSH blue = Solid(0x80FF0000);
    const win::RECT all{0, 0, 3, 1};
    // The pixel layout is 0xAARRGGBB, so the brush is blue at alpha 128. Over white, red and green
    // become 255 - 128 = 0x7F and blue 0x80 + 0x7F = 0xFF. Over nothing the result is the
    // premultiplied source 0x80000080, and over the third pixel DrawPixelBgra32 gives the expected
    // value.
    EXPECT_EQ(win::FillRect(buffer.DC(), &all, blue), 1);
    win::DeleteObject(blue);
    // Blue at alpha 128 over opaque white, over nothing, over half-alpha colour.
    const std::uint32_t mixed =
        pixel::DrawPixelBgra32(0x80402010u, 0x80000080u, 255, pixel::TSourceAlpha::saPremultiplied);
    EXPECT_EQ(buffer.Pixels(), (TPixels{0xFF7F7FFFu, 0x80000080u, mixed}));

    const win::RECT two{0, 0, 2, 1};
    EXPECT_NE(
        win::FillRect(buffer.DC(), &two, static_cast<win::HBRUSH>(win::GetStockObject(win::NULL_BRUSH))), 0);
    EXPECT_EQ(buffer.Pixels(), (TPixels{0, 0, mixed}));

    // clNone draws nothing and succeeds, managed or not.
    TPlainDib plain(1, 1);
    plain.Fill(0x12345678u);
    // FillRect returns 1 on both the managed and the plain DC.
    win::HBRUSH none = Solid(0x1FFFFFFF);
    EXPECT_EQ(win::FillRect(buffer.DC(), &all, none), 1);
    EXPECT_EQ(win::FillRect(plain.DC(), &all, none), 1);
    win::DeleteObject(none);
    EXPECT_EQ(buffer.Pixels(), (TPixels{0, 0, mixed}));
    EXPECT_EQ(plain.At(0, 0), 0x12345678u);
}

TEST(GdiAlphaHooksTest, HatchesKeepTheirGaps) {
    const TPixels before = Backdrop(16, 8);
    const win::RECT r{0, 0, 16, 8};
    // Opaque mode: the gaps show the background colour, opaque.
    TAlphaBuffer opaque(16, 8);
    opaque.SetPixels(before);
    win::SetBkMode(opaque.DC(), win::OPAQUE);
    win::SetBkColor(opaque.DC(), 0x00D0E0F0);
    win::HBRUSH hatch = win::CreateHatchBrush(win::HS_HORIZONTAL, 0x00000080);
    win::FillRect(opaque.DC(), &r, hatch);
    // The COLORREF keeps red in its low byte and the pixel keeps it in the third, so 0x00000080
    // becomes 0xFF800000 and the background 0x00D0E0F0 becomes 0xFFF0E0D0. The horizontal lines
    // fall on row 3 of the 8 rows.
    EXPECT_EQ(opaque.At(0, 3), 0xFF800000u);
    EXPECT_EQ(opaque.At(5, 2), 0xFFF0E0D0u);
    EXPECT_EQ(opaque.At(5, 4), 0xFFF0E0D0u);
    win::DeleteObject(hatch);

    // A translucent hatch blends its lines and leaves the gaps alone.
    TAlphaBuffer translucent(16, 8);
    translucent.SetPixels(before);
    win::SetBkMode(translucent.DC(), win::TRANSPARENT);
    win::HBRUSH half = win::CreateHatchBrush(win::HS_HORIZONTAL, 0x800000FF);
    EXPECT_NE(win::FillRect(translucent.DC(), &r, half), 0);
    win::DeleteObject(half);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint32_t was = before[std::size_t(y) * 16 + x];
            if (y == 3)
                EXPECT_EQ(translucent.At(x, y), pixel::DrawPixelBgra32(was, 0xFFFF0000u, 128,
                                                                       pixel::TSourceAlpha::saPremultiplied));
            else
                EXPECT_EQ(translucent.At(x, y), was) << x << "," << y;
        }
}

TEST(GdiAlphaHooksTest, RasterOperationsOnAManagedBuffer) {
    TAlphaBuffer buffer(4, 1);
    buffer.SetPixels({0x80402010u, 0, 0xFF112233u, 0x40101010u});
    // Blackness and whiteness also fill transparent pixels with opaque black and white. SetPixel
    // returns the colour it set, and red 0x000000FF lands as pixel 0xFFFF0000.
    EXPECT_NE(win::BitBlt(buffer.DC(), 0, 0, 2, 1, nullptr, 0, 0, 0x42), 0);
    EXPECT_NE(win::BitBlt(buffer.DC(), 2, 0, 1, 1, nullptr, 0, 0, win::WHITENESS), 0);
    EXPECT_EQ(win::SetPixel(buffer.DC(), 3, 0, 0x000000FF), 0x000000FFu);
    EXPECT_EQ(buffer.Pixels(), (TPixels{0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u}));

    // A 32-bit DIB source keeps its alpha: it is the picture drawing's copy.
    TPlainDib source(2, 1);
    source.SetPixels({0x40102030u, 0});
    // SRCCOPY from a 32-bit DIB copies alpha unchanged, including the zero of the second pixel.
    EXPECT_NE(win::BitBlt(buffer.DC(), 0, 0, 2, 1, source.DC(), 0, 0, win::SRCCOPY), 0);
    EXPECT_EQ(buffer.At(0, 0), 0x40102030u);
    EXPECT_EQ(buffer.At(1, 0), 0u);
}

TEST(GdiAlphaHooksTest, ShapesWithATranslucentFillKeepTheOutlineApart) {
    TAlphaBuffer buffer(12, 10);
    buffer.Fill(0xFFFFFFFFu);
    win::HGDIOBJ pen = win::SelectObject(buffer.DC(), win::CreatePen(win::PS_SOLID, 1, 0x00000080));
    win::HGDIOBJ brush = win::SelectObject(buffer.DC(), win::CreateSolidBrush(0x80FF0000));
    // The pen outlines 1..10 x 1..8 in opaque 0xFF800000, and the inside is the half-blue blend
    // over white, 0xFF7F7FFF. The right and bottom coordinates are exclusive, so (11, 5) stays
    // white.
    EXPECT_NE(win::Rectangle(buffer.DC(), 1, 1, 11, 9), 0);
    win::DeleteObject(win::SelectObject(buffer.DC(), pen));
    win::DeleteObject(win::SelectObject(buffer.DC(), brush));
    EXPECT_EQ(buffer.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(buffer.At(1, 1), 0xFF800000u);
    EXPECT_EQ(buffer.At(10, 5), 0xFF800000u);
    EXPECT_EQ(buffer.At(5, 8), 0xFF800000u);
    EXPECT_EQ(buffer.At(5, 5), 0xFF7F7FFFu);
    EXPECT_EQ(buffer.At(11, 5), 0xFFFFFFFFu);
}

TEST(GdiAlphaHooksTest, LinesInTranslucentPensAndOtherRasterModes) {
    TAlphaBuffer buffer(10, 3);
    buffer.SetPixels(Backdrop(10, 3));
    const TPixels before = buffer.Pixels();
    win::HGDIOBJ old = win::SelectObject(buffer.DC(), win::CreatePen(win::PS_SOLID, 1, 0x8000FF00));
    win::MoveToEx(buffer.DC(), 1, 2, nullptr);
    // LineTo leaves out its end point, so x 1 to 7 are blended, and the current position moves to
    // (8, 2) as it would with the export.
    EXPECT_NE(win::LineTo(buffer.DC(), 8, 2), 0);
    win::POINT at{};
    win::GetCurrentPositionEx(buffer.DC(), &at);
    EXPECT_EQ(at.x, 8);
    EXPECT_EQ(at.y, 2);
    for (int x = 0; x < 10; ++x) {
        const std::uint32_t was = before[20 + x];
        const std::uint32_t want =
            x >= 1 && x < 8
                ? pixel::DrawPixelBgra32(was, 0xFF00FF00u, 128, pixel::TSourceAlpha::saPremultiplied)
                : was;
        EXPECT_EQ(buffer.At(x, 2), want) << x;
    }
    win::DeleteObject(win::SelectObject(buffer.DC(), old));

    // XOR on the transparent row: changed pixels are marked opaque; both
    // LineTo and Polyline draw.
    win::SetROP2(buffer.DC(), win::R2_XORPEN);
    old = win::SelectObject(buffer.DC(), win::CreatePen(win::PS_SOLID, 1, 0x00FFFFFF));
    win::MoveToEx(buffer.DC(), 0, 2, nullptr);
    EXPECT_NE(win::LineTo(buffer.DC(), 1, 2), 0);
    const win::POINT points[] = {{8, 2}, {10, 2}};
    // The points reach x 10, outside the 10-pixel width, so the line covers x 8 and 9 of the row.
    EXPECT_NE(win::Polyline(buffer.DC(), points, 2), 0);
    win::DeleteObject(win::SelectObject(buffer.DC(), old));
    EXPECT_EQ(buffer.At(0, 2), 0xFFFFFFFFu);
    EXPECT_EQ(buffer.At(8, 2), 0xFFFFFFFFu);
    EXPECT_EQ(buffer.At(9, 2), 0xFFFFFFFFu);
    // A pixel off the XOR lines keeps its value.
    EXPECT_EQ(buffer.At(0, 1), before[10]);
    win::SetROP2(buffer.DC(), win::R2_NOP);
    // Under R2_NOP the call is expected to return -1.
    EXPECT_EQ(win::LineTo(buffer.DC(), 5, 0), -1);
}

TEST(GdiAlphaHooksTest, ImageListsDrawTheirPicturesOpaqueAndTheMaskTransparent) {
    win::HIMAGELIST list = win::ImageList_Create(4, 4, win::ILC_COLOR32 | win::ILC_MASK, 1, 1);
    win::HICON icon = MaskedIcon();
    // ReplaceIcon with -1 appends, so the icon gets index 0.
    ASSERT_EQ(win::ImageList_ReplaceIcon(list, -1, icon), 0);
    TAlphaBuffer buffer(6, 6);
    buffer.SetPixels(Backdrop(6, 6));
    const TPixels before = buffer.Pixels();
    EXPECT_NE(win::ImageList_DrawEx(list, 0, buffer.DC(), 1, 1, 0, 0, win::CLR_NONE, win::CLR_NONE, 0), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Drawn at (1, 1), the icon's visible columns 2 and 3 land on x 3 and 4, rows 1 to 4,
            // opaque green; the masked part leaves the backdrop alone.
            const bool drawn = x >= 3 && x < 5 && y >= 1 && y < 5;
            EXPECT_EQ(buffer.At(x, y), drawn ? 0xFF00C000u : before[std::size_t(y) * 6 + x]) << x << "," << y;
        }
    win::ImageList_Destroy(list);
    win::DestroyIcon(icon);
}

TEST(GdiAlphaHooksTest, IconsDrawOpaqueWhereTheMaskShowsThem) {
    TAlphaBuffer buffer(W, H);
    buffer.SetPixels(Backdrop(W, H));
    const TPixels before = buffer.Pixels();
    DrawIconRow.Draw(buffer.DC(), TCalls::Imports());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The row draws at (6, 5), so the unmasked columns 2 and 3 land on x 8 and 9, rows 5
            // to 8.
            const bool shown = x >= 8 && x < 10 && y >= 5 && y < 9;
            EXPECT_EQ(buffer.At(x, y), shown ? 0xFF00C000u : before[std::size_t(y) * W + x]) << x << "," << y;
        }
}

// --- the library's own raster work never comes back into a replacement

// A spy on top of an import entry: counts the calls, then calls what the
// entry held (the replacement).
template <auto& Entry, typename F>
struct TSpy;
// Each import entry gets its own instantiation, with its own Saved and Count. Saved holds what the
// entry pointed to before patching, the replacement, so Call counts and then does the normal
// hooked work.
template <auto& Entry, typename R, typename... A>
struct TSpy<Entry, R(A...)> {
    static inline TSavedApi<R(A...)> Saved;
    static inline int Count = 0;
    static R Call(A... args) {
        ++Count;
        return Saved(args...);
    }
};
#define ALPHATEST_SPY(function) TSpy<win::function, decltype(win::direct::function)>

// Sums the counts over every entry in the hook list.
int SpiedEntries() {
    int sum = 0;
#define ALPHATEST_SUM(function, dll) sum += ALPHATEST_SPY(function)::Count;
    SKIN_GDI_ALPHA_HOOKS(ALPHATEST_SUM)
#undef ALPHATEST_SUM
    return sum;
}

class TSpiedDrawing : public testing::TestWithParam<TDrawRow> {
protected:
    // Counts are reset, then each import in the program's table is pointed at its spy while the
    // previous pointer goes into Saved.Proc; a failed patch stops the test.
    void SetUp() override {
#define ALPHATEST_ON(function, dll)                                                                          \
    ALPHATEST_SPY(function)::Count = 0;                                                                      \
    ASSERT_TRUE(win::TImportTable::Program().Patch(                                                          \
        dll, #function, reinterpret_cast<win::ImportProc>(&ALPHATEST_SPY(function)::Call),                   \
        &ALPHATEST_SPY(function)::Saved.Proc));
        SKIN_GDI_ALPHA_HOOKS(ALPHATEST_ON)
#undef ALPHATEST_ON
    }
    // Puts each saved pointer back into its import and clears it, so the next test patches from a
    // clean state.
    void TearDown() override {
#define ALPHATEST_OFF(function, dll)                                                                         \
    win::TImportTable::Program().Patch(dll, #function, ALPHATEST_SPY(function)::Saved.Proc, nullptr);        \
    ALPHATEST_SPY(function)::Saved.Proc = nullptr;
        SKIN_GDI_ALPHA_HOOKS(ALPHATEST_OFF)
#undef ALPHATEST_OFF
    }
};

// The row's single hooked call must be counted exactly once across all entries: any GDI work a
// replacement does itself must bypass the import table, or the sum would be higher.
TEST_P(TSpiedDrawing, EntersOneReplacementOnce) {
    TAlphaBuffer buffer(W, H);
    buffer.SetPixels(Backdrop(W, H));
    GetParam().Draw(buffer.DC(), TCalls::Imports());
    EXPECT_EQ(SpiedEntries(), 1);
}

// Rows where the replacements blend or fix alpha on their own, the paths most likely to call GDI
// again.
const TDrawRow TranslucentRows[] = {
    DrawIconRow,
    {"FillRect translucent solid",
     [](win::HDC dc, const TCalls& c) {
         const win::RECT r{2, 2, 10, 10};
         win::HBRUSH b = Solid(0x80FF0000);
         c.FillRect(dc, &r, b);
         win::DeleteObject(b);
     }},
    {"FillRect translucent hatch",
     [](win::HDC dc, const TCalls& c) {
         const win::RECT r{2, 2, 10, 10};
         win::HBRUSH b = win::CreateHatchBrush(win::HS_CROSS, 0x40FF0000);
         c.FillRect(dc, &r, b);
         win::DeleteObject(b);
     }},
    {"FrameRect translucent",
     [](win::HDC dc, const TCalls& c) {
         const win::RECT r{2, 2, 10, 10};
         win::HBRUSH b = Solid(0x40FF0000);
         c.FrameRect(dc, &r, b);
         win::DeleteObject(b);
     }},
    {"BitBlt blackness", [](win::HDC dc, const TCalls& c) { c.BitBlt(dc, 1, 1, 5, 5, nullptr, 0, 0, 0x42); }},
    {"Rectangle translucent fill",
     [](win::HDC dc, const TCalls& c) {
         With(dc, win::CreatePen(win::PS_SOLID, 1, 0x00000080),
              [&] { With(dc, Solid(0x80FF0000), [&] { c.Rectangle(dc, 1, 1, 11, 9); }); });
     }},
    {"Ellipse xor",
     [](win::HDC dc, const TCalls& c) {
         win::SetROP2(dc, win::R2_XORPEN);
         c.Ellipse(dc, 1, 1, 11, 9);
     }},
    {"LineTo translucent",
     [](win::HDC dc, const TCalls& c) {
         With(dc, win::CreatePen(win::PS_SOLID, 1, 0x8000FF00), [&] {
             win::MoveToEx(dc, 1, 2, nullptr);
             c.LineTo(dc, 8, 2);
         });
     }},
};

INSTANTIATE_TEST_SUITE_P(Opaque, TSpiedDrawing, testing::ValuesIn(OpaqueRows),
                         testsupport::RowName<TDrawRow>);
INSTANTIATE_TEST_SUITE_P(Translucent, TSpiedDrawing, testing::ValuesIn(TranslucentRows),
                         testsupport::RowName<TDrawRow>);

} // namespace
