#pragma once

#include "platform/vcl/ScrollingWinControl.h"

namespace vcl {

// Frames: a scrolling container designed on its own and placed on forms
// (class only: what the skin library tests against).
class TCustomFrame : public TScrollingWinControl {
    RTL_CLASS(TCustomFrame, TScrollingWinControl)
public:
    using TScrollingWinControl::TScrollingWinControl;
};

} // namespace vcl
