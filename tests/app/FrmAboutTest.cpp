// The About window on the headless desktop: its form resource streamed into
// the real class and checked row by row; where it opens, its region and
// corner arcs; what drags it and what does not; the link; the modal run
// that Close ends.

#include "app/FrmAbout.h"

#include "platform/rtl/Object.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Picture.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/shell/ShellExecute.h"
#include "platform/win/user/Layered.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdFormShadowBg.h"
#include "skin/controls/RdFormSkin.h"
#include "skin/controls/RdImageButton.h"
#include "skin/controls/RdLabel.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdImage.h"
#include "skin/imaging/PngImage.h"
#include "support/NamedRows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

using display::mbLeft;
using display::mbRight;

// The owner stands in for the main window: 1440 x 960, so the About
// window opens at its left + (1440 - 520) / 2 and top + (960 - 300) / 2.
constexpr int kOwnerLeft = 100;
// With the owner at (100, 60), kAboutLeft is 100 + 460 = 560 and kAboutTop is 60 + 330 = 390.
constexpr int kOwnerTop = 60;
constexpr int kAboutLeft = kOwnerLeft + 460;
constexpr int kAboutTop = kOwnerTop + 330;
// The alpha byte sits at the top of the BGRA value, so 0xFF000000 is opaque black as the composed
// screen reports it.
constexpr std::uint32_t kOwnerBgra = 0xFF000000u; // black: whatever lights a pixel is ours

// Drains this thread's queue without blocking and returns as soon as it is empty; it does not wait
// for timers.
void Pump() {
    win::MSG msg{};
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&msg);
        win::DispatchMessageW(&msg);
    }
}

win::RECT WindowRect(win::HWND window) {
    win::RECT r{};
    win::GetWindowRect(window, &r);
    return r;
}

// Rectangles are compared as text so a failure shows all four edges, for example
// "(560,390,1080,690)".
std::string Str(const win::RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

display::THeadlessDisplay& Screen() {
    return win::HeadlessDisplay();
}

// The host of the public web site, as the link shows it.
rtl::String SiteHost() {
    // Takes the same steps as the resource test: drop everything up to "://", then cut at the
    // first '/' or ':'.
    rtl::String host = LUMORA_SITE_URL;
    host = host.substr(host.find(u"://") + 3);
    return host.substr(0, host.find_first_of(u"/:"));
}

// Sums the blue, green and red bytes and ignores alpha, giving 0 to 765. The background 0xF2F3F3
// gives 0xF3 + 0xF3 + 0xF2 = 728.
int Brightness(std::uint32_t bgra) {
    return static_cast<int>((bgra & 0xFF) + ((bgra >> 8) & 0xFF) + ((bgra >> 16) & 0xFF));
}

// Each test gets a fresh window manager, a black borderless owner at (100, 60) sized 1440 x 960,
// and a shell hook that records launches instead of opening them.
class FrmAboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears windows and state left by earlier tests, so z-order and region checks see only
        // this test's windows.
        win::ResetWindowManager();
        win::SetCompositionEnabled(true);
        // A mid-grey desktop, distinct from both the black owner and the white About window.
        Screen().SetDesktopColor(0x808080);
        // Each ShellExecute call is recorded. Returning 42, above the 32 that ShellExecute treats
        // as its error range, reports success without launching anything.
        win::SetShellExecuteHook([this](const win::TShellExecuteCall& call) -> std::optional<win::INT_PTR> {
            Opened.push_back(call);
            return 42;
        });
        // Created with TCreateNew, so no form resource is streamed. bsNone and poDesigned keep
        // SetBounds from being moved by a frame or an automatic position.
        FOwner = new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{});
        FOwner->SetBorderStyle(vcl::form_enums::bsNone);
        FOwner->SetPosition(vcl::poDesigned);
        FOwner->SetColor(vcl::clBlack);
        FOwner->SetBounds(kOwnerLeft, kOwnerTop, 1440, 960);
        // The owner is shown and pumped before any About window exists, so poOwnerFormCenter
        // centres on its final bounds.
        FOwner->Show();
        Pump();
    }
    // The About window is freed before its owner. The hook is cleared because its lambda captures
    // this fixture, which is destroyed after TearDown.
    void TearDown() override {
        if (FAbout)
            FAbout->Free();
        FOwner->Free();
        win::SetShellExecuteHook({});
        win::ResetWindowManager();
    }

    TfrmAbout& NewAbout() {
        // Kept in FAbout so TearDown frees it even when a test fails early.
        FAbout = rtl::New<TfrmAbout>(FOwner);
        return *FAbout;
    }
    // Shown without a modal loop, so the test pumps; FixFlashBlack's hold
    // is let run out.
    TfrmAbout& ShowAbout() {
        TfrmAbout& about = NewAbout();
        about.Show();
        // Layered alpha reaches 255 only once FixFlashBlack's hold has ended. WaitUntil's result
        // is ignored, so a timeout shows up as later failures.
        WaitUntil([&] { return AlphaOf(about.Handle()) == 255; });
        return about;
    }

    // The flags are required by the call but unused. Alpha stays 0 if the window has no layered
    // attributes.
    static win::BYTE AlphaOf(win::HWND window) {
        win::BYTE alpha = 0;
        win::DWORD flags = 0;
        win::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags);
        return alpha;
    }
    // Pumps with the real clock until done, at most two seconds.
    static bool WaitUntil(const std::function<bool()>& done) {
        // Real milliseconds, because the hold and the timers run on the real clock, not on
        // injected input.
        const win::ULONGLONG until = win::GetTickCount64() + 2000;
        while (!done()) {
            if (win::GetTickCount64() > until)
                return false;
            // Pumps before sleeping so that timer messages that came due are dispatched on each
            // pass.
            Pump();
            win::Sleep(1);
        }
        return true;
    }

    // A press at (x, y) of the About window, a move by (dx, dy), a release.
    static void PressMoveRelease(int x, int y, int dx, int dy, display::TMouseButton button = mbLeft) {
        // A pump after each step lets the press reach the control under the cursor before it
        // moves. The move is split in two: with dx 70 and dy 40, first to (x + 35, y + 20), then
        // to (x + 70, y + 40).
        Screen().InjectMouseMove(x, y);
        Pump();
        Screen().InjectMouseButton(button, true);
        Pump();
        Screen().InjectMouseMove(x + dx / 2, y + dy / 2);
        Screen().InjectMouseMove(x + dx, y + dy);
        Pump();
        Screen().InjectMouseButton(button, false);
        Pump();
    }
    // Unlike PressMoveRelease, the events are queued together and dispatched in a single pump.
    static void Click(int x, int y) {
        Screen().InjectMouseMove(x, y);
        Screen().InjectMouseButton(mbLeft, true);
        Screen().InjectMouseButton(mbLeft, false);
        Pump();
    }

    vcl::TForm* FOwner = nullptr;
    TfrmAbout* FAbout = nullptr;
    // Filled by the shell hook, one entry per call, in call order.
    std::vector<win::TShellExecuteCall> Opened;
};

// --- the form resource in the real class

template <typename Picture>
void ExpectPng(const Picture* picture, int width, int height, const char* what) {
    // ASSERT leaves only ExpectPng, so the row's other checks still run after a missing graphic.
    ASSERT_NE(picture->Graphic(), nullptr) << what;
    EXPECT_EQ(picture->Graphic()->ClassName(), u"TPngImage") << what;
    EXPECT_EQ(picture->Width(), width) << what;
    EXPECT_EQ(picture->Height(), height) << what;
}

void ExpectFont(const vcl::TFont* font, int height, vcl::TColor color) {
    EXPECT_EQ(font->Name(), u"Segoe UI");
    EXPECT_EQ(font->Height(), height);
    EXPECT_EQ(font->Color(), color);
}

// A caption's size on one line in font, as DrawText measures it.
win::SIZE TextSize(vcl::TFont* font, const rtl::String& text) {
    // A memory DC with the label's font selected. DT_CALCRECT only measures, widening the
    // rectangle from its 10000 start to the text's extent without drawing.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, font->Handle());
    win::RECT r{0, 0, 10000, 0};
    win::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                   win::DT_SINGLELINE | win::DT_NOPREFIX | win::DT_CALCRECT);
    // The previous object is selected back before the DC is deleted, so the font handle is not
    // left selected in a deleted DC.
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return {r.right - r.left, r.bottom - r.top};
}

// Negative sentinels that no real bound in these rows uses: kAutoSized takes the measured caption
// size and kCentred takes (520 - width) / 2.
constexpr int kAutoSized = -1;
constexpr int kCentred = -2;

struct TComponentRow {
    const char* Name;
    const char* Class;
    // Bounds as the form resource gives them; an auto-sized label takes
    // its caption's size (the fonts here are not the design's), and the link
    // stays centred.
    int Left, Top, Width, Height;
    // What the row says beyond its class and bounds.
    std::function<void(TfrmAbout& about)> Settings;
};

TEST_F(FrmAboutTest, TheFormResourceStreamsIntoTheRealClassRowByRow) {
    TfrmAbout& about = NewAbout();
    EXPECT_EQ(about.Caption(), u"About");
    EXPECT_EQ(about.BorderStyle(), vcl::form_enums::bsNone);
    EXPECT_EQ(about.ClientWidth(), 520);
    EXPECT_EQ(about.ClientHeight(), 300);
    EXPECT_EQ(about.Position(), vcl::poOwnerFormCenter);
    EXPECT_TRUE(about.AlphaBlend());
    // The resource stores no AlphaBlendValue, so the value right after creation is the default
    // 255.
    EXPECT_EQ(about.AlphaBlendValue(), 255);
    EXPECT_EQ(about.Color(), vcl::clWhite);
    EXPECT_TRUE(about.DoubleBuffered());
    ExpectFont(about.Font(), -11, vcl::clWindowText);
    EXPECT_FALSE(about.Scaled());

    // Built once so each row can compare its OnMouseDown by equality with the same method bound to
    // this window.
    const vcl::TMouseEvent drag(&about, &TfrmAbout::img_BGMouseDown);
    const std::vector<TComponentRow> rows = {
        {"img_BG", "TRdImage", 0, 0, 520, 300,
         [&](TfrmAbout& a) {
             EXPECT_EQ(a.img_BG->Align(), vcl::alClient);
             ExpectPng(a.img_BG->Picture(), 520, 300, "background");
             EXPECT_TRUE(a.img_BG->OnMouseDown == drag);
         }},
        {"btn_Close", "TRdImageButton", 480, 8, 32, 32,
         [&](TfrmAbout& a) {
             EXPECT_EQ(a.btn_Close->Anchors(), (vcl::TAnchors{vcl::akTop, vcl::akRight}));
             EXPECT_TRUE(a.btn_Close->AutoSize());
             EXPECT_EQ(a.btn_Close->Hint(), u"Close");
             EXPECT_TRUE(a.btn_Close->ShowHint());
             ExpectPng(a.btn_Close->ImageNormal(), 32, 32, "normal");
             ExpectPng(a.btn_Close->ImageOver(), 32, 32, "hover");
             EXPECT_TRUE(a.btn_Close->OnClick == rtl::TNotifyEvent(&a, &TfrmAbout::btn_CloseClick));
         }},
        {"lbl_Title", "TRdLabel", 20, 16, kAutoSized, kAutoSized,
         [&](TfrmAbout& a) {
             EXPECT_EQ(a.lbl_Title->Caption(), u"About Lumora");
             ExpectFont(a.lbl_Title->Font(), -16, vcl::clBlack);
             EXPECT_TRUE(a.lbl_Title->OnMouseDown == drag);
         }},
        {"img_About", "TRdImage", 195, 60, 131, 106,
         [&](TfrmAbout& a) {
             EXPECT_TRUE(a.img_About->AutoSize());
             ExpectPng(a.img_About->Picture(), 131, 106, "logo");
             EXPECT_TRUE(a.img_About->OnMouseDown == drag);
         }},
        {"lbl_URL", "TRdLabel", kCentred, 196, kAutoSized, kAutoSized,
         [&](TfrmAbout& a) {
             EXPECT_EQ(a.lbl_URL->Caption(), SiteHost());
             EXPECT_EQ(a.lbl_URL->Cursor(), vcl::crHandPoint);
             ExpectFont(a.lbl_URL->Font(), -16, 16676646);
             EXPECT_EQ(a.lbl_URL->Font()->Style(), vcl::TFontStyles{vcl::fsUnderline});
             EXPECT_EQ(a.lbl_URL->FontHoverColor(), 14308613);
             EXPECT_TRUE(a.lbl_URL->OnClick == rtl::TNotifyEvent(&a, &TfrmAbout::lbl_URLClick));
             EXPECT_FALSE(a.lbl_URL->OnMouseDown.Assigned()) << "the link does not drag";
         }},
    };
    for (const TComponentRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // ObjectCast yields null both when no component has the name and when it is not a
        // TControl, and the ASSERT covers both.
        auto* control = rtl::ObjectCast<vcl::TControl>(about.FindComponent(rtl::Utf8ToString(row.Name)));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->ClassName(), rtl::Utf8ToString(row.Class));
        EXPECT_EQ(control->Parent(), &about);
        win::SIZE size{row.Width, row.Height};
        // Labels are auto-sized, so the expected size is measured from their real font and caption
        // instead of taken from the row.
        if (auto* label = rtl::ObjectCast<skin::TRdLabel>(control)) {
            EXPECT_TRUE(label->AutoSize());
            size = TextSize(label->Font(), label->Caption());
        }
        // For the link, a measured width of 118 gives (520 - 118) / 2 = 201, the Left the resource
        // stores.
        EXPECT_EQ(control->Left(), row.Left == kCentred ? (520 - size.cx) / 2 : row.Left);
        EXPECT_EQ(control->Top(), row.Top);
        EXPECT_EQ(control->Width(), size.cx);
        EXPECT_EQ(control->Height(), size.cy);
        // Runs the row's own checks. The lambdas capture drag by reference, which stays valid for
        // this loop.
        row.Settings(about);
    }

    // The skin is not a TControl, so it is checked here rather than in the row loop.
    SCOPED_TRACE("formSkin_Main");
    skin::TRdFormSkin* skin = about.formSkin_Main;
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Owner(), &about);
    EXPECT_EQ(skin::TRdFormSkin::FindFor(&about), skin);
    EXPECT_TRUE(skin->FixFlashBlack());
    // 40 x 40 corner arcs, with a 10-pixel margin on each side given by the option below.
    ExpectPng(skin->PicShadow(), 40, 40, "corner arcs");
    const skin::TRdFormSkinBkgOpt* option = skin->PicShadowOption();
    EXPECT_EQ((std::vector<int>{option->Left(), option->Top(), option->Right(), option->Bottom()}),
              (std::vector<int>{10, 10, 10, 10}));
    EXPECT_TRUE(skin->EllipseSize()->Ellipse());
    EXPECT_EQ(skin->EllipseSize()->Width(), 24);
    EXPECT_EQ(skin->EllipseSize()->Height(), 24);
    const skin::TShadowFrame* frame = skin->ShadowFrame();
    EXPECT_TRUE(frame->Enabled());
    // The resource sets only Enabled on the frame, so the margins stay 0 on every side.
    EXPECT_EQ((std::vector<int>{frame->Left(), frame->Top(), frame->Right(), frame->Bottom()}),
              (std::vector<int>{0, 0, 0, 0}));
    // Six components: img_BG, btn_Close, lbl_Title, img_About, lbl_URL and formSkin_Main.
    EXPECT_EQ(about.ComponentCount(), 6) << "components beyond the table";
}

// --- on the desktop

TEST_F(FrmAboutTest, OpensCentredOnItsOwnerRoundedWithTheCornerArcsOverItsEdge) {
    TfrmAbout& about = ShowAbout();
    const win::RECT r = WindowRect(about.Handle());
    // (560, 390, 1080, 690): the owner's centre for a 520 x 300 window.
    EXPECT_EQ(Str(r), Str({kAboutLeft, kAboutTop, kAboutLeft + 520, kAboutTop + 300}));

    // An empty region for GetWindowRgn to copy the window's region into.
    const win::HRGN region = win::CreateRectRgn(0, 0, 0, 0);
    // A rounded rectangle is a complex region; a plain rectangle would be reported as
    // SIMPLEREGION.
    ASSERT_EQ(win::GetWindowRgn(about.Handle(), region), win::COMPLEXREGION) << "rounded";
    EXPECT_FALSE(win::PtInRegion(region, 0, 0));
    EXPECT_FALSE(win::PtInRegion(region, 519, 299));
    // 12 is half the 24-pixel ellipse, where the top edge's straight run starts, so that point
    // lies inside.
    EXPECT_TRUE(win::PtInRegion(region, 12, 0));
    win::DeleteObject(region);

    // The shadow window covers the window exactly, directly above it.
    const win::HWND shadow = about.formSkin_Main->FormShadowBg()->WindowHandle();
    ASSERT_TRUE(win::IsWindowVisible(shadow));
    EXPECT_EQ(Str(WindowRect(shadow)), Str(r));
    EXPECT_EQ(win::GetWindow(about.Handle(), win::GW_HWNDPREV), shadow);

    // On screen: the owner shows through the cut corners; the arcs light
    // the jagged edge next to them; inside, the background's grey.
    Pump();
    const display::TScreenImage screen = Screen().ComposeScreen();
    // Converts window coordinates to screen coordinates for the composed image.
    auto at = [&](int x, int y) { return screen.PixelAt(kAboutLeft + x, kAboutTop + y); };
    EXPECT_EQ(at(0, 0), kOwnerBgra);
    EXPECT_EQ(at(519, 0), kOwnerBgra);
    // The brightest of six pixels stepping diagonally from a corner: from (0, 0) with step (1, 1)
    // it samples (0, 0) up to (5, 5).
    auto lit = [&](int fromX, int fromY, int stepX, int stepY) {
        int best = 0;
        for (int i = 0; i < 6; ++i)
            best = std::max(best, Brightness(at(fromX + i * stepX, fromY + i * stepY)));
        return best;
    };
    // Along each corner's diagonal the arc crosses the region's edge
    // about 3.5 pixels in.
    EXPECT_GT(lit(0, 0, 1, 1), 3 * 120) << "top-left arc";
    EXPECT_GT(lit(519, 0, -1, 1), 3 * 120) << "top-right arc";
    EXPECT_GT(lit(0, 299, 1, -1), 3 * 60) << "bottom-left arc";
    EXPECT_GT(lit(519, 299, -1, -1), 3 * 60) << "bottom-right arc";
    // Alpha is masked off, leaving only the RGB of the background picture.
    EXPECT_EQ(at(260, 30) & 0xFFFFFF, 0xF2F3F3u) << "the background, RGB F2F3F3";
}

struct TDragRow {
    const char* Name;
    int X, Y; // in the About window
    display::TMouseButton Button;
    bool Drags;
};

// gtest prints the row by its name instead of dumping its bytes.
void PrintTo(const TDragRow& row, std::ostream* out) {
    *out << row.Name;
}

class FrmAboutDragTest : public FrmAboutTest, public ::testing::WithParamInterface<TDragRow> {};

// Each point lies inside its control's bounds. The link at (260, 206) falls within lbl_URL's top
// 196 and height 21. The close button at (496, 24) falls within 480 to 512 and 8 to 40. The title
// at (40, 26) and the logo at (260, 110) fall within their controls' bounds as well.
const TDragRow kDragRows[] = {
    {"background", 60, 260, mbLeft, true}, {"background right button", 460, 120, mbRight, true},
    {"title", 40, 26, mbLeft, true},       {"logo", 260, 110, mbLeft, true},
    {"link", 260, 206, mbLeft, false},     {"close button", 496, 24, mbLeft, false},
};

TEST_P(FrmAboutDragTest, PressAndMoveDragsTheWindowOnlyWhereTheDesignSays) {
    const TDragRow& row = GetParam();
    TfrmAbout& about = ShowAbout();
    const win::HWND shadow = about.formSkin_Main->FormShadowBg()->WindowHandle();
    // Every row is pressed and moved by (70, 40).
    PressMoveRelease(kAboutLeft + row.X, kAboutTop + row.Y, 70, 40, row.Button);
    const win::RECT r = WindowRect(about.Handle());
    // A drag moves the window to (630, 430, 1150, 730); otherwise it stays at (560, 390, 1080,
    // 690).
    const win::RECT expected =
        row.Drags ? win::RECT{kAboutLeft + 70, kAboutTop + 40, kAboutLeft + 590, kAboutTop + 340}
                  : win::RECT{kAboutLeft, kAboutTop, kAboutLeft + 520, kAboutTop + 300};
    EXPECT_EQ(Str(r), Str(expected));
    EXPECT_EQ(Str(WindowRect(shadow)), Str(r)) << "the arcs go with the window";
    // Matters for the close-button row: it was pressed, but the release happens 70 pixels away
    // from it.
    EXPECT_TRUE(about.Visible()) << "a press that moved off the Close button does not close";
}

// RowName names each instance after its row, so a failure reports the control.
INSTANTIATE_TEST_SUITE_P(Rows, FrmAboutDragTest, testing::ValuesIn(kDragRows),
                         testsupport::RowName<TDragRow>);

// Runs steps from a timer inside a modal loop, one per tick; a step that
// returns false runs again at the next tick (it waits for something). When
// the steps take too long, the form is closed so the test ends anyway.
class TModalScript {
public:
    using TStep = std::function<bool()>;
    // A thread timer with no window, firing about every 10 ms, with this as context. Copying is
    // deleted because the timer holds this pointer.
    TModalScript(vcl::TForm& form, std::vector<TStep> steps) : FForm(form), FSteps(std::move(steps)) {
        FTimer = win::SetTimerWithContext(nullptr, 0, 10, &TModalScript::Tick, this);
    }
    // Killing the timer here keeps Tick from running with a destroyed object as its context.
    ~TModalScript() { win::KillTimer(nullptr, FTimer); }
    TModalScript(const TModalScript&) = delete;
    TModalScript& operator=(const TModalScript&) = delete;

    [[nodiscard]] bool Finished() const noexcept { return FNext == FSteps.size(); }

private:
    // Runs inside whatever message loop is pumping, which here is ShowModal's.
    static void Tick(void* context, win::UINT, win::UINT_PTR, win::DWORD) {
        auto* self = static_cast<TModalScript*>(context);
        // Once every step has run, later ticks do nothing until the destructor kills the timer.
        if (self->Finished())
            return;
        // 300 ticks is the budget for all steps together, at least three seconds at 10 ms a tick;
        // it is not a per-step limit.
        if (++self->FTicks > 300) {
            ADD_FAILURE() << "step " << self->FNext << " never finished";
            // Marks the script finished so no further step runs. mrAbort makes ShowModal return
            // even if Close was never clicked.
            self->FNext = self->FSteps.size();
            self->FForm.SetModalResult(vcl::mrAbort);
            return;
        }
        // A step returning false stays current and runs again on the next tick.
        if (self->FSteps[self->FNext]())
            ++self->FNext;
    }

    vcl::TForm& FForm;
    std::vector<TStep> FSteps;
    std::size_t FNext = 0;
    int FTicks = 0;
    win::UINT_PTR FTimer = 0;
};

TEST_F(FrmAboutTest, ModalRunKeepsTheOwnerDisabledTheLinkOpensTheSiteAndCloseEndsIt) {
    TfrmAbout& about = NewAbout();
    std::vector<win::BYTE> alphas;
    // The same point as the link row in the drag table.
    const auto linkAt = [] { return std::pair{kAboutLeft + 260, kAboutTop + 206}; };
    TModalScript script(about, {
                                   [&] {
                                       // FixFlashBlack holds the window transparent, then lets it show.
                                       alphas.push_back(AlphaOf(about.Handle()));
                                       return AlphaOf(about.Handle()) == 255;
                                   },
                                   [&] {
                                       EXPECT_FALSE(win::IsWindowEnabled(FOwner->Handle()))
                                           << "the main window waits";
                                       // No pump here: the events are dispatched by the modal loop
                                       // after this tick returns.
                                       const auto [x, y] = linkAt();
                                       Screen().InjectMouseMove(x, y);
                                       Screen().InjectMouseButton(mbLeft, true);
                                       Screen().InjectMouseButton(mbLeft, false);
                                       return true;
                                   },
                                   [&] { return !Opened.empty(); },
                                   [&] {
                                       EXPECT_TRUE(about.Visible()) << "the link leaves the window open";
                                       EXPECT_TRUE(about.FormState().Contains(vcl::fsModal));
                                       // The close button's centre at (496, 24), inside its bounds
                                       // of 480 to 512 and 8 to 40.
                                       Screen().InjectMouseMove(kAboutLeft + 496, kAboutTop + 24);
                                       Screen().InjectMouseButton(mbLeft, true);
                                       Screen().InjectMouseButton(mbLeft, false);
                                       return true;
                                   },
                               });
    // Blocks in the modal loop, where the script's timer drives every step.
    const int result = about.ShowModal();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(result, vcl::mrCancel) << "Close ends the modal loop as a cancel";
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas.front(), 0) << "no flash: transparent when first shown";
    EXPECT_FALSE(about.Visible());
    // The owner is enabled again once the modal loop ends.
    EXPECT_TRUE(win::IsWindowEnabled(FOwner->Handle()));

    // Exactly one launch: the link click opens the site once, and the Close click opens nothing.
    ASSERT_EQ(Opened.size(), 1U);
    const win::TShellExecuteCall& call = Opened[0];
    EXPECT_EQ(call.File, rtl::String(LUMORA_SITE_URL));
    // Operation is optional; value_or gives a readable placeholder when the call had none.
    EXPECT_EQ(call.Operation.value_or(u"(none)"), u"open");
    EXPECT_EQ(call.ShowCmd, win::SW_SHOWNORMAL);
    EXPECT_EQ(call.Owner, nullptr) << "no owner window";
}

} // namespace
} // namespace app
