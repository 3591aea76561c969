#pragma once

// TGraphicControl: a control without a window. Its parent paints it (after
// the parent's own painting, clipped to the control) by sending WM_PAINT
// with the DC, and routes mouse messages to it.

#include "platform/vcl/Control.h"

namespace vcl {

class TCanvas;

class TGraphicControl : public TControl {
    RTL_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(rtl::TComponent* owner);
    ~TGraphicControl() override;

    [[nodiscard]] TCanvas* Canvas() const noexcept { return FCanvas; }
    void Dispatch(rtl::TMessage& message) override;

protected:
    virtual void Paint() {}
    // Puts another canvas in place (the skin library's); frees the old one.
    void ReplaceCanvas(TCanvas* canvas);

private:
    friend struct TControlInternals;
    void WMPaint(rtl::TMessage& message);

    TCanvas* FCanvas;
};

} // namespace vcl
