/*
 * Reads the wrapped completion interface's properties; nothing wrapped or a failed getter gives
 * failure, wesUnknown, id 0 or status 0, never an unset value.
 */
#include "platform/webview/pack/CoreWebView2NavigationCompletedEventArgs.h"

#include "platform/win/WinError.h"

namespace webview {

RTL_IMPLEMENT_CLASS(TCoreWebView2NavigationCompletedEventArgs)

TCoreWebView2NavigationCompletedEventArgs::TCoreWebView2NavigationCompletedEventArgs(
    ICoreWebView2NavigationCompletedEventArgs* args)
    : FBaseIntf(args) {}

bool TCoreWebView2NavigationCompletedEventArgs::IsSuccess() const {
    win::BOOL value = 0;
    return Initialized() && win::SUCCEEDED(FBaseIntf->get_IsSuccess(&value)) && value != 0;
}

// The interface answers a plain int, which is cast to TWebErrorStatus as it stands.
TWebErrorStatus TCoreWebView2NavigationCompletedEventArgs::WebErrorStatus() const {
    int status = wesUnknown;
    if (!Initialized() || win::FAILED(FBaseIntf->get_WebErrorStatus(&status)))
        return wesUnknown;
    return static_cast<TWebErrorStatus>(status);
}

std::uint64_t TCoreWebView2NavigationCompletedEventArgs::NavigationID() const {
    std::uint64_t id = 0;
    if (!Initialized() || win::FAILED(FBaseIntf->get_NavigationId(&id)))
        return 0;
    return id;
}

// A failed read and an answer that came without HTTP both give 0, so a caller cannot tell them
// apart.
int TCoreWebView2NavigationCompletedEventArgs::HttpStatusCode() const {
    int status = 0;
    if (!Initialized() || win::FAILED(FBaseIntf->get_HttpStatusCode(&status)))
        return 0;
    return status;
}

} // namespace webview
