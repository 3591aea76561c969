// The application's hints on the virtual clock: the show pause, the short
// pause between controls, the hide timeout, the cursor leaving the control,
// what CM_HINTSHOW and OnShowHint receive, the patch point, the hint window
// class, and custom hints.

#include "platform/rtl/Clock.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationInternals.h"
#include "platform/vcl/CustomHint.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vcl {

// A hint window class of the test's own.
class TOtherHintWindow : public THintWindow {
    RTL_CLASS(TOtherHintWindow, THintWindow)
public:
    using THintWindow::THintWindow;
};
RTL_IMPLEMENT_CLASS(TOtherHintWindow)

namespace {

// A windowless control that answers CM_HINTSHOW as the test says and keeps what it saw.
class THintBox : public TGraphicControl {
public:
    THintBox(TWinControl* parent, const TRect& bounds, const char16_t* hint, bool showHint)
        : TGraphicControl(parent) {
        SetParent(parent);
        SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        SetHint(hint);
        SetShowHint(showHint);
        SetParentShowHint(false);
    }
    bool RefuseHint = false;
    int PauseOverride = -1;
    // The part of the control the hint is for; empty: all of it.
    TRect HintPart{};
    int Queries = 0;
    THintInfo Seen;

protected:
    void Dispatch(rtl::TMessage& message) override {
        if (message.Msg == CM_HINTSHOW) {
            auto* info = reinterpret_cast<THintInfo*>(message.LParam);
            Seen = *info;
            ++Queries;
            if (HintPart.right > HintPart.left)
                info->CursorRect = HintPart;
            message.Result = RefuseHint ? 1 : 0;
            return;
        }
        if (message.Msg == CM_HINTSHOWPAUSE && PauseOverride >= 0) {
            *reinterpret_cast<int*>(message.LParam) = PauseOverride;
            return;
        }
        TGraphicControl::Dispatch(message);
    }
};

class HintTest : public testing::Test {
protected:
    void SetUp() override {
        win::ResetWindowManager();
        Screen->ResetMonitors();
        FForm = new TForm(nullptr, TCustomForm::TCreateNew{});
        FForm->SetBorderStyle(form_enums::bsNone);
        FForm->SetPosition(poDesigned);
        FForm->SetBounds(0, 0, 400, 300);
        FFirst = new THintBox(FForm, Rect(10, 10, 110, 60), u"First|the first control", true);
        FSecond = new THintBox(FForm, Rect(200, 10, 300, 60), u"Second", true);
        FPlain = new THintBox(FForm, Rect(10, 150, 110, 200), u"Never", false);
        FForm->Show();
        MoveTo(390, 290); // on the form, over no control with a hint
    }
    void TearDown() override {
        // The hint window goes with the test's window manager.
        Application->SetShowHint(false);
        Application->SetShowHint(true);
        FForm->Free();
        HintWindowClass = THintWindow::StaticClass();
        SetHintMaxWidth(0);
        Application->OnShowHint = TShowHintEvent();
    }
    void MoveTo(int x, int y) {
        win::HeadlessDisplay().InjectMouseMove(x, y);
        Application->ProcessMessages();
    }
    void Wait(std::uint64_t ms) {
        rtl::TClock::Advance(ms);
        Application->ProcessMessages();
    }
    // The caption of the hint window when it shows, else "".
    String Shown() {
        THintWindow* w = Application->HintWindow();
        if (!w || !w->HandleAllocated() || !win::IsWindowVisible(w->WindowHandle()))
            return u"";
        return w->Caption();
    }

    rtl::TVirtualClockScope FClock{1000};
    TForm* FForm = nullptr;
    THintBox* FFirst = nullptr;
    THintBox* FSecond = nullptr;
    THintBox* FPlain = nullptr;
};

TEST_F(HintTest, AHintShowsAfterThePauseAndHidesAfterTheHidePause) {
    MoveTo(20, 20);
    Wait(499);
    EXPECT_EQ(Shown(), u"");
    MoveTo(30, 25); // moving within the control does not start the pause again
    Wait(1);
    EXPECT_EQ(Shown(), u"First") << "the short part of the hint";
    Wait(2499);
    EXPECT_EQ(Shown(), u"First");
    Wait(1);
    EXPECT_EQ(Shown(), u"");
}

TEST_F(HintTest, TheNextControlWaitsOnlyTheShortPauseWhileAHintShows) {
    MoveTo(20, 20);
    Wait(500);
    ASSERT_EQ(Shown(), u"First");
    MoveTo(210, 20);
    EXPECT_EQ(Shown(), u"") << "the old hint goes at once";
    Wait(49);
    EXPECT_EQ(Shown(), u"");
    Wait(1);
    EXPECT_EQ(Shown(), u"Second");
}

TEST_F(HintTest, LeavingForAControlWithoutHintCancelsShownAndPendingHints) {
    MoveTo(20, 20);
    Wait(500);
    ASSERT_EQ(Shown(), u"First");
    MoveTo(20, 160);
    EXPECT_EQ(Shown(), u"");
    // A pending hint is cancelled too: its timer no longer fires.
    MoveTo(210, 20);
    Wait(300);
    MoveTo(20, 160);
    Wait(1000);
    EXPECT_EQ(Shown(), u"");
    // Back on a control, the full pause applies again.
    MoveTo(210, 20);
    Wait(499);
    EXPECT_EQ(Shown(), u"");
    Wait(1);
    EXPECT_EQ(Shown(), u"Second");
}

TEST_F(HintTest, TheHintControlIsTheFirstWithShowHintUpTheParents) {
    FForm->SetShowHint(true);
    FForm->SetHint(u"The form");
    MoveTo(20, 160); // FPlain has no ShowHint: its parent, the form, has
    Wait(500);
    EXPECT_EQ(Shown(), u"The form");
    EXPECT_EQ(TApplicationInternals::HintControl(Application), FForm);
}

TEST_F(HintTest, CmHintShowReceivesTheHintInfoAndCanRefuse) {
    SetHintMaxWidth(300);
    MoveTo(20, 20);
    Wait(500);
    const THintInfo& seen = FFirst->Seen;
    EXPECT_EQ(seen.HintControl, FFirst);
    EXPECT_EQ(seen.HintStr, u"First");
    EXPECT_EQ(seen.HintMaxWidth, 300);
    EXPECT_EQ(seen.HideTimeout, 2500);
    EXPECT_EQ(seen.HintPos.x, 20);
    EXPECT_EQ(seen.HintPos.y, 20 + win::GetSystemMetrics(win::SM_CYCURSOR));
    EXPECT_EQ(seen.CursorPos.x, 10);
    EXPECT_EQ(seen.CursorRect.right, 100);
    EXPECT_EQ(seen.HintWindowClass, THintWindow::StaticClass());
    SetHintMaxWidth(0);
    MoveTo(390, 290);
    FSecond->RefuseHint = true;
    MoveTo(210, 20);
    Wait(500);
    EXPECT_EQ(Shown(), u"");
    EXPECT_EQ(FSecond->Seen.HintMaxWidth, Screen->Width()) << "the default limit is the screen width";
    // The control can change its pause.
    FFirst->PauseOverride = 100;
    MoveTo(20, 20);
    Wait(100);
    EXPECT_EQ(Shown(), u"First");
}

// Changes the text and counts the calls.
struct TShowHintSpy : rtl::TObject {
    int Calls = 0;
    bool Allow = true;
    void Handle(String& hintStr, bool& canShow, THintInfo& info) {
        ++Calls;
        hintStr = u"Changed";
        info.HideTimeout = 100;
        canShow = Allow;
    }
};

TEST_F(HintTest, OnShowHintMayChangeTheHintOrStopIt) {
    TShowHintSpy spy;
    Application->OnShowHint = TShowHintEvent(&spy, &TShowHintSpy::Handle);
    MoveTo(20, 20);
    Wait(500);
    EXPECT_EQ(Shown(), u"Changed");
    Wait(100);
    EXPECT_EQ(Shown(), u"") << "the changed hide timeout";
    spy.Allow = false;
    MoveTo(210, 20);
    Wait(500);
    EXPECT_EQ(Shown(), u"");
    EXPECT_EQ(spy.Calls, 2);
}

TEST_F(HintTest, ActivationNeedsTheForegroundUnlessSwitchedOff) {
    // Another program takes the foreground; the mouse still reaches our form.
    win::HeadlessDisplay().SimulateActivation(0);
    Application->ProcessMessages();
    ASSERT_EQ(win::GetForegroundWindow(), nullptr);
    MoveTo(20, 20);
    Wait(500);
    EXPECT_EQ(Shown(), u"");
    SetHintNeedsForeground(false);
    MoveTo(210, 20);
    Wait(500);
    EXPECT_EQ(Shown(), u"Second");
    SetHintNeedsForeground(true);
}

// Records the controls the patch point is called for, then chains.
struct TMouseMessageSpy {
    static inline std::vector<TControl*> Controls;
    static inline void (*Saved)(TApplication*, TControl*, rtl::TMessage&) = nullptr;
    static void Replacement(TApplication* app, TControl* control, rtl::TMessage& message) {
        Controls.push_back(control);
        Saved(app, control, message);
    }
};

TEST_F(HintTest, EveryMouseMoveGoesThroughTheHintMouseMessagePatchPoint) {
    TMouseMessageSpy::Controls.clear();
    TMouseMessageSpy::Saved = TApplication::HintMouseMessageSlot.Exchange(&TMouseMessageSpy::Replacement);
    MoveTo(20, 20);
    MoveTo(210, 20);
    TApplication::HintMouseMessageSlot.Exchange(TMouseMessageSpy::Saved);
    EXPECT_EQ(TMouseMessageSpy::Controls, (std::vector<TControl*>{FFirst, FSecond}));
    Wait(500);
    EXPECT_EQ(Shown(), u"Second") << "the chained original still did its work";
}

// A hint for a part of a control (a link of a label) is asked again when
// the mouse leaves that part, also when the hint routine is replaced by one
// that only looks at controls.
TEST_F(HintTest, LeavingTheCursorRectangleCancelsTheHintAndAsksAgain) {
    FFirst->HintPart = Rect(0, 0, 40, 50);
    MoveTo(20, 20);
    Wait(500);
    ASSERT_EQ(Shown(), u"First");
    MoveTo(35, 20); // still in the part
    EXPECT_EQ(Shown(), u"First");
    FFirst->HintPart = Rect(40, 0, 100, 50); // the part the mouse moves to
    MoveTo(60, 20);
    EXPECT_EQ(Shown(), u"");
    EXPECT_EQ(TApplicationInternals::HintControl(Application), FFirst)
        << "the original routine takes it again";
    Wait(50);
    EXPECT_EQ(Shown(), u"First") << "after the short pause";
    EXPECT_EQ(FFirst->Queries, 2);

    TMouseMessageSpy::Saved =
        TApplication::HintMouseMessageSlot.Exchange([](TApplication*, TControl*, rtl::TMessage&) {});
    MoveTo(20, 20);
    TApplication::HintMouseMessageSlot.Exchange(TMouseMessageSpy::Saved);
    EXPECT_EQ(Shown(), u"");
    EXPECT_EQ(TApplicationInternals::HintControl(Application), nullptr);
}

// A cursor rectangle that does not hold the mouse would cancel the hint as
// soon as it shows, and show it again after every short pause.
TEST_F(HintTest, ACursorRectangleAwayFromTheMouseKeepsTheHintOnTheControl) {
    FFirst->HintPart = Rect(60, 0, 100, 50);
    MoveTo(20, 20);
    Wait(500);
    ASSERT_EQ(Shown(), u"First");
    MoveTo(25, 20);
    Wait(500);
    EXPECT_EQ(Shown(), u"First");
    EXPECT_EQ(FFirst->Queries, 1);
}

TEST_F(HintTest, TheHintWindowIsMadeAgainWhenTheClassChanges) {
    MoveTo(20, 20);
    Wait(500);
    THintWindow* first = Application->HintWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ClassType(), THintWindow::StaticClass());
    const auto style = static_cast<win::DWORD>(win::GetWindowLongW(first->WindowHandle(), win::GWL_STYLE));
    const auto ex = static_cast<win::DWORD>(win::GetWindowLongW(first->WindowHandle(), win::GWL_EXSTYLE));
    const auto classStyle =
        static_cast<win::UINT>(win::GetClassLongPtrW(first->WindowHandle(), win::GCL_STYLE));
    EXPECT_EQ(style & (win::WS_POPUP | win::WS_BORDER | win::WS_CHILD), win::WS_POPUP | win::WS_BORDER);
    EXPECT_TRUE(ex & win::WS_EX_TOOLWINDOW);
    EXPECT_EQ(classStyle & (win::CS_SAVEBITS | win::CS_DROPSHADOW), win::CS_SAVEBITS | win::CS_DROPSHADOW);

    HintWindowClass = TOtherHintWindow::StaticClass();
    MoveTo(210, 20);
    Wait(50);
    ASSERT_TRUE(Application->HintWindow());
    EXPECT_EQ(Application->HintWindow()->ClassType(), TOtherHintWindow::StaticClass());
    EXPECT_EQ(Shown(), u"Second");
}

TEST_F(HintTest, IsHintMsgEndsTheHintOnKeysClicksAndCommands) {
    THintWindow* window = rtl::New<THintWindow>(nullptr);
    struct TCase {
        win::UINT Msg;
        bool Ends;
    };
    const TCase cases[] = {
        {win::WM_KEYDOWN, true},     {win::WM_CHAR, true},       {win::WM_LBUTTONDOWN, true},
        {win::WM_RBUTTONUP, true},   {win::WM_MOUSEWHEEL, true}, {win::WM_COMMAND, true},
        {win::WM_NCMOUSEMOVE, true}, {CM_ACTIVATE, true},        {win::WM_MOUSEMOVE, false},
        {win::WM_PAINT, false},      {win::WM_TIMER, false},     {CM_MOUSEENTER, false}};
    for (const TCase& c : cases) {
        win::MSG msg{};
        msg.message = c.Msg;
        EXPECT_EQ(window->IsHintMsg(msg), c.Ends) << std::hex << c.Msg;
    }
    window->Free();

    MoveTo(20, 20);
    Wait(500);
    ASSERT_EQ(Shown(), u"First");
    win::PostMessageW(FForm->Handle(), win::WM_KEYDOWN, 'A', 0);
    Application->ProcessMessages();
    EXPECT_EQ(Shown(), u"");
}

TEST_F(HintTest, ACustomHintShowsInItsOwnWindowClassWithTitleAndDescription) {
    auto* custom = new TCustomHint(FForm);
    FFirst->SetCustomHint(custom);
    MoveTo(20, 20);
    Wait(500);
    ASSERT_TRUE(Application->HintWindow());
    auto* window = rtl::ObjectCast<TCustomHintWindow>(Application->HintWindow());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->CustomHint(), custom);
    EXPECT_EQ(custom->Title(), u"First");
    EXPECT_EQ(custom->Description(), u"the first control");
    EXPECT_TRUE(win::IsWindowVisible(window->WindowHandle()));
    // Two lines of text: taller than the one-line hint.
    EXPECT_GT(window->Height(), 2 * Screen->HintFont()->Height() * -1);

    // Shown on demand below a control.
    MoveTo(390, 290);
    custom->ShowHint(FSecond);
    EXPECT_TRUE(custom->ShowingHint());
    TRect r{};
    win::GetWindowRect(custom->HintWindow()->WindowHandle(), &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 60);
    custom->HideHint();
    EXPECT_FALSE(win::IsWindowVisible(custom->HintWindow()->WindowHandle()));
}

} // namespace
} // namespace vcl
