// Diagonal edges, and the menu glyphs and scroll-bar parts of
// DrawFrameControl, as pixel pictures on a 32-bit DIB: every letter is a
// colour drawn with alpha 0, '.' a pixel that must keep its old value.

#include "GdiTestSupport.h"

#include <cstring>
#include <map>

using namespace gdi_test;

namespace {

// Turns a system colour into the pixel that drawing leaves for it, so pictures can name scheme
// colours instead of fixed values.
std::uint32_t Sys(int index) {
    return Drawn(GetSysColor(index));
}

using Legend = std::map<char, std::uint32_t>;

// Built once, on first use, and shared by every picture; a letter missing from it makes at()
// throw, which fails the test instead of matching anything.
const Legend& EdgeLegend() {
    static const Legend legend{
        {'L', Sys(COLOR_3DLIGHT)},        {'D', Sys(COLOR_3DDKSHADOW)}, {'h', Sys(COLOR_BTNHIGHLIGHT)},
        {'s', Sys(COLOR_BTNSHADOW)},      {'F', Sys(COLOR_BTNFACE)},    {'T', Sys(COLOR_BTNTEXT)},
        {'W', Drawn(RGB(255, 255, 255))}, {'B', Drawn(RGB(0, 0, 0))},
    };
    return legend;
}

// Compares the whole canvas with a picture, reporting every wrong pixel.
void ExpectPicture(const Canvas& c, const std::vector<const char*>& picture) {
    // ASSERT rather than EXPECT: with a wrong row count or row width the indexing below would read
    // outside the picture or the canvas.
    ASSERT_EQ(static_cast<int>(picture.size()), c.height);
    for (int y = 0; y < c.height; ++y) {
        ASSERT_EQ(static_cast<int>(std::strlen(picture[y])), c.width) << "row " << y;
        for (int x = 0; x < c.width; ++x) {
            const char key = picture[y][x];
            // '.' expects the fill pattern, so a pixel the call must leave alone is checked as
            // strictly as a drawn one.
            const std::uint32_t expected = key == '.' ? Canvas::Pattern(x, y) : EdgeLegend().at(key);
            EXPECT_EQ(c.At(x, y), expected) << "pixel (" << x << ", " << y << ") should be '" << key << "'";
        }
    }
}

// One case of a picture test: flags go straight to the draw callback, and the picture's first row
// sets the canvas width, so every row must match it, which ExpectPicture asserts.
struct PictureRow {
    const char* name;
    UINT flags; // DrawEdge flags or DrawFrameControl state
    std::vector<const char*> picture;
};

// Draws each row on a fresh canvas of its picture's size and compares.
template <typename Draw>
void ExpectPictures(const std::vector<PictureRow>& rows, Draw draw) {
    for (const PictureRow& row : rows) {
        SCOPED_TRACE(row.name);
        const int width = static_cast<int>(std::strlen(row.picture[0]));
        const int height = static_cast<int>(row.picture.size());
        Canvas c(width, height);
        // Filling with the pattern before each draw makes untouched pixels distinct from any drawn
        // colour, since drawn pixels carry alpha 0 and pattern pixels do not.
        c.FillPattern();
        RECT r{0, 0, width, height};
        // The rectangle is passed by reference so a callback may let the call adjust it; the
        // adjusted value is not checked here.
        ASSERT_TRUE(draw(c.dc, r, row.flags));
        ExpectPicture(c, row.picture);
    }
}

// Adapts DrawFrameControl to the callback shape ExpectPictures wants, fixing the control type and
// passing a row's flags as the state.
auto FrameControlOf(UINT type) {
    return [type](HDC dc, RECT& r, UINT state) { return DrawFrameControl(dc, &r, type, state); };
}

} // namespace

// In 'end bottom-left' on 5x5, the dark line runs from (4,0) to (0,4), the shadow line sits one
// pixel left of it, and the face fills the top-left triangle; the other triangle keeps the
// pattern.
TEST(DiagonalEdges, EachDirectionDrawsItsLineInnerLineAndMiddle) {
    // Raised: outer line L or D, inner line h or s, middle F; bottom-ending diagonals are dark.
    ExpectPictures(
        {
            {"end bottom-left", BF_DIAGONAL_ENDBOTTOMLEFT, {"FFFsD", "FFsD.", "FsD..", "sD...", "D...."}},
            {"end bottom-right", BF_DIAGONAL_ENDBOTTOMRIGHT, {"D....", "sD...", "FsD..", "FFsD.", "FFFsD"}},
            {"end top-right", BF_DIAGONAL_ENDTOPRIGHT, {"....L", "...Lh", "..LhF", ".LhFF", "LhFFF"}},
            {"end top-left", BF_DIAGONAL_ENDTOPLEFT, {"LhFFF", ".LhFF", "..LhF", "...Lh", "....L"}},
        },
        [](HDC dc, RECT& r, UINT flags) { return DrawEdge(dc, &r, EDGE_RAISED, flags | BF_MIDDLE); });
}

TEST(DiagonalEdges, SquareAtTheOriginAdjustAndSingleBorders) {
    // A wide rectangle: the square of its height at the origin corner (bottom left).
    Canvas c(7, 4);
    c.FillPattern();
    RECT r{0, 0, 7, 4};
    // EDGE_SUNKEN has two borders, so BF_ADJUST moves the top down by two and the right side in by
    // two: {0,0,7,4} becomes {0,2,5,4}.
    ASSERT_TRUE(DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_DIAGONAL_ENDTOPRIGHT | BF_ADJUST));
    // Sunken: outer BTNSHADOW, inner 3DDKSHADOW (light colours of a sunken edge).
    const std::uint32_t o = Sys(COLOR_BTNSHADOW);
    const std::uint32_t i = Sys(COLOR_3DDKSHADOW);
    EXPECT_EQ(c.At(0, 3), o);
    EXPECT_EQ(c.At(3, 0), o);
    EXPECT_EQ(c.At(1, 3), i);
    EXPECT_EQ(c.At(3, 1), i);
    for (const POINT& p : c.Changed())
        EXPECT_LT(p.x, 4) << "drawn outside the square at x = " << p.x;
    // Seven pixels: four on the outer diagonal from (0,3) to (3,0) and three on the inner one from
    // (1,3) to (3,1); without BF_MIDDLE the rest of the square is untouched.
    EXPECT_EQ(c.Changed().size(), 7u);
    // Adjusted by the two borders on the sides the end point names.
    EXPECT_EQ(r, (RECT{0, 2, 5, 4}));

    // One border only: no inner line, the middle starts next to the line.
    Canvas one(3, 3);
    one.FillPattern();
    RECT s{0, 0, 3, 3};
    ASSERT_TRUE(DrawEdge(one.dc, &s, BDR_RAISEDOUTER, BF_DIAGONAL_ENDBOTTOMRIGHT | BF_MIDDLE | BF_ADJUST));
    ExpectPicture(one, {"D..", "FD.", "FFD"});
    // One border moves the right and bottom sides in by one: {0,0,3,3} becomes {0,0,2,2}.
    EXPECT_EQ(s, (RECT{0, 0, 2, 2}));
}

// Every picture is the full 8x8 square: the call paints the whole rectangle white and only the
// glyph black.
TEST(MenuGlyphs, BlackGlyphsOnWhite) {
    ExpectPictures(
        {
            {"submenu arrow",
             DFCS_MENUARROW,
             {"WWWWWWWW", "WWWWWWWW", "WWWBWWWW", "WWWBBWWW", "WWWBWWWW", "WWWWWWWW", "WWWWWWWW",
              "WWWWWWWW"}},
            {"right-to-left arrow",
             DFCS_MENUARROWRIGHT,
             {"WWWWWWWW", "WWWWWWWW", "WWWWBWWW", "WWWBBWWW", "WWWWBWWW", "WWWWWWWW", "WWWWWWWW",
              "WWWWWWWW"}},
            {"up arrow",
             DFCS_MENUARROWUP,
             {"WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWBWWWW", "WWBBBWWW", "WWWWWWWW", "WWWWWWWW",
              "WWWWWWWW"}},
            {"down arrow, inactive alike",
             DFCS_MENUARROWDOWN | DFCS_INACTIVE,
             {"WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWBBBWWW", "WWWBWWWW", "WWWWWWWW", "WWWWWWWW",
              "WWWWWWWW"}},
            {"check",
             DFCS_MENUCHECK,
             {"WWWWWWBW", "WWWWWBBW", "BWWWBBBW", "BBWBBBWW", "BBBBBWWW", "WBBBWWWW", "WWBWWWWW",
              "WWWWWWWW"}},
        },
        FrameControlOf(DFC_MENU));
}

TEST(MenuGlyphs, BulletIsACentredDiscAndPopupMenusDrawTheSame) {
    for (UINT type : {DFC_MENU, DFC_POPUPMENU}) {
        Canvas c(16, 16);
        c.FillPattern();
        RECT r{0, 0, 16, 16};
        ASSERT_TRUE(DrawFrameControl(c.dc, &r, type, DFCS_MENUBULLET));
        // 256 changed pixels means the white background covers the whole 16x16 rectangle, not just
        // the disc.
        EXPECT_EQ(c.Changed().size(), 256u);
        // Starts inverted so the first black pixel sets all four sides; the min and max updates
        // then grow it to the bounding box of the black pixels.
        RECT black{16, 16, -1, -1};
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Only pure black and pure white are allowed, so any blended edge pixel fails
                // here.
                ASSERT_TRUE(c.At(x, y) == Drawn(0) || c.At(x, y) == Drawn(0xFFFFFF));
                if (c.At(x, y) == Drawn(0)) {
                    black = RECT{std::min<LONG>(black.left, x), std::min<LONG>(black.top, y),
                                 std::max<LONG>(black.right, x + 1), std::max<LONG>(black.bottom, y + 1)};
                }
            }
        }
        // A 6-pixel disc (3/8 of the square) in the middle.
        EXPECT_EQ(black, (RECT{5, 5, 11, 11}));
        // (5,5) is the bounding box's top-left corner; its staying white shows the disc is rounded
        // and not a 6x6 square.
        EXPECT_EQ(c.At(5, 5), Drawn(0xFFFFFF)); // rounded corners
    }
}

TEST(ScrollParts, ArrowButtonsInTheirStates) {
    const char* raisedTop = "LLLLLLLLLD";
    const char* raisedInner = "LhhhhhhhsD";
    const char* raisedFace = "LhFFFFFFsD";
    const char* raisedBottomInner = "LssssssssD";
    const char* raisedBottom = "DDDDDDDDDD";
    const char* flatEdge = "ssssssssss";
    const char* flatFace = "sFFFFFFFFs";
    // Pushed moves the arrow one pixel right and down: the combo-box down arrow takes rows 4 and 5
    // starting at x 3, the pushed one rows 5 and 6 starting at x 4. Inactive draws the arrow in
    // shadow over a highlight copy one pixel down and right: the shadow row at y 5 spans x 3 to 5,
    // its highlight copy shows at y 6, x 4 to 6.
    ExpectPictures(
        {
            {"up",
             DFCS_SCROLLUP,
             {raisedTop, raisedInner, raisedFace, raisedFace, "LhFFTFFFsD", "LhFTTTFFsD", raisedFace,
              raisedFace, raisedBottomInner, raisedBottom}},
            {"right",
             DFCS_SCROLLRIGHT,
             {raisedTop, raisedInner, raisedFace, "LhFFTFFFsD", "LhFFTTFFsD", "LhFFTFFFsD", raisedFace,
              raisedFace, raisedBottomInner, raisedBottom}},
            {"inactive up: embossed",
             DFCS_SCROLLUP | DFCS_INACTIVE,
             {raisedTop, raisedInner, raisedFace, raisedFace, "LhFFsFFFsD", "LhFsssFFsD", "LhFFhhhFsD",
              raisedFace, raisedBottomInner, raisedBottom}},
            {"pushed down: flat frame, arrow one pixel down and right",
             DFCS_SCROLLDOWN | DFCS_PUSHED,
             {flatEdge, flatFace, flatFace, flatFace, flatFace, "sFFFTTTFFs", "sFFFFTFFFs", flatFace,
              flatFace, flatEdge}},
            {"flat left",
             DFCS_SCROLLLEFT | DFCS_FLAT,
             {flatEdge, flatFace, flatFace, "sFFFFTFFFs", "sFFFTTFFFs", "sFFFFTFFFs", flatFace, flatFace,
              flatFace, flatEdge}},
            {"combo box: a down arrow",
             DFCS_SCROLLCOMBOBOX,
             {raisedTop, raisedInner, raisedFace, raisedFace, "LhFTTTFFsD", "LhFFTFFFsD", raisedFace,
              raisedFace, raisedBottomInner, raisedBottom}},
        },
        FrameControlOf(DFC_SCROLL));
}

// On the 8x6 picture the ridges stay inside the 6x6 square at the grip's corner, x 2 to 7 for
// lower right and x 0 to 5 for lower left; elsewhere only face is drawn.
TEST(ScrollParts, SizeGripsRidgeTheirCorner) {
    // The face fills the rectangle; ridges cross the square of its height.
    ExpectPictures(
        {
            {"lower right",
             DFCS_SCROLLSIZEGRIP,
             {"FFFFFFFs", "FFFFFFsF", "FFFFFsFh", "FFFFsFhs", "FFFsFhss", "FFsFhssF"}},
            {"lower left",
             DFCS_SCROLLSIZEGRIPRIGHT,
             {"sFFFFFFF", "FsFFFFFF", "hFsFFFFF", "shFsFFFF", "sshFsFFF", "FsshFsFF"}},
        },
        FrameControlOf(DFC_SCROLL));
}

// Each row is a type with a state it does not know, or a type it does not know at all; the call
// must fail with ERROR_INVALID_PARAMETER and leave every pixel as it was.
TEST(FrameControls, UnknownPartsFailWithoutDrawing) {
    struct Row {
        UINT type;
        UINT state;
    } rows[] = {{DFC_MENU, 3}, {DFC_POPUPMENU, 0x20}, {DFC_SCROLL, 4}, {DFC_SCROLL, 0x20}, {9, 0}};
    for (const Row& row : rows) {
        // Labels the row by type times 1000 plus state, so a failure names which pair was at
        // fault.
        SCOPED_TRACE(row.type * 1000 + row.state);
        Canvas c(8, 8);
        c.FillPattern();
        RECT r{0, 0, 8, 8};
        // Cleared first so the check below proves this call set the error.
        SetLastError(0);
        EXPECT_FALSE(DrawFrameControl(c.dc, &r, row.type, row.state));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_TRUE(c.Changed().empty());
    }
}

TEST(FrameControls, HugeRectanglesCostOnlyTheirVisiblePart) {
    // Each of these once walked every pixel or line of the rectangle.
    Canvas c(8, 8);
    // 2^29 on each side gives a width of 2^30, which still fits a 32-bit LONG.
    const LONG huge = 1 << 29;
    struct Row {
        UINT type;
        UINT state;
    } rows[] = {{DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
                {DFC_SCROLL, DFCS_SCROLLUP},
                {DFC_MENU, DFCS_MENUARROW},
                {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED}};
    for (const Row& row : rows) {
        c.FillPattern();
        RECT r{-huge, -huge, huge, huge};
        EXPECT_TRUE(DrawFrameControl(c.dc, &r, row.type, row.state));
        // The rectangle covers the whole 8x8 canvas, so each call must finish and change all 64
        // visible pixels.
        EXPECT_EQ(c.Changed().size(), 64u);
    }
    c.FillPattern();
    RECT r{-huge, -huge, huge, huge};
    EXPECT_TRUE(DrawEdge(c.dc, &r, EDGE_RAISED, BF_DIAGONAL_ENDTOPRIGHT | BF_MIDDLE));
    // A diagonal edge covers only part of the canvas, so the check is only that something was
    // drawn.
    EXPECT_FALSE(c.Changed().empty());
}
