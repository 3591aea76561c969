/*
 * Gives a windowless control a canvas of its own and sends WM_PAINT to Paint through that canvas,
 * using the device context that arrives in the message's WParam.
 */
#include "platform/vcl/GraphicControl.h"

#include "platform/vcl/ControlCanvas.h"
#include "platform/win/user/UserConstants.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TGraphicControl)

TGraphicControl::TGraphicControl(rtl::TComponent* owner)
    : TControl(owner), FCanvas(new TControlCanvas(this)) {}

TGraphicControl::~TGraphicControl() {
    delete FCanvas;
}

// The control takes ownership of the new canvas and deletes the old one.
void TGraphicControl::ReplaceCanvas(TCanvas* canvas) {
    delete FCanvas;
    FCanvas = canvas;
}

void TGraphicControl::Dispatch(rtl::TMessage& message) {
    if (message.Msg == win::WM_PAINT)
        WMPaint(message);
    else
        inherited::Dispatch(message);
}

void TGraphicControl::WMPaint(rtl::TMessage& message) {
    // Without a device context, or while the control is being destroyed, there is nothing to paint
    // on.
    if (message.WParam == 0 || ComponentState().Contains(rtl::csDestroying))
        return;
    PaintWithCanvas(*FCanvas, reinterpret_cast<win::HDC>(message.WParam), [this] { Paint(); });
}

} // namespace vcl
