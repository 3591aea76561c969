#pragma once

// The position properties measured from a container's far edges
// (Left_Invert, Top_Invert): 0, and no move, without a container.

#include "platform/vcl/Control.h"

namespace skin {

[[nodiscard]] inline int LeftInvertIn(const vcl::TControl& control, const vcl::TControl* container) {
    return container ? container->ClientWidth() - control.Left() - control.Width() : 0;
}

inline void SetLeftInvertIn(vcl::TControl& control, const vcl::TControl* container, int value) {
    if (container)
        control.SetLeft(container->ClientWidth() - value - control.Width());
}

[[nodiscard]] inline int TopInvertIn(const vcl::TControl& control, const vcl::TControl* container) {
    return container ? container->ClientHeight() - control.Top() - control.Height() : 0;
}

inline void SetTopInvertIn(vcl::TControl& control, const vcl::TControl* container, int value) {
    if (container)
        control.SetTop(container->ClientHeight() - value - control.Height());
}

} // namespace skin
