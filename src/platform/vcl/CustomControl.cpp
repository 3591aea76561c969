/*
 * A windowed control that owns its canvas and routes window painting to its virtual Paint through
 * that canvas. It marks csCustomPaint while a WM_PAINT message is dispatched.
 */
#include "platform/vcl/CustomControl.h"

#include "platform/vcl/ControlCanvas.h"
#include "platform/win/user/UserConstants.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TCustomControl)

TCustomControl::TCustomControl(rtl::TComponent* owner)
    : TWinControl(owner), FCanvas(new TControlCanvas(this)) {}

TCustomControl::~TCustomControl() {
    delete FCanvas;
}

// Takes ownership of the new canvas after deleting the old one. The destructor deletes whichever
// canvas is current.
void TCustomControl::ReplaceCanvas(TCanvas* canvas) {
    delete FCanvas;
    FCanvas = canvas;
}

void TCustomControl::Dispatch(rtl::TMessage& message) {
    if (message.Msg != win::WM_PAINT) {
        inherited::Dispatch(message);
        return;
    }
    // csCustomPaint marks that the window paints itself, children or not.
    ControlStateRef().Include(csCustomPaint);
    try {
        inherited::Dispatch(message);
    } catch (...) {
        ControlStateRef().Exclude(csCustomPaint);
        throw;
    }
    ControlStateRef().Exclude(csCustomPaint);
}

void TCustomControl::PaintWindow(win::HDC dc) {
    PaintWithCanvas(
        *FCanvas, dc, [this] { Paint(); });
}

} // namespace vcl
