#pragma once

// The navigation-completed event's arguments as properties, wrapped and
// freed by the handler like the content-loading ones.

#include "platform/rtl/Object.h"
#include "platform/webview/engine/EngineTypes.h"
#include "platform/webview/pack/WebView2Interfaces.h"

namespace webview {

class TCoreWebView2NavigationCompletedEventArgs : public rtl::TObject {
    RTL_CLASS(TCoreWebView2NavigationCompletedEventArgs, rtl::TObject)
public:
    // args may be nullptr: the wrapper is then not Initialized and reads as
    // a failure of unknown kind.
    explicit TCoreWebView2NavigationCompletedEventArgs(ICoreWebView2NavigationCompletedEventArgs* args);

    [[nodiscard]] bool Initialized() const noexcept { return FBaseIntf != nullptr; }
    [[nodiscard]] bool IsSuccess() const;
    [[nodiscard]] TWebErrorStatus WebErrorStatus() const;
    [[nodiscard]] std::uint64_t NavigationID() const;
    [[nodiscard]] int HttpStatusCode() const;
    [[nodiscard]] ICoreWebView2NavigationCompletedEventArgs* BaseIntf() const noexcept { return FBaseIntf; }

private:
    ICoreWebView2NavigationCompletedEventArgs* FBaseIntf;
};

} // namespace webview
