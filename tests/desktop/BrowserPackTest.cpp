// The browser component pack over the real engine on the GTK desktop,
// against a local server: the loader waits for the first frame, the browser
// is made in a window parent, locked down, navigates, and reports its
// events in order, error pages included.

#include "desktop/DesktopSession.h"
#include "desktop/GtkDesktopTest.h"
#include "desktop/TestHttpServer.h"
#include "platform/display/gtk/GtkDisplay.h"
#include "platform/webview/pack/CoreWebView2ContentLoadingEventArgs.h"
#include "platform/webview/pack/CoreWebView2NavigationCompletedEventArgs.h"
#include "platform/webview/pack/WVBrowser.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/webview/pack/WVWindowParent.h"
#include "platform/webview/webkit/WebKitEngine.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace desktop_test {
namespace {

using namespace std::chrono_literals;
using namespace webview;

// How long each wait pumps the desktop's loop before the test gives up; engine start-up, creation
// and every navigation share this one limit.
constexpr auto kPatience = 20s;

// Receives the pack's events as a form would, and writes them down.
class TRecorder : public rtl::TObject {
public:
    // Entries in arrival order; the tests compare the whole vector, so order, missing entries and
    // duplicates all count. "first-frame" is written here by the frame hook in StartBrowser, not
    // by the pack.
    std::vector<std::string> Log;

    // The handlers have the pack's event signatures, so they are bound below as object and
    // member-pointer pairs.
    void EnvironmentCreated(rtl::TObject* /*sender*/) { Log.push_back("environment"); }
    void AfterCreated(rtl::TObject* /*sender*/) { Log.push_back("after-created"); }
    void NavigationStarting(rtl::TObject* /*sender*/, ICoreWebView2* /*webView*/,
                            ICoreWebView2NavigationStartingEventArgs* /*args*/) {
        Log.push_back("starting");
    }
    void ContentLoading(rtl::TObject* /*sender*/, ICoreWebView2* /*webView*/,
                        ICoreWebView2ContentLoadingEventArgs* args) {
        // The wrapper reads IsErrorPage from the raw args: an engine-made error page logs "content
        // error-page", while a page the server sent, even with a 404 status, logs "content page".
        const TCoreWebView2ContentLoadingEventArgs wrapper(args);
        Log.push_back(wrapper.IsErrorPage() ? "content error-page" : "content page");
    }
    void NavigationCompleted(rtl::TObject* /*sender*/, ICoreWebView2* /*webView*/,
                             ICoreWebView2NavigationCompletedEventArgs* args) {
        const TCoreWebView2NavigationCompletedEventArgs wrapper(args);
        // E.g. a 404 with a body logs "completed failed http=404"; with no server there is no
        // status, and the entry becomes "completed failed http=0".
        Log.push_back(std::string("completed ") + (wrapper.IsSuccess() ? "ok" : "failed") +
                      " http=" + std::to_string(wrapper.HttpStatusCode()));
    }
    // Exact match, searched linearly over the log.
    [[nodiscard]] bool Has(const std::string& entry) const {
        return std::find(Log.begin(), Log.end(), entry) != Log.end();
    }
    // Prefix match, because the completed entry carries an outcome and a status code that the
    // waiter does not know beforehand.
    [[nodiscard]] bool Completed() const {
        return std::any_of(
            Log.begin(), Log.end(), [](const std::string& e) { return e.starts_with("completed"); });
    }
};

class BrowserPack : public GtkDesktopTest {
protected:
    void SetUp() override {
        GtkDesktopTest::SetUp();
        // When the base skipped the test or failed fatally, the server pages are not added;
        // TearDown still runs, and FParent and FBrowser are still null, so deleting them does
        // nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        UseWebKitEngine();
        // The third argument of AddPage is the status line; pages without one are expected to come
        // back as http=200. "/nothing-here" is never added, so the first test expects it as a 404
        // without a body.
        FServer.AddPage("/", "<!DOCTYPE html><title>app</title><body style='background:#2060c0'>");
        FServer.AddPage("/gone", "<!DOCTYPE html><p>This page is gone.</p>", "404 Not Found");
        FServer.AddPage("/other", "<!DOCTYPE html><p>other</p>");
    }
    void TearDown() override {
        // The window parent, which was handed the browser, goes first, then the browser, then the
        // loader both were made under.
        delete FParent;
        delete FBrowser;
        delete GlobalWebView2Loader;
        GtkDesktopTest::TearDown();
    }

    // The loader started before the window exists, as the program does; the
    // window parent and browser as the main window's form has them.
    void StartBrowser() {
        // The loader is started before Window() makes the top-level window, so the log can show
        // that its environment only arrives after that window's first presented frame.
        GlobalWebView2Loader = new TWVLoader(nullptr);
        GlobalWebView2Loader->OnEnvironmentCreated = {&FEvents, &TRecorder::EnvironmentCreated};
        ASSERT_TRUE(GlobalWebView2Loader->StartWebView2());
        // However many frames are presented before the loader is ready, only one "first-frame" is
        // logged; the Has check keeps repeats out.
        display::TGtkDisplay::Current()->SetFramePresentedHook([this](display::TSurfaceId) {
            if (!FEvents.Has("first-frame"))
                FEvents.Log.push_back("first-frame");
        });
        // The rectangle is left, top, right, bottom: a 1000×700 window at (60, 40).
        const win::HWND top = Window({60, 40, 60 + 1000, 40 + 700}, win::RGB(0xF2, 0xF3, 0xF3));
        // On timeout the message shows the loader's initialisation error code in hex.
        ASSERT_TRUE(PumpUntil([] { return GlobalWebView2Loader->Initialized(); }, kPatience))
            << "the loader never initialised: 0x" << std::hex << GlobalWebView2Loader->InitializationError();
        // The hook is cleared so later frames cannot write into the log, whose exact contents the
        // test compares.
        display::TGtkDisplay::Current()->SetFramePresentedHook({});
        FBrowser = new TWVBrowser(nullptr);
        FBrowser->OnAfterCreated = {&FEvents, &TRecorder::AfterCreated};
        FBrowser->OnNavigationStarting = {&FEvents, &TRecorder::NavigationStarting};
        FBrowser->OnContentLoading = {&FEvents, &TRecorder::ContentLoading};
        FBrowser->OnNavigationCompleted = {&FEvents, &TRecorder::NavigationCompleted};
        FParent = new TWVWindowParent(nullptr);
        FParent->SetParentWindow(top);
        FParent->SetBounds(1, 47, 998, 652);
        FParent->SetBrowser(FBrowser);
        // The browser needs the parent's handle, so the parent is set up first; creation finishes
        // asynchronously, hence the wait for "after-created".
        ASSERT_TRUE(FBrowser->CreateBrowser(FParent->Handle(), true));
        ASSERT_TRUE(PumpUntil([this] { return FEvents.Has("after-created"); }, kPatience));
        // The lockdown settings are applied only once creation was reported, in the order the
        // program uses.
        FBrowser->SetDevToolsEnabled(false);
        FBrowser->SetDefaultContextMenusEnabled(false);
        FBrowser->SetZoomControlEnabled(false);
        FBrowser->SetAreBrowserAcceleratorKeysEnabled(false);
        FBrowser->SetStatusBarEnabled(false);
        FBrowser->SetIsSwipeNavigationEnabled(false);
        FBrowser->SetAllowExternalDrop(false);
        FParent->UpdateSize();
    }

    std::vector<std::string> NavigateAndWait(const std::string& url) {
        // Clearing first means the returned log holds only this navigation's events, e.g.
        // {"starting", "content page", "completed ok http=200"}.
        FEvents.Log.clear();
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns the log.
        EXPECT_TRUE(FBrowser->Navigate(rtl::Utf8ToString(url)));
        EXPECT_TRUE(PumpUntil([this] { return FEvents.Completed(); }, kPatience)) << url;
        // An error page loads after its navigation completed; the program asks
        // again no sooner than its next one-second tick. Anything reported
        // meanwhile shows in the log.
        PumpFor(500ms);
        return FEvents.Log;
    }

    TTestHttpServer FServer;
    TRecorder FEvents;
    TWVBrowser* FBrowser = nullptr;
    TWVWindowParent* FParent = nullptr;
};

TEST_F(BrowserPack, TheEngineLoadsAfterTheFirstFrameAndNavigationsReportInOrder) {
    ASSERT_TRUE(FServer.Running());
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    // The environment must follow the first frame, and creation must follow the environment; any
    // other order fails.
    EXPECT_EQ(FEvents.Log, (std::vector<std::string>{"first-frame", "environment", "after-created"}))
        << "the engine must not load before the window's first frame";

    struct TCase {
        const char* Name;
        std::string Url;
        std::vector<std::string> Events;
    };
    // Four cases run in turn in the same browser, each navigation starting from the page the
    // previous one left.
    const TCase cases[] = {
        {"a page that loads", FServer.Url("/"), {"starting", "content page", "completed ok http=200"}},
        {"an HTTP error with a page is shown as sent",
         FServer.Url("/gone"),
         {"starting", "content page", "completed failed http=404"}},
        {"an HTTP error without a body is an error page",
         FServer.Url("/nothing-here"),
         {"starting", "content error-page", "completed failed http=404"}},
        {"no server is an error page",
         "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/",
         {"starting", "content error-page", "completed failed http=0"}},
    };
    // Each case's log is compared whole, so an extra or reordered event fails that case, named by
    // c.Name.
    for (const TCase& c : cases)
        EXPECT_EQ(NavigateAndWait(c.Url), c.Events) << c.Name;
}

TEST_F(BrowserPack, ADefaultAddressAssignedLaterIsOnlyStored) {
    ASSERT_TRUE(FServer.Running());
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    FEvents.Log.clear();
    ASSERT_TRUE(FBrowser->Navigate(rtl::Utf8ToString(FServer.Url("/"))));
    // The default address is set while the navigation to "/" is still in flight: the log must
    // still show that navigation completing normally.
    FBrowser->SetDefaultURL(rtl::Utf8ToString(FServer.Url("/other")));
    ASSERT_TRUE(PumpUntil([this] { return FEvents.Completed(); }, kPatience));
    EXPECT_EQ(FEvents.Log, (std::vector<std::string>{"starting", "content page", "completed ok http=200"}))
        << "the running navigation was cancelled";
    // The extra pumping gives a late navigation to /other time to reach the server before the
    // count is checked.
    PumpFor(300ms);
    EXPECT_EQ(FServer.CountRequests("/other"), 0);
}

} // namespace
} // namespace desktop_test
