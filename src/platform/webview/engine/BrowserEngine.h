#pragma once

// A browser engine as the browser component drives it: created inside a
// host window, its view kept exactly over the host's client area (or the
// bounds given inside it) as the host moves, resizes, hides or is parked
// outside the window; its own user interface switched off by settings; it
// navigates and reports what happens.
//
// Everything is called on one thread, the one that created the engine, and
// every event reaches the program through that thread's message loop, never
// from inside a call. Engines implement the private Do* hooks only.

#include "platform/webview/engine/EngineEventQueue.h"
#include "platform/webview/engine/EngineTypes.h"
#include "platform/webview/engine/NavigationTracker.h"
#include "platform/webview/engine/RendererCrashPolicy.h"
#include "platform/webview/engine/WebAppPolicy.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace webview {

struct TEngineHandlers {
    // The browser exists (Result S_OK) or could not be made.
    std::function<void(win::HRESULT result)> OnCreated;
    std::function<void(TNavigationId id, const rtl::String& uri)> OnNavigationStarting;
    std::function<void(TNavigationId id, bool isErrorPage)> OnContentLoading;
    std::function<void(TNavigationId id, bool isSuccess, TWebErrorStatus status, int httpStatusCode)>
        OnNavigationCompleted;
    // The process rendering the pages died again within a minute of the
    // reload that followed its last death; the engine shows its error page
    // until the program navigates again.
    std::function<void()> OnProcessFailed;
};

class TPermissionStore;

class TBrowserEngine {
public:
    TBrowserEngine();
    virtual ~TBrowserEngine();
    TBrowserEngine(const TBrowserEngine&) = delete;
    TBrowserEngine& operator=(const TBrowserEngine&) = delete;

    void SetHandlers(TEngineHandlers handlers) { FHandlers = std::move(handlers); }

    // Starts making the browser in host, a child window. False when it cannot
    // start (no host, created already); otherwise OnCreated tells the outcome.
    [[nodiscard]] bool Create(win::HWND host, const TEngineOptions& options);
    [[nodiscard]] bool IsCreated() const noexcept { return FCreated; }
    [[nodiscard]] win::HWND Host() const noexcept { return FHost; }

    // Applied at once to a browser that exists, else when it is created.
    void SetSettings(const TEngineSettings& settings);
    [[nodiscard]] const TEngineSettings& Settings() const noexcept { return FSettings; }

    // False before the browser exists or for an empty address.
    [[nodiscard]] bool Navigate(const rtl::String& uri);
    // The address of the current navigation.
    [[nodiscard]] const rtl::String& Source() const noexcept { return FTracker.Source(); }

    // The web application's address (TEngineOptions::AppUrl), also after
    // creation; its host, in lower case.
    void SetAppUrl(const rtl::String& url);
    [[nodiscard]] const std::string& AppHost() const noexcept { return FAppHost; }

    // The view's rectangle in the host's client coordinates. Until set, the
    // view covers the whole client area and follows its size.
    void SetBounds(const win::RECT& bounds);
    void SetVisible(bool visible);
    [[nodiscard]] bool IsVisible() const noexcept { return FVisible; }
    // The host or one of its ancestors moved or changed: place the view again.
    void UpdatePlacement();
    // Where the view is now.
    [[nodiscard]] const TViewPlacement& Placement() const noexcept { return FPlacement; }

protected:
    // For engines: the load signals of the main frame, and the tracker's
    // navigation ids for navigations the engine begins itself.
    [[nodiscard]] TNavigationTracker& Tracker() noexcept { return FTracker; }
    // A creation that finishes later reports here.
    void ReportCreated(win::HRESULT result);
    // Runs action from the message loop after delayMs; dropped with the engine.
    void RunLater(unsigned delayMs, std::function<void()> action) {
        FQueue.After(delayMs, std::move(action));
    }
    // The top-level window holding the view: the owner of the engine's
    // dialogs, disabled while a modal one shows.
    [[nodiscard]] win::HWND OwnerWindow() const;
    // A page at requestUrl asks for kinds (TPermissionKind). Strangers and
    // kinds nobody is asked for are denied at once; otherwise the answer on
    // file, or the user's, asked once per origin in a message box owned by
    // the owner window, from the message loop. answer runs exactly once
    // unless the engine goes first.
    void AskPermission(const std::string& requestUrl, unsigned kinds, std::function<void(bool)> answer);
    // The answers on file (the browser profile's).
    [[nodiscard]] TPermissionStore& Permissions();
    // What a page at requestUrl would get for kinds without being asked
    // now: the answer on file, a denial for strangers and other kinds, or
    // nothing when the user is still to be asked.
    [[nodiscard]] std::optional<bool> KnownPermission(const std::string& requestUrl, unsigned kinds);
    // The renderer died: reload, or give up (DoRecoverRenderer shows the
    // error page; the tracker reports it as a failed navigation) and tell.
    void RendererTerminated();

private:
    // Make the view; S_OK when done at once, a failure, or S_FALSE when the
    // engine will call ReportCreated itself.
    [[nodiscard]] virtual win::HRESULT DoCreate(win::HWND host, const TEngineOptions& options) = 0;
    virtual void DoApplySettings(const TEngineSettings& settings) = 0;
    // Report what the engine has seen but held back, before a navigation
    // the program asks for supersedes it.
    virtual void DoFlushEvents() {}
    // Begin loading uri; the tracker already reported it starting.
    [[nodiscard]] virtual bool DoNavigate(const rtl::String& uri) = 0;
    virtual void DoPlace(const TViewPlacement& placement) = 0;
    // Reload the page in a new renderer, or show the error page.
    virtual void DoRecoverRenderer(TCrashAction /*action*/) {}

    struct TPermissionAsk {
        std::string Origin;
        unsigned Kinds;
        std::function<void(bool)> Answer;
    };
    void AskNextPermission();

    void Deliver(const TEngineEvent& event);

    TEngineHandlers FHandlers;
    TEngineEventQueue FQueue;
    TNavigationTracker FTracker;
    win::HWND FHost = nullptr;
    bool FCreating = false;
    bool FCreated = false;
    TEngineOptions FOptions;
    TEngineSettings FSettings;
    bool FBoundsSet = false;
    win::RECT FBounds{};
    bool FVisible = true;
    TViewPlacement FPlacement;
    std::string FAppHost;
    std::unique_ptr<TPermissionStore> FPermissions;
    std::deque<TPermissionAsk> FPermissionAsks;
    TRendererCrashPolicy FCrashPolicy;
    // Cut when the engine goes: a message box's nested loop may outlive it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace webview
