#pragma once

// THintInfo: what the application hands to CM_HINTSHOW and OnShowHint
// before a hint shows; both may change it.

#include "platform/rtl/Object.h"
#include "platform/rtl/String.h"
#include "platform/vcl/GraphicsTypes.h"

namespace vcl {

class TControl;

struct THintInfo {
    TControl* HintControl = nullptr;
    rtl::TClass HintWindowClass = nullptr;
    TPoint HintPos{}; // screen coordinates of the window's top left
    int HintMaxWidth = 0;
    TColor HintColor = 0;
    TRect CursorRect{}; // the control's rectangle in its client coordinates
    TPoint CursorPos{}; // the mouse in the control's client coordinates
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    rtl::String HintStr;
    void* HintData = nullptr;
};

} // namespace vcl
