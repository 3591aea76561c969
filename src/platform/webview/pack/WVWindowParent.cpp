/*
 * Holds a reference to a browser component and passes the control's resizes on to it, so the
 * browser's view keeps to the client area. Free notifications clear the reference when the browser
 * is destroyed.
 */
#include "platform/webview/pack/WVWindowParent.h"

#include "platform/rtl/Published.h"
#include "platform/webview/pack/WVBrowser.h"

namespace webview {

RTL_IMPLEMENT_CLASS(TWVWindowParent)

RTL_PUBLISHED(TWVWindowParent) {
    Property(u"Browser", &TWVWindowParent::FBrowser, &TWVWindowParent::SetBrowser);
}

TWVWindowParent::TWVWindowParent(rtl::TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 100, 41);
}

void TWVWindowParent::SetBrowser(TWVBrowser* Value) {
    if (Value == FBrowser)
        return;
    // The old browser's notification is dropped and the new one's taken, so Notification clears
    // FBrowser when that browser goes and UpdateSize never reaches a freed one.
    if (FBrowser)
        RemoveFreeNotification(FBrowser);
    FBrowser = Value;
    if (FBrowser)
        FreeNotification(FBrowser);
}

void TWVWindowParent::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FBrowser)
        FBrowser = nullptr;
}

void TWVWindowParent::UpdateSize() {
    if (FBrowser)
        FBrowser->UpdateHostBounds();
}

void TWVWindowParent::Resize() {
    // The inherited handling runs first, then the view is placed over the new client area.
    inherited::Resize();
    UpdateSize();
}

} // namespace webview
