/*
 * Joins a browser engine to the component's published events: CreateBrowser makes an engine,
 * points its handlers at the private event methods, and each of these wraps the engine's values in
 * a stack-held argument object answering the WebView2-style getters. Settings live in FSettings
 * and are sent whole on each change and before creation; the default URL likewise reaches a live
 * engine. FCreating refuses a second CreateBrowser until EngineCreated clears it.
 */
#include "platform/webview/pack/WVBrowser.h"

#include "platform/rtl/Published.h"
#include "platform/rtl/StringUtils.h"
#include "platform/webview/engine/BrowserEngine.h"
#include "platform/webview/engine/EngineFactory.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/win/WinError.h"
#include "platform/win/user/WinUser.h"

#include <type_traits>

namespace webview {

RTL_IMPLEMENT_CLASS(TWVBrowser)

RTL_PUBLISHED(TWVBrowser) {
    // AllowSingleSignOnUsingOSPrimaryAccount alone is given a published default, true.
    Property(u"DefaultURL", &TWVBrowser::FDefaultURL, &TWVBrowser::SetDefaultURL);
    Property(u"TargetCompatibleBrowserVersion", &TWVBrowser::FTargetCompatibleBrowserVersion,
             &TWVBrowser::SetTargetCompatibleBrowserVersion);
    Property(u"AllowSingleSignOnUsingOSPrimaryAccount", &TWVBrowser::FAllowSingleSignOnUsingOSPrimaryAccount,
             &TWVBrowser::SetAllowSingleSignOnUsingOSPrimaryAccount)
        .Default(true);
    Property(u"OnAfterCreated", &TWVBrowser::OnAfterCreated, &TWVBrowser::OnAfterCreated);
    Property(u"OnInitializationError", &TWVBrowser::OnInitializationError,
             &TWVBrowser::OnInitializationError);
    Property(u"OnNavigationStarting", &TWVBrowser::OnNavigationStarting, &TWVBrowser::OnNavigationStarting);
    Property(u"OnContentLoading", &TWVBrowser::OnContentLoading, &TWVBrowser::OnContentLoading);
    Property(u"OnNavigationCompleted", &TWVBrowser::OnNavigationCompleted,
             &TWVBrowser::OnNavigationCompleted);
    Property(u"OnProcessFailed", &TWVBrowser::OnProcessFailed, &TWVBrowser::OnProcessFailed);
}

namespace {

// What an interface getter answers: the value, or E_POINTER without a place for it.
template <typename T>
win::HRESULT Give(T* out, const std::type_identity_t<T>& value) {
    // A null out gets E_POINTER and nothing is written; type_identity_t keeps value out of
    // deduction, so an int* with a TWebErrorStatus deduces int and converts.
    if (!out)
        return win::E_POINTER;
    *out = value;
    return win::S_OK;
}

// The arguments of one event, alive for the event call.
class TNavigationStartingArgs final : public ICoreWebView2NavigationStartingEventArgs {
public:
    TNavigationStartingArgs(TNavigationId id, const rtl::String& uri) : FId(id), FUri(uri) {}
    win::HRESULT get_Uri(rtl::String* uri) override { return Give(uri, FUri); }
    win::HRESULT get_NavigationId(std::uint64_t* id) override { return Give(id, FId); }

private:
    TNavigationId FId;
    // A reference: the object lives on NavigationStarting's stack, so it never outlives the string
    // it was given.
    const rtl::String& FUri;
};

class TContentLoadingArgs final : public ICoreWebView2ContentLoadingEventArgs {
public:
    TContentLoadingArgs(TNavigationId id, bool isErrorPage) : FId(id), FIsErrorPage(isErrorPage) {}
    win::HRESULT get_IsErrorPage(win::BOOL* isErrorPage) override {
        return Give(isErrorPage, FIsErrorPage ? 1 : 0);
    }
    win::HRESULT get_NavigationId(std::uint64_t* id) override { return Give(id, FId); }

private:
    TNavigationId FId;
    bool FIsErrorPage;
};

class TNavigationCompletedArgs final : public ICoreWebView2NavigationCompletedEventArgs {
public:
    TNavigationCompletedArgs(TNavigationId id, bool isSuccess, TWebErrorStatus status, int httpStatusCode)
        : FId(id), FIsSuccess(isSuccess), FStatus(status), FHttpStatusCode(httpStatusCode) {}
    win::HRESULT get_IsSuccess(win::BOOL* isSuccess) override { return Give(isSuccess, FIsSuccess ? 1 : 0); }
    win::HRESULT get_WebErrorStatus(int* status) override { return Give(status, FStatus); }
    win::HRESULT get_NavigationId(std::uint64_t* id) override { return Give(id, FId); }
    win::HRESULT get_HttpStatusCode(int* status) override { return Give(status, FHttpStatusCode); }

private:
    TNavigationId FId;
    bool FIsSuccess;
    TWebErrorStatus FStatus;
    int FHttpStatusCode;
};

class TProcessFailedArgs final : public ICoreWebView2ProcessFailedEventArgs {
public:
    // Every renderer death is reported with this one kind.
    win::HRESULT get_ProcessFailedKind(int* kind) override {
        return Give(kind, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    }
};

} // namespace

TWVBrowser::TWVBrowser(rtl::TComponent* AOwner) : TComponent(AOwner) {}

// The engine goes first: nothing it still holds may reach the events.
TWVBrowser::~TWVBrowser() {
    // Explicit, so the engine's end comes first rather than where declaration order would put it.
    FEngine.reset();
}

bool TWVBrowser::CreateBrowser(win::HWND aParentHandle, bool aUseDefaultEnvironment) {
    // Refused while creating or created, or without a live parent window; nothing changes on
    // refusal.
    if (FCreating || Initialized() || !win::IsWindow(aParentHandle))
        return false;
    TEngineOptions options;
    if (aUseDefaultEnvironment) {
        // The default environment needs a ready global loader, which gives the profile folder.
        if (!GlobalWebView2Loader || !GlobalWebView2Loader->Initialized())
            return false;
        options.UserDataFolder = GlobalWebView2Loader->UserDataFolder();
    }
    options.DefaultURL = FDefaultURL;
    // The start address serves as the application's address too.
    options.AppUrl = FDefaultURL;
    std::unique_ptr<TBrowserEngine> engine = CreateBrowserEngine();
    if (!engine)
        return false;
    TEngineHandlers handlers;
    handlers.OnCreated = [this](win::HRESULT result) { EngineCreated(result); };
    handlers.OnNavigationStarting = [this](TNavigationId id, const rtl::String& uri) {
        NavigationStarting(id, uri);
    };
    handlers.OnContentLoading = [this](TNavigationId id, bool isErrorPage) {
        ContentLoading(id, isErrorPage);
    };
    handlers.OnNavigationCompleted = [this](TNavigationId id, bool isSuccess, TWebErrorStatus status,
                                            int httpStatusCode) {
        NavigationCompleted(id, isSuccess, status, httpStatusCode);
    };
    handlers.OnProcessFailed = [this] { ProcessFailed(); };
    engine->SetHandlers(std::move(handlers));
    engine->SetSettings(FSettings);
    // A failed Create drops the new engine at scope end and leaves FEngine and FCreating as they
    // were, so the call may be tried again.
    if (!engine->Create(aParentHandle, options))
        return false;
    // An engine that failed before goes now, outside its own events.
    FEngine = std::move(engine);
    // EngineCreated clears it on either result, so a failed creation may be asked for again.
    FCreating = true;
    return true;
}

void TWVBrowser::SetDefaultURL(const rtl::String& Value) {
    // Kept before creation for CreateBrowser to read; a live engine is told at once.
    FDefaultURL = Value;
    if (FEngine)
        FEngine->SetAppUrl(Value);
}

bool TWVBrowser::Initialized() const noexcept {
    // True only once the engine reports creation; while FCreating, Navigate and placement calls
    // return false.
    return FEngine && FEngine->IsCreated();
}

bool TWVBrowser::Navigate(const rtl::String& aURI) {
    return Initialized() && FEngine->Navigate(aURI);
}

bool TWVBrowser::NotifyParentWindowPositionChanged() {
    if (!Initialized())
        return false;
    // Same work as UpdateHostBounds; only this one reports whether it could.
    FEngine->UpdatePlacement();
    return true;
}

void TWVBrowser::UpdateHostBounds() {
    if (Initialized())
        FEngine->UpdatePlacement();
}

rtl::String TWVBrowser::Source() const {
    return FEngine ? FEngine->Source() : rtl::String();
}

win::HRESULT TWVBrowser::TWebView::get_Source(rtl::String* uri) {
    // The sender's view answers its owner's Source: empty before any engine exists.
    return Give(uri, FOwner.Source());
}

// --- settings

void TWVBrowser::SetSetting(bool TEngineSettings::*setting, bool value) {
    // A pointer to a bool member lets one function serve every flag; the whole set is sent again,
    // and without an engine it waits for CreateBrowser.
    FSettings.*setting = value;
    if (FEngine)
        FEngine->SetSettings(FSettings);
}

void TWVBrowser::SetDevToolsEnabled(bool Value) {
    SetSetting(&TEngineSettings::DevToolsEnabled, Value);
}

void TWVBrowser::SetDefaultContextMenusEnabled(bool Value) {
    SetSetting(&TEngineSettings::DefaultContextMenusEnabled, Value);
}

void TWVBrowser::SetZoomControlEnabled(bool Value) {
    SetSetting(&TEngineSettings::ZoomControlEnabled, Value);
}

void TWVBrowser::SetAreBrowserAcceleratorKeysEnabled(bool Value) {
    SetSetting(&TEngineSettings::AreBrowserAcceleratorKeysEnabled, Value);
}

void TWVBrowser::SetStatusBarEnabled(bool Value) {
    SetSetting(&TEngineSettings::StatusBarEnabled, Value);
}

void TWVBrowser::SetIsSwipeNavigationEnabled(bool Value) {
    SetSetting(&TEngineSettings::IsSwipeNavigationEnabled, Value);
}

void TWVBrowser::SetAllowExternalDrop(bool Value) {
    SetSetting(&TEngineSettings::AllowExternalDrop, Value);
}

// --- events

void TWVBrowser::EngineCreated(win::HRESULT result) {
    FCreating = false;
    if (win::SUCCEEDED(result)) {
        if (OnAfterCreated.Assigned())
            OnAfterCreated(this);
        return;
    }
    // A browser that could not be made may be asked for again.
    if (OnInitializationError.Assigned())
        OnInitializationError(this, result, rtl::SysErrorMessage(static_cast<int>(result & 0xFFFF)));
}

void TWVBrowser::NavigationStarting(TNavigationId id, const rtl::String& uri) {
    // The args live only for this call; a handler must read them now and keep no pointer.
    TNavigationStartingArgs args(id, uri);
    if (OnNavigationStarting.Assigned())
        OnNavigationStarting(this, &FWebView, &args);
}

void TWVBrowser::ContentLoading(TNavigationId id, bool isErrorPage) {
    TContentLoadingArgs args(id, isErrorPage);
    if (OnContentLoading.Assigned())
        OnContentLoading(this, &FWebView, &args);
}

void TWVBrowser::NavigationCompleted(TNavigationId id, bool isSuccess, TWebErrorStatus status,
                                     int httpStatusCode) {
    // Values pass through as the engine gave them; success is not judged again from the HTTP
    // status here.
    TNavigationCompletedArgs args(id, isSuccess, status, httpStatusCode);
    if (OnNavigationCompleted.Assigned())
        OnNavigationCompleted(this, &FWebView, &args);
}

void TWVBrowser::ProcessFailed() {
    TProcessFailedArgs args;
    if (OnProcessFailed.Assigned())
        OnProcessFailed(this, &FWebView, &args);
}

} // namespace webview
