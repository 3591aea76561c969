#pragma once

// Text helpers the skinned text controls share: the line height of their
// layout rules, DrawText with the cut text taken back, and the accelerator
// and focus tests of their captions.

#include "platform/rtl/String.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/win/gdi/GdiTypes.h"

namespace vcl {
class TCanvas;
class TWinControl;
} // namespace vcl

namespace skin {

class TRdFont;

// The canvas's height of the grave accent and "ghj_" (the tallest and
// deepest marks), else the font's cell height, else |Height| + 3.
[[nodiscard]] int TextLineHeight(vcl::TCanvas* canvas, TRdFont* font);

// DrawTextW on the canvas with its font and brush selected. With
// DT_MODIFYSTRING the call works on a copy with 8 spare units and text
// becomes the cut text it writes back.
int DrawCanvasText(vcl::TCanvas* canvas, rtl::String& text, vcl::TRect& rect, win::UINT flags);

// Whether key is the accelerator of caption ("&x", not "&&"), ignoring case.
[[nodiscard]] bool IsAccelerator(char16_t key, const rtl::String& caption);

// A control can take the focus when it and every parent are visible and
// enabled and it has a window.
[[nodiscard]] bool CanTakeFocus(vcl::TWinControl* control);

} // namespace skin
