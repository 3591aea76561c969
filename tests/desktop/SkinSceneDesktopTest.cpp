// Skinned windows on the GTK desktop, with and without a compositor: a
// translucent panel composed inside its window (the same pixels either way,
// as the pipeline composes, not the desktop), an opaque one composed
// straight into the window's pixels, a panel over a blurred
// backdrop, and a layered form whose per-pixel alpha only a compositor
// blends with what lies below. The screens are kept as
// artifacts/desktop/skin-scene-{plain,compositor}.png.

#include "desktop/GtkDesktopTest.h"
#include "platform/vcl/CustomPanel.h"
#include "skin/framework/RdLayerForm.h"
#include "skin/framework/RdPanel.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"

#include <gdk/gdk.h>
#include <memory>

namespace desktop_test {
namespace {

using namespace std::chrono_literals;

constexpr vcl::TColor HalfWhite = static_cast<vcl::TColor>(0x80FFFFFF);

class SkinSceneDesktopTest : public GtkDesktopTest {
protected:
    void SetUp() override {
        GtkDesktopTest::SetUp();
        skin::InitializeImagingUnit();
        skin::InitializeSkinFramework();
    }
    void TearDown() override {
        skin::FinalizeSkinFramework();
        skin::FinalizeImagingUnit();
        GtkDesktopTest::TearDown();
    }
};

vcl::TPanel* Plain(vcl::TWinControl* parent, vcl::TColor color, int l, int t, int w, int h) {
    auto* panel = new vcl::TPanel(parent);
    panel->SetParentBackground(false);
    panel->SetBevelOuter(vcl::bvNone);
    panel->SetColor(color);
    panel->SetBounds(l, t, w, h);
    if (parent)
        panel->SetParent(parent);
    return panel;
}

skin::TRdPanel* Skinned(vcl::TWinControl* parent, vcl::TColor color, int l, int t, int w, int h) {
    auto* panel = new skin::TRdPanel(parent);
    panel->SetColor(color);
    panel->SetBounds(l, t, w, h);
    panel->SetParent(parent);
    return panel;
}

TEST_F(SkinSceneDesktopTest, TheSkinnedSceneWithAndWithoutACompositor) {
    REQUIRE_DESKTOP();
    struct TCase {
        const char* Name;
        bool Compositor;
        // The layered form's white at 128 over the blue window: blended by a
        // compositor, its premultiplied colour without one.
        std::uint32_t LayerOverBlue;
    };
    const TCase cases[] = {
        {"plain", false, 0x808080},
        {"compositor", true, 0x8080FF},
    };
    std::unique_ptr<TDesktopHelper> compositor;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Compositor) {
            compositor = std::make_unique<TDesktopHelper>(TDesktopHelper::dhCompositor);
            ASSERT_TRUE(compositor->Running()) << compositor->Error();
            ASSERT_TRUE(
                PumpUntil([] { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }, 5s));
        }
        const win::HWND host = Window({100, 100, 700, 500}, win::RGB(0, 0, 255));
        ASSERT_NE(host, nullptr);
        vcl::TPanel* root = Plain(nullptr, vcl::clBlue, 0, 0, 600, 400);
        root->SetParentWindow(host);
        Plain(root, vcl::clRed, 0, 0, 200, 400);
        Skinned(root, HalfWhite, 150, 50, 200, 120);
        skin::TRdPanel* blurred = Skinned(root, HalfWhite, 150, 220, 200, 120);
        blurred->AllSkin()->SetDrawBkgBlur(4);
        Skinned(root, vcl::clLime, 400, 250, 100, 100);

        auto* layered = new skin::TRdLayerForm(nullptr, vcl::TCustomForm::TCreateNew{});
        layered->SetBounds(520, 150, 150, 150);
        Skinned(layered, HalfWhite, 0, 0, 150, 150);
        layered->Show();

        // Inside the window the pipeline composes: the same with or without.
        EXPECT_TRUE(WaitForPixel(330, 160, 0x8080FF)) << ColorText(ScreenPixel(330, 160));
        EXPECT_TRUE(WaitForPixel(260, 160, 0xFF8080)) << ColorText(ScreenPixel(260, 160));
        EXPECT_TRUE(WaitForPixel(550, 400, 0x00FF00)) << ColorText(ScreenPixel(550, 400));
        // Far from the red edge the blurred backdrop is blue again, within the blur's rounding.
        EXPECT_TRUE(WaitForPixel(420, 420, 0x8080FF, 2)) << ColorText(ScreenPixel(420, 420));
        const std::uint32_t edge = ScreenPixel(300, 380);
        EXPECT_TRUE(edge != 0x8080FF && edge != 0xFF8080) << "blurred at the red edge: " << ColorText(edge);
        EXPECT_TRUE(WaitForPixel(600, 200, c.LayerOverBlue, 2)) << ColorText(ScreenPixel(600, 200));
        PumpFor(100ms);
        SaveArtifact(GrabScreen(), std::string("skin-scene-") + c.Name);
        layered->Free();
        root->Free();
        win::DestroyWindow(host);
        PumpFor(50ms);
    }
}

} // namespace
} // namespace desktop_test
