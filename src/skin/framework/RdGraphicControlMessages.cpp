// TRdGraphicControl: the window procedure with its destruction guard, mouse
// routing into graphic children, hit testing and the parent-property
// messages.

#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/UserConstants.h"
#include "skin/framework/DispatchedMouse.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdGraphicControl.h"
#include "skin/framework/ShadowGlow.h"
#include "skin/framework/SkinClass.h"

namespace skin {

namespace {

// True for the mouse message range from WM_MOUSEFIRST up to the fixed upper value, both inclusive;
// CM_MOUSELEAVE is outside the range, so callers test it separately.
bool IsMouseMessage(win::UINT msg) noexcept {
    return msg >= win::WM_MOUSEFIRST && msg <= 0x020E;
}

// The graphic child of parent that is control or holds it, or nullptr.
TRdGraphicControl* ChildHolding(const TRdGraphicControl* parent, vcl::TControl* control) {
    // Climbs GraphicParent links until the step just below parent. Example: for child C of parent
    // P and grandchild G of C, G climbs to C. A control that is not a TRdGraphicControl casts to
    // nullptr, and a chain that never reaches parent runs out at nullptr.
    auto* graphic = rtl::ObjectCast<TRdGraphicControl>(control);
    while (graphic && graphic->GraphicParent() != parent)
        graphic = graphic->GraphicParent();
    return graphic;
}

} // namespace

void TRdGraphicControl::WndProc(rtl::TMessage& message) {
    // FWndProcInc counts nested WndProc calls. FreeNow runs only when the outermost call unwinds
    // with FFreePending set, so no outer frame is left using a freed object.
    ++FWndProcInc;
    try {
        if (IsMouseMessage(message.Msg) || message.Msg == vcl::CM_MOUSELEAVE)
            RouteMouse(message);
        else
            inherited::WndProc(message);
    } catch (...) {
        // The exception path unwinds the counter in the same way before rethrowing, so a pending
        // free still happens and the count does not stay raised; the > 0 test keeps it from going
        // negative.
        if (FWndProcInc > 0 && --FWndProcInc == 0 && FFreePending)
            FreeNow();
        throw;
    }
    if (FWndProcInc > 0 && --FWndProcInc == 0 && FFreePending)
        FreeNow();
}

// WM_MOUSEMOVE first updates which child is hovered. Any mouse message is then offered to a child,
// and the control's own handler is skipped when a child takes it.
void TRdGraphicControl::RouteMouse(rtl::TMessage& message) {
    if (message.Msg == win::WM_MOUSEMOVE) {
        const TDispatchedPoint point = DispatchedPointFor(this, message);
        TrackMouseChild({point.X, point.Y});
    }
    if (IsMouseMessage(message.Msg) && DispatchToChild(message))
        return;
    // Only a CM_MOUSELEAVE with both parameters zero clears the hover state; the hovered child is
    // told it was left before the record is dropped.
    if (message.Msg == vcl::CM_MOUSELEAVE && message.WParam == 0 && message.LParam == 0) {
        FMouseInClient = false;
        if (FMouseControl)
            FMouseControl->Perform(vcl::CM_MOUSELEAVE, 0, 0);
        SetMouseControl(nullptr);
    }
    inherited::WndProc(message);
}

// The graphic child that holds the capture (climbed to a direct child).
TRdGraphicControl* TRdGraphicControl::CapturedChild() const {
    // The platform's record of the capture control is made to agree with
    // what the platform reports.
    vcl::TControl* capture = vcl::GetCaptureControl();
    if (capture && !rtl::ObjectCast<vcl::TWinControl>(capture))
        vcl::TControlInternals::CaptureControl() = capture;
    // No child is returned when nothing holds the capture or this control holds it itself; a
    // capture control outside this control's children also yields nullptr.
    if (!capture || capture == this)
        return nullptr;
    return ChildHolding(this, capture);
}

void TRdGraphicControl::TrackMouseChild(const vcl::TPoint& pos) {
    TRdGraphicControl* captured = CapturedChild();
    // A child that holds the capture stays the target even when the pointer leaves it, so a drag
    // keeps its control. Disabled children are allowed here, so they still get enter and leave.
    TRdGraphicControl* target = captured ? captured : ControlAtPos(pos, true);
    if (target != FMouseControl && target != this) {
        const bool nothingCaptured = vcl::GetCaptureControl() == nullptr;
        // Leave and enter are sent only when nothing holds the capture, or when the child
        // concerned is the captured one. While another control holds the capture, the record
        // changes silently.
        if (FMouseControl && (nothingCaptured || captured == FMouseControl))
            FMouseControl->Perform(vcl::CM_MOUSELEAVE, 0, 0);
        SetMouseControl(target);
        if (FMouseControl && (nothingCaptured || captured == FMouseControl))
            FMouseControl->Perform(vcl::CM_MOUSEENTER, 0, 0);
    }
    // Set on every tracked move, whichever child ends up hovered.
    FMouseInClient = true;
}

void TRdGraphicControl::SetMouseControl(TRdGraphicControl* control) {
    // The early return keeps a child from being registered twice for free notification.
    if (FMouseControl == control)
        return;
    // The previous child's registration is removed before the new child registers, so at most one
    // hovered child holds a free notification toward this control.
    if (FMouseControl)
        FMouseControl->RemoveFreeNotification(this);
    FMouseControl = control;
    if (FMouseControl)
        FMouseControl->FreeNotification(this);
}

bool TRdGraphicControl::DispatchToChild(rtl::TMessage& message) {
    TRdGraphicControl* target = nullptr;
    vcl::TWinControl* window = WindowParent();
    const TDispatchedPoint point = DispatchedPointFor(this, message);
    // When the window parent holds the system capture, the message goes to the graphic child under
    // this control that contains the capture control. A capture control sitting deeper than
    // directly on the window is not followed.
    if (window && window->HandleAllocated() && win::GetCapture() == window->WindowHandle()) {
        vcl::TControl* capture = vcl::GetCaptureControl();
        if (capture && capture->Parent() == window)
            target = ChildHolding(this, capture);
    } else if (message.Msg == win::WM_MOUSEWHEEL) {
        // Wheel messages carry screen coordinates, so the point is converted to client coordinates
        // before hit testing.
        target = ControlAtPos(ScreenToClient(vcl::TPoint{point.X, point.Y}, true), false);
    } else {
        target = ControlAtPos({point.X, point.Y}, false);
    }
    if (!target || target == this)
        return false;
    if (message.Msg == win::WM_MOUSEWHEEL) {
        message.Result = target->Perform(message.Msg, message.WParam, message.LParam);
        // A wheel message counts as taken only if the child returned nonzero; otherwise this
        // control handles it itself.
        return message.Result != 0;
    }
    // Moves the point into the target's frame by adding this control's scroll offset and
    // subtracting the child's position. Example: point (50,40), scroll (10,0), target at (30,20)
    // gives (30,20).
    const int x = point.X + FScrollX - target->Left();
    const int y = point.Y + FScrollY - target->Top();
    message.Result = SendDispatched(target, message, x, y);
    // Non-wheel messages always count as taken once a child is found.
    return true;
}

TRdGraphicControl* TRdGraphicControl::ControlAtPos(const vcl::TPoint& pos, bool allowDisabled,
                                                   bool /*allowWinControls*/, bool allLevels,
                                                   bool absPos) const {
    vcl::TPoint p = pos;
    // When absPos is false, pos is in visible client coordinates and gets this control's scroll
    // offset added; when it is true, pos already includes it.
    if (!absPos) {
        p.x += FScrollX;
        p.y += FScrollY;
    }
    const bool designing = ComponentState().Contains(rtl::csDesigning);
    // The scan runs from last to first because later children are painted on top, so the topmost
    // child under the point wins.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TRdGraphicControl* child = *it;
        const vcl::TPoint local{p.x - child->Left(), p.y - child->Top()};
        const vcl::TRect client = child->ClientRect();
        if (local.x < client.left || local.y < client.top || local.x >= client.right ||
            local.y >= client.bottom)
            continue;
        bool hit;
        // At design time no hit-test message is sent; a hidden child still counts unless its style
        // hides it in the designer.
        if (designing) {
            hit = child->Visible() || !child->ControlStyle().Contains(vcl::csNoDesignVisible);
        } else {
            // Otherwise the child must be visible and enabled (or allowDisabled), and must answer
            // CM_HITTEST nonzero for the point with its own scroll offset removed.
            hit = child->Visible() && (child->Enabled() || allowDisabled) &&
                  child->Perform(vcl::CM_HITTEST, 0,
                                 vcl::PackPoint(local.x - child->FScrollX, local.y - child->FScrollY)) != 0;
        }
        if (!hit)
            continue;
        // With allLevels the search goes into the child with an absolute position; when nothing
        // deeper is hit, the child itself is returned.
        if (allLevels) {
            const vcl::TPoint inner = child->ParentToClient(pos, this);
            if (TRdGraphicControl* deeper = child->ControlAtPos(inner, allowDisabled, false, true, true))
                return deeper;
        }
        return child;
    }
    return nullptr;
}

void TRdGraphicControl::CMHitTest(rtl::TMessage& message) {
    // The base result comes first; FHitTest false forces a miss, and OnMouseHitTest can then
    // override either value.
    inherited::Dispatch(message);
    if (!FHitTest)
        message.Result = 0;
    if (OnMouseHitTest) {
        int result = static_cast<int>(message.Result);
        const vcl::TCMHitTest hit(message);
        OnMouseHitTest(this, hit.XPos(), hit.YPos(), result);
        message.Result = result;
    }
    // A result of -1 becomes 1 when a child lies under the point; with no child there it stays -1.
    if (message.Result == -1) {
        const vcl::TCMHitTest hit(message);
        if (ControlAtPos({hit.XPos(), hit.YPos()}, false))
            message.Result = 1;
    }
}

void TRdGraphicControl::Broadcast(rtl::TMessage& message) {
    // Iterates over a copy so a handler that adds or removes children does not invalidate the
    // loop.
    const std::vector<TRdGraphicControl*> children = FControls;
    for (TRdGraphicControl* child : children) {
        child->WindowProc(message);
        // Stops at the first child that returns nonzero; later children do not see the message.
        if (message.Result != 0)
            return;
    }
}

void TRdGraphicControl::ParentPropertyChanged(rtl::TMessage& message, unsigned parentMessage) {
    // The control handles its own change first. The notice goes out with both parameters zero, so
    // each child with a graphic parent takes the value from this control in CMParentChanged.
    inherited::Dispatch(message);
    rtl::TMessage notice{parentMessage, 0, 0, 0};
    Broadcast(notice);
}

// CM_PARENT...: the value comes from the message, else the graphic parent,
// else the window parent; the class library's handlers take it from the
// message and set the following flag back, so the graphic parent's value
// travels in the message.
void TRdGraphicControl::CMParentChanged(rtl::TMessage& message) {
    // A nonzero WParam means the value is already carried in the message; without a graphic parent
    // the window parent supplies it. Both cases go straight to the base handler.
    if (message.WParam != 0 || !FGraphicParent) {
        inherited::Dispatch(message);
        return;
    }
    // A copy is changed, so the caller's message keeps WParam 0.
    rtl::TMessage carried = message;
    carried.WParam = 1;
    switch (message.Msg) {
    case vcl::CM_PARENTCOLORCHANGED:
        carried.LParam = static_cast<win::LPARAM>(FGraphicParent->Color());
        inherited::Dispatch(carried);
        break;
    case vcl::CM_PARENTFONTCHANGED:
        // The font object's pointer travels in LParam; the qualified call reaches the base class's
        // Font accessor.
        carried.LParam = reinterpret_cast<win::LPARAM>(FGraphicParent->vcl::TControl::Font());
        inherited::Dispatch(carried);
        break;
    default:
        // The hint setting is copied only while the control follows its parent. ParentShowHint is
        // set again after SetShowHint so the control keeps following.
        if (ParentShowHint()) {
            SetShowHint(FGraphicParent->ShowHint());
            SetParentShowHint(true);
        }
        break;
    }
}

void TRdGraphicControl::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_PAINT:
        WMPaint(message);
        break;
    case vcl::CM_HITTEST:
        CMHitTest(message);
        break;
    case vcl::CM_COLORCHANGED:
        ParentPropertyChanged(message, vcl::CM_PARENTCOLORCHANGED);
        break;
    case vcl::CM_FONTCHANGED:
        ParentPropertyChanged(message, vcl::CM_PARENTFONTCHANGED);
        // When shadow or glow text is enabled, a font change also has the skin create its draw
        // buffer again.
        if (FFont->ShadowGlow()->Enabled())
            FAllSkin->CreateDrawBuffer();
        break;
    case vcl::CM_SHOWHINTCHANGED:
        ParentPropertyChanged(message, vcl::CM_PARENTSHOWHINTCHANGED);
        break;
    case vcl::CM_PARENTCOLORCHANGED:
    case vcl::CM_PARENTFONTCHANGED:
    case vcl::CM_PARENTSHOWHINTCHANGED:
        CMParentChanged(message);
        break;
    default:
        inherited::Dispatch(message);
        break;
    }
}

} // namespace skin
