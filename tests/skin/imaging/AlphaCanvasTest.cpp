// The alpha canvas helpers: gradients with translucent ends over what a
// canvas shows, opaque gradients on premultiplied buffers, and greying
// bitmaps in place.

#include "skin/imaging/AlphaCanvas.h"

#include "AlphaDrawTestSupport.h"
#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphUtil.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

using namespace skin;
using namespace skin::alphatest;

namespace {

// A class-library canvas over a DC for a scope.
struct TCanvasOn {
    // The canvas borrows the DC only for this object's lifetime. The handle is cleared before the
    // canvas is destroyed, and the DC stays with the surface that made it.
    explicit TCanvasOn(win::HDC dc) { Canvas.SetHandle(dc); }
    ~TCanvasOn() { Canvas.SetHandle(nullptr); }
    TCanvasOn(const TCanvasOn&) = delete;
    TCanvasOn& operator=(const TCanvasOn&) = delete;
    vcl::TCanvas Canvas;
};

// GDI's gradient of the two colours over w x h (alpha 0 everywhere).
TPixels PlainGradient(int w, int h, vcl::TColor a, vcl::TColor b, bool horizontal) {
    // A plain DIB is not alpha-managed, so this gives GDI's own gradient colours. These are the
    // reference for the colour bytes in the tests below.
    TPlainDib dib(w, h);
    TCanvasOn on(dib.DC());
    vcl::GradientFillCanvas(&on.Canvas, a, b, vcl::Rect(0, 0, w, h),
                            horizontal ? vcl::gdHorizontal : vcl::gdVertical);
    return dib.Pixels();
}

TEST(AlphaCanvasTest, NoColourDrawsNothingAndDefaultTakesTheOtherEnd) {
    TAlphaBuffer buffer(6, 3);
    buffer.SetPixels(Backdrop(6, 3));
    const TPixels before = buffer.Pixels();
    TCanvasOn on(buffer.DC());
    // Both ends set to clNone, and then a rectangle of zero width, must each leave the backdrop
    // byte for byte as it was.
    FillGradientAlpha(&on.Canvas, vcl::Rect(0, 0, 6, 3), vcl::clNone, vcl::clNone, true);
    FillGradientAlpha(&on.Canvas, vcl::Rect(0, 0, 0, 3), vcl::clRed, vcl::clBlue, true);
    EXPECT_EQ(buffer.Pixels(), before);

    // A clDefault end takes the other end's colour. A red to red fill is opaque, so columns 1 to 4
    // become 0xFFFF0000 and every other column keeps its backdrop pixel.
    FillGradientAlpha(&on.Canvas, vcl::Rect(1, 0, 5, 3), vcl::clDefault, vcl::clRed, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(buffer.At(x, y), x >= 1 && x < 5 ? 0xFFFF0000u : before[std::size_t(y) * 6 + x]);
}

TEST(AlphaCanvasTest, ATranslucentColourBlendsOverWhatIsThere) {
    TAlphaBuffer buffer(4, 3);
    buffer.SetPixels(Backdrop(4, 3));
    const TPixels before = buffer.Pixels();
    TCanvasOn on(buffer.DC());
    FillGradientAlpha(&on.Canvas, vcl::Rect(0, 0, 4, 3), vcl::TColorOf(0x80FF0000), vcl::TColorOf(0x80FF0000),
                      true);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(buffer.Pixels()[i],
                  pixel::DrawPixelBgra32(before[i], 0x80000080u, 255, pixel::TSourceAlpha::saPremultiplied));
}

struct TRampRow {
    const char* Name;
    bool Horizontal;
    int W, H;
    vcl::TColor Start, End;
};

void PrintTo(const TRampRow& row, std::ostream* os) {
    *os << row.Name;
}

const TRampRow RampRows[] = {
    {"fade out left to right", true, 7, 2, vcl::clRed, vcl::TColorOf(0x1FFFFFFF)},
    {"fade in top to bottom", false, 3, 6, vcl::TColorOf(0x40008000), vcl::TColorOf(0xC0800000)},
    {"one row vertical", false, 5, 1, vcl::clBlue, vcl::TColorOf(0x10FFFFFF)},
};

class TTranslucentGradient : public testing::TestWithParam<TRampRow> {};

// Position i of n + 1 from a to b, as the ramp divides.
int Ramp(int a, int b, int i, int n) {
    // A single row in a vertical ramp has n = 0. Returning a here avoids dividing by zero.
    if (n == 0)
        return a;
    // The integer division rounds toward whichever end is smaller. For example, a = 64, b = 192, n
    // = 5, i = 2 gives 64 + 128 × 2 / 5 = 115.
    return b < a ? b + (a - b) * (n - i) / n : a + (b - a) * i / n;
}

TEST_P(TTranslucentGradient, RampsAlphaFromEndToEnd) {
    const TRampRow& row = GetParam();
    TAlphaBuffer buffer(row.W, row.H);
    buffer.SetPixels(Backdrop(row.W, row.H));
    const TPixels before = buffer.Pixels();
    {
        TCanvasOn on(buffer.DC());
        FillGradientAlpha(&on.Canvas, vcl::Rect(0, 0, row.W, row.H), row.Start, row.End, row.Horizontal);
    }
    const TPixels colours = PlainGradient(row.W, row.H, row.Start, row.End, row.Horizontal);
    const int a = ColorAlpha(row.Start);
    const int b = ColorAlpha(row.End);
    for (int y = 0; y < row.H; ++y)
        for (int x = 0; x < row.W; ++x) {
            const int i = row.Horizontal ? x : y;
            const int n = row.Horizontal ? row.W - 1 : row.H - 1;
            const std::size_t at = std::size_t(y) * row.W + x;
            // The colour bytes come from GDI's plain gradient and the alpha from the ramp. The
            // result is drawn as a straight, not premultiplied, source over the backdrop.
            const std::uint32_t source =
                (colours[at] & 0x00FFFFFFu) | static_cast<std::uint32_t>(Ramp(a, b, i, n)) << 24;
            EXPECT_EQ(buffer.At(x, y),
                      pixel::DrawPixelBgra32(before[at], source, 255, pixel::TSourceAlpha::saStraight))
                << x << "," << y;
        }
    // The ends carry the ends' alphas.
    EXPECT_EQ(Ramp(a, b, 0, row.Horizontal ? row.W - 1 : row.H - 1), a);
}

INSTANTIATE_TEST_SUITE_P(Rows, TTranslucentGradient, testing::ValuesIn(RampRows),
                         testsupport::RowName<TRampRow>);

TEST(AlphaCanvasTest, OpaqueGradientsAreOpaqueOnBuffersAndGdisElsewhere) {
    // On a buffer GDI draws the inverted gradient between two inversions.
    const TPixels colours = PlainGradient(8, 3, vcl::clRed, vcl::clBlue, true);
    // Both colours are the 24-bit complements of red and blue. The gradient between them,
    // complemented again and made opaque, is what the double inversion must leave on the buffer.
    const TPixels inverted = PlainGradient(8, 3, vcl::TColorOf(0x00FFFF00), vcl::TColorOf(0x0000FFFF), true);
    TAlphaBuffer buffer(8, 3);
    buffer.SetPixels(Backdrop(8, 3));
    {
        TCanvasOn on(buffer.DC());
        FillGradientAlpha(&on.Canvas, vcl::Rect(0, 0, 8, 3), vcl::clRed, vcl::clBlue, true);
    }
    TPixels opaque = inverted;
    for (std::uint32_t& p : opaque)
        p = ~p | 0xFF000000u;
    EXPECT_EQ(buffer.Pixels(), opaque);

    TPlainDib plain(8, 3);
    {
        TCanvasOn on(plain.DC());
        FillGradientAlpha(&on.Canvas, vcl::Rect(0, 0, 8, 3), vcl::clRed, vcl::clBlue, true);
    }
    // On a DIB that is not alpha-managed, the result must be exactly GDI's gradient, with its
    // alpha bytes as GDI leaves them.
    EXPECT_EQ(plain.Pixels(), colours);
}

TEST(AlphaCanvasTest, GreyingKeepsAlphaAndWidensSmallFormats) {
    vcl::TBitmap wide;
    wide.SetPixelFormat(vcl::pf32bit);
    wide.SetSize(2, 1);
    auto* p = static_cast<std::uint32_t*>(wide.ScanLine(0));
    p[0] = 0x80FF0000u;
    p[1] = 0x10204060u;
    EXPECT_EQ(GrayBitmap(&wide, false), 0);
    const std::uint32_t g0 = pixel::GreyOfRgb(0xFF, 0, 0);
    const std::uint32_t g1 = pixel::GreyOfRgb(0x20, 0x40, 0x60);
    // In 32-bit format the alpha byte (0x80, then 0x10) is kept. All three colour bytes become the
    // grey of the old RGB.
    EXPECT_EQ(p[0], 0x80000000u | g0 << 16 | g0 << 8 | g0);
    EXPECT_EQ(p[1], 0x10000000u | g1 << 16 | g1 << 8 | g1);

    vcl::TBitmap small;
    small.SetPixelFormat(vcl::pf16bit);
    small.SetSize(1, 1);
    *static_cast<std::uint16_t*>(small.ScanLine(0)) = 0x7C00; // red in 5-5-5
    EXPECT_EQ(GrayBitmap(&small, true), 0);
    // Passing true allows the 16-bit bitmap to be widened, and it comes back as 24-bit with three
    // grey bytes per pixel.
    EXPECT_EQ(small.PixelFormat(), vcl::pf24bit);
    const auto* q = static_cast<const std::uint8_t*>(small.ScanLine(0));
    EXPECT_EQ(q[0], g0);
    EXPECT_EQ(q[1], g0);
    EXPECT_EQ(q[2], g0);
    // A null bitmap returns 0, the same result as a successful greying.
    EXPECT_EQ(GrayBitmap(nullptr, true), 0);
}

} // namespace
