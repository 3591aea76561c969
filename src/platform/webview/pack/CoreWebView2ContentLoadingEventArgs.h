#pragma once

// The content-loading event's arguments as properties: the handler wraps the
// interface it was given, reads, and frees the wrapper before it returns.

#include "platform/rtl/Object.h"
#include "platform/webview/pack/WebView2Interfaces.h"

namespace webview {

class TCoreWebView2ContentLoadingEventArgs : public rtl::TObject {
    RTL_CLASS(TCoreWebView2ContentLoadingEventArgs, rtl::TObject)
public:
    // args may be nullptr: the wrapper is then not Initialized and reads as
    // no error page.
    explicit TCoreWebView2ContentLoadingEventArgs(ICoreWebView2ContentLoadingEventArgs* args);

    [[nodiscard]] bool Initialized() const noexcept { return FBaseIntf != nullptr; }
    [[nodiscard]] bool IsErrorPage() const;
    [[nodiscard]] std::uint64_t NavigationID() const;
    [[nodiscard]] ICoreWebView2ContentLoadingEventArgs* BaseIntf() const noexcept { return FBaseIntf; }

private:
    ICoreWebView2ContentLoadingEventArgs* FBaseIntf;
};

} // namespace webview
