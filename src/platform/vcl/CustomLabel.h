#pragma once

// The label as a class only: the skin library's label is tested against
// its name and ancestry; it draws nothing yet.

#include "platform/vcl/GraphicControl.h"

namespace vcl {

class TCustomLabel : public TGraphicControl {
    RTL_CLASS(TCustomLabel, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;
};

} // namespace vcl
