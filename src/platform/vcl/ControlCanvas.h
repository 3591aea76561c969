#pragma once

// The canvas of a control: outside painting it draws on a DC of the
// control's window (clipped to the control), taken when a drawing call needs
// one and given back by FreeHandle; while painting the control hands it the
// paint DC instead.

#include "platform/vcl/Canvas.h"

namespace vcl {

class TControl;

class TControlCanvas : public TCanvas {
    RTL_CLASS(TControlCanvas, TCanvas)
public:
    explicit TControlCanvas(TControl* control) : FControl(control) {}
    ~TControlCanvas() override;

    [[nodiscard]] TControl* Control() const noexcept { return FControl; }
    // Gives the DC taken from the window back.
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl* FControl;
    win::HDC FDeviceContext = nullptr;
    win::HWND FWindowHandle = nullptr;
};

// Lends the canvas a paint DC for one paint call; a control canvas gives
// the window DC it holds back first.
template <typename F>
void PaintWithCanvas(TCanvas& canvas, win::HDC dc, F paint) {
    if (auto* own = rtl::ObjectCast<TControlCanvas>(&canvas))
        own->FreeHandle();
    canvas.Lock();
    canvas.SetHandle(dc);
    try {
        paint();
    } catch (...) {
        canvas.SetHandle(nullptr);
        canvas.Unlock();
        throw;
    }
    canvas.SetHandle(nullptr);
    canvas.Unlock();
}

} // namespace vcl
