// The layered form on the headless desktop: its layer is the whole form
// painted into a premultiplied image, shown with per-pixel alpha.

#include "skin/framework/RdLayerForm.h"

#include "FrameworkTestSupport.h"
#include "WindowedFixture.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WindowSurface.h"
#include "skin/framework/RdCustomControl.h"
#include "skin/framework/SkinClass.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using namespace frameworktest;

namespace {

// Screen() reads only this region, so every form here sits at (0, 0) with this size.
constexpr int FormW = 200;
constexpr int FormH = 150;

// The same children on any form: an opaque red skinned panel, a white
// panel at alpha 128 over it and the form, and a plain green panel.
void AddChildren(vcl::TWinControl* form) {
    auto place = [form](vcl::TWinControl* c, vcl::TColor color, int l, int t, int w, int h) {
        c->SetColor(color);
        c->SetBounds(l, t, w, h);
        c->SetParent(form);
    };
    place(new TRdPanel(form), vcl::clRed, 10, 10, 50, 50);
    // This panel overlaps the red one from (40, 40) to (60, 60), which the first test samples at
    // (45, 45).
    place(new TRdPanel(form), HalfWhite, 40, 40, 100, 70);
    auto* plain = new vcl::TPanel(form);
    plain->SetParentBackground(false);
    plain->SetBevelOuter(vcl::bvNone);
    place(plain, vcl::clLime, 150, 10, 40, 40);
}

// Pending messages are pumped first so that painting and layer updates are finished. The composed
// desktop under the form is then copied row by row.
std::vector<std::uint32_t> Screen() {
    PumpMessages();
    const display::TScreenImage screen = win::HeadlessDisplay().ComposeScreen();
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < FormH; ++y)
        for (int x = 0; x < FormW; ++x)
            pixels.push_back(screen.PixelAt(x, y));
    return pixels;
}

class RdLayerForm : public testing::Test {
protected:
    void SetUp() override {
        win::ResetWindowManager();
        // A fresh window manager and a desktop colour of 0 give every test the black backdrop the
        // layer is compared against.
        win::HeadlessDisplay().SetDesktopColor(0);
    }
    static TRdLayerForm* NewForm() {
        auto* form = new TRdLayerForm(nullptr, vcl::TCustomForm::TCreateNew{});
        form->SetBounds(0, 0, FormW, FormH);
        return form;
    }
    static int Presents(TRdLayerForm* form) {
        // PresentCount of the form's window surface counts how often the layer has been pushed to
        // the display.
        return win::HeadlessDisplay().SurfaceInfo(win::GetWindowSurface(form->Handle()))->PresentCount;
    }
};

} // namespace

// Every pixel of the layered form must match a borderless black ordinary form with the same
// children. (45, 45) is red under the half-white panel, and (100, 100) is half white over black.
TEST_F(RdLayerForm, TheLayerIsTheFormPaintedNormallyOverTransparentBlack) {
    TRdLayerForm* layered = NewForm();
    AddChildren(layered);
    layered->Show();
    const std::vector<std::uint32_t> fromLayer = Screen();
    layered->Free();

    auto* normal = new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{});
    normal->SetBorderStyle(vcl::form_enums::bsNone);
    normal->SetBounds(0, 0, FormW, FormH);
    normal->SetColor(vcl::clBlack);
    AddChildren(normal);
    normal->Show();
    const std::vector<std::uint32_t> painted = Screen();
    normal->Free();

    ASSERT_EQ(fromLayer.size(), painted.size());
    for (std::size_t i = 0; i < painted.size(); ++i)
        ASSERT_EQ(Hex(fromLayer[i]), Hex(painted[i])) << "at " << i % FormW << "," << i / FormW;
    EXPECT_EQ(Hex(painted[45 * FormW + 45]), Hex(Over(Red, HalfWhitePremultiplied)));
    EXPECT_EQ(Hex(painted[100 * FormW + 100]), Hex(0xFF808080u)) << "white at 128 over black";
}

// A form with no children shows only the black desktop, yet its window exists and is visible.
TEST_F(RdLayerForm, AnEmptyClNoneFormShowsNothingButExists) {
    TRdLayerForm* form = NewForm();
    form->Show();
    for (const std::uint32_t p : Screen())
        ASSERT_EQ(Hex(p), Hex(0xFF000000u));
    EXPECT_TRUE(form->HandleAllocated());
    EXPECT_TRUE(win::IsWindowVisible(form->Handle()));
    form->Free();
}

// Setting AlphaBlendValue to 128 halves the presented red without repainting the panel. Switching
// AlphaBlend off is ignored, and it stays on.
TEST_F(RdLayerForm, AlphaBlendValueFadesWithoutPainting) {
    TRdLayerForm* form = NewForm();
    auto* panel = new TCountingPanel(form);
    panel->SetColor(vcl::clRed);
    panel->SetBounds(0, 0, 50, 50);
    panel->SetParent(form);
    form->Show();
    EXPECT_EQ(Hex(Screen()[10 * FormW + 10]), Hex(Red));
    const int paints = panel->Paints;
    form->SetAlphaBlendValue(128);
    EXPECT_EQ(Hex(Screen()[10 * FormW + 10]), Hex(0xFF800000u));
    EXPECT_EQ(panel->Paints, paints) << "the same image, faded";
    form->SetAlphaBlend(false);
    EXPECT_TRUE(form->AlphaBlend());
    form->Free();
}

// A resize presents the layer exactly once, at the new size, while a move that keeps the size
// presents nothing.
TEST_F(RdLayerForm, ASizeChangeMakesTheLayerOnce) {
    TRdLayerForm* form = NewForm();
    form->Show();
    PumpMessages();
    const int presents = Presents(form);
    form->SetBounds(0, 0, 250, 120);
    EXPECT_EQ(Presents(form), presents + 1);
    EXPECT_EQ(form->LayerWidth(), 250);
    EXPECT_EQ(form->LayerHeight(), 120);
    form->SetBounds(10, 10, 250, 120);
    EXPECT_EQ(Presents(form), presents + 1) << "a move keeps the layer";
    form->Free();
}

// The control draws at alpha 128 and paints red over its left half only. (30, 30) shows half red
// over the blue root, (100, 30) in the unpainted half shows the blue backdrop, and the control
// reports that it draws its parent's background.
TEST(RdCustomControl, PaintsThroughThePipelineLikeAPanel) {
    win::ResetWindowManager();
    struct THalfRed : TRdCustomControl {
        using TRdCustomControl::TRdCustomControl;
        void Paint() override {
            const win::HBRUSH brush = win::CreateSolidBrush(0x0000FF);
            const vcl::TRect r = vcl::Rect(0, 0, Width() / 2, Height());
            win::FillRect(Canvas()->Handle(), &r, brush);
            win::DeleteObject(brush);
        }
    };
    const win::HWND host = vcl::testing_host::CreateHostWindow(200, 100);
    auto* root = new vcl::TPanel(nullptr);
    root->SetParentBackground(false);
    root->SetBevelOuter(vcl::bvNone);
    root->SetColor(vcl::clBlue);
    root->SetBounds(0, 0, 200, 100);
    root->SetParentWindow(host);
    auto* control = new THalfRed(root);
    control->SetBounds(20, 20, 100, 50);
    control->SetParent(root);
    control->AllSkin()->SetDrawAlpha(128);
    PumpMessages();
    const display::TScreenImage screen = win::HeadlessDisplay().ComposeScreen();
    EXPECT_EQ(Hex(screen.PixelAt(30, 30)), Hex(Over(Blue, 0x80800000u)));
    EXPECT_EQ(Hex(screen.PixelAt(100, 30)), Hex(Blue)) << "what it does not paint shows the backdrop";
    EXPECT_TRUE(control->AllSkin()->DrawParentBg());
    root->Free();
    win::DestroyWindow(host);
}
