// Painting of the graphic control base, with the GDI alpha hooks installed
// (the imaging unit installs them), checked pixel by pixel on premultiplied
// 32-bit buffers.

#include "FrameworkTestSupport.h"
#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/imaging/GdiAlphaHooks.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/PngPixelStore.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

using namespace skin;
using frameworktest::TRdProbeGraphic;

namespace {

// These are opaque colours as premultiplied ARGB. They are compared as eight-digit hex, so a
// failed check prints the pixel.
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Red = 0xFFFF0000u; // clRed as premultiplied ARGB
constexpr std::uint32_t Blue = 0xFF0000FFu;

// A premultiplied 32-bit image with a DC: the off-screen surface a window
// paints its controls into.
class TSurface {
public:
    // Each pixel is written through its scanline after the image is marked premultiplied. A fill
    // of 0 therefore gives a fully transparent surface.
    TSurface(int width, int height, std::uint32_t fill)
        : FImage(TPngImage::CreateBlank(COLOR_RGBALPHA, 8, width, height, true, false, true)) {
        FImage->AlphaMode = pamPremultiplied;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Row(y)[x] = fill;
    }
    // The surface owns its image and frees it. Copying is deleted so that no two surfaces free the
    // same image.
    ~TSurface() { FImage->Free(); }
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    // Drawing through this DC writes into the same pixel rows that At reads.
    [[nodiscard]] win::HDC DC() const { return FImage->Canvas()->Handle(); }
    [[nodiscard]] std::uint32_t At(int x, int y) const { return Row(y)[x]; }

private:
    // Callers keep x within the width and y within the height.
    [[nodiscard]] std::uint32_t* Row(int y) const { return static_cast<std::uint32_t*>(FImage->Scanline(y)); }
    TPngImage* FImage;
};

// Red on its left half, nothing on its right: an edge for a blur to soften.
class THalfRed : public TRdProbeGraphic {
public:
    using TRdProbeGraphic::TRdProbeGraphic;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(vcl::clRed);
        // On a control 20 pixels wide this covers columns 0 to 9. Columns 10 to 19 stay untouched.
        Canvas()->FillRect(vcl::Rect(0, 0, Width() / 2, Height()));
    }
};

std::string Hex(std::uint32_t v) {
    char text[12];
    // Eight digits and the terminator fit the 12-byte buffer.
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

} // namespace

TEST(RdGraphicControlPaint, TheAlphaHooksAreInstalled) {
    // A non-empty saved FillRect and BitBlt show that the imaging unit's hooks replaced them. The
    // alpha drawing below depends on those hooks.
    EXPECT_TRUE(static_cast<bool>(GdiAlphaSaved().FillRect));
    EXPECT_TRUE(static_cast<bool>(GdiAlphaSaved().BitBlt));
}

TEST(RdGraphicControlPaint, OpacityComposesTheControlOverTheTarget) {
    TSurface target(60, 40, White);
    TRdProbeGraphic control(nullptr);
    control.SetBounds(0, 0, 20, 10);
    control.Fill = vcl::clRed;
    control.AllSkin()->SetDrawAlpha(128);
    // A 20 x 10 control drawn at (5, 5) covers x 5 to 24 and y 5 to 14. Both corners take red over
    // white at alpha 128, worked out with the same pixel routine, while x 25 and x 4 stay white.
    control.DrawTo(target.DC(), 5, 5);
    const std::uint32_t expected =
        pixel::DrawPixelBgra32(White, Red, 128, pixel::TSourceAlpha::saPremultiplied);
    EXPECT_EQ(Hex(target.At(5, 5)), Hex(expected));
    EXPECT_EQ(Hex(target.At(24, 14)), Hex(expected));
    EXPECT_EQ(Hex(target.At(25, 5)), Hex(White)) << "nothing outside the control";
    EXPECT_EQ(Hex(target.At(4, 5)), Hex(White));
    // Drawing with alpha leaves a draw buffer behind, stamped with a nonzero value.
    ASSERT_NE(control.AllSkin()->DrawBuffer(), nullptr);
    EXPECT_NE(control.AllSkin()->DrawBufferTk(), 0u);
}

TEST(RdGraphicControlPaint, AStampedBufferIsRecomposedWithoutPainting) {
    TSurface first(40, 20, White), second(40, 20, White);
    TRdProbeGraphic control(nullptr);
    control.SetBounds(0, 0, 20, 10);
    control.Fill = vcl::clBlue;
    control.AllSkin()->SetDrawAlpha(200);
    control.DrawTo(first.DC(), 0, 0);
    control.AllSkin()->SetDrawAlpha(100);
    control.AllSkin()->SetDrawBufferTk(1); // the skin change invalidated it; keep the cache
    // The nonzero stamp lets this draw reuse the buffered blue. It is recomposed at alpha 100 with
    // no second Paint, so PaintCount stays 1.
    control.DrawTo(second.DC(), 0, 0);
    EXPECT_EQ(control.PaintCount, 1);
    EXPECT_EQ(Hex(second.At(3, 3)),
              Hex(pixel::DrawPixelBgra32(White, Blue, 100, pixel::TSourceAlpha::saPremultiplied)));
}

TEST(RdGraphicControlPaint, ZoomGreyAndDirectPainting) {
    const struct {
        const char* name;
        int scale;
        bool gray;
        int x, y;
        std::uint32_t expected;
    } rows[] = {
        {"50 %: inside the shrunk area", 50, false, 9, 4, Red},
        {"50 %: outside it", 50, false, 11, 6, White},
        {"200 %: past the control's own size", 200, false, 35, 15, Red},
        {"grey", 100, true, 3, 3, pixel::GreyArgb32(Red)},
    };
    // At 50 % the 20 x 10 control shrinks to 10 x 5 and covers x 0 to 9 and y 0 to 4, so (9, 4) is
    // red and (11, 6) is white. At 200 % it grows to 40 x 20 and (35, 15) is red. The grey row
    // expects the grey of red from the pixel library.
    for (const auto& row : rows) {
        TSurface target(60, 40, White);
        TRdProbeGraphic control(nullptr);
        control.SetBounds(0, 0, 20, 10);
        control.Fill = vcl::clRed;
        control.AllSkin()->SetDrawScale(row.scale);
        control.AllSkin()->Draw()->SetDrawGray(row.gray);
        control.AllSkin()->Draw()->SetSmoothFilter(psfDefault);
        // The zoomed drawing is clipped to the control by DrawTo: paint it
        // through its window's painting instead, unclipped.
        control.Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(target.DC()), 0);
        EXPECT_EQ(Hex(target.At(row.x, row.y)), Hex(row.expected)) << row.name;
    }
}

TEST(RdGraphicControlPaint, TheControlsOwnBlurSoftensItsDrawingBeforeComposing) {
    // What the control drew (red, then nothing), blurred as an image with
    // the same radius, then composed over white, as the windowed controls
    // compose.
    TSurface target(40, 20, White);
    THalfRed control(nullptr);
    control.SetBounds(0, 0, 20, 10);
    control.AllSkin()->Draw()->SetByIndex(3, 2);
    control.DrawTo(target.DC(), 0, 0);
    // The reference holds the control's drawing unblurred: red in columns 0 to 9 and transparent
    // zero in columns 10 to 19.
    TPngImage* reference = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 20, 10, true, false, true);
    reference->AlphaMode = pamPremultiplied;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            static_cast<std::uint32_t*>(reference->Scanline(y))[x] = x < 10 ? Red : 0;
    reference->GaussBlur(2, 0, 0, 0, 0);
    // Columns 6 to 15 on row 5 straddle the red edge at 10, where the blur changes pixels the
    // most. Each column is the blurred reference composed over white at full alpha.
    for (int x = 6; x < 16; ++x) {
        const std::uint32_t blurred = static_cast<std::uint32_t*>(reference->Scanline(5))[x];
        EXPECT_EQ(Hex(target.At(x, 5)),
                  Hex(pixel::DrawPixelBgra32(White, blurred, 255, pixel::TSourceAlpha::saPremultiplied)))
            << x;
    }
    EXPECT_NE(Hex(target.At(10, 5)), Hex(White)) << "the red reaches past its edge";
    // Recomposed from the stamped buffer: blurred the same.
    TSurface again(40, 20, White);
    control.DrawTo(again.DC(), 0, 0);
    for (int x = 6; x < 16; ++x)
        EXPECT_EQ(Hex(again.At(x, 5)), Hex(target.At(x, 5))) << x;
    reference->Free();
}

TEST(RdGraphicControlPaint, ATranslucentChildOverItsParent) {
    TSurface target(60, 40, White);
    TRdProbeGraphic parent(nullptr);
    parent.SetBounds(0, 0, 40, 30);
    parent.Fill = vcl::clBlue;
    auto* child = new TRdProbeGraphic(&parent);
    child->SetBounds(10, 10, 10, 10);
    // The child is a graphic child of the parent, so drawing the parent also composes the child at
    // its 10, 10 offset.
    child->SetGraphicParent(&parent);
    child->Fill = vcl::clRed;
    child->AllSkin()->SetDrawAlpha(64);
    // The child covers x and y 10 to 19. (15, 15) is red at alpha 64 over blue, while (5, 5) and
    // (25, 25) lie outside it and stay blue.
    parent.DrawTo(target.DC(), 0, 0);
    EXPECT_EQ(Hex(target.At(5, 5)), Hex(Blue));
    EXPECT_EQ(Hex(target.At(15, 15)),
              Hex(pixel::DrawPixelBgra32(Blue, Red, 64, pixel::TSourceAlpha::saPremultiplied)));
    EXPECT_EQ(Hex(target.At(25, 25)), Hex(Blue));
}

TEST(RdGraphicControlPaint, BackgroundBlurSoftensWhatLiesUnderAChild) {
    TSurface target(40, 20, White);
    TRdProbeGraphic parent(nullptr);
    parent.SetBounds(0, 0, 40, 20);
    // The parent fills nothing, so only the stripe and the white target lie under the glass.
    parent.Fill = vcl::clNone;
    auto* stripe = new TRdProbeGraphic(&parent);
    stripe->SetBounds(0, 0, 20, 20);
    stripe->SetGraphicParent(&parent);
    stripe->Fill = vcl::clBlack;
    auto* glass = new TRdProbeGraphic(&parent);
    glass->SetBounds(10, 0, 20, 20);
    glass->SetGraphicParent(&parent);
    // glass covers x 10 to 29 and draws nothing itself. Its background blur of 3 softens the
    // stripe's edge at x 20 beneath it, so (19, 10) is neither black nor white. x 5 lies left of
    // the glass and x 35 right of it, and both are unchanged.
    glass->AllSkin()->SetDrawBkgBlur(3);
    parent.DrawTo(target.DC(), 0, 0);
    const std::uint32_t edge = target.At(19, 10);
    EXPECT_NE(Hex(edge), Hex(0xFF000000u)) << "the black edge under the glass is blurred";
    EXPECT_NE(Hex(edge), Hex(White));
    EXPECT_EQ(Hex(target.At(5, 10)), Hex(0xFF000000u)) << "outside the glass nothing changes";
    EXPECT_EQ(Hex(target.At(35, 10)), Hex(White));
}

TEST(RdGraphicControlPaint, TheDirtyAreaIsClearedToTransparentBeforeRepainting) {
    // Both surfaces start all zero, fully transparent, so a leftover or a black clear would show
    // at (5, 5).
    TSurface first(30, 20, 0), second(30, 20, 0);
    TRdProbeGraphic control(nullptr);
    control.SetBounds(0, 0, 20, 10);
    control.Fill = vcl::clRed;
    // Alpha 254 sends the drawing through the draw buffer, which caches the red.
    control.AllSkin()->SetDrawAlpha(254);
    control.DrawTo(first.DC(), 0, 0);
    // Repainted with nothing: the cached red must be cleared to transparent,
    // not to opaque black as a hooked BLACKNESS blit would give.
    control.Fill = vcl::clNone;
    // Invalidate makes the second DrawTo paint again, which brings PaintCount to 2.
    control.Invalidate();
    control.DrawTo(second.DC(), 0, 0);
    EXPECT_EQ(Hex(second.At(5, 5)), Hex(0));
    EXPECT_EQ(control.PaintCount, 2);
}

TEST(RdGraphicControlPaint, TheDrawBufferGrowsWithAMargin) {
    const struct {
        int width, height;
        int bufferWidth, bufferHeight;
    } rows[] = {{300, 100, 500, 300}, {900, 900, 1200, 1200}};
    for (const auto& row : rows) {
        TSurface target(8, 8, White);
        TRdProbeGraphic control(nullptr);
        control.SetBounds(0, 0, row.width, row.height);
        control.AllSkin()->SetDrawAlpha(100);
        control.DrawTo(target.DC(), 0, 0);
        EXPECT_EQ(control.AllSkin()->DrawBuffer()->Width(), row.bufferWidth) << row.width;
        EXPECT_EQ(control.AllSkin()->DrawBuffer()->Height(), row.bufferHeight) << row.width;
        // Drawing at half the size reuses the larger buffer instead of shrinking it.
        control.SetBounds(0, 0, row.width / 2, row.height / 2);
        control.DrawTo(target.DC(), 0, 0);
        EXPECT_EQ(control.AllSkin()->DrawBuffer()->Width(), row.bufferWidth) << "shrinking keeps the buffer";
    }
}

TEST(RdGraphicControlPaint, AControlTooLargeForADrawBufferIsPaintedDirectly) {
    // Its grown buffer would pass what a DIB section holds: painted as onto
    // a window, instead of an allocation that cannot succeed.
    TSurface target(8, 8, White);
    TRdProbeGraphic control(nullptr);
    control.SetBounds(0, 0, 40000, 40000);
    control.Fill = vcl::clRed;
    control.AllSkin()->SetDrawAlpha(128);
    // No buffer is made. The control paints once straight onto the target, and with no composition
    // the pixel is full red despite alpha 128.
    control.DrawTo(target.DC(), 0, 0);
    EXPECT_EQ(control.AllSkin()->DrawBuffer(), nullptr);
    EXPECT_EQ(control.PaintCount, 1);
    EXPECT_EQ(Hex(target.At(3, 3)), Hex(Red));
}

TEST(RdGraphicControlPaint, AWindowDCIsPaintedDirectlyWithoutChildren) {
    frameworktest::THostedTree tree;
    auto* control = new TRdProbeGraphic(tree.Root());
    control->SetBounds(0, 0, 20, 10);
    control->SetParent(tree.Root());
    control->Fill = vcl::clRed;
    control->AllSkin()->SetDrawAlpha(128);
    auto* child = new TRdProbeGraphic(tree.Root());
    child->SetBounds(0, 0, 5, 5);
    child->SetGraphicParent(control);
    // GetDC on the root's window gives a window DC, not a memory surface. It is released right
    // after painting.
    win::HDC windowDC = win::GetDC(tree.Root()->Handle());
    // Painting onto a window DC skips the draw buffer even at alpha 128, and the graphic child is
    // not painted through it.
    control->Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(windowDC), 0);
    win::ReleaseDC(tree.Root()->Handle(), windowDC);
    EXPECT_EQ(control->PaintCount, 1);
    EXPECT_EQ(control->AllSkin()->DrawBuffer(), nullptr) << "no composition onto a window";
    EXPECT_EQ(child->PaintCount, 0);
}
