#pragma once

// What TRdPanel, TRdCustomControl and TRdLayerForm share beyond the
// pipeline: the client rectangle at the 100 % size while zoomed, and the
// WM_PAINT handler that marks whether the backdrop shows through.

#include "platform/rtl/Message.h"
#include "platform/vcl/GraphicsTypes.h"

namespace vcl {
class TWinControl;
} // namespace vcl

namespace skin {

class TRdSkinClass;

// (0, 0, 100 % width, 100 % height) while zoomed, else the window's own.
[[nodiscard]] vcl::TRect ZoomedClientRect(const vcl::TWinControl* control, const TRdSkinClass* skin,
                                          const vcl::TRect& unzoomed);

// WM_PAINT: double buffered and custom-painting for the duration; the
// backdrop shows through when zoomed out, faded, or when colourAlpha < 255.
void PaintSkinnedWindow(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin,
                        int colourAlpha);

} // namespace skin
