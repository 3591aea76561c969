// A skinned hint over a button on the GTK desktop under openbox: its body,
// its translucent frame and arrow drawn by the form skin's shadow window,
// with a compositor (faded in, frame blended) and without one (shown at
// once, opaque, no frame, never darkened).

#include "desktop/GtkDesktopTest.h"
#include "platform/vcl/Picture.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdFormShadowBg.h"
#include "skin/controls/RdFormSkin.h"
#include "skin/controls/RdSkinHint.h"
#include "skin/controls/RdSkinHintOptions.h"
#include "skin/controls/RdSkinHintWindow.h"
#include "skin/controls/SkinHintUnit.h"
#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngPixelStore.h"

#include <algorithm>
#include <gdk/gdk.h>
#include <memory>

namespace desktop_test {
namespace {

using namespace std::chrono_literals;

constexpr win::COLORREF kWhite = win::RGB(255, 255, 255);
constexpr std::uint32_t kBody = 0xFFF0C0; // the hint's body, 0xRRGGBB
constexpr std::uint32_t kButton = 0x2878C8;

// 48 x 48: a 16-pixel frame whose black shadow rises from alpha 6 at the
// edge to 96, around an opaque pale yellow centre.
skin::TPngImage* BackgroundPicture() {
    auto* png = skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, 48, 48, false, false, true);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const int d = std::min({x, y, 47 - x, 47 - y});
            const std::uint32_t pixel =
                d < 16 ? static_cast<std::uint32_t>(d + 1) * 6 << 24 : (0xFF000000u | kBody);
            static_cast<std::uint32_t*>(png->Scanline(y))[x] = pixel;
        }
    return png;
}

// 16 x 8: an opaque triangle pointing up, the body's colour.
skin::TPngImage* ArrowUpPicture() {
    auto* png = skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, 16, 8, false, false, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            static_cast<std::uint32_t*>(png->Scanline(y))[x] =
                std::abs(2 * x - 15) <= 2 * y + 1 ? (0xFF000000u | kBody) : 0;
    return png;
}

class SkinHintDesktopTest : public GtkDesktopTest {
protected:
    void SetUp() override {
        GtkDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        skin::InitializeImagingUnit();
        skin::InitializeSkinFramework();
        skin::InitializeSkinHintUnit();
    }
    void TearDown() override {
        if (FOwner)
            FOwner->Free();
        FOwner = nullptr;
        if (skin::SkinHintUnitInitialized())
            skin::FinalizeSkinHintUnit();
        GtkDesktopTest::TearDown();
        if (skin::ImagingUnitStarted()) {
            skin::FinalizeSkinFramework();
            skin::FinalizeImagingUnit();
        }
    }

    // A skinned hint with a background picture (frame and body) and an up arrow.
    static skin::TRdSkinHint* MakeHint(rtl::TComponent* owner) {
        auto* hint = new skin::TRdSkinHint(owner);
        hint->BackgroundImage()->InstallGraphic(BackgroundPicture());
        hint->BackgroundOption()->SetValue(16, 16, 16, 16);
        hint->Picture(200)->InstallGraphic(ArrowUpPicture());
        hint->HintColor = static_cast<vcl::TColor>(0xC0F0FF); // the body, $00BBGGRR
        hint->SetMaxWidth(240);
        return hint;
    }

    rtl::TComponent* FOwner = nullptr;
};

TEST_F(SkinHintDesktopTest, ASkinnedHintOverAButtonWithAndWithoutACompositor) {
    TDesktopHelper wm(TDesktopHelper::dhWindowManager);
    ASSERT_TRUE(wm.Running()) << wm.Error();
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "compositor" : "no compositor");
        std::unique_ptr<TDesktopHelper> compositor;
        if (composited) {
            compositor = std::make_unique<TDesktopHelper>(TDesktopHelper::dhCompositor);
            ASSERT_TRUE(compositor->Running()) << compositor->Error();
            ASSERT_TRUE(
                PumpUntil([] { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }, 5s));
        }
        win::HWND backdrop = Window({0, 0, 1400, 1000}, kWhite);
        ASSERT_TRUE(WaitForPixel(50, 50, 0xFFFFFF));
        // The button: a blue window at (300, 230), 120 x 40.
        win::HWND button = Window({300, 230, 420, 270}, win::RGB(0x28, 0x78, 0xC8));
        ASSERT_TRUE(WaitForPixel(360, 250, kButton));
        FOwner = new rtl::TComponent(nullptr);
        skin::TRdSkinHint* hint = MakeHint(FOwner);
        hint->ShowHint(vcl::Bounds(300, 230, 120, 40), u"A skinned hint over a button, framed by its shadow",
                       nullptr, 0);
        skin::TRdSkinHintWindow* window = hint->CustomHintWnd();
        ASSERT_TRUE(window);
        ASSERT_TRUE(win::IsWindowVisible(window->WindowHandle()));
        win::RECT r{};
        win::GetWindowRect(window->WindowHandle(), &r);
        // Centred below the button (screen 300..420 x 230..270), one arrow
        // height (8) away.
        EXPECT_EQ(r.left, 300 - (r.right - r.left - 120) / 2);
        EXPECT_EQ(r.top, 270 + 8);
        EXPECT_LE(r.right - r.left, 240);
        const int midY = (r.top + r.bottom) / 2;
        EXPECT_TRUE(WaitForPixel(r.left + 3, midY, kBody, 2))
            << "the body is shown opaque, never darkened: " << ColorText(ScreenPixel(r.left + 3, midY));
        const std::string name = composited ? "skinhint-compositor" : "skinhint-plain";
        const std::string shot = SaveArtifact(GrabScreen(), name);
        const win::HWND frame = window->FormShadow()->FormShadowBg()->WindowHandle();
        if (composited) {
            EXPECT_TRUE(win::IsWindowVisible(frame)) << shot;
            // The frame darkens the white backdrop beside the body.
            const std::uint32_t beside = ScreenPixel(r.right + 2, midY);
            EXPECT_LT(beside & 0xFF, 0xF8u) << ColorText(beside) << "; " << shot;
            EXPECT_EQ(ScreenPixel(r.right + 20, midY), 0xFFFFFFu) << "nothing beyond the frame";
            EXPECT_EQ(window->AlphaBlendValue(), 255);
        } else {
            EXPECT_FALSE(frame && win::IsWindowVisible(frame)) << "no compositor, no translucent frame";
            EXPECT_EQ(ScreenPixel(r.right + 2, midY), 0xFFFFFFu) << shot;
        }

        // Hiding: faded out with a compositor, at once without one.
        window->HideHint();
        EXPECT_TRUE(PumpUntil([&] { return !win::IsWindowVisible(window->WindowHandle()); }, 5s));
        EXPECT_TRUE(WaitForPixel(r.left + 3, midY, 0xFFFFFF, 0, 2s)) << "the hint left the screen";
        SaveArtifact(GrabScreen(), name + "-hidden");
        FOwner->Free();
        FOwner = nullptr;
        win::DestroyWindow(button);
        win::DestroyWindow(backdrop);
        PumpFor(50ms);
    }
}

} // namespace
} // namespace desktop_test
