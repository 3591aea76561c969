// What the web application may do beyond showing pages: whose windows open
// where, who may be asked for permissions, how renderer deaths are
// answered, when rendering falls back to software, and the permission
// answers kept in the profile; then the browser component over the
// scripted engine, which must ask once per origin and give up on a
// renderer that keeps dying.

#include "platform/webview/engine/WebAppPolicy.h"

#include "platform/webview/engine/EngineFactory.h"
#include "platform/webview/engine/PermissionStore.h"
#include "platform/webview/engine/RendererCrashPolicy.h"
#include "platform/webview/engine/RenderingChoice.h"
#include "platform/webview/engine/ScriptedEngine.h"
#include "platform/webview/pack/WVBrowser.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "platform/win/user/WindowSurface.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/VirtualClockPump.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webview {
namespace {

using testsupport::TTempDir;

TEST(WebAppPolicy, HostsAndOriginsComeFromTheAuthorityOnly) {
    struct TRow {
        const char* Url;
        const char* Host;
        const char* Origin;
    };
    const TRow rows[] = {
        {"https://App.Lumora.example/", "app.lumora.example", "https://app.lumora.example"},
        {"http://user:pw@127.0.0.1:8080/x?y#z", "127.0.0.1", "http://127.0.0.1:8080"},
        {"https://[::1]:4443/", "::1", "https://[::1]:4443"},
        {"https://host.example?q=a/b@c", "host.example", "https://host.example"},
        {"about:blank", "", ""},
        {"blob:https://app.example/1234", "", ""},
        {"data:text/html,<p>", "", ""},
        {"/relative/path", "", ""},
        {"://nohost", "", ""},
        {"https:///path", "", ""},
        {"http://bad host.example/", "", ""},
        {"http://host.example:8o/", "", ""},   // a port is digits
        {"http://user@:wp:[:1]:80/a", "", ""}, // colons and brackets only around IPv6
    };
    // The URL is streamed into each failure so a failing row can be found.
    for (const TRow& r : rows) {
        EXPECT_EQ(HostOfUrl(r.Url), r.Host) << r.Url;
        EXPECT_EQ(OriginOfUrl(r.Url), r.Origin) << r.Url;
    }
}

// Each row is a new-window request judged against the app host "app.example". The app's own host
// in any letter case stays in a child window. So do an empty URL and about:blank opened by the
// app, since its script fills them in later. Other hosts and mailto: go to the external browser. A
// blank window opened by a stranger, file: and javascript: are refused.
TEST(WebAppPolicy, OnlyTheAppsOwnWindowsStayInTheProgram) {
    struct TRow {
        const char* Url;
        const char* Opener;
        TNewWindowPlace Place;
    };
    const char* app = "https://app.example/studio";
    const TRow rows[] = {
        {"https://APP.example/login", app, nwpChildWindow},
        {"", app, nwpChildWindow},            // window.open() filled in by the script
        {"about:blank", app, nwpChildWindow}, // likewise
        {"https://accounts.other.example/o/auth", app, nwpExternalBrowser},
        {"mailto:help@app.example", app, nwpExternalBrowser},
        {"", "https://ads.example/", nwpRefused}, // a stranger's blank window
        {"file:///etc/passwd", app, nwpRefused},
        {"javascript:alert(1)", app, nwpRefused},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(NewWindowPlaceOf(r.Url, r.Opener, "app.example"), r.Place) << "'" << r.Url << "'";
    // With an empty app host, even the app's own address is treated as foreign and sent out.
    EXPECT_EQ(NewWindowPlaceOf("https://app.example/", app, ""), nwpExternalBrowser)
        << "without an app address nothing is the app's";
}

// The first argument is a bit set of permission kinds. A request may be asked only when the
// requesting host equals the app host, ignoring case and port, and when every bit is camera,
// microphone or notifications.
TEST(WebAppPolicy, OnlyTheAppMayAskAndOnlyForCameraMicrophoneAndNotifications) {
    EXPECT_TRUE(MayAskPermission(pkCamera | pkMicrophone, "https://app.example/studio", "app.example"));
    EXPECT_TRUE(MayAskPermission(pkNotifications, "http://APP.example:8080/", "app.example"));
    EXPECT_FALSE(MayAskPermission(pkCamera, "https://evil.example/", "app.example"));
    EXPECT_FALSE(MayAskPermission(pkOther, "https://app.example/", "app.example"))
        << "geolocation and the rest";
    // One pkOther bit spoils the whole mask, even beside an allowed kind.
    EXPECT_FALSE(MayAskPermission(pkCamera | pkOther, "https://app.example/", "app.example"));
    EXPECT_FALSE(MayAskPermission(pkCamera, "https://app.example/", ""));
    // An empty mask is refused rather than granted vacuously.
    EXPECT_FALSE(MayAskPermission(0, "https://app.example/", "app.example"));
}

// OnCrash takes a time in milliseconds. Trace: the death at 1000 reloads. The one at 60 999 comes
// 59 999 ms after that reload, under a minute, so the policy gives up. 70 000 is 69 000 ms after
// the last reload and reloads.
TEST(RendererCrashPolicy, ReloadsOnceAndGivesUpOnASecondDeathWithinAMinute) {
    TRendererCrashPolicy policy;
    EXPECT_EQ(policy.OnCrash(1000), caReload);
    EXPECT_EQ(policy.OnCrash(1000 + 59'999), caShowErrorPage);
    // After giving up, the next death (the user tried again) reloads again.
    EXPECT_EQ(policy.OnCrash(70'000), caReload);
    // 130 000 is exactly 60 000 ms after the reload at 70 000 and still reloads, so only a gap
    // shorter than 60 000 ms gives up.
    EXPECT_EQ(policy.OnCrash(70'000 + 60'000), caReload) << "a minute later it is a new death";
    policy.Reset();
    // 130 001 is 1 ms after the last reload yet reloads, because Reset cleared the remembered
    // reload.
    EXPECT_EQ(policy.OnCrash(130'001), caReload) << "a reset forgets the last reload";
}

// Rows give the first flag, HasRenderNode and Driver. With the first flag unset, a missing render
// node or the nvidia driver picks software, while i915 and amdgpu stay on the GPU. With the first
// flag set, software is never chosen, even with nvidia.
TEST(RenderingChoice, SoftwareWhereTheGpuCannotShowTheEngine) {
    struct TRow {
        TGpuFacts Facts;
        bool Software;
    };
    const TRow rows[] = {
        {{false, false, ""}, true},       {{false, true, "nvidia"}, true}, {{false, true, "i915"}, false},
        {{false, true, "amdgpu"}, false}, {{true, false, ""}, false}, // the user's own choice stands
        {{true, true, "nvidia"}, false},
    };
    for (const TRow& r : rows) {
        const TRenderingChoice choice = ChooseRendering(r.Facts);
        EXPECT_EQ(choice.Software, r.Software) << r.Facts.Driver << " node=" << r.Facts.HasRenderNode;
        // A reason is filled in exactly when software is chosen and left empty otherwise.
        EXPECT_EQ(choice.Reason.empty(), !r.Software);
    }
}

// The inner scope ends the first store's life, so the second store can only know what reached
// Permissions.ini.
TEST(PermissionStore, AnswersAreKeptPerOriginAndKindAcrossInstances) {
    TTempDir profile;
    const rtl::String folder = rtl::Utf8ToString(profile.Path() + "/BrowserCache/");
    {
        TPermissionStore store(folder);
        EXPECT_FALSE(store.Answer("https://app.example", pkCamera).has_value());
        // A mask stores an answer for each kind in it, as the single-kind lookups after the reload
        // show.
        EXPECT_TRUE(store.Remember("https://app.example", pkCamera | pkMicrophone, true));
        EXPECT_TRUE(store.Remember("https://app.example", pkNotifications, false));
        EXPECT_TRUE(store.Remember("https://other.example:8443", pkNotifications, true));
    }
    ASSERT_TRUE(std::filesystem::exists(profile.Path() + "/BrowserCache/Permissions.ini"));
    // No "Permissions.ini.new" may remain once the store is gone.
    EXPECT_FALSE(std::filesystem::exists(profile.Path() + "/BrowserCache/Permissions.ini.new"));
    TPermissionStore store(folder);
    EXPECT_EQ(store.Answer("https://app.example", pkCamera), true);
    EXPECT_EQ(store.Answer("https://app.example", pkCamera | pkMicrophone), true);
    // Camera was allowed but notifications denied, so the combined answer is false.
    EXPECT_EQ(store.Answer("https://app.example", pkCamera | pkNotifications), false)
        << "one denied kind denies";
    EXPECT_FALSE(store.Answer("http://app.example", pkCamera).has_value())
        << "another scheme is another origin";
    // Only origins whose answer for that kind is allow are listed; app.example denied
    // notifications and is left out.
    EXPECT_EQ(store.AllowedOrigins(pkNotifications), std::vector<std::string>{"https://other.example:8443"});
}

TEST(PermissionStore, DamagedOrUnwritableFilesCostOnlyTheAnswers) {
    TTempDir profile;
    testsupport::WriteTextFile(profile.Path() + "/Permissions.ini",
                               "camera=allow\n[https://app.example\ngarbage\n[https://app.example]\n"
                               "camera=maybe\nmicrophone=allow\n");
    TPermissionStore damaged(rtl::Utf8ToString(profile.Path()));
    EXPECT_FALSE(damaged.Answer("https://app.example", pkCamera).has_value());
    EXPECT_EQ(damaged.Answer("https://app.example", pkMicrophone), true);

    // A folder where the file belongs: nothing is read, nothing written,
    // the answer holds for this run.
    TTempDir blocked;
    // A directory sits where the file should be. Remember reports false, but the answer still
    // holds in memory, and the directory is left as it was.
    std::filesystem::create_directories(blocked.Path() + "/Permissions.ini/x");
    TPermissionStore store(rtl::Utf8ToString(blocked.Path()));
    EXPECT_FALSE(store.Remember("https://app.example", pkCamera, true));
    EXPECT_EQ(store.Answer("https://app.example", pkCamera), true);
    EXPECT_TRUE(std::filesystem::is_directory(blocked.Path() + "/Permissions.ini"));

    // An empty folder gives a store that lives in memory only, and Remember reports success there.
    TPermissionStore memoryOnly(u"");
    EXPECT_TRUE(memoryOnly.Remember("https://app.example", pkCamera, false));
    EXPECT_EQ(memoryOnly.Answer("https://app.example", pkCamera), false);
}

// The browser component over the scripted engine, as the main window uses it.
// The object the browser's events call comes first: a handler is called
// through the TObject at the start of the fixture.
class WebAppBrowserTest : public rtl::TObject, public ::testing::Test {
protected:
    // Each engine the factory builds is recorded in FEngine, so tests can script the engine the
    // browser actually uses. The host window titled "Lumora AI" is what the browser is created in.
    // The loader's user data folder is the temporary profile, so permission answers outlive a
    // deleted browser.
    void SetUp() override {
        win::ResetWindowManager();
        win::UseVirtualClock(1'000'000);
        SetEngineFactory([this] {
            auto engine = std::make_unique<TScriptedEngine>();
            engine->SetDefault({srComplete, wesUnknown, 10});
            FEngine = engine.get();
            return engine;
        });
        SetEnvironmentStarter({});
        win::WNDCLASSW wc{};
        wc.lpfnWndProc = &win::DefWindowProcW;
        wc.lpszClassName = u"WebAppBrowserTestHost";
        win::RegisterClassW(&wc);
        FHost =
            win::CreateWindowExW(0, u"WebAppBrowserTestHost", u"Lumora AI", win::WS_POPUP | win::WS_VISIBLE,
                                 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        // The global loader is created and started before any browser exists.
        GlobalWebView2Loader = new TWVLoader(nullptr);
        GlobalWebView2Loader->SetUserDataFolder(rtl::Utf8ToString(FProfile.Path()));
        ASSERT_TRUE(GlobalWebView2Loader->StartWebView2());
        Pump();
    }
    // Objects go in reverse order of creation, then the engine factory, the window manager and the
    // real clock are restored for the next test.
    void TearDown() override {
        delete FBrowser;
        delete GlobalWebView2Loader;
        GlobalWebView2Loader = nullptr;
        SetEngineFactory({});
        win::ResetWindowManager();
        win::UseRealClock();
    }

    // Hands ms to the virtual-clock pump; the default is 0.
    static void Pump(unsigned ms = 0) { testsupport::PumpVirtualClock(ms); }

    // As the main window does it: created, then given the start address.
    void StartBrowser() {
        // The events are hooked up before CreateBrowser, so the first page load is already seen by
        // the handlers.
        FBrowser = new TWVBrowser(nullptr);
        FBrowser->OnContentLoading = {this, &WebAppBrowserTest::ContentLoading};
        FBrowser->OnProcessFailed = {this, &WebAppBrowserTest::ProcessFailed};
        ASSERT_TRUE(FBrowser->CreateBrowser(FHost, true));
        Pump();
        FBrowser->SetDefaultURL(u"https://app.example/");
        ASSERT_TRUE(FBrowser->Navigate(u"https://app.example/"));
        Pump(50);
        // The log is cleared so tests see only events that follow the start page.
        Log.clear();
    }

    void ContentLoading(rtl::TObject*, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
        win::BOOL error = 0;
        // error stays 0 if the getter leaves it unset, which logs "page".
        args->get_IsErrorPage(&error);
        Log.push_back(error ? "error-page" : "page");
    }
    void ProcessFailed(rtl::TObject*, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        // -1 is logged if the getter does not set the kind.
        int kind = -1;
        args->get_ProcessFailedKind(&kind);
        Log.push_back("process-failed kind=" + std::to_string(kind));
    }

    TTempDir FProfile;
    win::HWND FHost = nullptr;
    TWVBrowser* FBrowser = nullptr;
    TScriptedEngine* FEngine = nullptr;
    std::vector<std::string> Log;
};

// Trace: the first crash reloads and logs "page". 30 000 ms later a second crash falls within the
// minute, so the error page loads before the failure event reports kind 1. A fresh Navigate then
// counts as trying again, so the next crash reloads, giving "page" for the navigation and "page"
// for the reload.
TEST_F(WebAppBrowserTest, ARendererThatDiesTwiceWithinAMinuteShowsTheErrorPage) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    FEngine->SimulateRendererCrash();
    Pump(10);
    EXPECT_EQ(Log, std::vector<std::string>{"page"}) << "the first death reloads the page";
    win::AdvanceVirtualClock(30'000);
    FEngine->SimulateRendererCrash();
    Pump(10);
    EXPECT_EQ(Log, (std::vector<std::string>{"page", "error-page", "process-failed kind=1"}));
    // "Try again" navigates: the next death is reloaded once more.
    Log.clear();
    ASSERT_TRUE(FBrowser->Navigate(u"https://app.example/"));
    Pump(50);
    FEngine->SimulateRendererCrash();
    Pump(10);
    EXPECT_EQ(Log, (std::vector<std::string>{"page", "page"}));
}

// Four requests are queued before pumping. The stranger's request and the pkOther request are
// refused at once. The second app request arrives while the first is being asked and shares its
// single Yes, so answers come back as false, false, true, true.
TEST_F(WebAppBrowserTest, TheUserIsAskedOncePerOriginOnlyForTheApp) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    display::THeadlessDisplay& screen = win::HeadlessDisplay();
    screen.SetMessageBoxAnswer(display::mbaYes);
    FEngine->SimulatePermissionRequest("https://app.example/studio", pkCamera | pkMicrophone);
    FEngine->SimulatePermissionRequest("https://app.example/other", pkCamera); // while the first is asked
    FEngine->SimulatePermissionRequest("https://stranger.example/", pkNotifications);
    FEngine->SimulatePermissionRequest("https://app.example/", pkOther);
    Pump(10);
    EXPECT_EQ(FEngine->PermissionAnswers(), (std::vector<bool>{false, false, true, true}))
        << "strangers and other kinds at once, the app's after its one question";
    ASSERT_EQ(screen.MessageBoxes().size(), 1u);
    const display::TMessageBoxRequest& box = screen.MessageBoxes()[0];
    // The caption comes from the host window's title, and the owner is the host's surface.
    EXPECT_EQ(box.Caption, u"Lumora AI") << "the owner's caption";
    EXPECT_NE(box.Text.find(u"camera"), rtl::String::npos);
    EXPECT_NE(box.Text.find(u"microphone"), rtl::String::npos);
    EXPECT_EQ(box.Owner, win::GetWindowSurface(FHost));

    // A new browser on the same profile (the next run) finds the answer.
    delete FBrowser;
    FBrowser = nullptr;
    // The new browser gets a new scripted engine, so PermissionAnswers starts empty again.
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    screen.SetMessageBoxAnswer(display::mbaNo);
    FEngine->SimulatePermissionRequest("https://app.example/", pkCamera);
    FEngine->SimulatePermissionRequest("https://app.example/", pkNotifications);
    Pump(10);
    // Camera is answered true from the stored answer without a box. Notifications were never asked
    // for this origin, so a second box appears and its No gives false.
    EXPECT_EQ(FEngine->PermissionAnswers(), (std::vector<bool>{true, false}));
    EXPECT_EQ(screen.MessageBoxes().size(), 2u) << "only notifications were new";
}

} // namespace
} // namespace webview
