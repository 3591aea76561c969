/*
 * Takes a DC from the control's window on demand and gives it back to the window that
 * GetDeviceContext reported.
 */
#include "platform/vcl/ControlCanvas.h"

#include "platform/vcl/Control.h"
#include "platform/win/user/WinUser.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TControlCanvas)

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::CreateHandle() {
    // A DC already taken is reused, so repeated calls do not ask the control again.
    if (!FDeviceContext)
        FDeviceContext = FControl->GetDeviceContext(FWindowHandle);
    SetHandle(FDeviceContext);
}

void TControlCanvas::FreeHandle() {
    if (!FDeviceContext)
        return;
    SetHandle(nullptr);
    win::ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    FWindowHandle = nullptr;
}

} // namespace vcl
