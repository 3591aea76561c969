// The base-control replacements for the mouse: handlers that take the
// dispatched point (the full 32-bit point of a message handed to a child),
// wheel forwarding through graphic parents, the cursor of the deepest
// graphic child, the control at a screen point, and the windowed controls'
// routing of mouse messages into their children with enter and leave.

#include "platform/vcl/Application.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/UserConstants.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowPos.h"
#include "skin/framework/ControlPatches_p.h"
#include "skin/framework/DispatchedMouse.h"
#include "skin/framework/RdGraphicControl.h"

namespace skin::patches {

namespace {

using vcl::TControlInternals;

// Sides longer than this cannot be reached by the signed 16-bit halves of lParam.
constexpr int HugeSide = 0x8000;

bool IsHuge(const vcl::TControl* control) {
    return control->Width() > HugeSide || control->Height() > HugeSide;
}

bool HasTarget(const vcl::TControl* control) {
    const TDispatchedMouseRec* record = DispatchedMouse();
    return record && record->Target == control;
}

// The point a handler gets: the dispatched one, the cursor's for a huge
// control (moves and presses only), else the message's.
vcl::TPoint HandlerPoint(const vcl::TControl* self, const rtl::TMessage& message, bool cursorForHuge) {
    // A record naming this control wins over everything else, because it carries the full 32-bit
    // point.
    if (HasTarget(self)) {
        const TDispatchedPoint p = DispatchedPointFor(self, message);
        return {p.X, p.Y};
    }
    // For a huge control with no record, the cursor position replaces the clipped lParam point.
    // Only moves and presses ask for this; DoMouseUp and WMLButtonUp pass false.
    if (cursorForHuge && IsHuge(self))
        return TControlInternals::CalcCursorPos(self);
    return {vcl::LowSigned(message.LParam), vcl::HighSigned(message.LParam)};
}

bool NoStdEvents(const vcl::TControl* self) {
    return self->ControlStyle().Contains(vcl::csNoStdEvents);
}

// The capture control climbed to its topmost graphic ancestor.
vcl::TControl* CaptureTarget(vcl::TControl* capture) {
    // A captured graphic control is replaced by its topmost graphic ancestor, so the windowed
    // parent routes to the child it actually holds.
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(capture))
        return graphic->TopGraphicControl();
    return capture;
}

// The deepest graphic child of control at the screen point, else control.
vcl::TControl* Deepest(vcl::TControl* control, const vcl::TPoint& screen) {
    auto* graphic = rtl::ObjectCast<TRdGraphicControl>(control);
    if (!graphic)
        return control;
    // The screen point is converted by the graphic control's own ScreenToClient before the search;
    // with no deeper child the control itself is returned.
    TRdGraphicControl* deeper =
        graphic->ControlAtPos(graphic->ScreenToClient(screen, true), false, false, true, true);
    return deeper ? deeper : control;
}

// Chooses the child that gets a mouse message and forwards it. Returns false when no child takes
// it, and the caller then handles the message itself.
bool OfferToChild(vcl::TWinControl* self, rtl::TMessage& message) {
    const TDispatchedPoint point = DispatchedPointFor(self, message);
    vcl::TControl* child = nullptr;
    // While this window holds the system capture, only the capture control may receive the
    // message. It must be a direct child other than self; otherwise nothing is routed, even for
    // wheel messages.
    if (self->HandleAllocated() && win::GetCapture() == self->WindowHandle()) {
        vcl::TControl* capture = CaptureTarget(TControlInternals::CaptureControl());
        if (capture && capture != self && capture->Parent() == self)
            child = capture;
    } else if (message.Msg == win::WM_MOUSEWHEEL) {
        // Wheel messages carry a screen point, so it is converted to client coordinates before the
        // search.
        child = self->ControlAtPos(self->ScreenToClient(vcl::TPoint{point.X, point.Y}), false);
    } else {
        child = self->ControlAtPos({point.X, point.Y}, false);
    }
    if (!child)
        return false;
    // The wheel goes on unchanged with its screen lParam. Other messages are rebased to the
    // child's origin: a point (40000, 10) with the child at Left 39000, Top 0 reaches the child as
    // (1000, 10) through a pushed record.
    if (message.Msg == win::WM_MOUSEWHEEL)
        message.Result = child->Perform(message.Msg, message.WParam, message.LParam);
    else
        message.Result = SendDispatched(child, message, point.X - child->Left(), point.Y - child->Top());
    return true;
}

// Works out which control the mouse is over and sends enter and leave. It also arms the system
// leave notification once each time the mouse comes into the client area.
void TrackMouseControl(vcl::TWinControl* self, const rtl::TMessage& message) {
    vcl::TControl* capture = vcl::GetCaptureControl();
    // A non-windowed capture control is recorded, so later routing in OfferToChild finds it
    // through CaptureControl.
    if (capture && !rtl::ObjectCast<vcl::TWinControl>(capture))
        TControlInternals::CaptureControl() = capture;
    vcl::TControl* captureTarget = capture ? CaptureTarget(capture) : nullptr;
    vcl::TControl* target = captureTarget;
    if (!target) {
        const TDispatchedPoint p = DispatchedPointFor(self, message);
        // With no capture, the control under the point wins, including disabled ones because of
        // the true argument. Failing that, the window itself is the target.
        target = self->ControlAtPos({p.X, p.Y}, true);
        if (!target)
            target = self;
    }
    vcl::TControl* current = TControlInternals::MouseControl(self);
    if (target != current) {
        // During a capture, leave goes only to the capture target or to its parent. This keeps
        // other controls from seeing a leave while the mouse is held elsewhere.
        if (current &&
            (!capture || current == captureTarget || (captureTarget && current == captureTarget->Parent())))
            current->Perform(vcl::CM_MOUSELEAVE, 0, 0);
        TControlInternals::SetMouseControl(self, target);
        // During a capture, enter goes only to the capture target.
        if (target && (!capture || target == captureTarget))
            target->Perform(vcl::CM_MOUSEENTER, 0, 0);
    }
    bool& inside = TControlInternals::MouseInClient(self);
    // MouseInClient stays true until WM_MOUSELEAVE clears it, so TrackMouseEvent runs once per
    // entry and not on every move.
    if (!inside && self->HandleAllocated()) {
        inside = true;
        win::TRACKMOUSEEVENT track{sizeof(win::TRACKMOUSEEVENT), win::TME_LEAVE, self->WindowHandle(),
                                   win::HOVER_DEFAULT};
        win::TrackMouseEvent(&track);
    }
}

} // namespace

void WMMouseMove(vcl::TControl* self, rtl::TMessage& message) {
    if (NoStdEvents(self))
        return;
    // Moves take the cursor position for huge controls.
    const vcl::TPoint p = HandlerPoint(self, message, true);
    TControlInternals::MouseMove(self, vcl::KeysToShiftState(message.WParam), p.x, p.y);
}

void DoMouseDown(vcl::TControl* self, rtl::TMessage& message, vcl::TMouseButton button,
                 vcl::TShiftState shift) {
    if (NoStdEvents(self))
        return;
    const vcl::TPoint p = HandlerPoint(self, message, true);
    // The key state from wParam is merged with the extra shift bits the caller passes.
    const vcl::TShiftState state =
        vcl::TShiftState::FromBits(vcl::KeysToShiftState(message.WParam).Bits() | shift.Bits());
    TControlInternals::MouseDown(self, button, state, p.x, p.y);
}

void DoMouseUp(vcl::TControl* self, rtl::TMessage& message, vcl::TMouseButton button) {
    if (NoStdEvents(self))
        return;
    // Releases never use the cursor position for huge controls, only a dispatched point or the
    // message's point.
    const vcl::TPoint p = HandlerPoint(self, message, false);
    TControlInternals::MouseUp(self, button, vcl::KeysToShiftState(message.WParam), p.x, p.y);
}

void WMLButtonUp(vcl::TControl* self, rtl::TMessage& message) {
    // Capture is released before the click test, so handlers run by Click see the mouse free.
    if (self->ControlStyle().Contains(vcl::csCaptureMouse))
        self->SetMouseCapture(false);
    vcl::TControlState& state = TControlInternals::ControlState(self);
    if (state.Contains(vcl::csClicked)) {
        state.Exclude(vcl::csClicked);
        const vcl::TPoint p = HandlerPoint(self, message, false);
        const vcl::TRect client = self->ClientRect();
        // Click fires only if the press set csClicked and the release lands inside the half-open
        // client rectangle. With ClientRect (0, 0, 100, 20), a release at x = 100 gives no click.
        if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom)
            TControlInternals::Click(self);
    }
    DoMouseUp(self, message, vcl::mbLeft);
}

void CMMouseWheel(vcl::TControl* self, rtl::TMessage& message) {
    const vcl::TCMMouseWheel wheel(message);
    // Result stays 0 unless some control handles the wheel.
    message.Result = 0;
    if (TControlInternals::DoMouseWheel(self, vcl::KeysToShiftState(wheel.ShiftState()), wheel.WheelDelta(),
                                        wheel.Pos())) {
        message.Result = 1;
        return;
    }
    // A graphic control hands the wheel to its graphic parent first, and to its windowed Parent
    // only when it has none. The result of the next control becomes this control's result.
    vcl::TControl* next = nullptr;
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(self))
        next = graphic->GraphicParent();
    if (!next)
        next = self->Parent();
    if (next)
        message.Result = next->Perform(vcl::CM_MOUSEWHEEL, message.WParam, message.LParam);
}

void WMSetCursor(vcl::TWinControl* self, rtl::TMessage& message) {
    const vcl::TWMSetCursor view(message);
    const bool designing = self->ComponentState().Contains(rtl::csDesigning);
    // Only the client area of this very window is handled here; any other cursor request, and a
    // default cursor that nothing overrides, go to the original handler.
    if (view.CursorWnd() == self->WindowHandle() && view.HitTest() == win::HTCLIENT) {
        vcl::TCursor cursor = vcl::Screen->Cursor();
        // A screen-wide cursor other than crDefault overrides every control.
        if (cursor == vcl::crDefault) {
            vcl::TPoint screen{};
            win::GetCursorPos(&screen);
            // The deepest control under the cursor chooses first, then this window. At design time
            // an arrow is used wherever a control is found.
            vcl::TControl* child = self->ControlAtPos(self->ScreenToClient(screen), false);
            if (child)
                child = Deepest(child, screen);
            if (child)
                cursor = designing ? vcl::crArrow : child->Cursor();
            if (cursor == vcl::crDefault)
                cursor = designing ? vcl::crArrow : self->Cursor();
        }
        if (cursor != vcl::crDefault) {
            win::SetCursor(vcl::Screen->Cursors(cursor));
            message.Result = 1;
            return;
        }
    } else if (view.HitTest() == win::HTERROR && view.MouseMsg() == win::WM_LBUTTONDOWN &&
               vcl::Application->HandleAllocated() &&
               !vcl::TWinControl::FindControl(win::GetForegroundWindow())) {
        // A click on a window a modal form disabled: the application comes
        // to the front when another program's window is in front.
        vcl::Application->BringToFront();
    }
    // Reached when no cursor was set above.
    vcl::TWinControl::OriginalWMSetCursor(self, message);
}

// Returns the deepest control at a screen point. It searches the windowed control under the point,
// then its child, then that child's deepest graphic child. Returns nullptr when the point is over
// no window of this application.
vcl::TControl* FindDragTarget(const vcl::TPoint& pos, bool allowDisabled) {
    vcl::TWinControl* window = vcl::TWinControl::FindControl(win::WindowFromPoint(pos));
    if (!window)
        return nullptr;
    vcl::TControl* control = window->ControlAtPos(window->ScreenToClient(pos), allowDisabled);
    if (!control)
        return window;
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(control))
        if (TRdGraphicControl* deeper =
                graphic->ControlAtPos(graphic->ScreenToClient(pos, true), allowDisabled, false, true, true))
            return deeper;
    return control;
}

// Routes mouse messages to child controls before the base window procedure sees them.
void WinControlWndProc(vcl::TWinControl* self, rtl::TMessage& message) {
    const win::UINT msg = message.Msg;
    if (msg == win::WM_NCHITTEST) {
        self->vcl::TControl::WndProc(message);
        // A transparent hit over a child control is claimed as client area, so mouse messages
        // still come here to be routed.
        if (message.Result == win::HTTRANSPARENT) {
            const vcl::TPoint p = self->ScreenToClient(
                vcl::TPoint{vcl::LowSigned(message.LParam), vcl::HighSigned(message.LParam)});
            if (self->ControlAtPos(p, false))
                message.Result = win::HTCLIENT;
        }
        return;
    }
    // Enter and leave are settled before the move is routed, so a child gets its enter before its
    // first move.
    if (msg == win::WM_MOUSEMOVE)
        TrackMouseControl(self, message);
    // Messages from WM_MOUSEFIRST up to 0x020E are offered to a child. If the child leaves Result
    // at 0, DefWindowProcW also runs, and its return value is dropped.
    if (msg >= win::WM_MOUSEFIRST && msg <= 0x020E && OfferToChild(self, message)) {
        if (message.Result == 0 && self->HandleAllocated())
            win::DefWindowProcW(self->WindowHandle(), message.Msg, message.WParam, message.LParam);
        return;
    }
    if (msg == win::WM_MOUSELEAVE) {
        // Cleared so the next move arms TrackMouseEvent again.
        TControlInternals::MouseInClient(self) = false;
        // The leave goes to the tracked child, or to the window itself when no child is tracked.
        vcl::TControl* left = TControlInternals::MouseControl(self);
        TControlInternals::SetMouseControl(self, nullptr);
        (left ? left : self)->Perform(vcl::CM_MOUSELEAVE, 0, 0);
        return;
    }
    self->vcl::TControl::WndProc(message);
    // The whole control is repainted after the UI state changes.
    if (msg == win::WM_UPDATEUISTATE)
        self->Invalidate();
}

} // namespace skin::patches
