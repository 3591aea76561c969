// The windowed skinned painting pipeline on the headless desktop, with the
// GDI alpha hooks installed: what reaches the screen, pixel by pixel.

#include "WindowedFixture.h"
#include "platform/pixel/PixelMath.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/BufferedPaint.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdPanel.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using namespace frameworktest;

namespace {

using WindowedPaint = TWindowedFixture;

} // namespace

TEST_F(WindowedPaint, ATranslucentPanelComposesOverItsParent) {
    // Each pass runs with desktop composition on and then off, and both must give the same screen
    // pixels. The panel is freed at the end of each pass, so the next pass starts from the bare
    // root.
    for (const bool composition : {true, false}) {
        SCOPED_TRACE(composition ? "composition" : "no composition");
        win::SetCompositionEnabled(composition);
        auto* panel = Skinned(FRoot, HalfWhite, vcl::Rect(150, 20, 250, 120));
        // Premultiplied white at alpha 0x80 is 0x80808080. Composed over opaque blue, each channel
        // is 0x80 + channel × 127 / 255. Red and green come out at 0x80, and blue at 0x80 + 0x7F =
        // 0xFF.
        EXPECT_EQ(Hex(At(160, 30)), Hex(0xFF8080FFu)) << "white at 128 over blue";
        // Column 149 is one pixel left of the panel's left edge at 150, so the parent's blue must
        // be untouched there.
        EXPECT_EQ(Hex(At(149, 30)), Hex(Blue));
        // A translucent panel needs what lies under it. It must flag parent background drawing and
        // hold a nonzero backdrop buffer token.
        EXPECT_TRUE(panel->AllSkin()->DrawParentBg());
        EXPECT_NE(panel->AllSkin()->DrawBufferBkgTk(), 0u);
        panel->Free();
    }
}

// A panel too wide for any bitmap: its backdrop image and its draw buffer
// get no DC. The backdrop is painted straight into the window (a clNone
// panel shows it exact, not black), and the panel paints straight over it,
// without its opacity, and caches nothing.
TEST_F(WindowedPaint, APanelWhoseImagesGetNoDCPaintsStraightIntoTheWindow) {
    for (const bool composition : {true, false}) {
        SCOPED_TRACE(composition ? "composition" : "no composition");
        win::SetCompositionEnabled(composition);
        // The panel spans x 50 to 70050. The two sample points lie on either side of the parent's
        // red and blue halves, and each must show the parent's own colour.
        auto* clear = Skinned<TCountingPanel>(FRoot, vcl::clNone, vcl::Rect(50, 20, 70050, 60));
        EXPECT_EQ(Hex(At(160, 30)), Hex(Blue));
        EXPECT_EQ(Hex(At(60, 30)), Hex(Red));
        EXPECT_EQ(clear->Paints, 1);
        auto* faded = Skinned<TCountingPanel>(FRoot, vcl::clLime, vcl::Rect(50, 80, 70050, 120));
        // The opacity is set only after the panel has already painted once. The samples that
        // follow check what reaches the screen when the panel paints again.
        faded->AllSkin()->SetDrawAlpha(128);
        EXPECT_EQ(Hex(At(160, 100)), Hex(Green));
        // Row 130 is below the panel's bottom at 120, so the parent's blue there shows that the
        // direct paint stayed inside the panel.
        EXPECT_EQ(Hex(At(160, 130)), Hex(Blue));
        EXPECT_EQ(faded->Paints, 1);
        EXPECT_EQ(faded->AllSkin()->DrawBufferTk(), 0u) << "nothing cached";
        clear->Free();
        faded->Free();
    }
}

// Row 50 is sampled over columns 80 to 139 before the panel is added. It is sampled again after
// the panel covers those columns (rows 40 to 90). Index x - 80 maps each column back to its first
// sample.
TEST_F(WindowedPaint, AClNonePanelLeavesTheParentsPixelsExact) {
    std::vector<std::uint32_t> before;
    for (int x = 80; x < 140; ++x)
        before.push_back(At(x, 50));
    Skinned(FRoot, vcl::clNone, vcl::Rect(80, 40, 140, 90));
    for (int x = 80; x < 140; ++x)
        EXPECT_EQ(Hex(At(x, 50)), Hex(before[x - 80])) << "x " << x;
}

TEST_F(WindowedPaint, AnOpaquePanelCapturesNoBackdrop) {
    auto* panel = Skinned(FRoot, vcl::clLime, vcl::Rect(150, 20, 250, 120));
    EXPECT_EQ(Hex(At(200, 70)), Hex(Green));
    // An opaque colour hides everything beneath it, so no parent background is drawn and no
    // backdrop buffer is held.
    EXPECT_FALSE(panel->AllSkin()->DrawParentBg());
    EXPECT_EQ(panel->AllSkin()->DrawBufferBkgTk(), 0u);
}

TEST_F(WindowedPaint, ASecondPaintOnlyComposesTheCachedImage) {
    // The counting panel records how often its own painting runs. The first show paints once, and
    // the result is cached in the draw buffer.
    auto* panel = Skinned<TCountingPanel>(FRoot, HalfWhite, vcl::Rect(150, 20, 250, 120));
    EXPECT_EQ(Hex(At(160, 30)), Hex(0xFF8080FFu));
    EXPECT_EQ(panel->Paints, 1);
    // The system asks again (another window uncovered it): nothing is stale.
    win::InvalidateRect(panel->Handle(), nullptr, 1);
    EXPECT_EQ(Hex(At(160, 30)), Hex(0xFF8080FFu));
    // The count stays at 1: the cached image is composed again without calling the panel's
    // painting.
    EXPECT_EQ(panel->Paints, 1);
    // Invalidating through the control marks its painting stale, so this time the painting itself
    // runs again and the count rises to 2.
    panel->Invalidate();
    EXPECT_EQ(Hex(At(160, 30)), Hex(0xFF8080FFu));
    EXPECT_EQ(panel->Paints, 2);
}

TEST_F(WindowedPaint, APanelOverABlurredBackdrop) {
    // Over the edge between red and blue; clNone shows the backdrop alone.
    const struct {
        const char* name;
        vcl::TColor color;
        std::uint32_t premultiplied;
        int blur;
    } rows[] = {
        {"clNone, blur 4", vcl::clNone, 0, 4},
        {"white at 128, blur 3", HalfWhite, 0x80808080u, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* panel = Skinned(FRoot, row.color, vcl::Rect(80, 40, 120, 80));
        // The blur is set after the first paint. Pumping messages lets the repaint with the blur
        // happen before the screen is read.
        panel->AllSkin()->SetDrawBkgBlur(row.blur);
        frameworktest::PumpMessages();
        // The expected backdrop is 40 by 40, matching the panel at screen x 80 to 120. Its left 20
        // columns are red and its right 20 are blue, as the parent shows there. It is then blurred
        // with the row's radius to give the expected pixel under each point.
        TPngImage* backdrop = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 40, 40, false, false, true);
        for (int y = 0; y < 40; ++y) {
            auto* line = static_cast<std::uint32_t*>(backdrop->Scanline(y));
            for (int x = 0; x < 40; ++x)
                line[x] = x < 20 ? Red : Blue;
        }
        backdrop->GaussBlur(row.blur, 40, 40, 0, 0);
        // The composed screen image is read from the headless display, so the check covers what
        // actually reaches the screen, not the panel's buffers.
        const display::TScreenImage screen = win::HeadlessDisplay().ComposeScreen();
        int blurred = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::uint32_t under = static_cast<std::uint32_t*>(backdrop->Scanline(y))[x];
                // The window's pixels are made opaque once composed.
                const std::uint32_t want = Over(under, row.premultiplied) | 0xFF000000u;
                // ASSERT stops at the first wrong pixel, so a bad image gives one message instead
                // of up to 1600.
                ASSERT_EQ(Hex(screen.PixelAt(80 + x, 40 + y)), Hex(want)) << x << "," << y;
                // Counts pixels that are neither pure red nor pure blue once made opaque. More
                // than 40 over the 40 rows shows the blur really spread across the edge.
                blurred += (under | 0xFF000000u) != Red && (under | 0xFF000000u) != Blue;
            }
        EXPECT_GT(blurred, 40) << "the edge is blurred";
        backdrop->Free();
        panel->Free();
    }
}

TEST_F(WindowedPaint, ZoomComposesTheUnzoomedPaintingScaled) {
    const struct {
        const char* name;
        int scale;
        int x, y;
        std::uint32_t expected;
    } rows[] = {
        {"50 %: inside the shrunk area", 50, 150 + 48, 20 + 38, Green},
        {"50 %: outside it, the backdrop", 50, 150 + 52, 20 + 42, Blue},
        {"200 %: the doubled area", 200, 150 + 140, 20 + 170, Green},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* panel = Skinned(FRoot, vcl::clLime, vcl::Rect(150, 20, 250, 120));
        panel->AllSkin()->SetDrawScale(row.scale);
        panel->AllSkin()->Draw()->SetSmoothFilter(psfDefault);
        // The scale and filter take effect only on the next paint, so the panel is invalidated
        // before sampling.
        panel->Invalidate();
        EXPECT_EQ(Hex(At(row.x, row.y)), Hex(row.expected));
        panel->Free();
    }
}

TEST_F(WindowedPaint, MergeKeepsTheBackdropInTheDrawBuffer) {
    auto* panel = Skinned(FRoot, HalfWhite, vcl::Rect(150, 20, 250, 120));
    // With the merge flag set, the backdrop is kept in the draw buffer instead of being composed
    // under it afterwards. The invalidation repaints the panel with this setting.
    panel->AllSkin()->Draw()->SetMergeBkg(true);
    panel->Invalidate();
    EXPECT_EQ(Hex(At(160, 30)), Hex(0xFF8080FFu));
    TPngImage* buffer = panel->AllSkin()->DrawBuffer();
    ASSERT_NE(buffer, nullptr);
    // Buffer pixel (10, 10) is screen pixel (160, 30) less the panel's origin (150, 20). With the
    // backdrop merged in, it must hold the same composed value as the screen.
    EXPECT_EQ(Hex(static_cast<std::uint32_t*>(buffer->Scanline(10))[10]), Hex(0xFF8080FFu))
        << "the backdrop lies under the panel's painting";
}

TEST_F(WindowedPaint, BufferedPaintSetAlphaChangesOnlyAlpha) {
    const win::HDC screen = win::GetDC(nullptr);
    win::HDC dc = nullptr;
    const win::RECT target{10, 10, 74, 42};
    // The buffer covers screen (10, 10) to (74, 42), which is 64 by 32 pixels. It is a top-down
    // DIB, so row 0 of the bits is the top row.
    const win::HPAINTBUFFER buffer =
        win::BeginBufferedPaint(screen, &target, win::BPBF_TOPDOWNDIB, nullptr, &dc);
    ASSERT_NE(buffer, nullptr);
    win::RGBQUAD* bits = nullptr;
    int rowWidth = 0;
    ASSERT_EQ(win::GetBufferedPaintBits(buffer, &bits, &rowWidth), 0);
    auto* pixels = reinterpret_cast<std::uint32_t*>(bits);
    // rowWidth is the row stride in pixels returned by the call. Writing rowWidth × 32 values
    // covers every row including any padding. Each pixel gets a distinct value with alpha 0, so a
    // change to the wrong pixel shows.
    for (int i = 0; i < rowWidth * 32; ++i)
        pixels[i] = 0x00123456u + static_cast<std::uint32_t>(i);
    const win::RECT part{20, 12, 63, 40};
    // The part rectangle is in the same coordinates as the target. Alpha 200 is 0xC8.
    ASSERT_EQ(win::BufferedPaintSetAlpha(buffer, &part, 200), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // A buffer pixel at (x, y) lies at screen (x + 10, y + 10). For example, buffer (10,
            // 2) is screen (20, 12), the part's first pixel. Right and bottom edges are exclusive.
            const bool inside = x + 10 >= 20 && x + 10 < 63 && y + 10 >= 12 && y + 10 < 40;
            const std::uint32_t original = 0x00123456u + static_cast<std::uint32_t>(y * rowWidth + x);
            // Only alpha may change, and only inside the part. Colour bytes and every pixel
            // outside the part keep their counting values.
            ASSERT_EQ(pixels[y * rowWidth + x], inside ? (original | 0xC8000000u) : original)
                << x << "," << y;
        }
    win::EndBufferedPaint(buffer, 0);
    win::ReleaseDC(nullptr, screen);
}

TEST_F(WindowedPaint, AHandlerThatRaisesLeavesNoStateBehind) {
    class TRaisingPanel : public TRdPanel {
    public:
        using TRdPanel::TRdPanel;
        bool Raise = false;

    protected:
        void Paint() override {
            if (Raise)
                throw rtl::EInvalidOperation(u"paint failed");
            TRdPanel::Paint();
        }
    };
    // Raise is false at creation, so the first paint succeeds and leaves a draw buffer whose DC
    // can be probed.
    auto* panel = Skinned<TRaisingPanel>(FRoot, HalfWhite, vcl::Rect(150, 20, 250, 120));
    EXPECT_EQ(Hex(At(160, 30)), Hex(0xFF8080FFu));
    const win::HDC buffer = panel->AllSkin()->DrawBuffer()->Canvas()->Handle();
    // SaveDC returns the new save level. Restoring it at once puts the DC back where it was, while
    // level records what the next SaveDC must return if the state is unchanged.
    const int level = win::SaveDC(buffer);
    win::RestoreDC(buffer, level);
    TPngImage* target = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 100, 100, true, false, true);
    panel->Raise = true;
    panel->Invalidate();
    // WM_PAINT carries a DC in wParam here, so the paint goes into the target image instead of the
    // window. The exception must pass through Perform unchanged.
    EXPECT_THROW(panel->Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(target->Canvas()->Handle()), 0),
                 rtl::EInvalidOperation);
    // Getting the same level back shows that any save the paint pushed onto the DC was popped when
    // the exception left it.
    EXPECT_EQ(win::SaveDC(buffer), level) << "the draw buffer's DC state was restored";
    win::RestoreDC(buffer, level);
    // The custom-paint state flag must be cleared on the exception path too, or later paints would
    // see a paint still in progress.
    EXPECT_FALSE(vcl::TControlInternals::ControlState(panel).Contains(vcl::csCustomPaint));
    target->Free();
    panel->Raise = false;
    panel->Invalidate();
    EXPECT_EQ(Hex(At(160, 30)), Hex(0xFF8080FFu)) << "and it paints again";
}
