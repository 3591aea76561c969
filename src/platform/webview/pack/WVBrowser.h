#pragma once

// The browser component: a non-visual component that makes a browser inside
// a host window (normally a TWVWindowParent's), switches the browser's own
// user interface on or off, navigates and reports what happens through its
// events, which arrive from the message loop:
//
//   OnAfterCreated → (per navigation) OnNavigationStarting →
//   OnContentLoading (IsErrorPage) → OnNavigationCompleted
//
// Beyond showing pages, the browser behaves as a full browser does for the
// web application at DefaultURL's host: it plays videos, saves downloads
// where the user says, opens the desktop's file chooser for uploads, asks
// the user before giving that host the camera, the microphone or
// notifications (remembered in the profile folder; other sites are
// denied), opens that host's windows as windows of the program (others in
// the user's browser), and reloads a page whose renderer died; if it dies
// again within a minute, the error page shows and OnProcessFailed tells.
//
// GUI thread only.

#include "platform/rtl/Component.h"
#include "platform/rtl/MethodEvent.h"
#include "platform/webview/engine/EngineTypes.h"
#include "platform/webview/pack/WebView2Interfaces.h"

#include <memory>

namespace webview {

class TBrowserEngine;

using TOnNavigationStartingEvent = rtl::TMethodEvent<void(rtl::TObject* Sender, ICoreWebView2* aWebView,
                                                          ICoreWebView2NavigationStartingEventArgs* aArgs)>;
using TOnContentLoadingEvent = rtl::TMethodEvent<void(rtl::TObject* Sender, ICoreWebView2* aWebView,
                                                      ICoreWebView2ContentLoadingEventArgs* aArgs)>;
using TOnNavigationCompletedEvent = rtl::TMethodEvent<void(rtl::TObject* Sender, ICoreWebView2* aWebView,
                                                           ICoreWebView2NavigationCompletedEventArgs* aArgs)>;
using TOnProcessFailedEvent = rtl::TMethodEvent<void(rtl::TObject* Sender, ICoreWebView2* aWebView,
                                                     ICoreWebView2ProcessFailedEventArgs* aArgs)>;
using TOnInitializationErrorEvent =
    rtl::TMethodEvent<void(rtl::TObject* Sender, win::HRESULT aErrorCode, const rtl::String& aErrorMessage)>;

class TWVBrowser : public rtl::TComponent {
    RTL_CLASS(TWVBrowser, rtl::TComponent)
public:
    explicit TWVBrowser(rtl::TComponent* AOwner);
    ~TWVBrowser() override;

    // Starts making the browser in aParentHandle. With the default
    // environment it uses the process-wide loader's profile, which must be
    // Initialized; otherwise a profile kept in memory only. False when it
    // cannot start (no such window, no initialised loader, no engine, made
    // already); then nothing more is reported. Otherwise OnAfterCreated or
    // OnInitializationError follows.
    bool CreateBrowser(win::HWND aParentHandle, bool aUseDefaultEnvironment = true);
    // The browser exists.
    [[nodiscard]] bool Initialized() const noexcept;

    // Navigated to when the browser is made. Assigned later it is only
    // stored: the browser navigates only when asked (Navigate), so a running
    // navigation is never cancelled by a second one.
    [[nodiscard]] const rtl::String& DefaultURL() const noexcept { return FDefaultURL; }
    // It is also the web application's address (see above).
    void SetDefaultURL(const rtl::String& Value);
    // False before the browser exists or for an empty address.
    bool Navigate(const rtl::String& aURI);
    // The window holding the browser, or one of its ancestors, moved: the
    // browser's view and its pop-ups follow.
    bool NotifyParentWindowPositionChanged();
    // Places the browser's view over its host's client area again.
    void UpdateHostBounds();
    // The address of the current navigation.
    [[nodiscard]] rtl::String Source() const;

    // The browser's own user interface; each applies at once to a browser
    // that exists, and when it is made otherwise.
    [[nodiscard]] bool DevToolsEnabled() const noexcept { return FSettings.DevToolsEnabled; }
    void SetDevToolsEnabled(bool Value);
    [[nodiscard]] bool DefaultContextMenusEnabled() const noexcept {
        return FSettings.DefaultContextMenusEnabled;
    }
    void SetDefaultContextMenusEnabled(bool Value);
    [[nodiscard]] bool ZoomControlEnabled() const noexcept { return FSettings.ZoomControlEnabled; }
    void SetZoomControlEnabled(bool Value);
    [[nodiscard]] bool AreBrowserAcceleratorKeysEnabled() const noexcept {
        return FSettings.AreBrowserAcceleratorKeysEnabled;
    }
    void SetAreBrowserAcceleratorKeysEnabled(bool Value);
    [[nodiscard]] bool StatusBarEnabled() const noexcept { return FSettings.StatusBarEnabled; }
    void SetStatusBarEnabled(bool Value);
    [[nodiscard]] bool IsSwipeNavigationEnabled() const noexcept {
        return FSettings.IsSwipeNavigationEnabled;
    }
    void SetIsSwipeNavigationEnabled(bool Value);
    [[nodiscard]] bool AllowExternalDrop() const noexcept { return FSettings.AllowExternalDrop; }
    void SetAllowExternalDrop(bool Value);

    // Stored for the form; the engine here has no version to ask for and no
    // system account to sign in with.
    [[nodiscard]] const rtl::String& TargetCompatibleBrowserVersion() const noexcept {
        return FTargetCompatibleBrowserVersion;
    }
    void SetTargetCompatibleBrowserVersion(const rtl::String& Value) {
        FTargetCompatibleBrowserVersion = Value;
    }
    [[nodiscard]] bool AllowSingleSignOnUsingOSPrimaryAccount() const noexcept {
        return FAllowSingleSignOnUsingOSPrimaryAccount;
    }
    void SetAllowSingleSignOnUsingOSPrimaryAccount(bool Value) {
        FAllowSingleSignOnUsingOSPrimaryAccount = Value;
    }

    rtl::TNotifyEvent OnAfterCreated;
    TOnInitializationErrorEvent OnInitializationError;
    TOnNavigationStartingEvent OnNavigationStarting;
    TOnContentLoadingEvent OnContentLoading;
    TOnNavigationCompletedEvent OnNavigationCompleted;
    TOnProcessFailedEvent OnProcessFailed;

private:
    // What the events hand over as the browser.
    class TWebView final : public ICoreWebView2 {
    public:
        explicit TWebView(const TWVBrowser& owner) : FOwner(owner) {}
        win::HRESULT get_Source(rtl::String* uri) override;

    private:
        const TWVBrowser& FOwner;
    };

    void SetSetting(bool TEngineSettings::*setting, bool value);
    void EngineCreated(win::HRESULT result);
    void NavigationStarting(TNavigationId id, const rtl::String& uri);
    void ContentLoading(TNavigationId id, bool isErrorPage);
    void NavigationCompleted(TNavigationId id, bool isSuccess, TWebErrorStatus status, int httpStatusCode);
    void ProcessFailed();

    std::unique_ptr<TBrowserEngine> FEngine;
    TWebView FWebView{*this};
    bool FCreating = false;
    TEngineSettings FSettings;
    rtl::String FDefaultURL;
    rtl::String FTargetCompatibleBrowserVersion;
    bool FAllowSingleSignOnUsingOSPrimaryAccount = true;
};

} // namespace webview
