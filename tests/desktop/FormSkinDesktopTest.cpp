// A skinned form on the GTK desktop under openbox, as the About window is
// configured: rounded corners, a soft shadow around it and FixFlashBlack.
// With a compositor the shadow blends over what lies below; without one it
// is not shown, and in neither case does anything flash black.

#include "desktop/GtkDesktopTest.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Picture.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdFormShadowBg.h"
#include "skin/controls/RdFormSkin.h"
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
constexpr std::uint32_t kFormRgb = 0x2878C8; // the form's colour, 0xRRGGBB
constexpr int kLeft = 300;
constexpr int kTop = 200;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// 40 x 40: black whose alpha rises from 8 at the outer edge to 80 ten
// pixels in, and nothing inside that ring (where the form lies).
skin::TPngImage* ShadowPicture() {
    // Each pixel is written below as one 32-bit word with the colour bits left at zero, so every
    // shadow pixel is black and only its alpha varies.
    auto* png = skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, 40, 40, false, false, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // d is the distance to the nearest edge: 0 on the outer ring and 9 on the tenth. For d
            // = 9 the alpha is (9 + 1) * 8 = 80, for d = 0 it is 8, and from d = 10 inward it is
            // 0.
            const int d = std::min({x, y, 39 - x, 39 - y});
            const std::uint32_t alpha = d < 10 ? static_cast<std::uint32_t>(d + 1) * 8 : 0;
            static_cast<std::uint32_t*>(png->Scanline(y))[x] = alpha << 24;
        }
    return png;
}

// Sums the three 8-bit channels of a 0xRRGGBB value, from 0 for black to 765 for white. For
// kFormRgb it is 0x28 + 0x78 + 0xC8 = 40 + 120 + 200 = 360.
int Brightness(std::uint32_t rgb) {
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
}

class FormSkinDesktopTest : public GtkDesktopTest {
protected:
    void SetUp() override {
        GtkDesktopTest::SetUp();
        // Stops when the base class skipped or failed, so the imaging unit is started only on a
        // usable desktop; TearDown finalizes it only if it was started.
        if (IsSkipped() || HasFatalFailure())
            return;
        skin::InitializeImagingUnit();
    }
    void TearDown() override {
        // The form goes before the base class destroys its windows and pumps. A test that already
        // freed the form left FForm null.
        if (FForm)
            FForm->Free();
        FForm = nullptr;
        GtkDesktopTest::TearDown();
        if (skin::ImagingUnitStarted())
            skin::FinalizeImagingUnit();
    }

    skin::TRdFormSkin* ShowSkinnedForm() {
        FForm = new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{});
        FForm->SetBorderStyle(vcl::form_enums::bsNone);
        FForm->SetPosition(vcl::poDesigned);
        // In BBGGRR order 0xC87828 is the same colour as kFormRgb, 0x2878C8 in RRGGBB, which the
        // screen checks compare against.
        FForm->SetColor(static_cast<vcl::TColor>(0xC87828)); // $00BBGGRR
        FForm->SetBounds(kLeft, kTop, kWidth, kHeight);
        auto* skin = new skin::TRdFormSkin(FForm);
        skin->PicShadow()->InstallGraphic(ShadowPicture());
        // The values 10, 10, with the last two SameAsFirst, match the 10-pixel ring drawn by
        // ShadowPicture.
        skin->PicShadowOption()->SetValue(10, 10, skin::TDesignRect::SameAsFirst,
                                          skin::TDesignRect::SameAsFirst);
        skin->EllipseSize()->SetSize(24, 24);
        skin->ShadowFrame()->SetLeft(10);
        skin->ShadowFrame()->SetTop(10);
        skin->ShadowFrame()->SetRight(10);
        skin->ShadowFrame()->SetBottom(10);
        // The checks at kLeft - 1, kLeft - 10 and kLeft - 11 rely on this frame being 10 pixels
        // wide on each side.
        skin->ShadowFrame()->SetEnabled(true);
        skin->SetFixFlashBlack(true);
        // InitSkin runs after every option is set and before Show.
        skin->InitSkin();
        FForm->Show();
        return skin;
    }

    // The darkest pixel inside the form (away from its rounded corners)
    // while the desktop pumps for `time`.
    static int DarkestInsideWhile(std::chrono::milliseconds time) {
        // Starts at the brightest possible sum, so any sampled pixel can only lower it.
        int darkest = 3 * 255;
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            PumpFor(5ms);
            // The three points lie at least 30 pixels from every edge, clear of the 24 x 24
            // rounded corners: near the top left, at the centre and near the bottom right.
            for (const auto& [x, y] : {std::pair{kLeft + 30, kTop + 30}, std::pair{kLeft + 200, kTop + 150},
                                       std::pair{kLeft + kWidth - 30, kTop + kHeight - 30}})
                darkest = std::min(darkest, Brightness(ScreenPixel(x, y)));
        }
        return darkest;
    }

    vcl::TForm* FForm = nullptr;
};

TEST_F(FormSkinDesktopTest, RoundedFormWithItsShadowWithAndWithoutACompositor) {
    // One window manager serves both passes. Only the second pass adds a compositor, and its
    // unique_ptr ends it when that pass ends.
    TDesktopHelper wm(TDesktopHelper::dhWindowManager);
    ASSERT_TRUE(wm.Running()) << wm.Error();
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "compositor" : "no compositor");
        std::unique_ptr<TDesktopHelper> compositor;
        if (composited) {
            compositor = std::make_unique<TDesktopHelper>(TDesktopHelper::dhCompositor);
            ASSERT_TRUE(compositor->Running()) << compositor->Error();
            // Waits until GTK itself reports the screen as composited before the form is created.
            ASSERT_TRUE(
                PumpUntil([] { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }, 5s));
        }
        // The white backdrop gives the shadow a known colour to darken. Pixel 100,100 turning
        // white shows the backdrop is on screen.
        win::HWND backdrop = Window({0, 0, 1200, 900}, kWhite);
        ASSERT_TRUE(WaitForPixel(100, 100, 0xFFFFFF));

        skin::TRdFormSkin* skin = ShowSkinnedForm();
        const int darkest = DarkestInsideWhile(400ms);
        // With kFormRgb at 360 the threshold is 330, while a black frame would sum to near 0.
        EXPECT_GE(darkest, Brightness(kFormRgb) - 30)
            << "something darker than the form showed: a black flash";
        ASSERT_TRUE(WaitForPixel(kLeft + 200, kTop + 150, kFormRgb, 2));
        const std::string name = composited ? "formskin-compositor" : "formskin-plain";
        const std::string shot = SaveArtifact(GrabScreen(), name);

        // kLeft,kTop is the form's own corner pixel, cut away by the 24 x 24 rounding.
        EXPECT_EQ(ScreenPixel(kLeft, kTop), 0xFFFFFFu)
            << "the rounded corner lets the backdrop through; " << shot;
        const win::HWND shadow = skin->FormShadowBg()->WindowHandle();
        if (composited) {
            ASSERT_TRUE(win::IsWindowVisible(shadow));
            // Just outside the form's left edge the shadow darkens the white
            // backdrop (alpha 80: 255 * 175 / 255).
            EXPECT_TRUE(WaitForPixel(kLeft - 1, kTop + 150, 0xAFAFAF, 3))
                << ColorText(ScreenPixel(kLeft - 1, kTop + 150));
            // At kLeft - 10, the outermost ring, alpha 8 leaves 255 - 8 = 247, which is 0xF7.
            EXPECT_TRUE(ColorNear(ScreenPixel(kLeft - 10, kTop + 150), 0xF7F7F7, 3))
                << "fainter at its outer edge";
            EXPECT_EQ(ScreenPixel(kLeft - 11, kTop + 150), 0xFFFFFFu) << "nothing beyond the frame";
        } else {
            EXPECT_FALSE(win::IsWindowVisible(shadow)) << "no compositor, no shadow";
            EXPECT_EQ(ScreenPixel(kLeft - 1, kTop + 150), 0xFFFFFFu);
        }

        // The form moves; the shadow goes with it.
        FForm->SetBounds(kLeft + 200, kTop + 100, kWidth, kHeight);
        // The form now starts at kLeft + 200, kTop + 100. That makes kLeft + 400, kTop + 250 its
        // new centre, and kLeft + 199 the pixel just left of its new edge.
        ASSERT_TRUE(WaitForPixel(kLeft + 400, kTop + 250, kFormRgb, 2));
        if (composited) {
            EXPECT_TRUE(WaitForPixel(kLeft + 199, kTop + 250, 0xAFAFAF, 3)) << "the shadow followed";
            EXPECT_TRUE(WaitForPixel(kLeft - 1, kTop + 150, 0xFFFFFF)) << "and left its old place";
        }
        SaveArtifact(GrabScreen(), name + "-moved");
        // The form is freed and nulled here so that TearDown does not free it again and the next
        // pass creates a new one.
        FForm->Free();
        FForm = nullptr;
        win::DestroyWindow(backdrop);
        PumpFor(50ms);
    }
}

} // namespace
} // namespace desktop_test
