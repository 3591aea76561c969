#pragma once

// TCustomControl: a windowed control that paints itself on its canvas.

#include "platform/vcl/WinControl.h"

namespace vcl {

class TCanvas;

class TCustomControl : public TWinControl {
    RTL_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(rtl::TComponent* owner);
    ~TCustomControl() override;

    [[nodiscard]] TCanvas* Canvas() const noexcept { return FCanvas; }
    void Dispatch(rtl::TMessage& message) override;

protected:
    virtual void Paint() {}
    void PaintWindow(win::HDC dc) override;
    void ReplaceCanvas(TCanvas* canvas);

private:
    friend struct TControlInternals;
    TCanvas* FCanvas;
};

} // namespace vcl
