#pragma once

// Buttons as classes only: the skin library's image button is tested
// against these names and ancestries; they draw nothing yet.

#include "platform/vcl/WinControl.h"

namespace vcl {

class TButtonControl : public TWinControl {
    RTL_CLASS(TButtonControl, TWinControl)
public:
    using TWinControl::TWinControl;
};

class TCustomButton : public TButtonControl {
    RTL_CLASS(TCustomButton, TButtonControl)
public:
    using TButtonControl::TButtonControl;
};

} // namespace vcl
