#pragma once

// The internals of the control classes that the skin library's replacement
// routines read and write, and nothing else uses: bounds fields, state and
// style, anchor rules, the window's mouse control, the capture control, the
// ordered free-notification list, and the canvas object. The classes
// befriend this struct; nothing else makes these public.

#include "platform/vcl/CustomControl.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/SizeConstraints.h"

#include <vector>

namespace rtl {
class TFiler;
} // namespace rtl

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
    // The custom hint as stored, without the setter's free notifications.
    static rtl::TComponent*& CustomHintField(TControl* c) noexcept { return c->FCustomHint; }
    static TControl* MouseControl(const TWinControl* w) noexcept { return w->FMouseControl; }
    static void SetMouseControl(TWinControl* w, TControl* c) { w->SetMouseControl(c); }
    static bool& MouseInClient(TWinControl* w) noexcept { return w->FMouseInClient; }
    // A zoomed skinned container aligns and streams at its 100 % size, not
    // counting as showing meanwhile, and measures anchors while reading
    // against the size its file was designed at.
    static bool& Showing(TWinControl* w) noexcept { return w->FShowing; }
    static TPoint DesignSize(const TWinControl* w) noexcept { return w->FDesignSize; }
    // The capture control kept beside the system's capture window.
    static TControl*& CaptureControl() noexcept;
    // The owner field alone: cleared for a moment, a sibling's free
    // notification becomes mutual instead of going through the owner.
    static rtl::TComponent*& OwnerField(rtl::TComponent* c) noexcept { return c->FOwner; }
    // Components that asked to hear when this one goes, in the order they asked.
    static const std::vector<rtl::TComponent*>& FreeNotifies(const rtl::TComponent* c) noexcept {
        return c->FFreeNotifies;
    }
    static void ReplaceCanvas(TGraphicControl* c, TCanvas* canvas) { c->ReplaceCanvas(canvas); }
    // The steps a replaced routine runs in the order the class library's own does.
    static bool CheckNewSize(TControl* c, int& width, int& height) { return c->CheckNewSize(width, height); }
    static void UpdateExplicitBounds(TControl* c) { c->UpdateExplicitBounds(); }
    static void InvalidateControl(TControl* c, bool isVisible, bool isOpaque) {
        c->InvalidateControl(isVisible, isOpaque);
    }
    static void RequestAlign(TControl* c) { c->RequestAlign(); }
    static void Resize(TControl* c) { c->Resize(); }
    static void Click(TControl* c) { c->Click(); }
    static void MouseMove(TControl* c, TShiftState shift, int x, int y) { c->MouseMove(shift, x, y); }
    static void MouseDown(TControl* c, TMouseButton button, TShiftState shift, int x, int y) {
        c->MouseDown(button, shift, x, y);
    }
    static void MouseUp(TControl* c, TMouseButton button, TShiftState shift, int x, int y) {
        c->MouseUp(button, shift, x, y);
    }
    static bool DoMouseWheel(TControl* c, TShiftState shift, int delta, const TPoint& pos) {
        return c->DoMouseWheel(shift, delta, pos);
    }
    static TPoint CalcCursorPos(const TControl* c) { return c->CalcCursorPos(); }
    static void AlignControl(TWinControl* w, TControl* c) { w->AlignControl(c); }
    static void AlignControls(TWinControl* w, TControl* c, TRect& rect) { w->AlignControls(c, rect); }
    static void AdjustClientRect(const TWinControl* w, TRect& rect) { w->AdjustClientRect(rect); }
    // The windowed control's own adjustment, not a descendant's override.
    static void WinControlAdjustClientRect(const TWinControl* w, TRect& rect) {
        w->TWinControl::AdjustClientRect(rect);
    }
    static void UpdateControlOriginalParentSize(const TWinControl* w, TControl* c, TPoint& size) {
        w->UpdateControlOriginalParentSize(c, size);
    }
    // Puts the skin library's font or size constraints in place; the new
    // object takes the old one's change handler and the old one is freed.
    static void ReplaceFont(TControl* c, TFont* font);
    // The "DesignSize" property of a container: two integers, written as
    // `written`; reading it marks the control's design-size scaling.
    static void DefineDesignSize(TControl* c, rtl::TFiler* filer, TPoint& designSize, TPoint written,
                                 bool store);
    static void ReplaceConstraints(TControl* c, TSizeConstraints* constraints);
    static void ReplaceCanvas(TCustomControl* c, TCanvas* canvas) { c->ReplaceCanvas(canvas); }
    // The windowed painting pipeline paints a window's own part (PaintWindow)
    // apart from its non-windowed children, or runs the whole paint handler.
    static void PaintWindow(TWinControl* w, win::HDC dc) { w->PaintWindow(dc); }
    static void PaintHandler(TWinControl* w, rtl::TMessage& message) { w->PaintHandler(message); }
};

inline void TControlInternals::ReplaceFont(TControl* c, TFont* font) {
    font->OnChange = c->FFont->OnChange;
    delete c->FFont;
    c->FFont = font;
}

inline void TControlInternals::ReplaceConstraints(TControl* c, TSizeConstraints* constraints) {
    constraints->OnChange = c->FConstraints->OnChange;
    delete c->FConstraints;
    c->FConstraints = constraints;
}

} // namespace vcl
