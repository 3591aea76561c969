/*
 * Implements TControl, the base of controls that sit on a windowed parent: it keeps bounds,
 * alignment, anchors and explicit bounds, takes colour, font and hint settings from the parent
 * through CM_PARENT messages, and turns window messages into events. Messages travel Perform,
 * WindowProc (WndProc unless replaced), Dispatch, a WM or CM handler, the virtual MouseDown, Click
 * and similar methods, then the On events. Many methods call a TRoutineSlot whose starting routine
 * is a static Original function taking the control as self, so a replacement changes every caller.
 * Mouse capture for a control without a window is held on its parent's window and recorded in a
 * file-level pointer.
 */
#include "platform/vcl/Control.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SizeConstraints.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/UserImports.h"
#include "platform/win/user/WinUser.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TControl)

RTL_PUBLISHED(TControl) {
    // Anchors, Color, Font and ShowHint are written only when their Stored predicates allow; Color
    // and Cursor are written by name through their type info.
    Property(u"Left", &TControl::FLeft, &TControl::SetLeft);
    Property(u"Top", &TControl::FTop, &TControl::SetTop);
    Property(u"Width", &TControl::FWidth, &TControl::SetWidth);
    Property(u"Height", &TControl::FHeight, &TControl::SetHeight);
    Property(u"Align", &TControl::FAlign, &TControl::SetAlign).Default(alNone);
    Property(u"AlignWithMargins", &TControl::FAlignWithMargins, &TControl::SetAlignWithMargins)
        .Default(false);
    Property(u"Anchors", &TControl::FAnchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored);
    Property(u"Color", &TControl::FColor, &TControl::SetColor)
        .Type(ColorTypeInfo())
        .Stored(&TControl::IsColorStored)
        .Default(clWindow);
    Property(u"Cursor", &TControl::FCursor, &TControl::SetCursor).Type(CursorTypeInfo()).Default(crDefault);
    Property(u"Enabled", &TControl::FEnabled, &TControl::SetEnabled).Default(true);
    Property(u"Font", &TControl::FFont, &TControl::SetFont).Stored(&TControl::IsFontStored);
    Property(u"Hint", &TControl::FHint, &TControl::SetHint);
    Property(u"ParentColor", &TControl::FParentColor, &TControl::SetParentColor).Default(true);
    Property(u"ParentFont", &TControl::FParentFont, &TControl::SetParentFont).Default(true);
    Property(u"ParentShowHint", &TControl::FParentShowHint, &TControl::SetParentShowHint).Default(true);
    Property(u"ShowHint", &TControl::FShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    Property(u"Visible", &TControl::FVisible, &TControl::SetVisible).Default(true);
    Property(u"OnClick", &TControl::OnClick, &TControl::OnClick);
    Property(u"OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
    Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter);
    Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave);
    Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    Property(u"OnResize", &TControl::OnResize, &TControl::OnResize);
}

using rtl::TMessage;

// Each public wrapper calls its slot with this; the slot starts at the matching Original routine,
// which reaches the control only through self.
rtl::TRoutineSlot<void(TControl*, int, int, int, int)> TControl::SetBoundsSlot{"TControl.SetBounds",
                                                                               &TControl::OriginalSetBounds};
rtl::TRoutineSlot<TPoint(const TControl*, const TPoint&)> TControl::ScreenToClientSlot{
    "TControl.ScreenToClient", &TControl::OriginalScreenToClient};
rtl::TRoutineSlot<TPoint(const TControl*, const TPoint&)> TControl::ClientToScreenSlot{
    "TControl.ClientToScreen", &TControl::OriginalClientToScreen};
rtl::TRoutineSlot<TPoint(const TControl*)> TControl::GetClientOriginSlot{"TControl.GetClientOrigin",
                                                                         &TControl::OriginalGetClientOrigin};
rtl::TRoutineSlot<TPoint(const TControl*, const TPoint&, TWinControl*)> TControl::ParentToClientSlot{
    "TControl.ParentToClient", &TControl::OriginalParentToClient};
rtl::TRoutineSlot<TPoint(const TControl*, const TPoint&, TWinControl*)> TControl::ClientToParentSlot{
    "TControl.ClientToParent", &TControl::OriginalClientToParent};
rtl::TRoutineSlot<void(TControl*, int&, int&, int&, int&)> TControl::ConstrainedResizeSlot{
    "TControl.ConstrainedResize", &TControl::OriginalConstrainedResize};
rtl::TRoutineSlot<void(TControl*, bool, bool)> TControl::InvalidateControlSlot{
    "TControl.InvalidateControl", &TControl::OriginalInvalidateControl};
rtl::TRoutineSlot<void(TControl*)> TControl::UpdateAnchorRulesSlot{"TControl.UpdateAnchorRules",
                                                                   &TControl::OriginalUpdateAnchorRules};
rtl::TRoutineSlot<TRect(const TControl*)> TControl::GetBoundsRectSlot{"TControl.GetBoundsRect",
                                                                      &TControl::OriginalGetBoundsRect};
rtl::TRoutineSlot<void(TControl*, const TRect&)> TControl::SetBoundsRectSlot{
    "TControl.SetBoundsRect", &TControl::OriginalSetBoundsRect};
rtl::TRoutineSlot<void(TControl*, TMessage&)> TControl::WMMouseMoveSlot{"TControl.WMMouseMove",
                                                                        &TControl::OriginalWMMouseMove};
rtl::TRoutineSlot<void(TControl*, TMessage&)> TControl::WMLButtonUpSlot{"TControl.WMLButtonUp",
                                                                        &TControl::OriginalWMLButtonUp};
rtl::TRoutineSlot<void(TControl*, TMessage&, TMouseButton, TShiftState)> TControl::DoMouseDownSlot{
    "TControl.DoMouseDown", &TControl::OriginalDoMouseDown};
rtl::TRoutineSlot<void(TControl*, TMessage&, TMouseButton)> TControl::DoMouseUpSlot{
    "TControl.DoMouseUp", &TControl::OriginalDoMouseUp};
rtl::TRoutineSlot<void(TControl*, TMessage&)> TControl::CMMouseWheelSlot{"TControl.CMMouseWheel",
                                                                         &TControl::OriginalCMMouseWheel};
rtl::TRoutineSlot<void(TControl*)> TControl::RequestAlignSlot{"TControl.RequestAlign",
                                                              &TControl::OriginalRequestAlign};
rtl::TRoutineSlot<void(TControl*)> TControl::ResizeSlot{"TControl.Resize", &TControl::OriginalResize};
rtl::TRoutineSlot<void(TControl*, rtl::TComponent*)> TControl::SetCustomHintSlot{
    "TControl.SetCustomHint", &TControl::OriginalSetCustomHint};

namespace {

// The control that holds the mouse capture inside its windowed parent.
TControl* CaptureControl = nullptr;

} // namespace

// Gives other library code the same pointer the functions here read and write.
TControl*& TControlInternals::CaptureControl() noexcept {
    return vcl::CaptureControl;
}

namespace {

[[noreturn]] void RaiseNoParentWindow(const TControl* control) {
    throw rtl::EInvalidOperation(rtl::Format(u"Control '%s' has no parent window", control->Name()));
}

} // namespace

TShiftState KeysToShiftState(win::WPARAM keys) {
    // Maps the MK_ bits of a mouse message to shift states: MK_SHIFT | MK_LBUTTON gives {ssShift,
    // ssLeft}; other bits are ignored.
    TShiftState shift;
    if (keys & win::MK_SHIFT)
        shift.Include(ssShift);
    if (keys & win::MK_CONTROL)
        shift.Include(ssCtrl);
    if (keys & win::MK_LBUTTON)
        shift.Include(ssLeft);
    if (keys & win::MK_RBUTTON)
        shift.Include(ssRight);
    if (keys & win::MK_MBUTTON)
        shift.Include(ssMiddle);
    return shift;
}

rtl::TRoutineSlot<TControl*(const TPoint&, bool)> FindDragTargetSlot{"FindDragTarget",
                                                                     &OriginalFindDragTarget};

TControl* FindDragTarget(const TPoint& pos, bool allowDisabled) {
    return FindDragTargetSlot(pos, allowDisabled);
}

TControl* OriginalFindDragTarget(const TPoint& pos, bool allowDisabled) {
    // Finds the library window under the point, then a child at that point in its client
    // coordinates; without a child the window itself is the target, and where FindControl finds
    // nothing the result is null.
    TWinControl* window = TWinControl::FindControl(win::WindowFromPoint(pos));
    if (!window)
        return nullptr;
    if (TControl* child = window->ControlAtPos(window->ScreenToClient(pos), allowDisabled))
        return child;
    return window;
}

TControl* GetCaptureControl() {
    // The window holding the capture is the answer unless the recorded windowless control is its
    // child; a recorded control whose parent no longer holds the capture is ignored.
    TControl* control = TWinControl::FindControl(win::GetCapture());
    if (control && CaptureControl && CaptureControl->Parent() == control)
        return CaptureControl;
    return control;
}

void SetCaptureControl(TControl* control) {
    // Any capture is released and the record cleared first, so passing null only releases.
    win::ReleaseCapture();
    CaptureControl = nullptr;
    if (!control)
        return;
    // A windowed control captures its own window; any other needs a parent, whose window takes the
    // capture while the control is recorded as holder. Without a parent nothing is captured.
    auto* window = rtl::ObjectCast<TWinControl>(control);
    if (!window) {
        if (!control->Parent())
            return;
        CaptureControl = control;
        window = control->Parent();
    }
    win::SetCapture(window->Handle());
}

TControl::TControl(rtl::TComponent* owner) : TComponent(owner) {
    // WindowProc starts at WndProc and may be replaced to intercept every Perform; the font,
    // margins and constraints belong to the control and are deleted with it.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    FFont = new TFont;
    FFont->OnChange = rtl::TNotifyEvent(this, &TControl::FontChanged);
    FMargins = new TMargins(this);
    FMargins->OnChange = rtl::TNotifyEvent(this, &TControl::MarginsChanged);
    FConstraints = new TSizeConstraints(this);
    FConstraints->OnChange = rtl::TNotifyEvent(this, &TControl::ConstraintsChanged);
}

TControl::~TControl() {
    // Clears the capture record so no pointer to this control is left behind, and leaves the
    // parent's control list.
    if (vcl::CaptureControl == this)
        vcl::CaptureControl = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
    delete FConstraints;
    delete FMargins;
    delete FFont;
}

void TControl::BeforeDestruction() {
    inherited::BeforeDestruction();
    // The window capture itself is released before destruction.
    if (CaptureControl == this)
        SetCaptureControl(nullptr);
}

// --- parent

void TControl::SetParent(TWinControl* parent) {
    if (FParent == parent)
        return;
    // Walks up from the new parent; meeting this control means the move would form a cycle, such
    // as making a panel's own child its parent.
    for (const TControl* ancestor = parent; ancestor; ancestor = ancestor->FParent)
        if (ancestor == this)
            throw rtl::EInvalidOperation(u"A control cannot have itself as its parent");
    // The old parent lets go first; the new one checks the control in ValidateInsert before
    // InsertControl adds it.
    if (FParent)
        FParent->RemoveControl(this);
    if (parent) {
        parent->ValidateInsert(this);
        parent->InsertControl(this);
    }
}

rtl::TComponent* TControl::GetParentComponent() const {
    return FParent;
}

void TControl::SetParentComponent(rtl::TComponent* value) {
    // Only a windowed control becomes the parent; any other component is ignored.
    if (auto* parent = rtl::ObjectCast<TWinControl>(value))
        SetParent(parent);
}

// --- bounds

void TControl::SetBounds(int left, int top, int width, int height) {
    SetBoundsSlot(this, left, top, width, height);
}

void TControl::OriginalSetBounds(TControl* self, int left, int top, int width, int height) {
    // CheckNewSize may refuse the change or clamp width and height; if the clamped bounds equal
    // the current ones nothing happens.
    if (!self->CheckNewSize(width, height))
        return;
    if (left == self->FLeft && top == self->FTop && width == self->FWidth && height == self->FHeight)
        return;
    // The old area is invalidated as non-opaque before the fields move, so the parent erases it,
    // and the new area after.
    self->InvalidateControl(self->FVisible, false);
    self->FLeft = left;
    self->FTop = top;
    self->FWidth = width;
    self->FHeight = height;
    // Anchor rules and explicit bounds follow the new bounds before the alignment request, which
    // may move the control again.
    self->UpdateAnchorRules();
    self->UpdateExplicitBounds();
    self->Invalidate();
    self->Perform(win::WM_WINDOWPOSCHANGED, 0, 0);
    self->RequestAlign();
    // OnResize is held back while the component loads.
    if (!self->ComponentState().Contains(rtl::csLoading))
        self->Resize();
}

TRect TControl::BoundsRect() const {
    return GetBoundsRectSlot(this);
}

void TControl::SetBoundsRect(const TRect& rect) {
    SetBoundsRectSlot(this, rect);
}

TRect TControl::OriginalGetBoundsRect(const TControl* self) {
    return Bounds(self->FLeft, self->FTop, self->FWidth, self->FHeight);
}

void TControl::OriginalSetBoundsRect(TControl* self, const TRect& rect) {
    // Right and bottom are exclusive: the rectangle (10, 20, 110, 70) gives width 100 and height
    // 50.
    self->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void TControl::SetClientSize(int width, int height) {
    const TRect client = ClientRect();
    // Keeps the frame around the client area: a control 104 wide with a client 100 wide, asked for
    // 200, becomes 204 wide.
    SetBounds(FLeft, FTop, FWidth - client.right + width, FHeight - client.bottom + height);
}

bool TControl::CheckNewSize(int& width, int& height) {
    // CanResize and the constraints work on copies, so a refused resize leaves the caller's values
    // untouched.
    int w = width;
    int h = height;
    if (!CanResize(w, h))
        return false;
    DoConstrainedResize(w, h);
    width = w;
    height = h;
    return true;
}

bool TControl::CanResize(int& /*width*/, int& /*height*/) {
    // Accepts any size unchanged.
    return true;
}

void TControl::DoConstrainedResize(int& width, int& height) {
    int minWidth = FConstraints->MinWidth();
    int minHeight = FConstraints->MinHeight();
    int maxWidth = FConstraints->MaxWidth();
    int maxHeight = FConstraints->MaxHeight();
    // The handler may change the limits for this call only; the stored constraints stay as they
    // are.
    ConstrainedResize(minWidth, minHeight, maxWidth, maxHeight);
    // Zero means no limit and the maximum is checked first: with min 50 and max 200, width 300
    // becomes 200 and width 20 becomes 50.
    if (maxWidth > 0 && width > maxWidth)
        width = maxWidth;
    else if (minWidth > 0 && width < minWidth)
        width = minWidth;
    if (maxHeight > 0 && height > maxHeight)
        height = maxHeight;
    else if (minHeight > 0 && height < minHeight)
        height = minHeight;
}

void TControl::ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) {
    ConstrainedResizeSlot(this, minWidth, minHeight, maxWidth, maxHeight);
}

void TControl::OriginalConstrainedResize(TControl* self, int& minWidth, int& minHeight, int& maxWidth,
                                         int& maxHeight) {
    if (self->OnConstrainedResize)
        self->OnConstrainedResize(self, minWidth, minHeight, maxWidth, maxHeight);
}

void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
    InvalidateControlSlot(this, isVisible, isOpaque);
}

void TControl::OriginalInvalidateControl(TControl* self, bool isVisible, bool isOpaque) {
    TWinControl* parent = self->FParent;
    // While designing, a hidden control is still painted unless csNoDesignVisible is set; nothing
    // is invalidated without a parent window handle.
    const bool shown = isVisible || (self->ComponentState().Contains(rtl::csDesigning) &&
                                     !self->FControlStyle.Contains(csNoDesignVisible));
    if (!shown || !parent || !parent->HandleAllocated())
        return;
    const TRect rect = self->BoundsRect();
    // The parent erases the background only when the caller, the control's style and the parent
    // (opaque or double-buffered) all leave the area non-opaque.
    const bool opaque = isOpaque || self->FControlStyle.Contains(csOpaque) ||
                        parent->FControlStyle.Contains(csOpaque) || parent->DoubleBuffered();
    win::imports::InvalidateRect(parent->Handle(), &rect, !opaque);
}

void TControl::UpdateAnchorRules() {
    UpdateAnchorRulesSlot(this);
}

void TControl::OriginalUpdateAnchorRules(TControl* self) {
    // Skipped during an anchor move and while loading; Loaded computes the rules afterwards.
    if (self->FAnchorMove || self->ComponentState().Contains(rtl::csLoading))
        return;
    const TAnchors anchors = self->FAnchors;
    // Top-left anchoring only resets the original parent size to zero.
    if (anchors == AnchorsTopLeft) {
        self->FOriginalParentSize = {0, 0};
        return;
    }
    // Horizontally, left plus right stores the width, right alone the left edge, and no right
    // anchor the centre: left 10, width 40 gives 40, 10 or 30. The vertical rule is the same with
    // top and bottom.
    if (anchors.Contains(akRight))
        self->FAnchorRules.x = anchors.Contains(akLeft) ? self->FWidth : self->FLeft;
    else
        self->FAnchorRules.x = self->FLeft + self->FWidth / 2;
    if (anchors.Contains(akBottom))
        self->FAnchorRules.y = anchors.Contains(akTop) ? self->FHeight : self->FTop;
    else
        self->FAnchorRules.y = self->FTop + self->FHeight / 2;
    if (self->FParent)
        self->FParent->UpdateControlOriginalParentSize(self, self->FOriginalParentSize);
}

void TControl::UpdateExplicitBounds() {
    // The explicit bounds are the ones given to the control, so what a
    // stream or the parent's alignment and anchors do leaves them alone.
    const rtl::TComponentState state = ComponentState();
    if (FAnchorMove || state.Contains(rtl::csReading) || state.Contains(rtl::csLoading))
        return;
    FExplicitLeft = FLeft;
    FExplicitTop = FTop;
    FExplicitWidth = FWidth;
    FExplicitHeight = FHeight;
}

void TControl::RequestAlign() {
    RequestAlignSlot(this);
}

void TControl::OriginalRequestAlign(TControl* self) {
    if (self->FParent)
        self->FParent->AlignControl(self);
}

void TControl::Resize() {
    ResizeSlot(this);
}

void TControl::OriginalResize(TControl* self) {
    if (self->OnResize)
        self->OnResize(self);
}

void TControl::SetAlign(TAlign value) {
    if (FAlign == value)
        return;
    const TAlign old = FAlign;
    FAlign = value;
    // The anchors are reset to AnchorAlign's set for the new alignment, replacing any set before.
    FAnchors = AnchorAlign(value);
    // The bounds are recorded only on the step from alNone to a real alignment, outside loading,
    // and at design time only with a parent.
    if (!ComponentState().Contains(rtl::csLoading) &&
        (!ComponentState().Contains(rtl::csDesigning) || FParent) && value != alNone && value != alCustom &&
        old == alNone) {
        // A control aligned for the first time remembers where it stood.
        UpdateExplicitBounds();
    }
    RequestAlign();
    if (!ComponentState().Contains(rtl::csLoading))
        UpdateAnchorRules();
}

void TControl::SetAnchors(TAnchors value) {
    if (FAnchors == value)
        return;
    FAnchors = value;
    if (!ComponentState().Contains(rtl::csLoading))
        UpdateAnchorRules();
}

bool TControl::IsAnchorsStored() const noexcept {
    // Anchors are written only when they differ from what the alignment implies, since SetAlign
    // sets those anyway.
    return FAnchors != AnchorAlign(FAlign);
}

void TControl::SetAlignWithMargins(bool value) {
    if (FAlignWithMargins == value)
        return;
    FAlignWithMargins = value;
    RequestAlign();
}

void TControl::MarginsChanged(rtl::TObject*) {
    // Margins affect layout only when alignment uses them.
    if (FAlignWithMargins)
        RequestAlign();
}

void TControl::ConstraintsChanged(rtl::TObject*) {
    // Reapplies the current bounds so SetBounds clamps them to the new limits; bounds already
    // within them change nothing.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

// --- coordinates

TPoint TControl::GetClientOrigin() const {
    return GetClientOriginSlot(this);
}

TPoint TControl::OriginalGetClientOrigin(const TControl* self) {
    // Origins add up along the parent chain: a control at (5, 7) in a parent whose client origin
    // is (100, 200) has origin (105, 207).
    if (!self->FParent)
        RaiseNoParentWindow(self);
    TPoint origin = self->FParent->ClientOrigin();
    origin.x += self->FLeft;
    origin.y += self->FTop;
    return origin;
}

TPoint TControl::ClientToScreen(const TPoint& point) const {
    return ClientToScreenSlot(this, point);
}

TPoint TControl::ScreenToClient(const TPoint& point) const {
    return ScreenToClientSlot(this, point);
}

TPoint TControl::OriginalClientToScreen(const TControl* self, const TPoint& point) {
    // Both directions offset by the client origin, which throws when there is no parent.
    const TPoint origin = self->ClientOrigin();
    return {point.x + origin.x, point.y + origin.y};
}

TPoint TControl::OriginalScreenToClient(const TControl* self, const TPoint& point) {
    const TPoint origin = self->ClientOrigin();
    return {point.x - origin.x, point.y - origin.y};
}

TPoint TControl::ClientToParent(const TPoint& point, TWinControl* parent) const {
    return ClientToParentSlot(this, point, parent);
}

TPoint TControl::ParentToClient(const TPoint& point, TWinControl* parent) const {
    return ParentToClientSlot(this, point, parent);
}

TPoint TControl::OriginalClientToParent(const TControl* self, const TPoint& point, TWinControl* parent) {
    if (!self->FParent)
        RaiseNoParentWindow(self);
    // A null parent means the immediate one.
    if (!parent)
        parent = self->FParent;
    TPoint result = point;
    // Adds each control's offset until the given parent: point (1, 1) in a control at (5, 7)
    // inside a panel at (10, 20) gives (16, 28) in the panel's parent; a parent outside the chain
    // throws.
    for (const TControl* control = self; control != parent; control = control->FParent) {
        if (!control->FParent)
            throw rtl::EInvalidOperation(rtl::Format(u"Parent given is not a parent of '%s'", self->Name()));
        result.x += control->FLeft;
        result.y += control->FTop;
    }
    return result;
}

TPoint TControl::OriginalParentToClient(const TControl* self, const TPoint& point, TWinControl* parent) {
    // Subtracts the offset that the client's (0, 0) has in the parent.
    const TPoint offset = self->ClientToParent({0, 0}, parent);
    return {point.x - offset.x, point.y - offset.y};
}

// --- appearance

void TControl::SetVisible(bool value) {
    if (FVisible == value)
        return;
    // VisibleChanging runs before the flag flips; CM_VISIBLECHANGED carries the new value as 1 or
    // 0 and repaints the area, then the parent realigns.
    VisibleChanging();
    FVisible = value;
    Perform(CM_VISIBLECHANGED, value ? 1 : 0, 0);
    RequestAlign();
}

void TControl::SetEnabled(bool value) {
    if (FEnabled == value)
        return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor value) {
    if (FColor == value)
        return;
    FColor = value;
    // An explicit colour stops following the parent; CMParentColorChanged sets the flag back after
    // using this setter.
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value) {
    if (FParentColor == value)
        return;
    FParentColor = value;
    // While reading, no notice is sent; ReadState sends the parent notices once the control is
    // read.
    if (FParent && !ComponentState().Contains(rtl::csReading))
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(TFont* value) {
    FFont->Assign(value);
}

void TControl::FontChanged(rtl::TObject*) {
    // Any font change, a copy of the parent's font included, clears ParentFont;
    // CMParentFontChanged restores the flag afterwards.
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
    if (FParentFont == value)
        return;
    FParentFont = value;
    if (FParent && !ComponentState().Contains(rtl::csReading))
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value) {
    if (FShowHint == value)
        return;
    FShowHint = value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value) {
    if (FParentShowHint == value)
        return;
    FParentShowHint = value;
    if (FParent && !ComponentState().Contains(rtl::csReading))
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value) {
    if (FCursor == value)
        return;
    FCursor = value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetCustomHint(rtl::TComponent* value) {
    SetCustomHintSlot(this, value);
}

void TControl::OriginalSetCustomHint(TControl* self, rtl::TComponent* hint) {
    // The free notification tells this control when the hint component is destroyed; the old
    // hint's request is withdrawn first.
    if (self->FCustomHint == hint)
        return;
    if (self->FCustomHint)
        self->FCustomHint->RemoveFreeNotification(self);
    self->FCustomHint = hint;
    if (hint)
        hint->FreeNotification(self);
}

void TControl::SetText(const String& value) {
    // An unchanged caption sends no CM_TEXTCHANGED; the LParam marks the change as made through
    // the property.
    if (GetText() == value)
        return;
    FText = value;
    Perform(CM_TEXTCHANGED, 0, TextChangedByProperty);
}

void TControl::SetName(const String& value) {
    // The caption follows the name while the two are the same, so a control
    // dropped on a form is labelled with its name until given a caption.
    const bool follows = FControlStyle.Contains(csSetCaption) && Name() == GetText() &&
                         !ComponentState().Contains(rtl::csLoading) &&
                         (!Owner() || !Owner()->ComponentState().Contains(rtl::csLoading));
    // follows was computed before this call changes Name(), since afterwards name and caption no
    // longer match.
    inherited::SetName(value);
    if (follows)
        SetText(value);
}

void TControl::Loaded() {
    inherited::Loaded();
    // Rules skipped while loading are computed once the loaded values are in place.
    UpdateAnchorRules();
}

// --- streaming

namespace {

// The explicit bounds' property names, in the order of FExplicitStreamed's bits.
constexpr StringView ExplicitNames[] = {u"ExplicitLeft", u"ExplicitTop", u"ExplicitWidth", u"ExplicitHeight"};
// Indexes 0 to 3 select left, top, width and height in both ExplicitBound and Bound; these
// accessors take no other index.
constexpr int ExplicitCount = 4;

} // namespace

int& TControl::ExplicitBound(int index) noexcept {
    int* fields[] = {&FExplicitLeft, &FExplicitTop, &FExplicitWidth, &FExplicitHeight};
    return *fields[index];
}

int TControl::Bound(int index) const noexcept {
    const int bounds[] = {FLeft, FTop, FWidth, FHeight};
    return bounds[index];
}

void TControl::DefineProperties(rtl::TFiler* filer) {
    inherited::DefineProperties(filer);
    auto* ancestor = rtl::ObjectCast<TControl>(filer->Ancestor());
    const bool reading = ComponentState().Contains(rtl::csReading);
    for (int i = 0; i < ExplicitCount; ++i) {
        int& value = ExplicitBound(i);
        // An inherited control stores what differs from its ancestor's.
        const bool differs = value != Bound(i) && (!ancestor || value != ancestor->ExplicitBound(i));
        // Nothing is written while reading; a value is written when it differs from the current
        // bound and from the ancestor's: explicit width 80 on a control 100 wide is written unless
        // the ancestor's explicit width is also 80.
        filer->DefineProperty(
            ExplicitNames[i],
            [this, &value, i](rtl::TReader* reader) {
                value = reader->ReadInteger();
                // Bit i records that the stream held the explicit bound with index i.
                FExplicitStreamed |= static_cast<std::uint8_t>(1u << i);
            },
            [&value](rtl::TWriter* writer) { writer->WriteInteger(value); }, !reading && differs);
    }
}

// before holds the bounds from when reading began: a width of 100 read as 120 without
// ExplicitWidth sets the explicit width to 120, while a streamed ExplicitWidth keeps the value
// read.
void TControl::KeepStreamedExplicitBounds(const int (&before)[4]) noexcept {
    // What the stream did not hold follows a bound it changed; a bound it
    // left alone keeps its explicit value (an inherited form's second read).
    for (int i = 0; i < ExplicitCount; ++i)
        if (!(FExplicitStreamed & (1u << i)) && Bound(i) != before[i])
            ExplicitBound(i) = Bound(i);
    FExplicitStreamed = 0;
}

void TControl::ReadState(rtl::TReader* reader) {
    // csReadingState is cleared on the way out whether or not reading throws; the bounds are saved
    // for KeepStreamedExplicitBounds.
    FControlState.Include(csReadingState);
    FExplicitStreamed = 0;
    const int before[] = {FLeft, FTop, FWidth, FHeight};
    try {
        // Joins the reader's parent before the properties are read.
        if (auto* parent = rtl::ObjectCast<TWinControl>(reader->Parent()))
            SetParent(parent);
        inherited::ReadState(reader);
    } catch (...) {
        FControlState.Exclude(csReadingState);
        throw;
    }
    FControlState.Exclude(csReadingState);
    KeepStreamedExplicitBounds(before);
    // The anchors keep the distances of the file: the parent, still being
    // read, gives its design size as the size they were laid out against.
    if (FParent && FParent->FScalingFlags.Contains(sfDesignSize)) {
        // csLoading is lifted for this call only, because OriginalUpdateAnchorRules returns while
        // it is set.
        ExcludeState(rtl::csLoading);
        UpdateAnchorRules();
        IncludeState(rtl::csLoading);
    }
    // Joining the parent while reading left these out.
    if (FParent) {
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
        Perform(CM_PARENTFONTCHANGED, 0, 0);
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    }
}

// --- messages

win::LRESULT TControl::Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Result starts at 0, which is also the answer when no WindowProc is set.
    TMessage message{msg, wParam, lParam, 0};
    if (WindowProc)
        WindowProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    // Each button's double-click message lies as far after its down message as the left button's,
    // so one subtraction turns any of the three into a press.
    if (message.Msg >= win::WM_MOUSEFIRST && message.Msg <= win::WM_MOUSELAST) {
        // Without csDoubleClicks a second click is one more button press.
        if (!FControlStyle.Contains(csDoubleClicks) &&
            (message.Msg == win::WM_LBUTTONDBLCLK || message.Msg == win::WM_RBUTTONDBLCLK ||
             message.Msg == win::WM_MBUTTONDBLCLK))
            message.Msg -= win::WM_LBUTTONDBLCLK - win::WM_LBUTTONDOWN;
        // csLButtonDown follows the left button across down, double-click and up.
        if (message.Msg == win::WM_LBUTTONDOWN || message.Msg == win::WM_LBUTTONDBLCLK)
            FControlState.Include(csLButtonDown);
        else if (message.Msg == win::WM_LBUTTONUP)
            FControlState.Exclude(csLButtonDown);
        // The application starts, moves or ends the hint from every mouse move.
        if (message.Msg == win::WM_MOUSEMOVE)
            Application->HintMouseMessage(this, message);
    }
    Dispatch(message);
}

void TControl::Dispatch(TMessage& message) {
    // Messages without a case here go to the inherited dispatcher.
    switch (message.Msg) {
    case win::WM_MOUSEMOVE:
        WMMouseMove(message);
        break;
    case win::WM_LBUTTONDOWN:
        WMLButtonDown(message);
        break;
    case win::WM_LBUTTONDBLCLK:
        WMLButtonDblClk(message);
        break;
    case win::WM_LBUTTONUP:
        WMLButtonUp(message);
        break;
    case win::WM_RBUTTONDOWN:
        WMRButtonDown(message);
        break;
    case win::WM_RBUTTONUP:
        WMRButtonUp(message);
        break;
    case win::WM_MBUTTONDOWN:
        WMMButtonDown(message);
        break;
    case win::WM_MBUTTONUP:
        WMMButtonUp(message);
        break;
    case CM_MOUSEWHEEL:
        CMMouseWheel(message);
        break;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(message);
        break;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(message);
        break;
    case CM_PARENTSHOWHINTCHANGED:
        CMParentShowHintChanged(message);
        break;
    case CM_HITTEST:
        CMHitTest(message);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(message);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(message);
        break;
    case CM_VISIBLECHANGED:
        // The area it covered or now covers needs painting, shown or not.
        InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
        break;
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // Colour, caption and font changes only need the control's area repainted.
        Invalidate();
        break;
    default:
        inherited::Dispatch(message);
    }
}

void TControl::WMMouseMove(TMessage& message) {
    WMMouseMoveSlot(this, message);
}

void TControl::OriginalWMMouseMove(TControl* self, TMessage& message) {
    // csNoStdEvents suppresses the mouse events; as with mouse down, very large controls read the
    // cursor position instead of the message coordinates.
    if (self->FControlStyle.Contains(csNoStdEvents))
        return;
    const TWMMouse mouse(message);
    const TShiftState shift = KeysToShiftState(mouse.Keys());
    if (self->FWidth > 32768 || self->FHeight > 32768) {
        const TPoint p = self->CalcCursorPos();
        self->MouseMove(shift, p.x, p.y);
    } else {
        self->MouseMove(shift, mouse.XPos(), mouse.YPos());
    }
}

void TControl::WMLButtonDown(TMessage& message) {
    // Other controls end their mode before this one may take the capture; csClicked marks a press
    // that a release inside the control turns into a click.
    SendCancelMode();
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents))
        FControlState.Include(csClicked);
    DoMouseDown(message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& message) {
    SendCancelMode();
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    // OnDblClick fires before the mouse-down event, which gets ssDouble added.
    if (FControlStyle.Contains(csClickEvents))
        DblClick();
    DoMouseDown(message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& message) {
    WMLButtonUpSlot(this, message);
}

void TControl::OriginalWMLButtonUp(TControl* self, TMessage& message) {
    // Capture is released before the click test, whose bounds exclude right and bottom: with
    // client (0, 0, 100, 50), a release at x = 100 gives no click.
    if (self->FControlStyle.Contains(csCaptureMouse))
        self->SetMouseCapture(false);
    if (self->FControlState.Contains(csClicked)) {
        self->FControlState.Exclude(csClicked);
        const TPoint p = TWMMouse(message).Pos();
        const TRect client = self->ClientRect();
        if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom)
            self->Click();
    }
    // OnMouseUp comes after OnClick.
    self->DoMouseUp(message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& message) {
    DoMouseDown(message, mbRight, {});
}

void TControl::WMRButtonUp(TMessage& message) {
    DoMouseUp(message, mbRight);
}

void TControl::WMMButtonDown(TMessage& message) {
    DoMouseDown(message, mbMiddle, {});
}

void TControl::WMMButtonUp(TMessage& message) {
    DoMouseUp(message, mbMiddle);
}

void TControl::DoMouseDown(TMessage& message, TMouseButton button, TShiftState shift) {
    DoMouseDownSlot(this, message, button, shift);
}

void TControl::OriginalDoMouseDown(TControl* self, TMessage& message, TMouseButton button,
                                   TShiftState shift) {
    if (self->FControlStyle.Contains(csNoStdEvents))
        return;
    const TWMMouse mouse(message);
    // Extra states such as ssDouble join those read from the message's key flags.
    const TShiftState state = TShiftState::FromBits(KeysToShiftState(mouse.Keys()).Bits() | shift.Bits());
    // 16-bit message coordinates cannot reach the far parts of a very large control.
    if (self->FWidth > 32768 || self->FHeight > 32768) {
        const TPoint p = self->CalcCursorPos();
        self->MouseDown(button, state, p.x, p.y);
    } else {
        self->MouseDown(button, state, mouse.XPos(), mouse.YPos());
    }
}

void TControl::DoMouseUp(TMessage& message, TMouseButton button) {
    DoMouseUpSlot(this, message, button);
}

void TControl::OriginalDoMouseUp(TControl* self, TMessage& message, TMouseButton button) {
    if (self->FControlStyle.Contains(csNoStdEvents))
        return;
    const TWMMouse mouse(message);
    // Mouse up uses the message coordinates whatever the control's size.
    self->MouseUp(button, KeysToShiftState(mouse.Keys()), mouse.XPos(), mouse.YPos());
}

void TControl::CMMouseWheel(TMessage& message) {
    CMMouseWheelSlot(this, message);
}

void TControl::OriginalCMMouseWheel(TControl* self, TMessage& message) {
    const TCMMouseWheel wheel(message);
    const TShiftState shift = KeysToShiftState(wheel.ShiftState());
    // Result is 1 when this control handled the wheel; otherwise the parent gets the same message
    // and its result is passed back, so the wheel moves up the chain.
    message.Result = 0;
    if (self->DoMouseWheel(shift, wheel.WheelDelta(), wheel.Pos()))
        message.Result = 1;
    else if (self->FParent)
        message.Result = self->FParent->Perform(CM_MOUSEWHEEL, message.WParam, message.LParam);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint& mousePos) {
    bool handled = false;
    // OnMouseWheel takes the whole message by setting handled.
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled)
        return true;
    // Fine-grained wheels send fractions of a notch; the up and down events
    // come once per whole notch, the remainder kept for the next message.
    FWheelAccumulator += wheelDelta;
    // With WHEEL_DELTA 120, two messages of 60 give one up event on the second, and one of -240
    // gives two down events; handled reports only the last notch's handler.
    while (FWheelAccumulator >= win::WHEEL_DELTA || FWheelAccumulator <= -win::WHEEL_DELTA) {
        const bool down = FWheelAccumulator < 0;
        FWheelAccumulator += down ? win::WHEEL_DELTA : -win::WHEEL_DELTA;
        handled = down ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, const TPoint& mousePos) {
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, const TPoint& mousePos) {
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

void TControl::CMParentColorChanged(TMessage& message) {
    if (!FParentColor)
        return;
    // A non-zero WParam carries the colour in LParam; otherwise the parent's colour is used, or
    // the control's own without a parent.
    const TColor color = message.WParam != 0 ? static_cast<TColor>(message.LParam)
                         : FParent           ? FParent->FColor
                                             : FColor;
    SetColor(color);
    // SetColor cleared ParentColor, so it is set again.
    FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& message) {
    if (!FParentFont)
        return;
    // A non-zero WParam carries a TFont pointer in LParam; with neither that nor a parent the font
    // stays as it is.
    TFont* font = message.WParam != 0 ? reinterpret_cast<TFont*>(message.LParam)
                  : FParent           ? FParent->FFont
                                      : nullptr;
    if (font)
        SetFont(font);
    FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!FParentShowHint || !FParent)
        return;
    // Takes the parent's ShowHint, then restores the flag SetShowHint cleared.
    SetShowHint(FParent->FShowHint);
    FParentShowHint = true;
}

void TControl::CMHitTest(TMessage& message) {
    // The whole control counts as client area for hit testing.
    message.Result = win::HTCLIENT;
}

void TControl::CMMouseEnter(TMessage& message) {
    // The parent gets the notice with this control in LParam; OnMouseEnter fires only for LParam
    // 0, so an ancestor handling the forwarded notice with this code passes it on without firing
    // its own event. Leaving works the same way.
    if (FParent)
        FParent->Perform(CM_MOUSEENTER, 0, reinterpret_cast<win::LPARAM>(this));
    if (message.LParam == 0 && OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& message) {
    if (FParent)
        FParent->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<win::LPARAM>(this));
    if (message.LParam == 0 && OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

TPoint TControl::CalcCursorPos() const {
    // The cursor's screen position in client coordinates; ScreenToClient throws without a parent.
    TPoint p{};
    win::GetCursorPos(&p);
    return ScreenToClient(p);
}

void TControl::SendCancelMode() {
    // Another control holding the capture gives it up before this one takes it.
    TControl* captured = GetCaptureControl();
    if (captured && captured != this)
        captured->Perform(CM_CANCELMODE, 0, reinterpret_cast<win::LPARAM>(this));
}

bool TControl::MouseCapture() const {
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool value) {
    // Nothing happens when already in the requested state, so releasing never drops another
    // control's capture.
    if (MouseCapture() == value)
        return;
    SetCaptureControl(value ? this : nullptr);
}

// --- painting

void TControl::Invalidate() {
    // Repaints the current area through the parent, as opaque when csOpaque is set.
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
    // Without a window of its own, the control has its parent's window updated.
    if (FParent)
        FParent->Update();
}

void TControl::Repaint() {
    // Does nothing without a parent window or while hidden; otherwise invalidates and has the
    // parent paint at once.
    if (!FParent || !FParent->HandleAllocated())
        return;
    if (!FVisible)
        return;
    Invalidate();
    FParent->Update();
}

void TControl::SetZOrder(bool topMost) {
    if (FParent)
        FParent->SetChildZOrder(this, topMost);
}

win::HDC TControl::GetDeviceContext(win::HWND& windowHandle) {
    if (!FParent)
        RaiseNoParentWindow(this);
    // The parent's DC is shifted so a control at (10, 20) draws its own (0, 0) at the parent's
    // (10, 20), and clipped to the control's width and height.
    const win::HDC dc = FParent->GetDeviceContext(windowHandle);
    win::SetViewportOrgEx(dc, FLeft, FTop, nullptr);
    win::IntersectClipRect(dc, 0, 0, FWidth, FHeight);
    return dc;
}

// --- scaling

void TControl::ScaleBy(int m, int d) {
    ChangeScale(m, d);
}

void TControl::ChangeScale(int m, int d) {
    // Equal factors change nothing.
    if (m == d)
        return;
    const int left = MulDiv(FLeft, m, d);
    const int top = MulDiv(FTop, m, d);
    // Sizes come from scaled edges, not scaled sizes, so controls sharing an edge still share it:
    // with m 3 and d 2, left 10 width 20 becomes left 15 width 30.
    const int width = MulDiv(FLeft + FWidth, m, d) - left;
    const int height = MulDiv(FTop + FHeight, m, d) - top;
    SetBounds(left, top, width, height);
    // A parent font is left alone because the parent supplies it; an own font's height scales by
    // the same factor.
    if (!FParentFont)
        FFont->SetHeight(MulDiv(FFont->Height(), m, d));
}

} // namespace vcl
