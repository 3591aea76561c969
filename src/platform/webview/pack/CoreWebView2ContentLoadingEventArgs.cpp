/*
 * Reads the wrapped interface's properties, with a neutral answer (no error page, id 0) when
 * nothing is wrapped or a getter fails.
 */
#include "platform/webview/pack/CoreWebView2ContentLoadingEventArgs.h"

#include "platform/win/WinError.h"

namespace webview {

RTL_IMPLEMENT_CLASS(TCoreWebView2ContentLoadingEventArgs)

TCoreWebView2ContentLoadingEventArgs::TCoreWebView2ContentLoadingEventArgs(
    ICoreWebView2ContentLoadingEventArgs* args)
    : FBaseIntf(args) {}

// The && chain skips the call when nothing is wrapped; only a successful read of non-zero counts.
bool TCoreWebView2ContentLoadingEventArgs::IsErrorPage() const {
    win::BOOL value = 0;
    return Initialized() && win::SUCCEEDED(FBaseIntf->get_IsErrorPage(&value)) && value != 0;
}

std::uint64_t TCoreWebView2ContentLoadingEventArgs::NavigationID() const {
    std::uint64_t id = 0;
    if (!Initialized() || win::FAILED(FBaseIntf->get_NavigationId(&id)))
        return 0;
    return id;
}

} // namespace webview
