// Lines, pens, brushes and filled shapes with GDI's pixel rules.

#include "GdiTestSupport.h"

#include <cstdlib>
#include <functional>

using namespace gdi_test;

TEST(Lines, LastPixelIsLeftOutInEveryDirection) {
    // Start and end points cover horizontal, vertical and diagonal lines in both directions, plus
    // a shallow slope and a steep slope.
    struct Row {
        int x0, y0, x1, y1;
    } rows[] = {{2, 5, 12, 5},  {12, 5, 2, 5},  {5, 2, 5, 12}, {5, 12, 5, 2}, {2, 2, 12, 12},
                {12, 12, 2, 2}, {2, 12, 12, 2}, {1, 3, 13, 8}, {13, 8, 1, 3}, {3, 1, 8, 13}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x0 << "," << row.y0 << " -> " << row.x1 << "," << row.y1);
        Canvas c(15, 15);
        c.FillPattern();
        MoveToEx(c.dc, row.x0, row.y0, nullptr);
        ASSERT_TRUE(LineTo(c.dc, row.x1, row.y1));
        const auto changed = c.Changed();
        // A line that leaves out its last pixel draws one pixel per step along the major axis. For
        // (1, 3) to (13, 8) that is 12 pixels.
        const int steps = std::max(std::abs(row.x1 - row.x0), std::abs(row.y1 - row.y0));
        ASSERT_EQ(static_cast<int>(changed.size()), steps);
        EXPECT_EQ(c.At(row.x0, row.y0), Drawn(0)) << "first pixel drawn";
        EXPECT_EQ(c.At(row.x1, row.y1), Canvas::Pattern(row.x1, row.y1)) << "last pixel left out";
        // One pixel per step along the major axis, each within half a pixel of the line.
        for (const POINT& p : changed) {
            EXPECT_EQ(c.At(p.x, p.y), Drawn(0));
            // t places the pixel along the major axis. ex and ey give the exact point on the line
            // at that step.
            const double t = std::abs(row.x1 - row.x0) >= std::abs(row.y1 - row.y0)
                                 ? double(p.x - row.x0) / (row.x1 - row.x0)
                                 : double(p.y - row.y0) / (row.y1 - row.y0);
            const double ex = row.x0 + t * (row.x1 - row.x0);
            const double ey = row.y0 + t * (row.y1 - row.y0);
            EXPECT_LE(std::abs(ex - p.x), 0.5);
            EXPECT_LE(std::abs(ey - p.y), 0.5);
        }
        POINT position{};
        // The current position moves to the end point even though that pixel was not drawn.
        GetCurrentPositionEx(c.dc, &position);
        EXPECT_EQ(position.x, row.x1);
        EXPECT_EQ(position.y, row.y1);
    }
}

TEST(Lines, EveryRop2CombinesPenAndDestination) {
    const std::uint32_t pen = Drawn(RGB(0xF0, 0x3C, 0x0F));
    const std::uint32_t dst = 0xA5C3965A;
    // The truth table of ROP2 code r: bit (P * 2 + D) of r - 1, per bit.
    auto model = [&](int rop2) {
        std::uint32_t out = 0;
        for (int bit = 0; bit < 32; ++bit) {
            const int p = (pen >> bit) & 1;
            const int d = (dst >> bit) & 1;
            out |= std::uint32_t(((rop2 - 1) >> (p * 2 + d)) & 1) << bit;
        }
        return out;
    };
    // R2_BLACK to R2_WHITE runs through all sixteen ROP2 codes in order.
    for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
        Canvas c(3, 1);
        c.Fill(dst);
        HPEN p = CreatePen(PS_SOLID, 1, RGB(0xF0, 0x3C, 0x0F));
        HGDIOBJ old = SelectObject(c.dc, p);
        // Each canvas is new, so the mode being replaced is always the default R2_COPYPEN.
        EXPECT_EQ(SetROP2(c.dc, rop2), R2_COPYPEN);
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 2, 0);
        EXPECT_EQ(c.At(0, 0), model(rop2)) << "ROP2 " << rop2;
        // The line stops before x = 2, so that pixel keeps the destination value under every code.
        EXPECT_EQ(c.At(2, 0), dst);
        SelectObject(c.dc, old);
        DeleteObject(p);
    }
}

TEST(Lines, DashesContinueAlongAPolylineAndGapsFollowTheBackgroundMode) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
        Canvas c(64, 1);
        c.FillPattern();
        HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
        SelectObject(c.dc, pen);
        SetBkMode(c.dc, mode);
        SetBkColor(c.dc, RGB(0, 0, 255));
        // The second segment starts where the first ends, so the dash pattern must carry across
        // the joint.
        const POINT points[3] = {{0, 0}, {10, 0}, {40, 0}};
        ASSERT_TRUE(Polyline(c.dc, points, 3));
        // Dashes of 18 pixels and gaps of 6, measured along the whole path.
        for (int x = 0; x < 40; ++x) {
            // The pattern does not restart at x = 10. For example, x 18..23 is a gap even though
            // the second segment starts at 10.
            const bool dash = (x % 24) < 18;
            const std::uint32_t expected =
                dash ? Drawn(RGB(255, 0, 0))
                     : (mode == OPAQUE ? Drawn(RGB(0, 0, 255)) : Canvas::Pattern(x, 0));
            EXPECT_EQ(c.At(x, 0), expected) << "x " << x << " mode " << mode;
        }
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(Lines, WidePensAreCentredWithRoundEnds) {
    Canvas c(30, 20);
    c.FillPattern();
    HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 128, 0));
    SelectObject(c.dc, pen);
    MoveToEx(c.dc, 5, 10, nullptr);
    LineTo(c.dc, 25, 10);
    // A 5-wide pen centred on y = 10 covers rows 8..12. The round ends reach two pixels past each
    // end point, giving x 3..27.
    const RECT box = c.ChangedBox();
    EXPECT_EQ(box.top, 8);
    EXPECT_EQ(box.bottom, 13);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.right, 28);
    // Round ends: the corners of the end square stay untouched.
    EXPECT_EQ(c.At(3, 8), Canvas::Pattern(3, 8));
    EXPECT_EQ(c.At(3, 10), Drawn(RGB(0, 128, 0)));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(Shapes, ExtentsExcludeRightAndBottom) {
    struct Row {
        const char* name;
        // The draw callback makes the shape, nullPen selects NULL_PEN first, and the expected box
        // is the bounding box of the pixels that change.
        std::function<BOOL(HDC)> draw;
        bool nullPen;
        RECT expected;
    } rows[] = {
        {"Rectangle", [](HDC dc) { return Rectangle(dc, 2, 3, 12, 9); }, false, {2, 3, 12, 9}},
        {"Rectangle without pen", [](HDC dc) { return Rectangle(dc, 2, 3, 12, 9); }, true, {2, 3, 11, 8}},
        {"Rectangle from the other corner",
         [](HDC dc) { return Rectangle(dc, 12, 9, 2, 3); },
         false,
         {2, 3, 12, 9}},
        {"Ellipse", [](HDC dc) { return Ellipse(dc, 1, 2, 15, 12); }, false, {1, 2, 15, 12}},
        {"Ellipse without pen", [](HDC dc) { return Ellipse(dc, 1, 2, 15, 12); }, true, {1, 2, 14, 11}},
        {"RoundRect", [](HDC dc) { return RoundRect(dc, 1, 1, 14, 10, 6, 6); }, false, {1, 1, 14, 10}},
        {"Polygon",
         [](HDC dc) {
             const POINT p[3] = {{2, 2}, {12, 2}, {2, 10}};
             return Polygon(dc, p, 3);
         },
         false,
         {2, 2, 13, 11}},
        {"Polygon without pen",
         [](HDC dc) {
             const POINT p[4] = {{2, 2}, {12, 2}, {12, 10}, {2, 10}};
             return Polygon(dc, p, 4);
         },
         true,
         {2, 2, 12, 10}},
    };
    for (const Row& row : rows) {
        Canvas c(16, 16);
        c.FillPattern();
        if (row.nullPen)
            SelectObject(c.dc, GetStockObject(NULL_PEN));
        ASSERT_TRUE(row.draw(c.dc)) << row.name;
        // With a pen, a shape covers its full rectangle. The fill alone stops one pixel short on
        // the right and bottom. A polygon outline reaches its vertices (12, 2) and (2, 10), so its
        // box ends at 13 and 11.
        EXPECT_EQ(c.ChangedBox(), row.expected) << row.name;
        // Everything drawn is black outline or white fill with alpha 0.
        for (const POINT& p : c.Changed()) {
            const std::uint32_t v = c.At(p.x, p.y);
            // 0x00000000 and 0x00FFFFFF are the outline and fill values when no pen or brush has
            // been selected on the canvas.
            EXPECT_TRUE(v == 0x00000000u || v == 0x00FFFFFFu) << row.name << " at " << p.x << "," << p.y;
        }
    }
}

TEST(Shapes, EllipseIsSymmetricWithOutlineAroundFill) {
    Canvas c(21, 15);
    c.FillPattern();
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
    SelectObject(c.dc, brush);
    ASSERT_TRUE(Ellipse(c.dc, 0, 0, 21, 15));
    // 0 untouched, 1 outline, 2 fill.
    auto kind = [&](int x, int y) {
        const std::uint32_t v = c.At(x, y);
        return v == Drawn(0) ? 1 : (v == Drawn(RGB(0, 0, 200)) ? 2 : (v == Canvas::Pattern(x, y) ? 0 : -1));
    };
    int outline = 0;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 21; ++x) {
            ASSERT_NE(kind(x, y), -1) << x << "," << y;
            // In a 21x15 box, x mirrors to 20 - x and y mirrors to 14 - y.
            EXPECT_EQ(kind(x, y), kind(20 - x, y)) << x << "," << y;
            EXPECT_EQ(kind(x, y), kind(x, 14 - y)) << x << "," << y;
            if (c.At(x, y) == Drawn(0)) {
                ++outline;
                continue;
            }
            if (c.At(x, y) == Drawn(RGB(0, 0, 200))) {
                // A fill pixel never touches the outside.
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const std::uint32_t n = c.At(x + dx, y + dy);
                    EXPECT_TRUE(n == Drawn(0) || n == Drawn(RGB(0, 0, 200)));
                }
            }
        }
    }
    // The outline touches the box at the middle of the top edge and the middle of the left edge,
    // while the box corner stays outside.
    EXPECT_EQ(c.At(10, 0), Drawn(0));
    EXPECT_EQ(c.At(0, 7), Drawn(0));
    EXPECT_EQ(c.At(10, 7), Drawn(RGB(0, 0, 200)));
    EXPECT_EQ(c.At(0, 0), Canvas::Pattern(0, 0));
    EXPECT_GT(outline, 40);
    // The stock white brush is put back so the new brush is not selected when it is deleted.
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(Shapes, WidePenIsCentredOrInsideTheFrame) {
    struct Row {
        int style;
        RECT expected;
    } rows[] = {{PS_SOLID, {9, 9, 21, 21}}, {PS_INSIDEFRAME, {10, 10, 20, 20}}};
    // The outline of the 10..20 rectangle lies on x and y of 10 and 19. A centred 3-wide pen
    // covers 9..11 and 18..20, giving a box of 9..21. PS_INSIDEFRAME moves the pen inside, giving
    // 10..20.
    for (const Row& row : rows) {
        Canvas c(30, 30);
        c.FillPattern();
        HPEN pen = CreatePen(row.style, 3, RGB(200, 0, 0));
        SelectObject(c.dc, pen);
        // With NULL_BRUSH the interior is not filled, so it must keep its pattern.
        SelectObject(c.dc, GetStockObject(NULL_BRUSH));
        ASSERT_TRUE(Rectangle(c.dc, 10, 10, 20, 20));
        EXPECT_EQ(c.ChangedBox(), row.expected) << row.style;
        // Three pixels of pen on each side, the inside untouched.
        const LONG inner = row.expected.left + 3;
        EXPECT_EQ(c.At(inner, inner), Canvas::Pattern(inner, inner));
        EXPECT_EQ(c.At(inner - 1, 15), Drawn(RGB(200, 0, 0)));
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(Shapes, PolygonFillModes) {
    const POINT star[5] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(22, 22);
        c.FillPattern();
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(c.dc, mode);
        ASSERT_TRUE(Polygon(c.dc, star, 5));
        // The black brush writes 0. The centre pentagon is filled only under WINDING, while the
        // top point is filled under both modes.
        EXPECT_EQ(c.At(10, 11) == 0u, mode == WINDING);
        EXPECT_EQ(c.At(10, 3), 0u);
    }
}

TEST(Brushes, EachHatchPatternPaintsItsLines) {
    struct Row {
        int style;
        // line(x, y) gets coordinates within the 8x8 hatch tile.
        std::function<bool(int x, int y)> line;
    } rows[] = {
        {HS_HORIZONTAL, [](int, int y) { return y == 3; }},
        {HS_VERTICAL, [](int x, int) { return x == 4; }},
        {HS_FDIAGONAL, [](int x, int y) { return x == y; }},
        {HS_BDIAGONAL, [](int x, int y) { return x + y == 7; }},
        {HS_CROSS, [](int x, int y) { return x == 4 || y == 3; }},
        {HS_DIAGCROSS, [](int x, int y) { return x == y || x + y == 7; }},
    };
    for (const Row& row : rows) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            Canvas c(16, 16);
            c.FillPattern();
            HBRUSH brush = CreateHatchBrush(row.style, RGB(255, 0, 0));
            SetBkMode(c.dc, mode);
            SetBkColor(c.dc, RGB(0, 255, 0));
            RECT r{0, 0, 16, 16};
            ASSERT_TRUE(FillRect(c.dc, &r, brush));
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    // The hatch repeats every 8 pixels from brush origin 0, so the position is
                    // taken modulo 8.
                    const bool line = row.line(x % 8, y % 8);
                    const std::uint32_t expected =
                        line ? Drawn(RGB(255, 0, 0))
                             : (mode == OPAQUE ? Drawn(RGB(0, 255, 0)) : Canvas::Pattern(x, y));
                    EXPECT_EQ(c.At(x, y), expected)
                        << "style " << row.style << " mode " << mode << " at " << x << "," << y;
                }
            }
            DeleteObject(brush);
        }
    }
}

TEST(Brushes, PatternBrushFollowsTheBrushOrigin) {
    Canvas pattern(2, 2);
    pattern.At(0, 0) = 0xFF0000FF; // alpha is dropped: brush pixels carry 0
    pattern.At(1, 0) = 0x00000002;
    pattern.At(0, 1) = 0x00000003;
    pattern.At(1, 1) = 0x00000004;
    HBRUSH brush = CreatePatternBrush(pattern.bitmap);
    Canvas c(4, 2);
    // With brush origin (1, 0), pattern pixel (0, 0) lands at device x = 1. So device (0, 0) gets
    // pattern (1, 0), which is 2, and device (2, 1) gets pattern (1, 1), which is 4.
    SetBrushOrgEx(c.dc, 1, 0, nullptr);
    RECT r{0, 0, 4, 2};
    ASSERT_TRUE(FillRect(c.dc, &r, brush));
    EXPECT_EQ(c.At(1, 0), 0x000000FFu);
    EXPECT_EQ(c.At(0, 0), 0x00000002u);
    EXPECT_EQ(c.At(2, 1), 0x00000004u);
    DeleteObject(brush);
}

TEST(AlphaRule, DrawnPixelsGetAlphaZeroAndOthersKeepAllBytes) {
    struct Row {
        const char* name;
        std::function<void(HDC)> draw;
    } rows[] = {
        {"FillRect",
         [](HDC dc) {
             RECT r{2, 2, 7, 5};
             HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
             FillRect(dc, &r, b);
             DeleteObject(b);
         }},
        {"Ellipse", [](HDC dc) { Ellipse(dc, 1, 1, 9, 8); }},
        {"LineTo",
         [](HDC dc) {
             MoveToEx(dc, 0, 7, nullptr);
             LineTo(dc, 9, 1);
         }},
        {"RoundRect", [](HDC dc) { RoundRect(dc, 0, 0, 10, 8, 4, 4); }},
        {"SetPixel", [](HDC dc) { SetPixel(dc, 4, 4, RGB(1, 2, 3)); }},
        {"FrameRect",
         [](HDC dc) {
             RECT r{1, 1, 8, 7};
             FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
         }},
    };
    for (const Row& row : rows) {
        Canvas c(10, 8);
        c.FillPattern();
        row.draw(c.dc);
        const auto changed = c.Changed();
        EXPECT_FALSE(changed.empty()) << row.name;
        // Every changed pixel must have its top byte cleared, whatever colour was drawn.
        for (const POINT& p : changed)
            EXPECT_EQ(c.At(p.x, p.y) >> 24, 0u) << row.name << " at " << p.x << "," << p.y;
    }
}
