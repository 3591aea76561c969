#pragma once

// The browser runtime's interfaces as the browser's events hand them over:
// the browser itself and the arguments of its navigation events. Getters
// answer S_OK, or E_POINTER without a place for the value. They live as long
// as the event call; the component pack's argument classes wrap them for
// reading as properties.

#include "platform/rtl/String.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

namespace webview {

class ICoreWebView2 {
public:
    // The address of the current navigation.
    virtual win::HRESULT get_Source(rtl::String* uri) = 0;

protected:
    ~ICoreWebView2() = default;
};

class ICoreWebView2NavigationStartingEventArgs {
public:
    virtual win::HRESULT get_Uri(rtl::String* uri) = 0;
    virtual win::HRESULT get_NavigationId(std::uint64_t* id) = 0;

protected:
    ~ICoreWebView2NavigationStartingEventArgs() = default;
};

class ICoreWebView2ContentLoadingEventArgs {
public:
    // Whether what loads is an error page in place of the address asked for.
    virtual win::HRESULT get_IsErrorPage(win::BOOL* isErrorPage) = 0;
    virtual win::HRESULT get_NavigationId(std::uint64_t* id) = 0;

protected:
    ~ICoreWebView2ContentLoadingEventArgs() = default;
};

class ICoreWebView2NavigationCompletedEventArgs {
public:
    virtual win::HRESULT get_IsSuccess(win::BOOL* isSuccess) = 0;
    // A TWebErrorStatus value.
    virtual win::HRESULT get_WebErrorStatus(int* status) = 0;
    virtual win::HRESULT get_NavigationId(std::uint64_t* id) = 0;
    // 0 when no HTTP answer came.
    virtual win::HRESULT get_HttpStatusCode(int* status) = 0;

protected:
    ~ICoreWebView2NavigationCompletedEventArgs() = default;
};

// How a browser process failed; the engine here reports only a renderer
// that could not be kept alive (it reloads the page after a first death).
enum TCoreWebView2ProcessFailedKind {
    COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2
};

class ICoreWebView2ProcessFailedEventArgs {
public:
    // A TCoreWebView2ProcessFailedKind value.
    virtual win::HRESULT get_ProcessFailedKind(int* kind) = 0;

protected:
    ~ICoreWebView2ProcessFailedEventArgs() = default;
};

} // namespace webview
