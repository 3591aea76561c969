#pragma once

// The constant opacity of a layered window's picture: stored in its blend
// record and, once the window exists, applied without drawing again.

#include "platform/win/user/WinUser.h"

namespace skin {

inline void SetLayerAlpha(win::BLENDFUNCTION& blend, win::HWND window, win::BYTE value) {
    if (blend.SourceConstantAlpha == value)
        return;
    blend.SourceConstantAlpha = value;
    if (window)
        win::UpdateLayeredWindow(window, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend,
                                 win::ULW_ALPHA);
}

} // namespace skin
