#pragma once

// The internals of the control classes that the skin library's replacement
// routines read and write, and nothing else uses: bounds fields, state and
// style, anchor rules, the window's mouse control, the capture control, the
// ordered free-notification list, and the canvas object. The classes
// befriend this struct; nothing else makes these public.

#include "platform/vcl/CustomControl.h"
#include "platform/vcl/GraphicControl.h"

#include <vector>

namespace vcl {

struct TControlInternals {
    static void SetBoundsFields(TControl* c, int left, int top, int width, int height) noexcept {
        c->StoreBounds(left, top, width, height);
    }
    static TControlState& ControlState(TControl* c) noexcept { return c->FControlState; }
    static TControlStyle& ControlStyle(TControl* c) noexcept { return c->FControlStyle; }
    // A skin class saves, extends and restores the state of the component it loads.
    static rtl::TComponentState& ComponentState(rtl::TComponent* c) noexcept { return c->FComponentState; }
    static TPoint& AnchorRules(TControl* c) noexcept { return c->FAnchorRules; }
    static TPoint& OriginalParentSize(TControl* c) noexcept { return c->FOriginalParentSize; }
    static bool& AnchorMove(TControl* c) noexcept { return c->FAnchorMove; }
    static void SetParentField(TControl* c, TWinControl* parent) noexcept { c->FParent = parent; }
    static TControl* MouseControl(const TWinControl* w) noexcept { return w->FMouseControl; }
    static void SetMouseControl(TWinControl* w, TControl* c) { w->SetMouseControl(c); }
    static bool& MouseInClient(TWinControl* w) noexcept { return w->FMouseInClient; }
    // The capture control kept beside the system's capture window.
    static TControl*& CaptureControl() noexcept;
    // Components that asked to hear when this one goes, in the order they asked.
    static const std::vector<rtl::TComponent*>& FreeNotifies(const rtl::TComponent* c) noexcept {
        return c->FFreeNotifies;
    }
    static void ReplaceCanvas(TGraphicControl* c, TCanvas* canvas) { c->ReplaceCanvas(canvas); }
    static void ReplaceCanvas(TCustomControl* c, TCanvas* canvas) { c->ReplaceCanvas(canvas); }
};

} // namespace vcl
