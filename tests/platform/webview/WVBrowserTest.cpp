// The browser component pack over the scripted engine: the loader's
// asynchronous start, the browser's creation, settings, navigation and
// event order, the content-loading arguments, and the window parent as a
// form streams it.

#include "platform/webview/pack/WVBrowser.h"

#include "platform/rtl/ComponentStreaming.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringStream.h"
#include "platform/vcl/ScrollingWinControl.h"
#include "platform/webview/engine/EngineFactory.h"
#include "platform/webview/engine/ScriptedEngine.h"
#include "platform/webview/pack/CoreWebView2ContentLoadingEventArgs.h"
#include "platform/webview/pack/CoreWebView2NavigationCompletedEventArgs.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/webview/pack/WVWindowParent.h"
#include "platform/win/WinError.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "support/VirtualClockPump.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webview {
namespace {

using namespace win;

// A form stand-in: its fields name the pack's classes for the reader, its
// published methods are what the browser's events are bound to.
class TBrowserSheet : public vcl::TScrollingWinControl {
    // The class macro and the published table below are what let the reader match the sheet text
    // to this class. Fields are found by object name, and the On properties are bound to methods
    // by name.
    RTL_CLASS(TBrowserSheet, vcl::TScrollingWinControl)
public:
    using TScrollingWinControl::TScrollingWinControl;
    // Both fields are filled by the reader from the object names in the sheet text, so they stay
    // null until ReadSheet has run.
    TWVWindowParent* webViewParent_Main = nullptr;
    TWVBrowser* webView_Main = nullptr;
    // Each handler appends one line, and the tests compare whole logs, so order and count both
    // matter.
    std::vector<std::string> Log;

    void webView_MainAfterCreated(rtl::TObject* /*sender*/) { Log.push_back("after-created"); }
    void webView_MainNavigationStarting(rtl::TObject* /*sender*/, ICoreWebView2* /*webView*/,
                                        ICoreWebView2NavigationStartingEventArgs* args) {
        rtl::String uri;
        EXPECT_EQ(args->get_Uri(&uri), S_OK);
        Log.push_back("starting " + rtl::StringToUtf8(uri));
    }
    // As the main window reads it: wrapped, read, freed.
    void webView_MainContentLoading(rtl::TObject* /*sender*/, ICoreWebView2* /*webView*/,
                                    ICoreWebView2ContentLoadingEventArgs* args) {
        // The wrapper is built over the raw arguments and deleted before the handler returns, so
        // the arguments only need to live for the duration of the handler.
        auto* wrapper = new TCoreWebView2ContentLoadingEventArgs(args);
        Log.push_back(wrapper->IsErrorPage() ? "content error-page" : "content page");
        delete wrapper;
    }
    void webView_MainNavigationCompleted(rtl::TObject* /*sender*/, ICoreWebView2* webView,
                                         ICoreWebView2NavigationCompletedEventArgs* args) {
        const TCoreWebView2NavigationCompletedEventArgs wrapper(args);
        rtl::String source;
        // The source is read from the web view itself, so the log shows the view's address at the
        // moment of completion.
        EXPECT_EQ(webView->get_Source(&source), S_OK);
        Log.push_back(std::string("completed ") + (wrapper.IsSuccess() ? "ok" : "failed") +
                      " status=" + std::to_string(static_cast<int>(wrapper.WebErrorStatus())) +
                      " http=" + std::to_string(wrapper.HttpStatusCode()) + " " + rtl::StringToUtf8(source));
    }

protected:
    [[nodiscard]] bool IsTopLevelForm() const override { return true; }
};
RTL_IMPLEMENT_CLASS(TBrowserSheet)
RTL_PUBLISHED(TBrowserSheet) {
    // These names must match the object and handler names in kSheetText, or reading cannot bind
    // them.
    Field(u"webViewParent_Main", &TBrowserSheet::webViewParent_Main);
    Field(u"webView_Main", &TBrowserSheet::webView_Main);
    Method(u"webView_MainAfterCreated", &TBrowserSheet::webView_MainAfterCreated);
    Method(u"webView_MainNavigationStarting", &TBrowserSheet::webView_MainNavigationStarting);
    Method(u"webView_MainContentLoading", &TBrowserSheet::webView_MainContentLoading);
    Method(u"webView_MainNavigationCompleted", &TBrowserSheet::webView_MainNavigationCompleted);
}

// Flattens a RECT so that a placement compares in a single EXPECT_EQ and prints all four edges on
// failure.
std::array<LONG, 4> Edges(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The two components as the main window's form file has them.
constexpr const char* kSheetText = "object Sheet: TBrowserSheet\n"
                                   "  Width = 1440\n"
                                   "  Height = 960\n"
                                   "  object webViewParent_Main: TWVWindowParent\n"
                                   "    Left = 1\n"
                                   "    Top = 47\n"
                                   "    Width = 1078\n"
                                   "    Height = 672\n"
                                   "    Browser = webView_Main\n"
                                   "  end\n"
                                   "  object webView_Main: TWVBrowser\n"
                                   "    TargetCompatibleBrowserVersion = '111.0.1661.34'\n"
                                   "    AllowSingleSignOnUsingOSPrimaryAccount = False\n"
                                   "    OnAfterCreated = webView_MainAfterCreated\n"
                                   "    OnNavigationStarting = webView_MainNavigationStarting\n"
                                   "    OnNavigationCompleted = webView_MainNavigationCompleted\n"
                                   "    OnContentLoading = webView_MainContentLoading\n"
                                   "  end\n"
                                   "end\n";

class WVBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowManager();
        UseVirtualClock(1000000);
        // Every browser the pack creates gets a new scripted engine that plays FScript. The
        // unique_ptr goes to the caller and the raw pointer is kept so tests can inspect the
        // engine's options, settings, navigations and placement. FScript is read when the factory
        // runs, so a test must change it before creating a browser.
        SetEngineFactory([this] {
            auto engine = std::make_unique<TScriptedEngine>();
            engine->SetDefault(FScript);
            FEngines.push_back(engine.get());
            return engine;
        });
        // An empty starter leaves the loader's default start in place. Tests that need a failing
        // or recording start install their own.
        SetEnvironmentStarter({});
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = u"WVBrowserTestHost";
        RegisterClassW(&wc);
        // The host window matches the sheet's 1440 by 960 size.
        FHost = CreateWindowExW(0, u"WVBrowserTestHost", u"host", WS_POPUP | WS_VISIBLE, 0, 0, 1440, 960,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(FHost, nullptr);
    }
    void TearDown() override {
        if (FSheet)
            FSheet->Free();
        // Deleting a null pointer does nothing, which covers tests that never made a loader.
        delete GlobalWebView2Loader;
        SetEngineFactory({});
        SetEnvironmentStarter({});
        ResetWindowManager();
        UseRealClock();
    }

    // Runs the message loop on the virtual clock, moving it forward by ms. With 0 it runs only
    // what is already due.
    static void Pump(unsigned ms = 0) { testsupport::PumpVirtualClock(ms); }

    // StartWebView2 returns before the environment is ready, so Initialized is asserted only after
    // pumping.
    void StartLoader(const rtl::String& folder = u"/home/u/.local/share/Lumora AI/BrowserCache") {
        GlobalWebView2Loader = new TWVLoader(nullptr);
        GlobalWebView2Loader->SetUserDataFolder(folder);
        ASSERT_TRUE(GlobalWebView2Loader->StartWebView2());
        Pump();
        ASSERT_TRUE(GlobalWebView2Loader->Initialized());
    }

    void ReadSheet() {
        // The sheet text is converted to the binary form, then read into a sheet whose window is
        // parented to the host.
        rtl::TStringStream text(rtl::Utf8ToString(kSheetText));
        rtl::TMemoryStream binary;
        rtl::ObjectTextToBinary(&text, &binary);
        binary.SetPosition(0);
        FSheet = new TBrowserSheet(nullptr);
        FSheet->SetParentWindow(FHost);
        rtl::ReadComponent(&binary, FSheet);
        // Shown once read, as a form is: its children's windows show with it.
        FSheet->Hide();
        FSheet->Show();
    }

    // Reads the sheet, makes its browser and lets the creation finish.
    void CreateSheetBrowser() {
        StartLoader();
        ReadSheet();
        ASSERT_TRUE(FSheet->webView_Main->CreateBrowser(FSheet->webViewParent_Main->Handle(), true));
        Pump();
        ASSERT_TRUE(FSheet->webView_Main->Initialized());
        // The after-created line is dropped so that tests see only the events that follow
        // creation.
        FSheet->Log.clear();
    }

    // By default the script lets each navigation complete with no error status.
    TScriptedNavigation FScript{srComplete, wesUnknown, 20};
    std::vector<TScriptedEngine*> FEngines;
    HWND FHost = nullptr;
    TBrowserSheet* FSheet = nullptr;
};

TEST_F(WVBrowserTest, TheLoaderInitialisesFromTheMessageLoopNotInsideItsStart) {
    auto* loader = new TWVLoader(nullptr);
    GlobalWebView2Loader = loader;
    int created = 0;
    struct TCounter : rtl::TObject {
        int* Count;
        void Created(rtl::TObject*) { ++*Count; }
    } counter;
    counter.Count = &created;
    loader->OnEnvironmentCreated = rtl::TNotifyEvent(&counter, &TCounter::Created);
    loader->SetUserDataFolder(u"/profile/BrowserCache");
    rtl::String startedFor;
    SetEnvironmentStarter([&](const rtl::String& folder, std::function<void(HRESULT)> ready) {
        startedFor = folder;
        // The starter reports success at once. The loader must still not count as initialised
        // until the message loop runs.
        ready(S_OK);
    });
    EXPECT_TRUE(loader->StartWebView2());
    EXPECT_FALSE(loader->Initialized()) << "the environment starts from the message loop";
    EXPECT_TRUE(startedFor.empty());
    Pump();
    EXPECT_TRUE(loader->Initialized());
    EXPECT_EQ(startedFor, u"/profile/BrowserCache");
    EXPECT_EQ(created, 1);
    // A second start is refused, and pumping again brings no second notification.
    EXPECT_FALSE(loader->StartWebView2()) << "started already";
    Pump();
    EXPECT_EQ(created, 1);
}

TEST_F(WVBrowserTest, AnEnvironmentThatFailsLeavesTheLoaderUninitialisedAndBrowsersUnmade) {
    GlobalWebView2Loader = new TWVLoader(nullptr);
    HRESULT reported = S_OK;
    struct TErrors : rtl::TObject {
        HRESULT* Reported;
        void Failed(rtl::TObject*, HRESULT code) { *Reported = code; }
    } errors;
    errors.Reported = &reported;
    GlobalWebView2Loader->OnInitializationError = {&errors, &TErrors::Failed};
    const HRESULT noEngine = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // The starter reports the file-not-found code. After the pump the loader keeps that code and
    // passes it to OnInitializationError.
    SetEnvironmentStarter([&](const rtl::String&, std::function<void(HRESULT)> ready) { ready(noEngine); });
    ASSERT_TRUE(GlobalWebView2Loader->StartWebView2());
    Pump(100);
    EXPECT_FALSE(GlobalWebView2Loader->Initialized());
    EXPECT_EQ(GlobalWebView2Loader->InitializationError(), noEngine);
    EXPECT_EQ(reported, noEngine);
    ReadSheet();
    // Creation is refused while the loader has no environment, and the factory is never called, so
    // no engine exists.
    EXPECT_FALSE(FSheet->webView_Main->CreateBrowser(FSheet->webViewParent_Main->Handle(), true));
    EXPECT_TRUE(FEngines.empty());
}

TEST_F(WVBrowserTest, WithoutAnEngineNothingStarts) {
    // Clearing the factory makes StartWebView2 fail at once, and pumping changes nothing.
    SetEngineFactory({});
    GlobalWebView2Loader = new TWVLoader(nullptr);
    EXPECT_FALSE(GlobalWebView2Loader->StartWebView2());
    Pump(10);
    EXPECT_FALSE(GlobalWebView2Loader->Initialized());
}

TEST_F(WVBrowserTest, TheFormReadsTheBrowserReferenceEventsAndStoredOnlyProperties) {
    ReadSheet();
    ASSERT_NE(FSheet->webViewParent_Main, nullptr);
    ASSERT_NE(FSheet->webView_Main, nullptr);
    // Browser names an object that comes later in the text. It is resolved once reading ends.
    EXPECT_EQ(FSheet->webViewParent_Main->Browser(), FSheet->webView_Main) << "fixed up after reading";
    EXPECT_EQ(FSheet->webView_Main->TargetCompatibleBrowserVersion(), u"111.0.1661.34");
    EXPECT_FALSE(FSheet->webView_Main->AllowSingleSignOnUsingOSPrimaryAccount());
    EXPECT_TRUE(FSheet->webView_Main->OnContentLoading.Assigned());
    // The reference goes when the browser does.
    FSheet->webView_Main->Free();
    // Freeing the browser clears the window parent's reference to it.
    EXPECT_EQ(FSheet->webViewParent_Main->Browser(), nullptr);
}

TEST_F(WVBrowserTest, CreationUsesTheLoadersProfileAndReportsFromTheMessageLoop) {
    StartLoader(u"/data/Lumora AI/BrowserCache");
    ReadSheet();
    TWVBrowser& browser = *FSheet->webView_Main;
    // The test made no window with this handle, so creation is refused.
    EXPECT_FALSE(browser.CreateBrowser(reinterpret_cast<HWND>(0x4321), true)) << "no such window";
    ASSERT_TRUE(browser.CreateBrowser(FSheet->webViewParent_Main->Handle(), true));
    // A second call is refused both while creation is pending and after it has finished.
    EXPECT_FALSE(browser.CreateBrowser(FSheet->webViewParent_Main->Handle(), true)) << "being made";
    EXPECT_TRUE(FSheet->Log.empty()) << "an event came from inside CreateBrowser";
    EXPECT_FALSE(browser.Initialized());
    Pump();
    EXPECT_EQ(FSheet->Log, std::vector<std::string>{"after-created"});
    ASSERT_EQ(FEngines.size(), 1U);
    // The engine receives the folder that was given to the loader.
    EXPECT_EQ(FEngines[0]->CreateOptions().UserDataFolder, u"/data/Lumora AI/BrowserCache");
    EXPECT_TRUE(FEngines[0]->Navigations().empty()) << "no default address, no navigation";
    EXPECT_FALSE(browser.CreateBrowser(FSheet->webViewParent_Main->Handle(), true)) << "made already";
}

TEST_F(WVBrowserTest, TheSevenSettingsReachTheEngine) {
    CreateSheetBrowser();
    TWVBrowser& browser = *FSheet->webView_Main;
    const TEngineSettings before = FEngines[0]->Settings();
    // All seven settings compare equal to a value-initialised TEngineSettings.
    EXPECT_EQ(before, TEngineSettings{}) << "all on by default";
    browser.SetDevToolsEnabled(false);
    browser.SetDefaultContextMenusEnabled(false);
    browser.SetZoomControlEnabled(false);
    browser.SetAreBrowserAcceleratorKeysEnabled(false);
    browser.SetStatusBarEnabled(false);
    browser.SetIsSwipeNavigationEnabled(false);
    browser.SetAllowExternalDrop(false);
    const TEngineSettings& s = FEngines[0]->Settings();
    EXPECT_FALSE(s.DevToolsEnabled || s.DefaultContextMenusEnabled || s.ZoomControlEnabled ||
                 s.AreBrowserAcceleratorKeysEnabled || s.StatusBarEnabled || s.IsSwipeNavigationEnabled ||
                 s.AllowExternalDrop);
    // Settings are applied once when the engine is created, then once for each of the seven
    // setters.
    EXPECT_EQ(FEngines[0]->SettingsApplied(), 1 + 7) << "once at creation, then each at once";
}

TEST_F(WVBrowserTest, NavigationEventsComeInOrderWithTheirArguments) {
    struct TCase {
        const char* Name;
        TScriptedNavigation Script;
        std::vector<std::string> Events;
    };
    const TCase cases[] = {
        {"a page that loads",
         {srComplete, wesUnknown, 20},
         {"starting http://app/", "content page", "completed ok status=0 http=200 http://app/"}},
        {"a failure shows an error page",
         {srErrorPage, wesCannotConnect, 20},
         {"starting http://app/", "content error-page", "completed failed status=12 http=0 http://app/"}},
        {"an HTTP error with a body is shown as sent",
         {srComplete, wesUnknown, 20, 404, false},
         {"starting http://app/", "content page", "completed failed status=0 http=404 http://app/"}},
        {"an HTTP error with an empty body is an error page",
         {srComplete, wesUnknown, 20, 502, true},
         {"starting http://app/", "content error-page", "completed failed status=0 http=502 http://app/"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The script is set before CreateSheetBrowser so that the factory hands it to this case's
        // engine. Each pass makes and then frees its own loader and sheet.
        FScript = c.Script;
        CreateSheetBrowser();
        ASSERT_TRUE(FSheet->webView_Main->Navigate(u"http://app/"));
        EXPECT_TRUE(FSheet->Log.empty()) << "an event came from inside Navigate";
        Pump(100);
        EXPECT_EQ(FSheet->Log, c.Events);
        FSheet->Free();
        // Nulling the pointer keeps TearDown from freeing the sheet a second time.
        FSheet = nullptr;
        delete GlobalWebView2Loader;
    }
}

TEST_F(WVBrowserTest, TheDefaultAddressIsNavigatedOnlyAtCreation) {
    StartLoader();
    ReadSheet();
    TWVBrowser& browser = *FSheet->webView_Main;
    browser.SetDefaultURL(u"http://first/");
    ASSERT_TRUE(browser.CreateBrowser(FSheet->webViewParent_Main->Handle(), true));
    // A short pump lets creation finish and the default address be navigated.
    Pump(5);
    ASSERT_EQ(FEngines.size(), 1U);
    EXPECT_EQ(FEngines[0]->Navigations(), std::vector<rtl::String>{u"http://first/"});
    // Assigned while the first navigation runs: stored, and that one goes on.
    browser.SetDefaultURL(u"http://second/");
    EXPECT_EQ(browser.DefaultURL(), u"http://second/");
    Pump(100);
    EXPECT_EQ(FEngines[0]->Navigations(), std::vector<rtl::String>{u"http://first/"});
    EXPECT_EQ(FSheet->Log,
              (std::vector<std::string>{"after-created", "starting http://first/", "content page",
                                        "completed ok status=0 http=200 http://first/"}));
    // The new default address is reached only by an explicit Navigate call.
    ASSERT_TRUE(browser.Navigate(browser.DefaultURL()));
    Pump(100);
    EXPECT_EQ(FEngines[0]->Navigations(), (std::vector<rtl::String>{u"http://first/", u"http://second/"}));
}

TEST_F(WVBrowserTest, TheViewCoversTheWindowParentWhereverItIsPut) {
    CreateSheetBrowser();
    TWVWindowParent& parent = *FSheet->webViewParent_Main;
    const TViewPlacement& placement = FEngines[0]->Placement();
    // The view takes the window parent's bounds from the sheet text: left 1, top 47, right 1 plus
    // 1078 gives 1079, and bottom 47 plus 672 gives 719.
    EXPECT_EQ(Edges(placement.Rect), (std::array<LONG, 4>{1, 47, 1079, 719}));
    EXPECT_TRUE(placement.Visible);
    // Parked far right while the page loads, then brought back and resized.
    parent.SetLeft(1438 + 10000);
    parent.UpdateSize();
    // The left edge is 1438 plus 10000, which is 11438, and the right edge is 11438 plus 1078,
    // which is 12516. The top and bottom are unchanged.
    EXPECT_EQ(Edges(placement.Rect), (std::array<LONG, 4>{11438, 47, 12516, 719}));
    parent.SetBounds(1, 47, 1438, 912);
    parent.UpdateSize();
    // The right edge is 1 plus 1438, which is 1439, and the bottom is 47 plus 912, which is 959.
    EXPECT_EQ(Edges(placement.Rect), (std::array<LONG, 4>{1, 47, 1439, 959}));
    EXPECT_TRUE(FSheet->webView_Main->NotifyParentWindowPositionChanged());
}

TEST_F(WVBrowserTest, ABrowserNotMadeRefusesToNavigate) {
    ReadSheet();
    TWVBrowser& browser = *FSheet->webView_Main;
    // With no browser made, both Navigate and the position notice return false.
    EXPECT_FALSE(browser.Navigate(u"http://app/"));
    EXPECT_FALSE(browser.NotifyParentWindowPositionChanged());
    EXPECT_FALSE(browser.CreateBrowser(FSheet->webViewParent_Main->Handle(), true)) << "no loader";
    // A wrapper over null arguments reports that it is not initialised and that the page is not an
    // error page, rather than failing.
    const TCoreWebView2ContentLoadingEventArgs empty(nullptr);
    EXPECT_FALSE(empty.Initialized());
    EXPECT_FALSE(empty.IsErrorPage());
}

} // namespace
} // namespace webview
