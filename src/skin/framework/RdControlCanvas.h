#pragma once

// TRdControlCanvas: the canvas of a skinned control, whose font is a skin
// font (with the control as component and no parent skin class).

#include "platform/vcl/ControlCanvas.h"

namespace skin {

class TRdFont;

class TRdControlCanvas : public vcl::TControlCanvas {
    RTL_CLASS(TRdControlCanvas, vcl::TControlCanvas)
public:
    explicit TRdControlCanvas(vcl::TControl* control);

    [[nodiscard]] TRdFont* Font() const noexcept { return FFont; }
    void SetFont(vcl::TFont* value);

private:
    TRdFont* FFont;
};

} // namespace skin
