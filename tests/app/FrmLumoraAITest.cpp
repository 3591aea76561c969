// The main window on the headless desktop with the scripted browser engine:
// its start (the start timer's first tick, the browser's creation and lock
// down, one navigation), the state timer's reveal and error decisions, Try
// again, the layout, the custom maximise and restore, minimise and the
// restore from the taskbar, the title bar's double click and drag, the
// activation message, F1, Home and Close.

#include "app/FrmLumoraAI.h"

#include "app/LibraryUnits.h"
#include "app/PublicMessage.h"
#include "app/StartAddress.h"
#include "app/StartupChecks.h"
#include "platform/vcl/Application.h"
#include "platform/webview/engine/EngineFactory.h"
#include "platform/webview/engine/ScriptedEngine.h"
#include "platform/webview/pack/WVBrowser.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/webview/pack/WVWindowParent.h"
#include "platform/win/kernel/Process.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/shell/ShellExecute.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "platform/win/user/WindowSurface.h"
#include "skin/controls/RdImageButton.h"
#include "skin/controls/RdLabel.h"
#include "skin/controls/RdPageNote.h"
#include "skin/controls/RdPageTab.h"
#include "skin/framework/RdImage.h"
#include "skin/framework/RdPanel.h"
#include "skin/resources/RdTimer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/VirtualClockPump.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

using namespace win;

// Sees the form's messages before the form does.
class TWindowSpy : public rtl::TObject {
public:
    TWindowSpy(vcl::TControl* control, std::function<void(rtl::TMessage&)> before)
        : FControl(control), FOld(control->WindowProc), FBefore(std::move(before)) {
        control->WindowProc = vcl::TWndMethod(this, &TWindowSpy::Proc);
    }
    ~TWindowSpy() override { FControl->WindowProc = FOld; }
    TWindowSpy(const TWindowSpy&) = delete;
    TWindowSpy& operator=(const TWindowSpy&) = delete;

private:
    void Proc(rtl::TMessage& message) {
        FBefore(message);
        FOld(message);
    }
    vcl::TControl* FControl;
    vcl::TWndMethod FOld;
    std::function<void(rtl::TMessage&)> FBefore;
};

std::string Str(const vcl::TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

class FrmLumoraAITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartLibraryUnits(); }
    static void TearDownTestSuite() { StopLibraryUnits(); }

    void SetUp() override {
        ResetWindowManager();
        UseVirtualClock(1000000);
        HeadlessDisplay().SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, u"primary"}});
        webview::SetEngineFactory([this] {
            auto engine = std::make_unique<webview::TScriptedEngine>();
            engine->SetDefault(FScript);
            FEngine = engine.get();
            return engine;
        });
        // The environment is ready at once, from the message loop.
        webview::SetEnvironmentStarter({});
        SetProcessExitHook([this](UINT code) { FExitCodes.push_back(code); });
        SetShellExecuteHook([this](const TShellExecuteCall& call) -> std::optional<INT_PTR> {
            FShellCalls.push_back(call);
            return 42;
        });
        vcl::Application->SetMainFormOnTaskBar(true);
    }
    void TearDown() override {
        if (FForm)
            FForm->Free();
        delete webview::GlobalWebView2Loader;
        webview::GlobalWebView2Loader = nullptr;
        webview::SetEngineFactory({});
        SetProcessExitHook({});
        SetShellExecuteHook({});
        ResetWindowManager();
        UseRealClock();
    }

    // Runs the message loop for ms milliseconds of the virtual clock.
    static void Pump(unsigned ms = 0) { testsupport::PumpVirtualClock(ms); }

    // The form as the program makes it, shown by the message loop's start.
    TfrmLumoraAI* CreateMainForm() {
        vcl::Application->CreateForm(FForm);
        FForm->Show();
        return FForm;
    }
    // The loader, as the program entry makes it before the form.
    void StartLoader() { CreateWebView2Loader(); }

    [[nodiscard]] display::THeadlessDisplay::TSurfaceInfo Surface() const {
        return *HeadlessDisplay().SurfaceInfo(GetWindowSurface(FForm->WindowHandle()));
    }
    [[nodiscard]] bool Parked() const { return FForm->webViewParent_Main->Left() > FForm->pnl_Main->Width(); }

    // Started, the browser made and its navigation ended as scripted.
    void StartAndNavigate() {
        StartLoader();
        CreateMainForm();
        Pump(10);
        ASSERT_NE(FEngine, nullptr) << "no browser was made";
        Pump(FScript.DelayMs + 5);
    }

    testsupport::TTempDir FData;
    testsupport::TScopedEnv FDataHome{"XDG_DATA_HOME", FData.Path()};
    webview::TScriptedNavigation FScript{webview::srComplete, webview::wesUnknown, 20};
    webview::TScriptedEngine* FEngine = nullptr;
    TfrmLumoraAI* FForm = nullptr;
    std::vector<UINT> FExitCodes;
    std::vector<TShellExecuteCall> FShellCalls;
};

TEST_F(FrmLumoraAITest, StartsTransparentAtItsCentredBoundsOnTheLoadingPage) {
    CreateMainForm();
    EXPECT_EQ(Surface().Opacity, 0);
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Bounds(240, 60, 1440, 960)));
    EXPECT_EQ(FForm->pageNote_Main->ActivePage(), FForm->tab_Loading);
    EXPECT_TRUE(FForm->tab_Loading->Visible());
    EXPECT_TRUE(FForm->timer_Init->Enabled());
    EXPECT_FALSE(FForm->timer_TimeOut->Enabled());
    EXPECT_EQ(FForm->WindowStateOwn(), mwsNormal);
    EXPECT_TRUE(Parked());
    EXPECT_EQ(FForm->webViewParent_Main->Top(), 47);
    EXPECT_NE(GetWindowLongW(FForm->WindowHandle(), GWL_STYLE) & static_cast<LONG>(WS_MINIMIZEBOX), 0)
        << "the taskbar could not minimise it";
}

// The animation's frames are opaque: their background must be the page's
// own white, or the spinner sits in a visible square.
TEST_F(FrmLumoraAITest, TheLoadingAnimationSitsOnThePagesWhite) {
    StartLoader();
    CreateMainForm();
    Pump(50);
    const display::TScreenImage screen = HeadlessDisplay().ComposeScreen();
    const vcl::TPoint inside = FForm->img_Loading->ClientToScreen({2, 2});
    const vcl::TPoint page = FForm->img_Loading->ClientToScreen({-20, 2});
    EXPECT_EQ(screen.PixelAt(page.x, page.y) & 0xFFFFFFu, 0xFFFFFFu) << "the page";
    EXPECT_EQ(screen.PixelAt(inside.x, inside.y) & 0xFFFFFFu, 0xFFFFFFu) << "the animation's corner";
}

TEST_F(FrmLumoraAITest, TheFirstStartTickShowsMaximisesAndActivatesInThatOrder) {
    CreateMainForm();
    HeadlessDisplay().SimulateActivation(0); // another program is in front
    Pump();
    std::vector<std::string> seen;
    {
        const TWindowSpy spy(FForm, [&](rtl::TMessage& m) {
            if (m.Msg != WM_WINDOWPOSCHANGED || FForm->Width() == 1920)
                return;
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
            if (pos->cx != 1920)
                return;
            seen.push_back(std::string("resized opacity=") + std::to_string(Surface().Opacity) +
                           (GetForegroundWindow() == FForm->WindowHandle() ? " in front" : " behind"));
            // The window's updates are locked meanwhile: no other lock is possible.
            seen.push_back(LockWindowUpdate(vcl::Application->Handle()) ? "unlocked" : "locked");
        });
        // No loader yet: the tick still shows the window, and the timer
        // keeps trying every 10 ms.
        Pump(10);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"resized opacity=255 behind", "locked"}));
    EXPECT_TRUE(FForm->Inited());
    EXPECT_EQ(GetForegroundWindow(), FForm->WindowHandle());
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Rect(0, 0, 1920, 1040))) << "the work area";
    EXPECT_EQ(Str(FForm->InitRect()), Str(vcl::Bounds(240, 60, 1440, 960))) << "the centred bounds";
    EXPECT_EQ(FForm->WindowStateOwn(), mwsMax);
    EXPECT_FALSE(FForm->btn_Max->Visible());
    EXPECT_TRUE(FForm->btn_Resize->Visible());
    ASSERT_TRUE(LockWindowUpdate(vcl::Application->Handle())) << "the lock was not released";
    LockWindowUpdate(nullptr);
    EXPECT_TRUE(FForm->timer_Init->Enabled());
    EXPECT_EQ(FEngine, nullptr);

    // The loader comes later: a later tick makes the browser, once.
    StartLoader();
    Pump(50);
    ASSERT_NE(FEngine, nullptr);
    EXPECT_FALSE(FForm->timer_Init->Enabled());
    EXPECT_EQ(Str(FForm->InitRect()), Str(vcl::Bounds(240, 60, 1440, 960))) << "maximised once only";
}

TEST_F(FrmLumoraAITest, TheBrowserIsLockedDownAndNavigatesOnceToTheStartAddress) {
    FScript.Result = webview::srNever;
    StartAndNavigate();
    const webview::TWVBrowser& browser = *FForm->webView_Main;
    EXPECT_FALSE(browser.DevToolsEnabled());
    EXPECT_FALSE(browser.DefaultContextMenusEnabled());
    EXPECT_FALSE(browser.ZoomControlEnabled());
    EXPECT_FALSE(browser.AreBrowserAcceleratorKeysEnabled());
    EXPECT_FALSE(browser.StatusBarEnabled());
    EXPECT_FALSE(browser.IsSwipeNavigationEnabled());
    EXPECT_FALSE(browser.AllowExternalDrop());
    EXPECT_EQ(FEngine->Navigations(), std::vector<rtl::String>{StartAddress()});
    EXPECT_EQ(browser.DefaultURL(), StartAddress());
    EXPECT_EQ(FEngine->CreateOptions().UserDataFolder,
              rtl::Utf8ToString(FData.Path() + "/Lumora AI/BrowserCache"));
    EXPECT_TRUE(FForm->timer_TimeOut->Enabled());
    // A navigation that never ends leaves the loading page up; the state
    // timer keeps polling.
    Pump(5000);
    EXPECT_TRUE(Parked());
    EXPECT_EQ(FForm->pageNote_Main->ActivePage(), FForm->tab_Loading);
    EXPECT_TRUE(FForm->timer_TimeOut->Enabled());
}

TEST_F(FrmLumoraAITest, TheStateTimerRevealsTheLoadedPageOrShowsTheErrorPage) {
    struct TRow {
        const char* Name;
        webview::TScriptedNavigation Script;
        bool Error;
    };
    const TRow rows[] = {
        {"loaded", {webview::srComplete, webview::wesUnknown, 20}, false},
        {"an answer that is not success is still the page",
         {webview::srComplete, webview::wesUnknown, 20, 404},
         false},
        // The failure reports its error page and then completes: both flags
        // are set when the timer looks, and the error page wins.
        {"cannot connect", {webview::srErrorPage, webview::wesCannotConnect, 20}, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        FScript = row.Script;
        StartAndNavigate();
        EXPECT_TRUE(FForm->IsLoaded());
        EXPECT_EQ(FForm->IsError(), row.Error);
        EXPECT_TRUE(Parked()) << "revealed before the state timer's tick";
        Pump(1000);
        EXPECT_FALSE(FForm->timer_TimeOut->Enabled());
        if (row.Error) {
            EXPECT_EQ(FForm->pageNote_Main->ActivePage(), FForm->tab_Error);
            EXPECT_TRUE(Parked());
        } else {
            vcl::TRect pages = FForm->pageNote_Main->BoundsRect();
            OffsetRect(&pages, FForm->pnl_Main->Left(), FForm->pnl_Main->Top());
            EXPECT_EQ(Str(FForm->webViewParent_Main->BoundsRect()), Str(pages))
                << "the host covers the page control exactly";
        }
        TearDown();
        FForm = nullptr;
        FEngine = nullptr;
        SetUp();
    }
}

TEST_F(FrmLumoraAITest, TryAgainGoesBackToLoadingAndRevealsOnceTheServerAnswers) {
    FScript = {webview::srErrorPage, webview::wesCannotConnect, 20};
    StartAndNavigate();
    Pump(1000);
    ASSERT_EQ(FForm->pageNote_Main->ActivePage(), FForm->tab_Error);

    FEngine->SetDefault({webview::srComplete, webview::wesUnknown, 20});
    FForm->btn_Try->OnClick(FForm->btn_Try);
    EXPECT_EQ(FForm->pageNote_Main->ActivePage(), FForm->tab_Loading);
    EXPECT_FALSE(FForm->IsError());
    EXPECT_FALSE(FForm->IsLoaded());
    EXPECT_TRUE(FForm->timer_TimeOut->Enabled());
    EXPECT_EQ(FEngine->Navigations(), (std::vector<rtl::String>{StartAddress(), StartAddress()}));
    Pump(1000);
    EXPECT_FALSE(Parked());
    EXPECT_FALSE(FForm->timer_TimeOut->Enabled());
}

// After the reveal, a renderer that dies once is reloaded in place; one that
// dies again within a minute brings the window's own error page, and Try
// again loads the page anew.
TEST_F(FrmLumoraAITest, ARendererThatKeepsDyingShowsTheErrorPage) {
    StartAndNavigate();
    Pump(1000);
    ASSERT_FALSE(Parked());

    FEngine->SimulateRendererCrash();
    Pump(1000);
    EXPECT_FALSE(Parked()) << "one death only reloads";
    EXPECT_FALSE(FForm->IsError());

    FEngine->SimulateRendererCrash();
    Pump(1000);
    EXPECT_TRUE(Parked());
    EXPECT_EQ(FForm->pageNote_Main->ActivePage(), FForm->tab_Error);
    EXPECT_FALSE(FForm->timer_TimeOut->Enabled());

    FForm->btn_Try->OnClick(FForm->btn_Try);
    Pump(1000);
    EXPECT_FALSE(Parked());
    EXPECT_FALSE(FForm->IsError());
}

// The pages are centred in the browser host's area with integer division:
// an odd free space leaves the extra pixel on the right and at the bottom.
TEST_F(FrmLumoraAITest, ThePagesAreCentredInTheHostAreaForEveryWindowSize) {
    struct TRow {
        const char* Name;
        display::TRect WorkArea;
        int HostWidth, HostHeight;
    };
    const TRow rows[] = {
        {"design size", {0, 0, 1440, 960}, 1438, 912},
        {"full HD work area", {0, 0, 1920, 1040}, 1918, 992},
        {"odd free space", {0, 0, 1601, 1001}, 1599, 953},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        HeadlessDisplay().SetMonitors({{row.WorkArea, row.WorkArea, true, u"primary"}});
        CreateMainForm();
        Pump(10); // the first tick maximises to the work area
        const auto& f = *FForm;
        EXPECT_EQ(f.webViewParent_Main->Width(), row.HostWidth);
        EXPECT_EQ(f.webViewParent_Main->Height(), row.HostHeight);
        struct TPlaced {
            const char* Name;
            const vcl::TControl* Control;
        };
        for (const TPlaced& c : {TPlaced{"img_Loading", f.img_Loading}, TPlaced{"lbl_Loading", f.lbl_Loading},
                                 TPlaced{"img_Error", f.img_Error}, TPlaced{"lbl_Error", f.lbl_Error},
                                 TPlaced{"btn_Try", f.btn_Try}}) {
            const int free = row.HostWidth - c.Control->Width();
            EXPECT_EQ(c.Control->Left(), free / 2) << c.Name;
            EXPECT_LE(c.Control->Left() * 2, free) << c.Name << " leans right";
        }
        // The blocks stack with their gaps and sit centred in the height.
        EXPECT_EQ(f.img_Loading->Width(), 128);
        EXPECT_EQ(f.img_Error->Width(), 112) << "sized by its picture";
        EXPECT_EQ(f.lbl_Loading->Top(), f.img_Loading->Top() + 128 + 10);
        const int loadingBlock = 128 + 10 + f.lbl_Loading->Height();
        EXPECT_EQ(f.img_Loading->Top(), (row.HostHeight - loadingBlock) / 2);
        EXPECT_EQ(f.lbl_Error->Top(), f.img_Error->Top() + 112 + 20);
        EXPECT_EQ(f.btn_Try->Top(), f.lbl_Error->Top() + 41 + 10);
        const int errorBlock = 112 + 20 + 41 + 10 + 40;
        EXPECT_EQ(f.img_Error->Top(), (row.HostHeight - errorBlock) / 2);
        // Parked where it was: the layout does not move the host sideways.
        EXPECT_TRUE(Parked());
        FForm->Free();
        FForm = nullptr;
        ResetWindowManager();
    }
}

TEST_F(FrmLumoraAITest, MaximiseAndRestoreSwapTheButtonsAndKeepTheRestoreBounds) {
    CreateMainForm();
    Pump(10);
    ASSERT_EQ(FForm->WindowStateOwn(), mwsMax);
    FForm->btn_Resize->OnClick(FForm->btn_Resize);
    EXPECT_EQ(FForm->WindowStateOwn(), mwsNormal);
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Bounds(240, 60, 1440, 960)));
    EXPECT_TRUE(FForm->btn_Max->Visible());
    EXPECT_FALSE(FForm->btn_Resize->Visible());
    EXPECT_EQ(FForm->webViewParent_Main->Width(), 1438) << "laid out again";

    // Moved, then maximised: Restore returns to where it was moved.
    FForm->SetBounds(100, 50, 1440, 960);
    FForm->btn_Max->OnClick(FForm->btn_Max);
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Rect(0, 0, 1920, 1040)));
    EXPECT_EQ(FForm->webViewParent_Main->Width(), 1918);
    bool lockedWhileMoving = false;
    {
        const TWindowSpy spy(FForm, [&](rtl::TMessage& m) {
            if (m.Msg == WM_WINDOWPOSCHANGED && !lockedWhileMoving)
                lockedWhileMoving = !LockWindowUpdate(vcl::Application->Handle());
        });
        FForm->btn_Resize->OnClick(FForm->btn_Resize);
    }
    EXPECT_TRUE(lockedWhileMoving);
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Bounds(100, 50, 1440, 960)));
    ASSERT_TRUE(LockWindowUpdate(vcl::Application->Handle())) << "the lock was not released";
    LockWindowUpdate(nullptr);
}

// On a screen smaller than the window the centred start would be above and
// left of the work area; the restore bounds start at its top left instead,
// and the maximised window keeps its minimum size.
TEST_F(FrmLumoraAITest, OnASmallWorkAreaTheWindowKeepsItsMinimumSizeAndRestoresOnScreen) {
    HeadlessDisplay().SetMonitors({{{0, 0, 1280, 720}, {0, 24, 1280, 720}, true, u"primary"}});
    CreateMainForm();
    ASSERT_LT(FForm->Top(), 24) << "not centred above the work area: the case does not arise";
    Pump(10);
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Bounds(0, 24, 1440, 960)));
    EXPECT_EQ(Str(FForm->InitRect()), Str(vcl::Bounds(0, 24, 1440, 960)));
    FForm->btn_Resize->OnClick(FForm->btn_Resize);
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Bounds(0, 24, 1440, 960)));
}

TEST_F(FrmLumoraAITest, TheTitleBarAndLogoDoubleClickToggleMaximised) {
    CreateMainForm();
    Pump(10);
    ASSERT_EQ(FForm->WindowStateOwn(), mwsMax);
    FForm->pnl_Top->OnDblClick(FForm->pnl_Top);
    EXPECT_EQ(FForm->WindowStateOwn(), mwsNormal);
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Bounds(240, 60, 1440, 960)));
    FForm->img_Icon->OnDblClick(FForm->img_Icon);
    EXPECT_EQ(FForm->WindowStateOwn(), mwsMax);
    EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Rect(0, 0, 1920, 1040)));
}

TEST_F(FrmLumoraAITest, TheTitleBarDragsWithAnyButtonUnlessMaximised) {
    CreateMainForm();
    Pump(10);
    // Maximised: a press on the title bar starts no drag.
    HeadlessDisplay().InjectMouseMove(600, 20);
    HeadlessDisplay().InjectMouseButton(display::mbLeft, true);
    Pump();
    EXPECT_FALSE(HeadlessDisplay().MoveDragActive());
    HeadlessDisplay().InjectMouseButton(display::mbLeft, false);
    Pump();

    FForm->btn_Resize->OnClick(FForm->btn_Resize);
    for (const display::TMouseButton button : {display::mbLeft, display::mbRight, display::mbMiddle}) {
        SCOPED_TRACE(static_cast<int>(button));
        const vcl::TRect before = FForm->BoundsRect();
        HeadlessDisplay().InjectMouseMove(before.left + 600, before.top + 20);
        HeadlessDisplay().InjectMouseButton(button, true);
        Pump();
        EXPECT_TRUE(HeadlessDisplay().MoveDragActive());
        HeadlessDisplay().InjectMouseMove(before.left + 650, before.top + 50);
        // The headless desktop ends its drags on a left release.
        HeadlessDisplay().InjectMouseButton(display::mbLeft, false);
        if (button != display::mbLeft)
            HeadlessDisplay().InjectMouseButton(button, false);
        Pump();
        EXPECT_EQ(Str(FForm->BoundsRect()), Str(vcl::Bounds(before.left + 50, before.top + 30, 1440, 960)));
    }
}

// After a minimise, a restore by the desktop (its taskbar, or a second
// start's activation message) gives the window back its state: a maximised
// window stays undraggable and a double click restores it.
TEST_F(FrmLumoraAITest, ARestoreAfterMinimiseReturnsToTheStateBeforeIt) {
    struct TRow {
        const char* Name;
        bool Maximised;
        bool ByMessage; // the activation message of a second start
    };
    for (const TRow row :
         {TRow{"maximised, from the taskbar", true, false}, TRow{"restored, from the taskbar", false, false},
          TRow{"maximised, by a second start", true, true}}) {
        SCOPED_TRACE(row.Name);
        CreateMainForm();
        Pump(10);
        if (!row.Maximised)
            FForm->btn_Resize->OnClick(FForm->btn_Resize);
        const vcl::TRect shown = FForm->BoundsRect();
        FForm->btn_Mini->OnClick(FForm->btn_Mini);
        Pump();
        ASSERT_TRUE(IsIconic(FForm->WindowHandle()));
        EXPECT_EQ(FForm->WindowStateOwn(), mwsMin);
        EXPECT_EQ(FForm->btn_Max->Visible(), !row.Maximised) << "the buttons are left as they were";
        HeadlessDisplay().SimulateActivation(0);
        Pump();
        if (row.ByMessage)
            PostMessageW(FForm->WindowHandle(), WM_INSTANCE_ACTIVATE, 0, 0);
        else
            ShowWindow(FForm->WindowHandle(), SW_RESTORE);
        Pump(10);
        EXPECT_FALSE(IsIconic(FForm->WindowHandle()));
        EXPECT_EQ(FForm->WindowStateOwn(), row.Maximised ? mwsMax : mwsNormal);
        EXPECT_TRUE(!row.ByMessage || GetForegroundWindow() == FForm->WindowHandle())
            << "not brought to the front";
        FForm->pnl_Top->OnDblClick(FForm->pnl_Top);
        FForm->pnl_Top->OnDblClick(FForm->pnl_Top);
        EXPECT_EQ(Str(FForm->BoundsRect()), Str(shown)) << "two toggles return to the same bounds";
        FForm->Free();
        FForm = nullptr;
        ResetWindowManager();
    }
}

TEST_F(FrmLumoraAITest, F1OpensNoHelp) {
    CreateMainForm();
    Pump(10);
    const auto pressF1 = [] {
        HeadlessDisplay().InjectKey(VK_F1, true);
        HeadlessDisplay().InjectKey(VK_F1, false);
        Pump();
    };
    vcl::HelpRequests().clear();
    pressF1();
    EXPECT_TRUE(vcl::HelpRequests().empty());
    // Without the form's handler the same key asks for help: it did arrive.
    FForm->OnHelp = {};
    pressF1();
    EXPECT_EQ(vcl::HelpRequests().size(), 1U);
}

TEST_F(FrmLumoraAITest, HomeOpensThePublicSiteInTheUsersBrowser) {
    CreateMainForm();
    FForm->btn_Home->OnClick(FForm->btn_Home);
    ASSERT_EQ(FShellCalls.size(), 1U);
    EXPECT_EQ(FShellCalls[0].File, LUMORA_SITE_URL);
    EXPECT_EQ(FShellCalls[0].Operation, u"open");
    EXPECT_EQ(FShellCalls[0].Owner, nullptr);
    EXPECT_EQ(FShellCalls[0].Parameters, std::nullopt);
    EXPECT_EQ(FShellCalls[0].Directory, std::nullopt);
    EXPECT_EQ(FShellCalls[0].ShowCmd, SW_SHOWNORMAL);
}

TEST_F(FrmLumoraAITest, ClosingInAnyWayEndsTheProcessWithCodeZero) {
    CreateMainForm();
    Pump(10);
    FForm->btn_Close->OnClick(FForm->btn_Close);
    EXPECT_EQ(FExitCodes, std::vector<UINT>{0});
    FExitCodes.clear();
    // The exit hook returned, so the form is still there to be closed again.
    HeadlessDisplay().SimulateCloseRequest(GetWindowSurface(FForm->WindowHandle()));
    Pump();
    EXPECT_EQ(FExitCodes, std::vector<UINT>{0});
}

// About opens the About window owned by the main window, modally (the main
// window waits), and frees it once it is closed.
TEST_F(FrmLumoraAITest, AboutShowsTheAboutWindowModallyAndFreesIt) {
    CreateMainForm();
    Pump(10);
    UseRealClock(); // the modal loop waits for real time
    struct TSeen {
        bool Shown = false;
        bool OwnedByMain = false;
        bool MainWaits = false;
        TfrmLumoraAI* Main = nullptr;
    } seen;
    seen.Main = FForm;
    const UINT_PTR timer = SetTimerWithContext(
        nullptr, 0, 10,
        [](void* context, UINT, UINT_PTR, DWORD) {
            auto& s = *static_cast<TSeen*>(context);
            const HWND about = FindWindowW(u"TfrmAbout", nullptr);
            if (!about || s.Shown || !IsWindowVisible(about))
                return;
            s.Shown = true;
            s.OwnedByMain = s.Main->FindComponent(u"frmAbout") != nullptr;
            s.MainWaits = !IsWindowEnabled(s.Main->WindowHandle());
            PostMessageW(about, WM_CLOSE, 0, 0);
        },
        &seen);
    FForm->btn_About->OnClick(FForm->btn_About);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(seen.Shown);
    EXPECT_TRUE(seen.OwnedByMain);
    EXPECT_TRUE(seen.MainWaits);
    EXPECT_EQ(FForm->FindComponent(u"frmAbout"), nullptr) << "not freed";
    EXPECT_EQ(FindWindowW(u"TfrmAbout", nullptr), nullptr);
    EXPECT_TRUE(IsWindowEnabled(FForm->WindowHandle()));
}

// The hints of the title buttons obey the hint unit's switches, which the
// library's start sets for the whole program.
TEST_F(FrmLumoraAITest, TheLibraryStartSetsTheProgramsHintSwitches) {
    EXPECT_FALSE(vcl::HintNeedsForeground());
    EXPECT_EQ(vcl::HintMaxWidth(), 300);
}

} // namespace
} // namespace app
