#pragma once

// The windowed control a browser lives in: its window is the browser's
// host, and the browser's view is kept over its client area. The Browser
// reference is streamed with the form and fixed up once the form is read.

#include "platform/vcl/WinControl.h"

namespace webview {

class TWVBrowser;

class TWVWindowParent : public vcl::TWinControl {
    RTL_CLASS(TWVWindowParent, vcl::TWinControl)
public:
    explicit TWVWindowParent(rtl::TComponent* AOwner);

    [[nodiscard]] TWVBrowser* Browser() const noexcept { return FBrowser; }
    void SetBrowser(TWVBrowser* Value);

    // Places the browser's view over the control's client area as it is now
    // (after its bounds changed, or it was parked outside the form and
    // brought back).
    void UpdateSize();

protected:
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
    void Resize() override;

private:
    TWVBrowser* FBrowser = nullptr;
};

} // namespace webview
