// Handles, objects, DIB sections and memory DCs; bad arguments.

#include "GdiTestSupport.h"

#include <cstring>
#include <functional>

using namespace gdi_test;

// A deleted handle is refused by every call that takes it even after a new brush exists:
// GetObjectType returns 0 with ERROR_INVALID_HANDLE, GetObject returns 0 and DeleteObject fails,
// while the new handle works.
TEST(Handles, DeletedHandlesAreRefusedAndNotReused) {
    HBRUSH first = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(first);
    ASSERT_TRUE(DeleteObject(first));
    HBRUSH second = CreateSolidBrush(RGB(4, 5, 6));
    EXPECT_NE(first, second); // same slot, new generation
    SetLastError(0);
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(first, sizeof(lb), &lb), 0);
    EXPECT_FALSE(DeleteObject(first));
    EXPECT_EQ(GetObject(second, sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
    DeleteObject(second);
}

TEST(Handles, ObjectTypesAndDescriptions) {
    HDC memory = CreateCompatibleDC(nullptr);
    std::vector<std::uint32_t> pixels(4);
    // A DC over the caller's own pixel buffer reports OBJ_DC, unlike the OBJ_MEMDC of
    // CreateCompatibleDC.
    HDC surface = CreateSurfaceDC(reinterpret_cast<std::uint8_t*>(pixels.data()), 8, 2, 2);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(9, 8, 7));
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfFaceName[0] = u'A';
    HFONT font = CreateFontIndirect(&lf);
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    struct Row {
        HGDIOBJ object;
        DWORD type;
    } rows[] = {{memory, OBJ_MEMDC},
                {surface, OBJ_DC},
                {pen, OBJ_PEN},
                {font, OBJ_FONT},
                {region, OBJ_REGION},
                {GetStockObject(WHITE_BRUSH), OBJ_BRUSH},
                {GetStockObject(DEFAULT_PALETTE), OBJ_PAL}};
    for (const Row& row : rows)
        EXPECT_EQ(GetObjectType(row.object), row.type);
    LOGPEN lp{};
    ASSERT_EQ(GetObject(pen, sizeof(lp), &lp), int(sizeof(lp)));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    LOGFONTW back{};
    ASSERT_EQ(GetObject(font, sizeof(back), &back), int(sizeof(back)));
    // The font's description comes back byte for byte as passed in.
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof(lf)), 0);
    // A null buffer asks only for the size a full description needs.
    EXPECT_EQ(GetObject(font, 0, nullptr), int(sizeof(LOGFONTW)));
    for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(font), HGDIOBJ(region)})
        DeleteObject(o);
    DeleteDC(memory);
    DeleteDC(surface);
}

// A fresh memory DC holds a 1x1 bitmap at 1 bit per pixel.
TEST(MemoryDC, StartsWithTheStockMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP bm{};
    ASSERT_EQ(GetObject(stock, sizeof(bm), &bm), int(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // A second DC holds the same stock bitmap; any other bitmap can be told apart.
    HDC other = CreateCompatibleDC(dc);
    EXPECT_EQ(GetCurrentObject(other, OBJ_BITMAP), stock);
    // A compatible bitmap of a DC that still holds it is monochrome.
    HBITMAP mono = CreateCompatibleBitmap(dc, 8, 8);
    ASSERT_EQ(GetObject(mono, sizeof(bm), &bm), int(sizeof(bm)));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_TRUE(DeleteObject(stock)); // stock objects ignore deletion
    EXPECT_EQ(GetObjectType(stock), OBJ_BITMAP);
    // The device reports 32 bits per pixel whatever the DC holds.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    DeleteObject(mono);
    DeleteDC(other);
    DeleteDC(dc);
}

TEST(MemoryDC, ABitmapLivesInOneDcAndDeletionWaitsForDeselection) {
    Canvas a(2, 2);
    HDC b = CreateCompatibleDC(nullptr);
    SetLastError(0);
    // a.bitmap is already selected into a.dc, so selecting it into a second DC fails with null and
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(SelectObject(b, a.bitmap), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    HGDIOBJ old = SelectObject(a.dc, brush);
    // Deleting a selected brush reports success, but the object lives on until it is deselected.
    EXPECT_TRUE(DeleteObject(brush));
    // Still selected: still usable.
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    EXPECT_TRUE(PatBlt(a.dc, 0, 0, 1, 1, PATCOPY));
    EXPECT_EQ(a.At(0, 0), Drawn(RGB(10, 20, 30)));
    SelectObject(a.dc, old);
    // Reselecting old deselects the brush and completes the deletion, so the handle is now
    // invalid.
    EXPECT_EQ(GetObjectType(brush), 0u);
    DeleteDC(b);
}

TEST(DibSection, DepthsLayoutsAndColourTables) {
    // RGBQUAD lists blue, green, red, reserved, so the entries are black, blue, green and red in
    // that order.
    const std::vector<RGBQUAD> table{{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    struct Row {
        int bpp;
        bool bottomUp;
    } rows[] = {{1, false}, {4, true}, {8, false}, {24, true}, {32, false}, {32, true}, {16, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bpp);
        Canvas c(5, 3, row.bpp, row.bpp <= 8 ? table : std::vector<RGBQUAD>{}, row.bottomUp);
        ASSERT_TRUE(c.bitmap);
        DIBSECTION ds{};
        ASSERT_EQ(GetObject(c.bitmap, sizeof(ds), &ds), int(sizeof(ds)));
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
        EXPECT_EQ(ds.dsBmih.biHeight, row.bottomUp ? 3 : -3);
        EXPECT_EQ(ds.dsBm.bmBits, c.bits);
        // A 1-bit DIB can use only entries 0 and 1, black and blue, so it draws blue; the others
        // draw green. SetPixel returns the colour it actually set, which GetPixel must read back.
        const COLORREF colour = row.bpp == 1 ? RGB(0, 0, 255) : RGB(0, 255, 0);
        const COLORREF set = SetPixel(c.dc, 3, 2, colour);
        EXPECT_EQ(GetPixel(c.dc, 3, 2), set);
        // Untouched pixels read as zero: index 0, black, in a palette DIB, and the value 0
        // elsewhere.
        EXPECT_EQ(GetPixel(c.dc, 2, 2), row.bpp <= 8 ? RGB(0, 0, 0) : COLORREF{0});
        // The pixel landed in the row the layout says, in memory.
        const std::uint8_t* line = c.Row(2);
        bool nonZero = false;
        for (int i = 0; i < c.stride; ++i)
            nonZero |= line[i] != 0;
        // A fresh DIB reads as zero, as the (2,2) check shows, so a non-zero byte in the memory
        // row Row(2) picks means the pixel was stored where the layout puts row 2.
        EXPECT_TRUE(nonZero);
    }
}

TEST(DibSection, GetDIBitsAndSetDIBitsConvert) {
    Canvas c(3, 2);
    // In memory the bytes are blue, green, red, alpha: 0x7F0000FF is pure blue with alpha 0x7F,
    // 0x0000FF00 pure green.
    c.At(0, 0) = 0x7F0000FF;
    c.At(2, 1) = 0x0000FF00;
    std::vector<std::uint8_t> storage;
    BITMAPINFO* info = MakeInfo(storage, 3, 2, 24, {}); // bottom-up 24-bit
    // A 24-bit row of 3 pixels is 9 bytes, padded to 12.
    std::vector<std::uint8_t> bits(2 * 12);
    // Returns the number of rows copied. bits[6..8] is pixel 2 of the bottom row, green, so blue 0
    // and green 0xFF; bits[12] starts the top row, whose first pixel has blue 0xFF, with its alpha
    // 0x7F dropped.
    ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, bits.data(), info, DIB_RGB_COLORS), 2);
    // Bottom-up: the first row in memory is the bottom row.
    EXPECT_EQ(bits[6], 0);
    EXPECT_EQ(bits[7], 0xFF);
    EXPECT_EQ(bits[12 + 0], 0xFF);
    // And back, into a bitmap with alpha: 24-bit pixels land with alpha 0.
    Canvas d(3, 2);
    d.Fill(0xFFFFFFFF);
    // The 24-bit source has no alpha, so each pixel is rewritten with alpha 0, replacing the 0xFF
    // of the fill.
    ASSERT_EQ(SetDIBits(d.dc, d.bitmap, 0, 2, bits.data(), info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(d.At(0, 0), 0x000000FFu);
    EXPECT_EQ(d.At(2, 1), 0x0000FF00u);
    // Describing a bitmap.
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no bits buffer and a zero line count, GetDIBits fills in the bitmap's header and copies
    // no pixels.
    EXPECT_NE(GetDIBits(c.dc, c.bitmap, 0, 0, nullptr, &query, DIB_RGB_COLORS), 0);
    EXPECT_EQ(query.bmiHeader.biWidth, 3);
    EXPECT_EQ(query.bmiHeader.biBitCount, 32);
}

// Each row is a call that must fail and the error it must leave; clearing the error before each
// call proves the call set it.
TEST(BadArguments, FailTheWayGdiReports) {
    Canvas c(2, 2);
    HBRUSH deleted = CreateSolidBrush(0);
    DeleteObject(deleted);
    HDC deletedDc = CreateCompatibleDC(nullptr);
    DeleteDC(deletedDc);
    std::vector<std::uint8_t> storage;
    // 2^20 by 2^20 at 4 bytes a pixel asks for 2^42 bytes.
    const BITMAPINFO* huge = MakeInfo(storage, 1 << 20, 1 << 20, 32, {});
    std::vector<std::uint8_t> storage2;
    BITMAPINFO* zeroWidth = MakeInfo(storage2, 0, 4, 32, {});
    std::vector<std::uint8_t> storage3;
    // 7 bits per pixel is not a DIB depth.
    BITMAPINFO* badDepth = MakeInfo(storage3, 4, 4, 7, {});
    // bits starts non-null, so the final check shows that a failing CreateDIBSection wrote null
    // back.
    void* bits = reinterpret_cast<void*>(1);
    struct Row {
        const char* name;
        std::function<bool()> call;
        DWORD error;
    } rows[] = {
        {"BitBlt from a deleted DC", [&] { return BitBlt(c.dc, 0, 0, 1, 1, deletedDc, 0, 0, SRCCOPY) != 0; },
         ERROR_INVALID_HANDLE},
        {"FillRect with a deleted brush",
         [&] {
             RECT r{0, 0, 1, 1};
             return FillRect(c.dc, &r, deleted) != 0;
         },
         ERROR_INVALID_HANDLE},
        {"SelectObject into a null DC",
         [&] { return SelectObject(nullptr, GetStockObject(BLACK_PEN)) != nullptr; }, ERROR_INVALID_HANDLE},
        {"absurd DIB",
         [&] { return CreateDIBSection(c.dc, huge, DIB_RGB_COLORS, &bits, nullptr, 0) != nullptr; },
         ERROR_INVALID_PARAMETER},
        {"zero-width DIB", [&] { return CreateDIBSection(c.dc, zeroWidth, 0, &bits, nullptr, 0) != nullptr; },
         ERROR_INVALID_PARAMETER},
        {"7-bit DIB", [&] { return CreateDIBSection(c.dc, badDepth, 0, &bits, nullptr, 0) != nullptr; },
         ERROR_INVALID_PARAMETER},
        {"negative bitmap size", [&] { return CreateBitmap(-1, 4, 1, 32, nullptr) != nullptr; },
         ERROR_INVALID_PARAMETER},
        {"region beyond the coordinate range", [&] { return CreateRectRgn(0, 0, 0x7FFFFFFF, 10) != nullptr; },
         ERROR_INVALID_PARAMETER},
        {"round region of absurd height",
         [&] { return CreateRoundRectRgn(0, -(1 << 26), 10, 1 << 26, 4, 4) != nullptr; },
         ERROR_NOT_ENOUGH_MEMORY},
        {"RestoreDC without a saved state", [&] { return RestoreDC(c.dc, -1) != 0; },
         ERROR_INVALID_PARAMETER},
        {"SetROP2 out of range", [&] { return SetROP2(c.dc, 17) != 0; }, ERROR_INVALID_PARAMETER},
        {"Polyline with one point",
         [&] {
             // A polyline needs at least two points.
             POINT p{0, 0};
             return Polyline(c.dc, &p, 1) != 0;
         },
         ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        EXPECT_FALSE(row.call()) << row.name;
        EXPECT_EQ(GetLastError(), row.error) << row.name;
    }
    EXPECT_EQ(bits, nullptr);
}

TEST(BadArguments, HugeCoordinatesDrawOnlyWhatIsVisible) {
    Canvas c(8, 8);
    c.FillPattern();
    // The width and height of this rectangle do not fit a 32-bit LONG, yet the visible 8x8 part
    // must be filled black.
    RECT r{-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    EXPECT_TRUE(FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(c.At(0, 0), 0u);
    EXPECT_EQ(c.At(7, 7), 0u);
    c.FillPattern();
    EXPECT_TRUE(MoveToEx(c.dc, -2000000000, -2000000000, nullptr));
    EXPECT_TRUE(LineTo(c.dc, 2000000000, 2000000000));
    // The line from (-2e9,-2e9) to (2e9,2e9) is y = x, so it passes (3,3) in the stock black pen.
    EXPECT_EQ(c.At(3, 3), Drawn(0));
    EXPECT_TRUE(Ellipse(c.dc, -2000000000, -2000000000, 2000000000, 2000000000));
    // Ellipse and StretchBlt here are only required to succeed.
    EXPECT_TRUE(StretchBlt(c.dc, -2000000000, 0, 2100000000, 8, c.dc, 0, 0, 8, 8, SRCCOPY));
    // Averaging a huge source into a few pixels must not visit all of it.
    for (int mode : {HALFTONE, BLACKONWHITE}) {
        SetStretchBltMode(c.dc, mode);
        EXPECT_TRUE(
            StretchBlt(c.dc, 0, 0, 8, 8, c.dc, -1000000000, -1000000000, 2000000000, 2000000000, SRCCOPY));
    }
    HPEN wide = CreatePen(PS_SOLID, 0x7FFFFFFF, RGB(1, 1, 1));
    SelectObject(c.dc, wide);
    // Neither Ellipse nor StretchBlt moves the current position, so this line starts at (2e9,2e9);
    // a pen 0x7FFFFFFF wide then covers (7,7) on its way to (3,3).
    EXPECT_TRUE(LineTo(c.dc, 3, 3));
    EXPECT_EQ(c.At(7, 7), Drawn(RGB(1, 1, 1)));
    // The stock pen is reselected first, since a selected pen is not deleted until it is
    // deselected.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

TEST(Palettes, NearestIndexAndDefaultPalette) {
    PALETTEENTRY entries[3] = {{0, 0, 0, 0}, {200, 10, 10, 0}, {10, 10, 200, 0}};
    std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    std::memcpy(lp->palPalEntry, entries, sizeof(entries));
    HPALETTE palette = CreatePalette(lp);
    ASSERT_TRUE(palette);
    // RGB(250,0,0) is closest to entry 1 (200,10,10), RGB(0,0,180) to entry 2 (10,10,200), and
    // near-black to entry 0.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(250, 0, 0)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 0, 180)), 2u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(5, 5, 5)), 0u);
    WORD count = 0;
    // GetObject on a palette fills a single WORD with its entry count; the default palette has 20.
    ASSERT_EQ(GetObject(GetStockObject(DEFAULT_PALETTE), sizeof(count), &count), int(sizeof(count)));
    EXPECT_EQ(count, 20);
    EXPECT_TRUE(ResizePalette(palette, 5));
    // A zero count with null entries returns the palette size, now 5; red still matches entry 1
    // after the resize.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 5u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(250, 0, 0)), 1u);
    DeleteObject(palette);
    HPALETTE halftone = CreateHalftonePalette(nullptr);
    ASSERT_EQ(GetPaletteEntries(halftone, 0, 0, nullptr), 256u);
    PALETTEENTRY e{};
    // The halftone palette holds exact white, so the nearest entry to white is white itself.
    GetPaletteEntries(halftone, GetNearestPaletteIndex(halftone, RGB(255, 255, 255)), 1, &e);
    EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), RGB(255, 255, 255));
    DeleteObject(halftone);
}

TEST(SystemColours, ClassicSchemeAndBrushes) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(face, sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    // DeleteObject on a system colour brush reports success, but the brush stays valid.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), OBJ_BRUSH);
    // FillRect takes COLOR_xxx + 1 in place of a brush.
    Canvas c(1, 1);
    RECT r{0, 0, 1, 1};
    EXPECT_TRUE(
        FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1))));
    EXPECT_EQ(c.At(0, 0), Drawn(GetSysColor(COLOR_HIGHLIGHT)));
}

// Pens and brushes describe the caller's whole COLORREF (the skin library
// reads a translucent colour's alpha, and clNone, back from them), while
// drawing uses the low 24 bits: the pixels are those of the plain colour.
TEST(Descriptions, ColoursKeepTheirHighByteWhilePixelsIgnoreIt) {
    // Each value carries a different non-zero high byte over a 24-bit colour.
    const COLORREF rows[] = {0x80336699, 0x1FFFFFFF, 0x01000005, 0x02123456, 0xFF102030};
    for (const COLORREF color : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << color);
        HBRUSH solid = CreateSolidBrush(color);
        HBRUSH hatch = CreateHatchBrush(HS_CROSS, color);
        HPEN pen = CreatePen(PS_SOLID, 3, color);
        const LOGBRUSH extBrush{BS_SOLID, color, 0};
        HPEN extPen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 2, &extBrush, 0, nullptr);
        LOGBRUSH lb{};
        ASSERT_EQ(GetObject(solid, sizeof(lb), &lb), int(sizeof(lb)));
        EXPECT_EQ(lb.lbColor, color);
        ASSERT_EQ(GetObject(hatch, sizeof(lb), &lb), int(sizeof(lb)));
        EXPECT_EQ(lb.lbColor, color);
        LOGPEN lp{};
        ASSERT_EQ(GetObject(pen, sizeof(lp), &lp), int(sizeof(lp)));
        EXPECT_EQ(lp.lopnColor, color);
        EXTLOGPEN elp{};
        ASSERT_GT(GetObject(extPen, sizeof(elp), &elp), 0);
        EXPECT_EQ(elp.elpColor, color);

        // The same drawing with the plain colour gives the same pixels.
        const COLORREF plain = color & 0xFFFFFF;
        HBRUSH plainHatch = CreateHatchBrush(HS_CROSS, plain);
        HPEN plainPen = CreatePen(PS_SOLID, 3, plain);
        // full draws with the objects made from the whole value, low with their 24-bit
        // counterparts; low's first fill uses the window brush, which has no high byte.
        Canvas full(12, 12), low(12, 12);
        for (Canvas* canvas : {&full, &low}) {
            canvas->FillPattern();
            const bool isFull = canvas == &full;
            const RECT r{1, 1, 6, 6};
            FillRect(canvas->dc, &r, isFull ? solid : GetSysColorBrush(COLOR_WINDOW));
            SetBkColor(canvas->dc, isFull ? color : plain);
            SelectObject(canvas->dc, isFull ? hatch : plainHatch);
            SelectObject(canvas->dc, isFull ? pen : plainPen);
            Rectangle(canvas->dc, 4, 4, 11, 11);
            // Reselecting stock objects takes the test's pen and brushes out of the DCs, so the
            // DeleteObject calls below take effect instead of waiting for deselection.
            SelectObject(canvas->dc, GetStockObject(BLACK_PEN));
            SelectObject(canvas->dc, GetStockObject(WHITE_BRUSH));
        }
        // The solid brush drew its low 24 bits with alpha 0.
        EXPECT_EQ(full.At(2, 2), Drawn(plain));
        // Only the square from (4,4), where the rectangle was drawn, is compared; the differing
        // first fills are checked at (2,2) above.
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                EXPECT_EQ(full.At(x, y), low.At(x, y)) << x << "," << y;
        for (HGDIOBJ o : {HGDIOBJ(solid), HGDIOBJ(hatch), HGDIOBJ(pen), HGDIOBJ(extPen), HGDIOBJ(plainHatch),
                          HGDIOBJ(plainPen)})
            DeleteObject(o);
    }
}
