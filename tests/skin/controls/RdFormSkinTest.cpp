// The form skin on the headless desktop: the owner's window region, the
// shadow window following the owner (bounds, z-order, visibility, alpha),
// its picture on screen, and the 50 ms FixFlashBlack hold.

#include "skin/controls/RdFormSkin.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Published.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/FormResources.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/Screen.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/Desktop.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdFormShadowBg.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngPixelStore.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;

// A form made by the application, so that it becomes the main form.
class TSkinnedMainForm : public vcl::TForm {
    // Declares TSkinnedMainForm to the runtime class system with TForm as its base. Together with
    // the two macros below, this lets the form resource in RegisterMainFormResource name the
    // class, so that Application->CreateForm can build it from that resource.
    RTL_CLASS(TSkinnedMainForm, vcl::TForm)
public:
    using TForm::TForm;
};
RTL_IMPLEMENT_CLASS(TSkinnedMainForm)
RTL_PUBLISHED(TSkinnedMainForm) {}

namespace {

// Pixels read back from the composed screen are compared as 32-bit words in 0xAARRGGBB order:
// opaque black, red and blue.
constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Blue = 0xFF0000FFu;

// Writes eight upper-case hex digits, so a failed EXPECT_EQ shows both pixels as readable ARGB.
// The 12-byte buffer holds the 8 digits plus the terminator.
std::string Hex(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Runs queued messages until PeekMessage finds none; on an empty queue it returns at once. Tests
// call it after a change so that posted work, such as timer ticks, moves and paints, has run
// before anything is checked.
void Pump() {
    win::MSG msg{};
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&msg);
        win::DispatchMessageW(&msg);
    }
}

// Pumps first so that pending repaints reach the windows, then composes the headless display's
// windows into one screen picture and reads a single pixel of it.
std::uint32_t ScreenAt(int x, int y) {
    Pump();
    return win::HeadlessDisplay().ComposeScreen().PixelAt(x, y);
}

// Screen coordinates, with right and bottom exclusive; r{} leaves a zero rectangle if
// GetWindowRect fails.
win::RECT WindowRect(win::HWND window) {
    win::RECT r{};
    win::GetWindowRect(window, &r);
    return r;
}

// A 40 x 40 straight-alpha picture: an opaque blue frame of one pixel
// around a transparent inside, the shape of a border line.
TPngImage* FramePicture() {
    // Each pixel is written as a whole 32-bit word. The one-pixel border gets Blue and everything
    // else 0, which is fully transparent.
    TPngImage* png = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 40, 40, false, false, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // For example, (0, 17) and (39, 39) are edge pixels and (1, 1) is not: only column or
            // row 0 or 39 qualifies.
            const bool edge = x == 0 || y == 0 || x == 39 || y == 39;
            static_cast<std::uint32_t*>(png->Scanline(y))[x] = edge ? Blue : 0;
        }
    return png;
}

// The form resource of TSkinnedMainForm: a borderless red form at
// (100, 80), 200 x 100.
void RegisterMainFormResource() {
    // The function-local static runs the registration once per process, however many tests call
    // this; the bool only carries that once-only guarantee.
    static const bool registered = [] {
        vcl::test::RegisterForm(u"TSKINNEDMAINFORM",
                                "object SkinnedMainForm: TSkinnedMainForm\n"
                                "  Left = 100\n  Top = 80\n  Width = 200\n  Height = 100\n"
                                "  BorderStyle = bsNone\n  Position = poDesigned\n  Color = clRed\nend\n");
        return true;
    }();
    // Only silences the unused-variable warning.
    static_cast<void>(registered);
}

// Two monitors: the primary with a taskbar at the top, a second one to its
// right with a taskbar at the bottom.
void UseTwoMonitors() {
    // Each entry is the monitor rectangle, its work area, a primary flag and a name. The primary's
    // work area starts at y 40 below a top taskbar. The second monitor spans 1920 to 3200, and its
    // work area ends at 994, 30 pixels above its bottom edge.
    win::HeadlessDisplay().SetMonitors({{{0, 0, 1920, 1080}, {0, 40, 1920, 1080}, true, u"DISPLAY1"},
                                        {{1920, 0, 3200, 1024}, {1920, 0, 3200, 994}, false, u"DISPLAY2"}});
    // The layout is applied to the desktop first; after that the VCL Screen re-reads its monitor
    // list, so later monitor lookups see the two monitors.
    win::ApplyDisplayChange();
    vcl::Screen->ResetMonitors();
}

// One probe point with a name for failure messages and whether the region must contain it.
struct TRegionPoint {
    const char* name;
    int x, y;
    bool inside;
};

// Taking the array by reference lets N be deduced. Each probe is checked on its own, so every
// failure reports its name.
template <std::size_t N>
void ExpectRegion(win::HRGN region, const TRegionPoint (&points)[N]) {
    for (const TRegionPoint& p : points)
        EXPECT_EQ(win::PtInRegion(region, p.x, p.y) != 0, p.inside) << p.name;
}

// Every test builds forms through NewForm, so TearDown can free them. Skins are created in the
// tests and never freed there except in the WindowProc test.
class RdFormSkinTest : public ::testing::Test {
protected:
    // Each test starts with an empty window manager and a compositor. Desktop colour 0 is what
    // uncovered screen points read as, which the tests compare with Black.
    void SetUp() override {
        win::ResetWindowManager();
        win::SetCompositionEnabled(true);
        win::HeadlessDisplay().SetDesktopColor(0);
    }
    // Frees every form still listed. Tests that free a form themselves clear Forms first, so it is
    // not freed twice. Then the global state the tests change is put back: main form on taskbar,
    // monitors, compositor and clock.
    void TearDown() override {
        for (vcl::TForm* form : Forms)
            form->Free();
        vcl::Application->SetMainFormOnTaskBar(false);
        win::ResetWindowManager();
        vcl::Screen->ResetMonitors();
        win::SetCompositionEnabled(true);
        win::UseRealClock();
    }

    // A borderless red form at (100, 80), 200 x 100, not shown yet.
    vcl::TForm* NewForm(int left = 100, int top = 80, int width = 200, int height = 100) {
        // TCreateNew builds the form without looking for a form resource; the rest of its look is
        // set by hand below.
        auto* form = new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{});
        form->SetBorderStyle(vcl::form_enums::bsNone);
        form->SetPosition(vcl::poDesigned);
        form->SetColor(vcl::clRed);
        form->SetBounds(left, top, width, height);
        // Recorded so that TearDown frees it.
        Forms.push_back(form);
        return form;
    }

    // A skin with the About window's picture: 10-pixel nine-slice margins
    // and a shadow frame of `margin` on each side.
    static TRdFormSkin* NewSkin(vcl::TForm* form, int margin = 10) {
        auto* skin = new TRdFormSkin(form);
        skin->PicShadow()->InstallGraphic(FramePicture());
        // Sets the nine-slice margins of the shadow picture; the comment above takes these as 10
        // pixels on each side.
        skin->PicShadowOption()->SetValue(10, 10, TDesignRect::SameAsFirst, TDesignRect::SameAsFirst);
        skin->ShadowFrame()->SetLeft(margin);
        skin->ShadowFrame()->SetTop(margin);
        skin->ShadowFrame()->SetRight(margin);
        skin->ShadowFrame()->SetBottom(margin);
        skin->ShadowFrame()->SetEnabled(true);
        // InitSkin comes after the picture and the frame are set, which is the order every test
        // here uses.
        skin->InitSkin();
        return skin;
    }

    static win::HWND Shadow(TRdFormSkin* skin) { return skin->FormShadowBg()->WindowHandle(); }
    // HandleAllocated is asked first, so a shadow window that was never created counts as not
    // shown.
    static bool ShadowShown(TRdFormSkin* skin) {
        return skin->FormShadowBg()->HandleAllocated() && win::IsWindowVisible(Shadow(skin));
    }
    // For example, a form at (100, 80), 200 x 100, with margin 10 expects the shadow at (90, 70,
    // 310, 190).
    static void ExpectShadowAround(TRdFormSkin* skin, vcl::TForm* form, int margin) {
        const win::RECT r = WindowRect(Shadow(skin));
        EXPECT_EQ(r.left, form->Left() - margin);
        EXPECT_EQ(r.top, form->Top() - margin);
        EXPECT_EQ(r.right, form->Left() + form->Width() + margin);
        EXPECT_EQ(r.bottom, form->Top() + form->Height() + margin);
    }
    // The shadow lies directly above its owner.
    static void ExpectShadowAbove(TRdFormSkin* skin, vcl::TForm* form) {
        // GW_HWNDPREV gives the window just above the form in z-order, which must be the shadow.
        EXPECT_EQ(win::GetWindow(form->Handle(), win::GW_HWNDPREV), Shadow(skin));
    }

    // Forms created by NewForm, or pushed by a test, for TearDown to free.
    std::vector<vcl::TForm*> Forms;
};

} // namespace

// --- the window region

TEST_F(RdFormSkinTest, RoundedRegionFollowsTheCornerSizeAndTheWindowState) {
    // The form is placed at the origin, so window and screen coordinates coincide for the pixel
    // checks below.
    vcl::TForm* form = NewForm(0, 0, 520, 300);
    auto* skin = new TRdFormSkin(form);
    // A 24 x 24 corner size rounds all four corners. Its arc leaves (2, 2) outside and (6, 6)
    // inside, as the probes below expect.
    skin->EllipseSize()->SetSize(24, 24);
    skin->InitSkin();
    form->Show();
    const win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
    // COMPLEXREGION shows the form has a non-rectangular region; GetWindowRgn copies that region
    // into the one created here.
    ASSERT_EQ(win::GetWindowRgn(form->Handle(), region), win::COMPLEXREGION);
    // The rectangle (0, 0, 521, 301), whose right and bottom edges a region
    // leaves out: the form's last column and row are inside.
    const TRegionPoint points[] = {
        {"top-left corner", 0, 0, false},
        {"inside the top-left arc", 6, 6, true},
        {"outside the top-left arc", 2, 2, false},
        {"top edge middle", 260, 0, true},
        {"left edge middle", 0, 150, true},
        {"last column", 519, 150, true},
        {"last row", 260, 299, true},
        {"past the last column", 520, 150, false},
        {"bottom-right corner", 519, 299, false},
        {"inside the bottom-right arc", 514, 294, true},
    };
    ExpectRegion(region, points);
    // The desktop shows through the cut corner.
    EXPECT_EQ(Hex(ScreenAt(0, 0)), Hex(Black));
    // A point inside the arc shows the owner's red.
    EXPECT_EQ(Hex(ScreenAt(6, 6)), Hex(Red));

    // A maximised form loses its region, so GetWindowRgn reports ERROR. Restoring the form brings
    // the region back.
    form->SetWindowState(vcl::wsMaximized);
    Pump();
    EXPECT_EQ(win::GetWindowRgn(form->Handle(), region), win::ERROR) << "maximised: no region";
    form->SetWindowState(vcl::wsNormal);
    Pump();
    EXPECT_EQ(win::GetWindowRgn(form->Handle(), region), win::COMPLEXREGION) << "restored: the region again";
    // The scratch region belongs to the test and is deleted here.
    win::DeleteObject(region);
}

TEST_F(RdFormSkinTest, OctagonRegionCutsEachCornerDiagonally) {
    // Octagon probes: with a 10 x 10 cut, (4, 4) falls in the cut triangle and (6, 6) lies past
    // the diagonal. At the far corners, (193, 93) lies inside the cut and (199, 99) outside.
    vcl::TForm* form = NewForm(0, 0, 200, 100);
    auto* skin = new TRdFormSkin(form);
    // SetEllipse(false) switches from rounded arcs to straight diagonal cuts of the same size.
    skin->EllipseSize()->SetEllipse(false);
    skin->EllipseSize()->SetSize(10, 10);
    skin->InitSkin();
    form->Show();
    const win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(form->Handle(), region), win::ERROR);
    const TRegionPoint points[] = {
        {"top-left corner", 0, 0, false},
        {"below the top-left cut", 4, 4, false},
        {"past the top-left cut", 6, 6, true},
        {"top edge after the cut", 10, 0, true},
        {"left edge after the cut", 0, 10, true},
        {"top-right corner", 199, 0, false},
        {"before the top-right cut", 189, 0, true},
        {"bottom-left corner", 0, 99, false},
        {"bottom-right corner", 199, 99, false},
        {"past the bottom-right cut", 193, 93, true},
        {"centre", 100, 50, true},
    };
    ExpectRegion(region, points);
    win::DeleteObject(region);

    // A zero corner size removes the region straight away, with no pump in between.
    skin->EllipseSize()->SetSize(0, 0);
    EXPECT_EQ(win::GetWindowRgn(form->Handle(), region), win::ERROR) << "no corner size: no region";
}

// --- the shadow window

TEST_F(RdFormSkinTest, ShadowFollowsMovesSizesAndDrawsItsPictureAroundTheOwner) {
    // Shadow geometry for the default form and margin 10: shadow rectangle (90, 70, 310, 190).
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form);
    form->Show();
    ASSERT_TRUE(ShadowShown(skin));
    ExpectShadowAround(skin, form, 10);
    ExpectShadowAbove(skin, form);
    // The picture's frame at the shadow's edge, 10 pixels out; inside it
    // the owner and the desktop show through.
    EXPECT_EQ(Hex(ScreenAt(90, 70)), Hex(Blue));
    // (95, 75) lies inside the picture's transparent area and outside the owner, so the desktop's
    // black shows.
    EXPECT_EQ(Hex(ScreenAt(95, 75)), Hex(Black));
    EXPECT_EQ(Hex(ScreenAt(150, 120)), Hex(Red));
    // (309, 189) is the shadow's last column and row, 310 - 1 and 190 - 1, where the picture's
    // frame lies.
    EXPECT_EQ(Hex(ScreenAt(309, 189)), Hex(Blue));

    form->SetBounds(300, 200, 200, 100);
    Pump();
    ExpectShadowAround(skin, form, 10);
    // After the move the shadow's top-left corner is (300 - 10, 200 - 10).
    EXPECT_EQ(Hex(ScreenAt(290, 190)), Hex(Blue)) << "moved with its owner";

    form->SetBounds(300, 200, 260, 150);
    Pump();
    ExpectShadowAround(skin, form, 10);
    // The drawn picture grows with the owner: 260 + 10 + 10 = 280 wide and 150 + 10 + 10 = 170
    // high.
    EXPECT_EQ(skin->FormShadowBg()->DrawWidth(), 280);
    EXPECT_EQ(skin->FormShadowBg()->DrawHeight(), 170);
    // The new last pixel is at (300 + 260 + 10 - 1, 200 + 150 + 10 - 1) = (569, 359).
    EXPECT_EQ(Hex(ScreenAt(569, 359)), Hex(Blue)) << "rendered at the new size";
}

TEST_F(RdFormSkinTest, WithoutMarginsTheShadowCoversTheOwnerExactly) {
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form, 0);
    form->Show();
    ASSERT_TRUE(ShadowShown(skin));
    ExpectShadowAround(skin, form, 0);
    // With no margins, the shadow covers the owner exactly. Because the shadow lies above the
    // owner, its frame pixel wins at the owner's corner.
    EXPECT_EQ(Hex(ScreenAt(100, 80)), Hex(Blue)) << "the picture over the owner's edge";
    EXPECT_EQ(Hex(ScreenAt(150, 120)), Hex(Red));
}

TEST_F(RdFormSkinTest, ShadowStaysDirectlyAboveItsOwnerInZOrder) {
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form);
    // The second form overlaps the first and is shown later, so it ends up above both the first
    // form and its shadow.
    vcl::TForm* other = NewForm(150, 100);
    form->Show();
    other->Show();
    ExpectShadowAbove(skin, form);
    EXPECT_EQ(win::GetWindow(Shadow(skin), win::GW_HWNDPREV), other->Handle()) << "the other form is on top";

    // The desktop raises the owner.
    win::SetWindowPos(form->Handle(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    Pump();
    ExpectShadowAbove(skin, form);
    // Nothing above the shadow means owner and shadow are now the top two windows.
    EXPECT_EQ(win::GetWindow(Shadow(skin), win::GW_HWNDPREV), nullptr) << "owner and shadow on top";

    // The application loses the foreground: the shadow keeps to its owner
    // and does not climb over the other window.
    win::SetWindowPos(other->Handle(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    Pump();
    // WM_ACTIVATEAPP with wParam 0 tells the form its application is no longer active. The shadow
    // must not take that as a reason to move above the other window.
    win::SendMessageW(form->Handle(), win::WM_ACTIVATEAPP, 0, 0);
    ExpectShadowAbove(skin, form);
    EXPECT_EQ(win::GetWindow(Shadow(skin), win::GW_HWNDPREV), other->Handle());
}

TEST_F(RdFormSkinTest, ShadowHidesWithItsOwnerAndComesBackWithIt) {
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form);
    form->Show();
    ASSERT_TRUE(ShadowShown(skin));

    // Each step changes the window state, pumps, and then checks visibility. A step is checked
    // only after all earlier ones, so the order of the table matters.
    const struct {
        const char* name;
        void (*change)(vcl::TForm*);
        bool shown;
    } steps[] = {
        {"minimised", [](vcl::TForm* f) { f->SetWindowState(vcl::wsMinimized); }, false},
        {"restored", [](vcl::TForm* f) { f->SetWindowState(vcl::wsNormal); }, true},
        {"maximised", [](vcl::TForm* f) { f->SetWindowState(vcl::wsMaximized); }, false},
        {"restored again", [](vcl::TForm* f) { f->SetWindowState(vcl::wsNormal); }, true},
        {"hidden", [](vcl::TForm* f) { f->Hide(); }, false},
        {"shown", [](vcl::TForm* f) { f->Show(); }, true},
    };
    for (const auto& step : steps) {
        step.change(form);
        Pump();
        EXPECT_EQ(ShadowShown(skin), step.shown) << step.name;
    }
    // After the last step, bounds and z-order are back as they were at the first show.
    ExpectShadowAround(skin, form, 10);
    ExpectShadowAbove(skin, form);
}

TEST_F(RdFormSkinTest, ShadowTakesTheOwnersAlphaAtOnce) {
    vcl::TForm* form = NewForm();
    form->SetAlphaBlend(true);
    TRdFormSkin* skin = NewSkin(form);
    form->Show();
    // The alpha changes after the form is shown, and no pump follows: the shadow must pick it up
    // at once.
    form->SetAlphaBlendValue(200);
    EXPECT_EQ(skin->FormShadowBg()->AlphaBlendValue(), 200);
    // Blue at alpha 200 over black gives a blue channel of 255 * 200 / 255 = 200, which is 0xC8.
    EXPECT_EQ(Hex(ScreenAt(90, 70)), Hex(0xFF0000C8u)) << "blue at 200 over black";
    form->SetAlphaBlend(false);
    EXPECT_EQ(skin->FormShadowBg()->AlphaBlendValue(), 255) << "an opaque form, an opaque shadow";
}

TEST_F(RdFormSkinTest, WithoutACompositorNoShadowIsShown) {
    // The compositor is switched off before the form and skin exist. The pump lets the change be
    // delivered first.
    win::SetCompositionEnabled(false);
    Pump();
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form);
    form->Show();
    EXPECT_FALSE(ShadowShown(skin));
    EXPECT_EQ(Hex(ScreenAt(90, 70)), Hex(Black));

    // Turning composition on later shows the shadow without showing the form again.
    win::SetCompositionEnabled(true);
    Pump();
    EXPECT_TRUE(ShadowShown(skin)) << "a compositor started: the shadow appears";
    ExpectShadowAround(skin, form, 10);
}

TEST_F(RdFormSkinTest, FixFlashBlackHoldsTheFormTransparentFor50Milliseconds) {
    // A virtual clock makes the 50 ms hold depend only on AdvanceVirtualClock, not on real time.
    win::UseVirtualClock(1000000);
    vcl::TForm* form = NewForm();
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(200);
    TRdFormSkin* skin = new TRdFormSkin(form);
    skin->SetFixFlashBlack(true);
    int shows = 0;
    struct TCounter : rtl::TObject {
        int* Count;
        void Shown(rtl::TObject*) { ++*Count; }
    } counter;
    counter.Count = &shows;
    // OnShow is set before InitSkin. The skin replaces it during the hold and must call it and
    // give it back, as the later checks require.
    form->OnShow = rtl::TNotifyEvent(&counter, &TCounter::Shown);
    skin->PicShadow()->InstallGraphic(FramePicture());
    skin->ShadowFrame()->SetEnabled(true);
    skin->InitSkin();

    form->Show();
    EXPECT_EQ(shows, 1) << "the form's own OnShow still runs";
    // During the hold both the form and its shadow are fully transparent.
    EXPECT_EQ(form->AlphaBlendValue(), 0);
    EXPECT_EQ(skin->FormShadowBg()->AlphaBlendValue(), 0);
    EXPECT_EQ(Hex(ScreenAt(150, 120)), Hex(Black)) << "nothing shows, nothing flashes";
    // At 49 ms the hold still runs; the 50th millisecond ends it.
    win::AdvanceVirtualClock(49);
    Pump();
    EXPECT_EQ(form->AlphaBlendValue(), 0);
    win::AdvanceVirtualClock(1);
    Pump();
    EXPECT_EQ(form->AlphaBlendValue(), 200);
    EXPECT_EQ(skin->FormShadowBg()->AlphaBlendValue(), 200);
    // Red at the form's alpha 200 over black gives 0xC8 in the red channel.
    EXPECT_EQ(Hex(ScreenAt(150, 120)), Hex(0xFFC80000u)) << "red at the form's own alpha";
    EXPECT_EQ(form->OnShow, rtl::TNotifyEvent(&counter, &TCounter::Shown)) << "OnShow is the form's again";

    form->Hide();
    form->Show();
    Pump();
    // A second show does not start another hold, because the hold happens once per attached skin.
    EXPECT_EQ(form->AlphaBlendValue(), 200) << "once per attach";
    // The form is freed here, while counter, whose method is the form's OnShow, is still alive.
    // Forms is cleared so that TearDown does not free the form again.
    form->Free();
    Forms.clear();
    win::UseRealClock();
}

// --- options

TEST_F(RdFormSkinTest, MakingThePictureOptionNonEmptyTakesAThirdOfThePicture) {
    vcl::TForm* form = NewForm();
    auto* skin = new TRdFormSkin(form);
    skin->PicShadow()->InstallGraphic(FramePicture());
    // Making the option non-empty fills it from the installed picture.
    skin->PicShadowOption()->SetEmpty(false);
    const TRdFormSkinBkgOpt* option = skin->PicShadowOption();
    // A third of the 40-pixel picture, rounded down, is 13 on each side.
    EXPECT_EQ(option->Left(), 13);
    EXPECT_EQ(option->Top(), 13);
    EXPECT_EQ(option->Right(), 13);
    EXPECT_EQ(option->Bottom(), 13);
}

TEST_F(RdFormSkinTest, ShadowFrameTakesMarginsFromAPictureOption) {
    vcl::TForm* form = NewForm();
    auto* skin = new TRdFormSkin(form);
    TRdFormSkinBkgOpt option;
    // Pad values add to the sides: left 4 + 1 = 5, top 5, right 6 and bottom 7 + 2 = 9. Width is 5
    // + 6 = 11 and height is 5 + 9 = 14, as the checks expect.
    option.SetValue(4, 5, 6, 7);
    option.SetPadLeft(1);
    option.SetPadBottom(2);
    skin->ShadowFrame()->Assign(&option);
    EXPECT_EQ(skin->ShadowFrame()->Left(), 5);
    EXPECT_EQ(skin->ShadowFrame()->Top(), 5);
    EXPECT_EQ(skin->ShadowFrame()->Right(), 6);
    EXPECT_EQ(skin->ShadowFrame()->Bottom(), 9);
    EXPECT_EQ(skin->ShadowFrame()->Width(), 11);
    EXPECT_EQ(skin->ShadowFrame()->Height(), 14);
}

TEST_F(RdFormSkinTest, BorderLineLiesJustOutsideTheOwnersEdges) {
    vcl::TForm* form = NewForm();
    auto* skin = new TRdFormSkin(form);
    skin->BorderLines()->SetColor(vcl::clBlue);
    skin->BorderLines()->SetEnabled(true);
    // The top side is turned off, so only the left, right and bottom lines are drawn.
    skin->BorderLines()->SetTop(false);
    skin->ShadowFrame()->SetLeft(10);
    skin->ShadowFrame()->SetTop(10);
    skin->ShadowFrame()->SetRight(10);
    skin->ShadowFrame()->SetBottom(10);
    skin->ShadowFrame()->SetEnabled(true);
    skin->InitSkin();
    form->Show();
    const struct {
        const char* name;
        int x, y;
        std::uint32_t colour;
    } pixels[] = {
        {"left of the owner", 99, 130, Blue},           {"two left of the owner", 98, 130, Black},
        {"right of the owner", 300, 130, Blue},         {"below the owner", 200, 180, Blue},
        {"above the owner (side off)", 200, 79, Black}, {"inside the owner", 101, 130, Red},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(Hex(ScreenAt(p.x, p.y)), Hex(p.colour)) << p.name;
}

TEST_F(RdFormSkinTest, ShadowPaintEndDrawsOnThePictureWithTheSkinsCanvas) {
    vcl::TForm* form = NewForm();
    auto* skin = new TRdFormSkin(form);
    struct TPainter : rtl::TObject {
        TRdFormSkin* Skin = nullptr;
        bool SawCanvas = false;
        void Paint(rtl::TObject*) {
            SawCanvas = Skin->Canvas() != nullptr;
            const win::RECT r{0, 0, 5, 5};
            // A COLORREF stores blue, green, red from high to low byte, so 0x0000FF is red.
            const win::HBRUSH brush = win::CreateSolidBrush(0x0000FF);
            // Fills the picture's top-left 5 x 5 pixels through the canvas that the skin lends for
            // the event.
            win::FillRect(Skin->Canvas()->Handle(), &r, brush);
            win::DeleteObject(brush);
        }
    } painter;
    painter.Skin = skin;
    skin->OnShadowPaintEnd = rtl::TNotifyEvent(&painter, &TPainter::Paint);
    skin->ShadowFrame()->SetLeft(10);
    skin->ShadowFrame()->SetTop(10);
    skin->ShadowFrame()->SetEnabled(true);
    skin->InitSkin();
    form->Show();
    EXPECT_TRUE(painter.SawCanvas);
    EXPECT_EQ(skin->Canvas(), nullptr) << "only while the event runs";
    // Only left and top margins are set, so the shadow starts at (90, 70). (92, 72) is 2 pixels
    // into it and falls inside the 5 x 5 fill.
    EXPECT_EQ(Hex(ScreenAt(92, 72)), Hex(Red)) << "drawn into the shadow picture";
}

// --- life

TEST_F(RdFormSkinTest, ASecondSkinOnTheSameFormIsRefused) {
    vcl::TForm* form = NewForm();
    auto* first = new TRdFormSkin(form);
    first->SetName(u"FormSkin1");
    // The second constructor call must throw before returning. The exception names the existing
    // skin by its component name, and the message is checked word for word.
    try {
        new TRdFormSkin(form);
        FAIL() << "a second skin was made";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), u"can not create 2rd TRdFormSkin, exists: FormSkin1");
    }
    // The refused skin leaves the first one registered for the form.
    EXPECT_EQ(TRdFormSkin::FindFor(form), first);
}

TEST_F(RdFormSkinTest, FreeingTheSkinGivesTheFormItsWindowProcedureBack) {
    vcl::TForm* form = NewForm();
    const vcl::TWndMethod original = form->WindowProc;
    TRdFormSkin* skin = NewSkin(form);
    form->Show();
    // Showing a form with a skin replaces the form's WindowProc.
    EXPECT_FALSE(form->WindowProc == original);
    const win::HWND shadow = Shadow(skin);
    // Freeing the skin restores the saved WindowProc and destroys the shadow window.
    skin->Free();
    EXPECT_TRUE(form->WindowProc == original);
    EXPECT_FALSE(win::IsWindow(shadow));
    // Moving the form afterwards sends it messages; these must no longer reach the freed skin.
    form->SetBounds(10, 10, 50, 50);
    Pump();
}

TEST_F(RdFormSkinTest, FreeingTheFormTakesTheShadowWindowAlong) {
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form);
    form->Show();
    const win::HWND shadow = Shadow(skin);
    form->Free();
    // The form is already freed, so TearDown must not see it. After that, the shadow's old place
    // on screen shows the desktop.
    Forms.clear();
    EXPECT_FALSE(win::IsWindow(shadow));
    EXPECT_EQ(Hex(ScreenAt(90, 70)), Hex(Black));
}

TEST_F(RdFormSkinTest, AnEmbeddedOwnerFollowsItsRootFormWithoutReordering) {
    vcl::TForm* form = NewForm(100, 80, 300, 200);
    form->Show();
    auto* panel = new vcl::TPanel(form);
    panel->SetBounds(50, 40, 100, 60);
    panel->SetParent(form);
    (void)panel->Handle();
    auto* skin = new TRdFormSkin(panel);
    skin->ShadowFrame()->SetLeft(5);
    skin->ShadowFrame()->SetTop(5);
    skin->ShadowFrame()->SetRight(5);
    skin->ShadowFrame()->SetBottom(5);
    skin->ShadowFrame()->SetEnabled(true);
    skin->InitSkin();
    // After this notification and a pump, the skin must have found the form it follows, as the
    // assertion requires.
    panel->Perform(vcl::CM_PARENTBIDIMODECHANGED, 0, 0);
    Pump();
    ASSERT_EQ(skin->FollowedRootForm(), form);
    form->SetBounds(200, 100, 300, 200);
    Pump();
    const win::RECT r = WindowRect(Shadow(skin));
    // The panel's client origin on screen, (200 + 50, 100 + 40), minus margin 5. The size is 100 +
    // 10 by 60 + 10.
    EXPECT_EQ(r.left, 200 + 50 - 5);
    EXPECT_EQ(r.top, 100 + 40 - 5);
    EXPECT_EQ(r.right - r.left, 110);
    EXPECT_EQ(r.bottom - r.top, 70);
}

TEST_F(RdFormSkinTest, ShutDownPutsTheLayeredAttributesRoutineBack) {
    vcl::TForm* form = NewForm();
    new TRdFormSkin(form);
    // Creating a skin redirects this form-wide slot. FinalizeFormSkinUnit must undo the
    // redirection, and a later skin must set it again.
    auto& slot = vcl::TCustomForm::SetLayeredAttribsSlot;
    EXPECT_TRUE(slot.IsRedirected());
    FinalizeFormSkinUnit();
    EXPECT_FALSE(slot.IsRedirected());
    new TRdFormSkin(NewForm());
    EXPECT_TRUE(slot.IsRedirected()) << "the next skin hooks again";
}

// --- maximised bounds

std::string Str(const win::RECT& r) {
    // Turns a RECT into text so that a failed comparison prints all four edges.
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST_F(RdFormSkinTest, MaximisingFillsTheWorkAreaOrInFullScreenModeTheMonitor) {
    UseTwoMonitors();
    const struct {
        const char* name;
        int left;
        bool fullScreen;
        win::RECT expected;
    } rows[] = {
        {"primary: below its taskbar", 100, false, {0, 40, 1920, 1080}},
        {"primary, full screen", 100, true, {0, 0, 1920, 1080}},
        {"second monitor: above its taskbar", 2000, false, {1920, 0, 3200, 994}},
        {"second monitor, full screen: over its taskbar too", 2000, true, {1920, 0, 3200, 1024}},
    };
    for (const auto& row : rows) {
        // Each row makes its own form and skin. The row's left picks the monitor the form is
        // maximised on.
        vcl::TForm* form = NewForm(row.left, 80);
        TRdFormSkin* skin = NewSkin(form);
        skin->SetMaxFullScreenMode(row.fullScreen);
        form->Show();
        form->SetWindowState(vcl::wsMaximized);
        Pump();
        EXPECT_EQ(Str(WindowRect(form->Handle())), Str(row.expected)) << row.name;
        // Maximising hides the shadow, and restoring shows it again.
        EXPECT_FALSE(ShadowShown(skin)) << row.name << ": no shadow around a maximised form";
        form->SetWindowState(vcl::wsNormal);
        Pump();
        // Restoring brings back the 200 x 100 bounds at (row.left, 80).
        EXPECT_EQ(Str(WindowRect(form->Handle())), Str({row.left, 80, row.left + 200, 180})) << row.name;
        EXPECT_TRUE(ShadowShown(skin)) << row.name;
    }
}

// A desktop may put its primary monitor anywhere, not only at 0, 0.
TEST_F(RdFormSkinTest, APrimaryMonitorAwayFromTheOriginIsFilledToo) {
    // The primary is second in the list and starts at x 1280, with a 40-pixel taskbar at the top.
    win::HeadlessDisplay().SetMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}, false, u"DISPLAY2"},
                                        {{1280, 0, 3200, 1080}, {1280, 40, 3200, 1080}, true, u"DISPLAY1"}});
    win::ApplyDisplayChange();
    vcl::Screen->ResetMonitors();
    vcl::TForm* form = NewForm(1400, 80);
    NewSkin(form);
    form->Show();
    form->SetWindowState(vcl::wsMaximized);
    // The form at x 1400 lies on the primary, so it fills that monitor's work area.
    EXPECT_EQ(Str(WindowRect(form->Handle())), Str({1280, 40, 3200, 1080}));
}

TEST_F(RdFormSkinTest, WithoutAShadowFrameTheSystemsMaximisedBoundsHold) {
    UseTwoMonitors();
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form);
    // With the shadow frame off, full-screen mode has no effect and the system's work area stays.
    skin->ShadowFrame()->SetEnabled(false);
    skin->SetMaxFullScreenMode(true);
    form->Show();
    form->SetWindowState(vcl::wsMaximized);
    EXPECT_EQ(Str(WindowRect(form->Handle())), Str({0, 40, 1920, 1080}));
}

TEST_F(RdFormSkinTest, SwitchingFullScreenModeMovesAMaximisedForm) {
    UseTwoMonitors();
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form);
    form->Show();
    form->SetWindowState(vcl::wsMaximized);
    // Switching the mode moves an already maximised form at once, with no pump.
    skin->SetMaxFullScreenMode(true);
    EXPECT_EQ(Str(WindowRect(form->Handle())), Str({0, 0, 1920, 1080}));
    skin->SetMaxFullScreenMode(false);
    EXPECT_EQ(Str(WindowRect(form->Handle())), Str({0, 40, 1920, 1080}));
    form->SetWindowState(vcl::wsNormal);
    skin->SetMaxFullScreenMode(true);
    EXPECT_EQ(Str(WindowRect(form->Handle())), Str({100, 80, 300, 180})) << "a normal form stays";
}

// --- restore from the taskbar

TEST_F(RdFormSkinTest, RestoredFromTheTaskbarTheShadowWaitsForTheFirstPaint) {
    // The resource must be registered before CreateForm looks it up.
    RegisterMainFormResource();
    vcl::Application->SetMainFormOnTaskBar(true);
    TSkinnedMainForm* form = nullptr;
    // CreateForm creates the form from its resource and stores it in form. The first form created
    // becomes the application's main form.
    vcl::Application->CreateForm(form);
    Forms.push_back(form);
    ASSERT_EQ(vcl::Application->MainForm(), form);
    TRdFormSkin* skin = NewSkin(form);
    form->Show();
    Pump();
    ASSERT_TRUE(ShadowShown(skin));
    form->SetWindowState(vcl::wsMinimized);
    Pump();
    ASSERT_FALSE(ShadowShown(skin));

    // What the taskbar sends; the restore runs inside it.
    bool restoringDuringIt = false;
    // Starts true, so a false afterwards proves that the OnResize handler ran and wrote it.
    bool shownDuringIt = true;
    struct TWatch : rtl::TObject {
        TRdFormSkin* Skin;
        bool* Restoring;
        bool* Shown;
        void Resized(rtl::TObject*) {
            *Restoring = Skin->RestoringFromTaskbar();
            *Shown = ShadowShown(Skin);
        }
    } watch;
    watch.Skin = skin;
    watch.Restoring = &restoringDuringIt;
    watch.Shown = &shownDuringIt;
    form->OnResize = rtl::TNotifyEvent(&watch, &TWatch::Resized);
    // The restore runs inside SendMessageW, and OnResize fires during it. That is where the skin
    // reports a restore in progress and keeps the shadow hidden.
    win::SendMessageW(form->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    // Cleared before watch leaves scope, so the form does not keep a handler on a dead object.
    form->OnResize.Clear();
    EXPECT_TRUE(restoringDuringIt);
    EXPECT_FALSE(shownDuringIt) << "no shadow while the restore runs";
    EXPECT_FALSE(skin->RestoringFromTaskbar());
    // Even after the restore the shadow waits; only the pump that delivers the first paint shows
    // it.
    EXPECT_FALSE(ShadowShown(skin)) << "not before the form has painted";
    Pump();
    EXPECT_TRUE(ShadowShown(skin)) << "after the first paint";
    ExpectShadowAround(skin, form, 10);
    ExpectShadowAbove(skin, form);
}

// --- the z-order repair timer

TEST_F(RdFormSkinTest, TheZOrderRepairTimerPutsTheShadowBackForFiveTicks) {
    win::UseVirtualClock(1000000);
    vcl::TForm* form = NewForm();
    TRdFormSkin* skin = NewSkin(form);
    vcl::TForm* other = NewForm(150, 100);
    form->Show();
    other->Show();
    // Inserting other after the shadow puts it between the shadow and the form. The ASSERT inside
    // the lambda only returns from the lambda.
    const auto pushBetween = [&] {
        win::SetWindowPos(other->Handle(), Shadow(skin), 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
        ASSERT_EQ(win::GetWindow(form->Handle(), win::GW_HWNDPREV), other->Handle());
    };
    // Each tick advances the virtual clock by one 200 ms timer period and pumps the WM_TIMER.
    const auto tick = [] {
        win::AdvanceVirtualClock(200);
        Pump();
    };
    pushBetween();
    // Starts the shadow's repair timer by hand with a 200 ms period.
    win::SetTimer(Shadow(skin), TRdFormShadowBg::SHADOW_ZORDER_TIMER, 200, nullptr);
    tick();
    // TimerSetBg counts the repair ticks so far; the first tick has put the shadow back above its
    // owner.
    EXPECT_EQ(skin->FormShadowBg()->TimerSetBg(), 1);
    ExpectShadowAbove(skin, form);
    for (int i = 2; i <= 5; ++i) {
        pushBetween();
        tick();
        SCOPED_TRACE(i);
        ExpectShadowAbove(skin, form);
    }
    EXPECT_EQ(skin->FormShadowBg()->TimerSetBg(), 5);
    pushBetween();
    tick();
    // After five ticks the timer has stopped, so the count stays at 5 and the other window remains
    // between them.
    EXPECT_EQ(skin->FormShadowBg()->TimerSetBg(), 5) << "stopped after the fifth tick";
    EXPECT_EQ(win::GetWindow(form->Handle(), win::GW_HWNDPREV), other->Handle());
}
