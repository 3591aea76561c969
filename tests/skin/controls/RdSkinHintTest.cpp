// Skinned hints on the virtual clock with a desktop that records surface
// opacities: the fade values in and out, a re-show during the fade-out, a
// window freed mid-fade, the desktop without a compositor; the hide and
// message rules, the title split, the refused settings, the binding through
// CustomHint, and the hints of the class library under the unit's changes.

#include "skin/controls/RdSkinHint.h"

#include "RecordingDisplay.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationInternals.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/win/user/Desktop.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdHintShowHideThread.h"
#include "skin/controls/RdHtmLabel.h"
#include "skin/controls/RdHtmLabelLink.h"
#include "skin/controls/RdHtmLabelLinks.h"
#include "skin/controls/RdSkinHintOptions.h"
#include "skin/controls/RdSkinHintWindow.h"
#include "skin/controls/SkinHintUnit.h"
#include "skin/controls/UseSkinHint.h"
#include "support/NamedRows.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace skin;
using controlstest::TRecordingDisplay;

// The recording display files opacities under a window class name; Opacities() reads only the ones
// for this class.
const std::u16string HintClass = u"TRdSkinHintWindow";

// A windowless control with a hint, as a title-bar button is.
class THintBox : public vcl::TGraphicControl {
public:
    // ParentShowHint goes off, so the box's own ShowHint(true) holds whatever the form's setting
    // is.
    THintBox(vcl::TWinControl* parent, const vcl::TRect& r, const char16_t* hint) : TGraphicControl(parent) {
        SetParent(parent);
        SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        SetHint(hint);
        SetShowHint(true);
        SetParentShowHint(false);
    }
};

class SkinHintTest : public testing::Test {
protected:
    // The recording display is installed before any window exists, so every opacity change is
    // recorded. The form sits at 100,100, so the button's 700..732 by 10..42 covers screen pixels
    // 800..832 by 110..142, and the mouse starts at 500,500, off the button.
    void SetUp() override {
        win::ResetWindowManager();
        auto display = std::make_unique<TRecordingDisplay>();
        Display = display.get();
        win::SetDisplayBackend(std::move(display));
        vcl::Screen->ResetMonitors();
        InitializeSkinHintUnit();
        Form = new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{});
        Form->SetBorderStyle(vcl::form_enums::bsNone);
        Form->SetPosition(vcl::poDesigned);
        Form->SetBounds(100, 100, 800, 600);
        Button = new THintBox(Form, vcl::Rect(700, 10, 732, 42), u"Close");
        Form->Show();
        MoveTo(500, 500);
        Hint = new TRdSkinHint(Form);
    }
    // After the unit is finalized, the global hint window class goes back to the class library's
    // own, so no later test inherits one set here.
    void TearDown() override {
        Form->Free();
        FinalizeSkinHintUnit();
        vcl::HintWindowClass = vcl::THintWindow::StaticClass();
    }

    void MoveTo(int x, int y) {
        // The injected move is handled at once, so hint logic sees the new position before the
        // next step.
        Display->Inner().InjectMouseMove(x, y);
        vcl::Application->ProcessMessages();
    }
    void Wait(std::uint64_t ms) {
        // The virtual clock moves forward, and then the message loop runs any timers that became
        // due.
        rtl::TClock::Advance(ms);
        vcl::Application->ProcessMessages();
    }
    // Serves the GUI thread's queue and messages until done holds; fails
    // after ten real seconds, so a deadlock shows as a failure.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // CheckSynchronize runs calls the worker has queued for the GUI thread, waiting at
            // most 1 ms for one.
            rtl::CheckSynchronize(1);
            vcl::Application->ProcessMessages();
        }
        return true;
    }
    static bool Visible(vcl::TWinControl* w) {
        // The handle is checked first, so asking about visibility never creates a window.
        return w->HandleAllocated() && win::IsWindowVisible(w->WindowHandle());
    }
    TRdSkinHintWindow* ShowOnDemand(const char16_t* text = u"Close") {
        Hint->ShowHint(Button, text, nullptr, 0);
        return Hint->CustomHintWnd();
    }
    std::vector<int> Opacities() const { return Display->Opacities(HintClass); }

    // The virtual clock starts at 1000 ms and only moves when Wait advances it.
    rtl::TVirtualClockScope Clock{1000};
    TRecordingDisplay* Display = nullptr;
    vcl::TForm* Form = nullptr;
    THintBox* Button = nullptr;
    TRdSkinHint* Hint = nullptr;
};

// Both ends are included: Steps(25, 250, 25) gives the ten values 25 to 250, and Steps(230, 30,
// -25) gives 230 down to 30.
std::vector<int> Steps(int from, int to, int step) {
    std::vector<int> v;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step)
        v.push_back(x);
    return v;
}

// Value is the target alpha, Times the step count, and In and Out the opacities expected while
// fading in and out.
struct TFadeRow {
    const char* Name;
    int Value;
    int Times;
    std::vector<int> In;
    std::vector<int> Out;
};
void PrintTo(const TFadeRow& row, std::ostream* os) {
    *os << row.Name;
}

std::vector<int> Append(std::vector<int> v, std::initializer_list<int> tail) {
    v.insert(v.end(), tail);
    return v;
}

// The step is Value / Times in integers: 255 / 10 = 25 climbs to 250 and then lands on 255, and
// 200 / 3 = 66 gives 66, 132, 198 and then 200. Fading out goes down by the same step and then
// drops to 0, as in 134, 68, 0. Five over ten steps rounds down to 0, so the step becomes 1.
const TFadeRow FadeRows[] = {
    {"255 in 10 steps", 255, 10, Append(Steps(25, 250, 25), {255}), Append(Steps(230, 30, -25), {0})},
    {"200 in 3 steps", 200, 3, {66, 132, 198, 200}, {134, 68, 0}},
    {"times 0 counts as 1", 100, 0, {100}, {0}},
    {"a step below 1 is 1", 5, 10, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
};

class SkinHintFadeTest : public SkinHintTest, public testing::WithParamInterface<TFadeRow> {};

TEST_P(SkinHintFadeTest, FadesInOnTheGuiThreadAndOutOnTheWorker) {
    const TFadeRow& row = GetParam();
    Hint->AlphaBlendValue = static_cast<std::uint8_t>(row.Value);
    Hint->AlphaBlendAnimationTimes = static_cast<std::uint8_t>(row.Times);
    TRdSkinHintWindow* window = ShowOnDemand();
    ASSERT_TRUE(window);
    EXPECT_TRUE(Visible(window));
    // The fade-in finishes inside ShowHint, so all its steps are already recorded when the call
    // returns.
    EXPECT_EQ(Opacities(), row.In);
    // Every step reached the screen although the loop never returned to the message loop.
    EXPECT_GE(Display->Flushes(), static_cast<int>(row.In.size()));

    Display->ClearOpacities();
    window->HideHint();
    ASSERT_TRUE(PumpUntil([&] { return !Visible(window); })) << "hung while fading out";
    // The fade-out runs on the worker, yet every opacity change is recorded on the GUI thread: the
    // worker hands each step over.
    EXPECT_EQ(Opacities(), row.Out);
    for (const auto& o : Display->AllOpacities())
        EXPECT_EQ(o.ThreadId, rtl::GetCurrentThreadId()) << "the worker called the desktop";
}

INSTANTIATE_TEST_SUITE_P(Rows, SkinHintFadeTest, testing::ValuesIn(FadeRows), testsupport::RowName<TFadeRow>);

// The test waits until the fade-out is at 130 or lower, then shows the same hint again. It must
// climb from about there back to 255, and no later step of the old fade may land.
TEST_F(SkinHintTest, AReShowDuringTheFadeOutRisesFromWhereItWasAndStays) {
    TRdSkinHintWindow* window = ShowOnDemand();
    window->HideHint();
    ASSERT_TRUE(PumpUntil([&] { return !Opacities().empty() && Opacities().back() <= 130; }));
    const int reached = Opacities().back();
    Display->ClearOpacities();
    ShowOnDemand(); // the same text for the same place: a refresh, not a new fade from 0
    const std::vector<int> in = Opacities();
    ASSERT_FALSE(in.empty());
    EXPECT_GT(in.front(), reached - 25) << "no restart from 0";
    EXPECT_EQ(in.back(), 255);
    // A step the worker had in hand, and its hide, come too late to apply.
    Display->ClearOpacities();
    // A second of virtual time and a synchronize pass would deliver any step or hide the worker
    // still held.
    Wait(1000);
    rtl::CheckSynchronize(0);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(Opacities().empty()) << "a late fade-out step reached the re-shown hint";
    EXPECT_TRUE(Visible(window));
    EXPECT_EQ(window->AlphaBlendValue(), 255);
}

TEST_F(SkinHintTest, AWindowFreedMidFadeNeitherHangsNorHidesLater) {
    TRdSkinHintWindow* window = ShowOnDemand();
    window->HideHint();
    ASSERT_TRUE(PumpUntil([&] { return !Opacities().empty() && Opacities().back() <= 155; }));
    // Freeing the window clears the hint's pointer to it; a second later nothing more may reach
    // the display.
    window->Free(); // the worker may be waiting in a synchronised step right now
    EXPECT_EQ(Hint->CustomHintWnd(), nullptr);
    Display->ClearOpacities();
    Wait(1000);
    rtl::CheckSynchronize(0);
    EXPECT_TRUE(Opacities().empty());
    // A new window works as before.
    TRdSkinHintWindow* again = ShowOnDemand();
    EXPECT_TRUE(Visible(again));
    EXPECT_EQ(again->AlphaBlendValue(), 255);
}

// With composition off, opacity is set straight to 255, with no flushed steps, and a hide takes
// effect at once.
TEST_F(SkinHintTest, WithoutACompositorHintsShowAndHideAtOnce) {
    Display->Inner().SimulateCompositionChange(false);
    vcl::Application->ProcessMessages();
    TRdSkinHintWindow* window = ShowOnDemand();
    EXPECT_TRUE(Visible(window));
    EXPECT_EQ(Opacities(), std::vector<int>{255}) << "no steps that would darken the window";
    EXPECT_EQ(Display->Flushes(), 0);
    window->HideHint();
    EXPECT_FALSE(Visible(window)) << "hidden at once, not faded to black";
    EXPECT_EQ(Opacities(), std::vector<int>{255});
}

TEST_F(SkinHintTest, TheTitleIsSplitOffAtTheFirstMark) {
    struct TCase {
        const char16_t* Text;
        const char16_t* Title;
        const char16_t* Body;
    };
    // Only the first "##" splits: "A##B##C" gives title "A" and body "B##C", and a leading "##"
    // gives an empty title.
    const TCase cases[] = {{u"Title##Body", u"Title", u"Body"},
                           {u"No title", u"", u"No title"},
                           {u"A##B##C", u"A", u"B##C"},
                           {u"##Only body", u"", u"Only body"}};
    for (const TCase& c : cases) {
        TRdSkinHintWindow* window = ShowOnDemand(c.Text);
        EXPECT_EQ(window->Title(), c.Title);
        EXPECT_EQ(window->HtmLabel()->Caption(), c.Body);
    }
}

// The handler does nothing; only the fact that one is assigned matters.
struct TLinkClicks : rtl::TObject {
    void Click(rtl::TObject*) {}
};

// Without an OnLinkClick handler, the hint is click-through through WS_EX_TRANSPARENT. With a
// handler, it takes clicks and its link shows the hand cursor.
TEST_F(SkinHintTest, AHintTakesClicksOnlyWhenItsLinkHasAClickHandler) {
    const auto transparent = [](TRdSkinHintWindow* w) {
        return (static_cast<win::DWORD>(win::GetWindowLongW(w->WindowHandle(), win::GWL_EXSTYLE)) &
                win::WS_EX_TRANSPARENT) != 0;
    };
    TRdSkinHintWindow* window = ShowOnDemand(u"See <A HREF=\"x\">the link</A>");
    EXPECT_FALSE(window->AcceptsClicks());
    EXPECT_TRUE(transparent(window)) << "clicks pass through";
    window->HideHint();
    ASSERT_TRUE(PumpUntil([&] { return !Visible(window); }));

    TLinkClicks clicks;
    Hint->OnLinkClick = rtl::TNotifyEvent(&clicks, &TLinkClicks::Click);
    window = ShowOnDemand(u"See <A HREF=\"y\">the link</A>");
    EXPECT_TRUE(window->AcceptsClicks());
    EXPECT_FALSE(transparent(window)) << "the link takes the click";
    ASSERT_EQ(window->HtmLabel()->LinkItems()->Count(), 1);
    EXPECT_EQ(window->HtmLabel()->LinkItems()->Items(0)->Cursor(), vcl::crHandPoint);
}

// A control passed as content is moved into the hint window in place of the label. It sits at its
// left and top margins, and the window is sized to it plus its margins on both axes. When the
// window is freed, the control is detached and hidden, still owned by the form.
TEST_F(SkinHintTest, AForeignTextControlIsTheContentAndSurvivesTheWindow) {
    auto* content = new vcl::TCustomPanel(Form);
    content->SetBounds(5, 5, 120, 70);
    content->SetAlignWithMargins(true);
    content->Margins()->SetLeft(4);
    content->Margins()->SetTop(6);
    Hint->ShowHintControl(Button, content, nullptr, 0);
    TRdSkinHintWindow* window = Hint->CustomHintWnd();
    ASSERT_TRUE(window);
    EXPECT_EQ(content->Parent(), window);
    EXPECT_TRUE(content->Visible());
    EXPECT_FALSE(window->HtmLabel()->Visible());
    EXPECT_EQ(content->Left(), 4);
    EXPECT_EQ(content->Top(), 6);
    // Its size and its margins (left and right, top and bottom).
    EXPECT_EQ(window->Width(), 120 + 4 + content->Margins()->Right());
    EXPECT_EQ(window->Height(), 70 + 6 + content->Margins()->Bottom());
    window->Free();
    EXPECT_EQ(content->Parent(), nullptr) << "detached, not freed with the window";
    EXPECT_FALSE(content->Visible());
}

// The spy keeps the control and position type the event received, for the checks that follow.
struct TPosSpy : rtl::TObject {
    rtl::TComponent* Control = nullptr;
    int PosType = 0;
    void Handle(TRdSkinHint*, rtl::TComponent* control, TRdSkinHintWindow*, int& posType, int&, int&, int&,
                int&, rtl::String&) {
        Control = control;
        PosType = posType;
    }
};

TEST_F(SkinHintTest, DoCalcPosHintForcesFixFormPosAndNarrowsALabelToItsText) {
    TRdSkinHintWindow* window = ShowOnDemand();
    TPosSpy spy;
    Hint->OnCalcPosHint = TRdOnCalcPosHint(&spy, &TPosSpy::Handle);
    rtl::String text = u"x";
    int code = 1, x = 10, y = 20, w = 200, h = 40;
    // A non-zero FixFormPos replaces the position code passed in, here 1 becoming -2, before the
    // event runs.
    window->FixFormPos = -2;
    Hint->DoCalcPosHint(nullptr, window, code, x, y, w, h, text);
    EXPECT_EQ(code, -2) << "forced, centred by its sign";
    EXPECT_EQ(spy.PosType, -2);
    EXPECT_EQ(spy.Control, window) << "without a control the event names the window";

    auto* label = new TRdLabel(Form);
    label->SetParent(Form);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 200, 40);
    label->SetCaption(u"Hi");
    label->SetAlignment(vcl::taCenter);
    window->FixFormPos = 0;
    code = 1, x = 10, y = 20, w = 200, h = 40;
    // For a label, the anchor narrows to its text: centred "Hi" in a 200-pixel label that measured
    // 16 would give x = 10 + 184 / 2 = 102.
    Hint->DoCalcPosHint(label, window, code, x, y, w, h, text);
    EXPECT_EQ(code, 1);
    EXPECT_LT(w, 40) << "the anchor is the text, not the label";
    EXPECT_EQ(x, 10 + (200 - w) / 2) << "centred text";
    EXPECT_EQ(y, 20);
    EXPECT_LT(h, 40);
}

// The background option puts 100 on each side, so any size must be larger than 200. The cases run
// in order and build on each other: TextX 200 is kept, so MaxWidth 300, below twice TextX, is then
// refused. Refused settings leave the last accepted value, 300 or 600 at the start.
TEST_F(SkinHintTest, SettingsThatDoNotFitAreIgnored) {
    struct TCase {
        const char* Name;
        std::function<void()> Set;
        std::function<int()> Get;
        int Expected;
    };
    Hint->BackgroundOption()->SetValue(100, 100, 100, 100);
    const TCase cases[] = {
        {"MaxWidth wider than the screen", [&] { Hint->SetMaxWidth(1921); }, [&] { return Hint->MaxWidth(); },
         300},
        {"MaxWidth below the margins", [&] { Hint->SetMaxWidth(199); }, [&] { return Hint->MaxWidth(); },
         300},
        {"MaxWidth that fits", [&] { Hint->SetMaxWidth(400); }, [&] { return Hint->MaxWidth(); }, 400},
        {"MaxHeight taller than the screen", [&] { Hint->SetMaxHeight(1081); },
         [&] { return Hint->MaxHeight(); }, 600},
        {"MaxHeight below the margins", [&] { Hint->SetMaxHeight(150); }, [&] { return Hint->MaxHeight(); },
         600},
        {"TextX over half the width", [&] { Hint->SetTextX(201); }, [&] { return Hint->TextX(); }, 16},
        {"TextX that fits", [&] { Hint->SetTextX(200); }, [&] { return Hint->TextX(); }, 200},
        {"MaxWidth below twice TextX", [&] { Hint->SetMaxWidth(300); }, [&] { return Hint->MaxWidth(); },
         400},
        {"TextY over half the height", [&] { Hint->SetTextY(301); }, [&] { return Hint->TextY(); }, 16},
        {"TextY that fits", [&] { Hint->SetTextY(300); }, [&] { return Hint->TextY(); }, 300},
    };
    for (const TCase& c : cases) {
        c.Set();
        EXPECT_EQ(c.Get(), c.Expected) << c.Name;
    }
}

TEST_F(SkinHintTest, IsHintMsgEndsTheHintOnlyForInputElsewhere) {
    TRdSkinHintWindow* window = ShowOnDemand();
    const win::HWND own = window->WindowHandle();
    const win::HWND other = Form->Handle();
    struct TCase {
        win::UINT Msg;
        bool Ends;
    };
    const TCase cases[] = {
        {win::WM_KEYDOWN, true},       {win::WM_KEYUP, false},      {win::WM_CHAR, true},
        {win::WM_UNICHAR, true},       {win::WM_SYSKEYDOWN, true},  {win::WM_MOUSEMOVE, false},
        {win::WM_LBUTTONDOWN, true},   {win::WM_RBUTTONUP, true},   {win::WM_MOUSEWHEEL, true},
        {win::WM_MOUSEHWHEEL, true},   {win::WM_COMMAND, true},     {vcl::CM_APPKEYDOWN, true},
        {vcl::CM_APPSYSCOMMAND, true}, {win::WM_PAINT, false},      {win::WM_TIMER, false},
        {vcl::CM_ACTIVATE, false},     {win::WM_NCMOUSEMOVE, false}};
    // Each message is tried on another window, on no window, and on the hint's own window, which
    // must never end it.
    for (const TCase& c : cases) {
        win::MSG msg{};
        msg.message = c.Msg;
        msg.hwnd = other;
        EXPECT_EQ(window->IsHintMsg(msg), c.Ends) << "other window, message " << std::hex << c.Msg;
        msg.hwnd = nullptr;
        EXPECT_EQ(window->IsHintMsg(msg), c.Ends) << "no control's window, message " << std::hex << c.Msg;
        msg.hwnd = own;
        EXPECT_FALSE(window->IsHintMsg(msg)) << "the hint's own window, message " << std::hex << c.Msg;
    }
}

TEST_F(SkinHintTest, AnAutoHideHintGoesOnAKeyElsewhereAndTheHookGoesWithTheLastWindow) {
    // A timeout makes the hint auto-hide, and the input hook stays in place only while such a
    // window is shown.
    Hint->ShowHint(Button, u"Close", nullptr, 5000);
    TRdSkinHintWindow* window = Hint->CustomHintWnd();
    ASSERT_TRUE(window->AutoHide);
    EXPECT_TRUE(AutoHideHookInstalled());
    win::PostMessageW(Form->Handle(), win::WM_KEYDOWN, 'A', 0);
    ASSERT_TRUE(PumpUntil([&] { return !Visible(window); }));
    EXPECT_FALSE(AutoHideHookInstalled());
}

TEST_F(SkinHintTest, ShouldHideHintKeepsASkinnedHintUntilTheMouseLeaves) {
    // Without a skin nor a visible window there is nothing to keep.
    auto* plain = rtl::New<TRdSkinHintWindow>(nullptr);
    EXPECT_TRUE(plain->ShouldHideHint());
    plain->Free();

    // Screen point 810,120 lies on the button.
    MoveTo(810, 120); // over the button the hint is for
    TRdSkinHintWindow* window = ShowOnDemand();
    win::RECT r{};
    win::GetWindowRect(window->WindowHandle(), &r);
    MoveTo(r.left + 5, r.top + 5); // onto the hint
    EXPECT_FALSE(window->ShouldHideHint()) << "a skinned hint waits for the mouse";
    Wait(1000);
    EXPECT_TRUE(Visible(window));
    // NowShow stays 1 for the whole second the mouse rests on the hint; 200 ms after the mouse
    // leaves, it turns to 0 and the fade-out begins.
    EXPECT_EQ(window->ShowHideThread()->NowShow(), 1) << "no fade-out while the mouse rests on it";
    MoveTo(10, 10);
    Wait(200);
    EXPECT_EQ(window->ShowHideThread()->NowShow(), 0) << "200 ms after leaving the fade-out starts";
    ASSERT_TRUE(PumpUntil([&] { return !Visible(window); }));

    // A skin switched off hides at once.
    ShowOnDemand();
    Hint->Active = false;
    EXPECT_TRUE(window->ShouldHideHint());
    EXPECT_FALSE(Visible(window));
}

// Assigning the skinned hint does not set the control's CustomHint. It adds a single companion
// named RdUseSkinHint that points to the hint, and assigning again reuses it.
TEST_F(SkinHintTest, CustomHintBindsThroughOneCompanion) {
    Button->SetCustomHint(Hint);
    EXPECT_EQ(Button->CustomHint(), nullptr) << "the class library's path never sees the skinned hint";
    TUseSkinHint* companion = TUseSkinHint::Find(Button);
    ASSERT_TRUE(companion);
    EXPECT_EQ(companion->Name(), u"RdUseSkinHint");
    EXPECT_EQ(companion->UseSkinHint(), Hint);
    Button->SetCustomHint(Hint);
    EXPECT_EQ(TUseSkinHint::Find(Button), companion) << "assigned again, the companion is reused";
    int named = 0;
    for (int i = 0; i < Button->ComponentCount(); ++i)
        named += Button->Components(i)->Name() == u"RdUseSkinHint";
    EXPECT_EQ(named, 1);

    // A component of another class with that name blocks the binding.
    auto* box = new THintBox(Form, vcl::Rect(10, 10, 40, 40), u"Other");
    // A plain component already holding that name stops the binding: CustomHint keeps the hint and
    // no skinned hint is active.
    new rtl::TComponent(box, u"RdUseSkinHint");
    box->SetCustomHint(Hint);
    EXPECT_EQ(box->CustomHint(), Hint);
    EXPECT_EQ(TUseSkinHint::ActiveHintOf(box), nullptr);
}

TEST_F(SkinHintTest, ABoundControlShowsItsHintSkinnedAndMovesInsideDoNotRestartIt) {
    Button->SetCustomHint(Hint);
    MoveTo(810, 120); // over the button
    // At 499 ms no hint is showing; the skinned window appears when the 500th millisecond passes.
    Wait(499);
    EXPECT_FALSE(vcl::Application->HintWindow() && Visible(vcl::Application->HintWindow()));
    Wait(1);
    auto* window = rtl::ObjectCast<TRdSkinHintWindow>(vcl::Application->HintWindow());
    ASSERT_TRUE(window);
    EXPECT_TRUE(Visible(window));
    EXPECT_EQ(window->RdSkinHint(), Hint);
    EXPECT_EQ(window->HtmLabel()->Caption(), u"Close");
    // The activation stamp taken here must not change while the mouse moves within the button.
    const auto shown = vcl::TApplicationInternals::LastActive(window);
    MoveTo(815, 125);
    MoveTo(820, 130);
    Wait(100);
    EXPECT_EQ(vcl::Application->HintWindow(), window);
    EXPECT_EQ(vcl::TApplicationInternals::LastActive(window), shown) << "moving inside did not show it again";
}

TEST_F(SkinHintTest, ThePlainHintOfATitleButtonIsAtMost300WideAndNeedsNoForeground) {
    Button->SetHint(
        u"A long hint for a title-bar button that goes on and on, far wider than the three hundred "
        u"pixels the unit allows any hint in this program");
    // With another program in the foreground, the plain hint must still show.
    Display->Inner().SimulateActivation(0); // another program has the foreground
    vcl::Application->ProcessMessages();
    MoveTo(810, 120); // over the button
    Wait(500);
    vcl::THintWindow* window = vcl::Application->HintWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ClassType(), vcl::THintWindow::StaticClass());
    ASSERT_TRUE(Visible(window));
    EXPECT_EQ(window->Caption(), Button->Hint());
    // The text wraps at 300; the class library's window adds its 6-pixel border.
    EXPECT_LE(window->Width(), 300 + 6);
    EXPECT_GT(window->Height(), 2 * 15) << "wrapped onto several lines";
    const auto shown = vcl::TApplicationInternals::LastActive(window);
    MoveTo(815, 125);
    MoveTo(825, 135);
    Wait(100);
    EXPECT_EQ(vcl::Application->HintWindow(), window) << "one hint window";
    EXPECT_TRUE(Visible(window));
    EXPECT_EQ(vcl::TApplicationInternals::LastActive(window), shown) << "not restarted by moves inside";
}

} // namespace
