#pragma once

// Text helpers the skinned text controls share: the line height of their
// layout rules, DrawText with the cut text taken back, and the accelerator
// and focus tests of their captions.

#include "platform/rtl/Message.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/win/gdi/GdiTypes.h"

namespace rtl {
class TComponent;
} // namespace rtl

namespace vcl {
class TCanvas;
class TWinControl;
} // namespace vcl

namespace skin {

class TRdFont;

// A memory DC compatible with the screen for measuring passes, deleted on
// every way out; Handle() is nullptr when none could be made.
class TMeasureDC {
public:
    TMeasureDC();
    ~TMeasureDC();
    TMeasureDC(const TMeasureDC&) = delete;
    TMeasureDC& operator=(const TMeasureDC&) = delete;
    [[nodiscard]] win::HDC Handle() const noexcept { return FDC; }

private:
    win::HDC FDC;
};

// The canvas's height of the grave accent and "ghj_" (the tallest and
// deepest marks), else the font's cell height, else |Height| + 3.
[[nodiscard]] int TextLineHeight(vcl::TCanvas* canvas, TRdFont* font);

// DrawTextW on the canvas with its font and brush selected. With
// DT_MODIFYSTRING the call works on a copy with 8 spare units and text
// becomes the cut text it writes back.
int DrawCanvasText(vcl::TCanvas* canvas, rtl::String& text, vcl::TRect& rect, win::UINT flags);

// Whether key is the accelerator of caption ("&x", not "&&"), ignoring case.
[[nodiscard]] bool IsAccelerator(char16_t key, const rtl::String& caption);

// AutoShowHint: no hint for a caption that was not cut; for a cut one the
// whole caption, unless the control has a hint of its own.
void ApplyAutoShowHint(vcl::THintInfo& info, bool captionCut, const rtl::String& hint,
                       const rtl::String& caption);

// OnShowHint after the platform's handling of CM_HINTSHOW: it may change
// the text or cancel the hint (a non-zero result).
void FireShowHint(const vcl::TShowHintEvent& event, rtl::TMessage& message, vcl::THintInfo& info);

// At design time a caption follows its component's name while the two
// agree, except while the component or its owner is being loaded (a
// streamed control keeps the caption its form gives it, or none).
[[nodiscard]] bool CaptionFollowsName(const rtl::TComponent& component, const rtl::String& caption);

// A control can take the focus when it and every parent are visible and
// enabled and it has a window.
[[nodiscard]] bool CanTakeFocus(vcl::TWinControl* control);

} // namespace skin
