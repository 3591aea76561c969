/*
 * Implements a windowless skinned control that can hold other such controls as graphic children,
 * each with its own child list, scroll offset, padding and alignment lock. The constructor swaps
 * the inherited canvas and font for skin versions, and it links skin-draw and padding changes to
 * opacity updates and realignment. A graphic child leaves its window's control list and only
 * carries the window of its topmost graphic ancestor in its parent field. SetGraphicParent,
 * AttachToWindowParent, Free and the destructor keep that field, the child lists and the
 * mouse-control pointers in step. Coordinate conversion walks upward through graphic parents and
 * windows, and each graphic control on the way adds its scroll offset. A free while a message
 * handler runs (FWndProcInc above zero) either raises or is deferred through FFreePending to
 * FreeNow.
 */
#include "skin/framework/RdGraphicControl.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/Messages.h"
#include "platform/win/user/Rect.h"
#include "skin/framework/ContainerEdges.h"
#include "skin/framework/RdAutoAlign.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinClassDraw.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdGraphicControl)

// clang-format off
RTL_PUBLISHED(TRdGraphicControl) {
    Property(u"OnPosChanged", &TRdGraphicControl::OnPosChanged, &TRdGraphicControl::OnPosChanged);
    Property(u"OnPaintFinally", &TRdGraphicControl::OnPaintFinally, &TRdGraphicControl::OnPaintFinally);
    Property(u"OnMouseHitTest", &TRdGraphicControl::OnMouseHitTest, &TRdGraphicControl::OnMouseHitTest);
    Property(u"OnResize", &TRdGraphicControl::OnResize, &TRdGraphicControl::OnResize);
    // The default matches FHitTest's initial value of true.
    Property(u"HitTest", &TRdGraphicControl::FHitTest, &TRdGraphicControl::SetHitTest).Default(true);
    // These edge and distance properties are derived from Left, Top, the size and the container,
    // so they are not written to the stream.
    Property(u"Left_Right", &TRdGraphicControl::Left_Right, &TRdGraphicControl::SetLeft_Right).Stored(false);
    Property(u"Top_Bottom", &TRdGraphicControl::Top_Bottom, &TRdGraphicControl::SetTop_Bottom).Stored(false);
    Property(u"Left_Invert", &TRdGraphicControl::Left_Invert, &TRdGraphicControl::SetLeft_Invert).Stored(false);
    Property(u"Top_Invert", &TRdGraphicControl::Top_Invert, &TRdGraphicControl::SetTop_Invert).Stored(false);
    // Streaming goes through SetAllSkin, which copies into the owned skin object instead of
    // replacing it.
    Property(u"AllSkin", &TRdGraphicControl::FAllSkin, &TRdGraphicControl::SetAllSkin);
    Property(u"AutoAlign", &TRdGraphicControl::FAutoAlign);
}
// clang-format on

namespace {

// Used when a conversion starts from a control that has neither a graphic parent nor a window.
[[noreturn]] void RaiseNoParentWindow(const vcl::TControl* control) {
    throw rtl::EInvalidOperation(rtl::Format(u"Control '%s' has no parent window", {control->Name()}));
}

// Used when the walk upward reaches the top without meeting the requested parent.
[[noreturn]] void RaiseNotAParent(const vcl::TControl* control) {
    throw rtl::EInvalidOperation(rtl::Format(u"Parent given is not a parent of '%s'", {control->Name()}));
}

// The control's parent in the walk upward: its graphic parent, else its window.
const vcl::TControl* UpperOf(const vcl::TControl* control) {
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(control))
        return graphic->Container();
    return control->Parent();
}

// Windows and other non-graphic controls add no scroll offset to a coordinate walk.
vcl::TPoint ScrollOf(const vcl::TControl* control) {
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(control))
        return {graphic->ScrollX(), graphic->ScrollY()};
    return {0, 0};
}

} // namespace

TRdGraphicControl::TRdGraphicControl(rtl::TComponent* owner) : TGraphicControl(owner) {
    FCanvas = new TRdControlCanvas(this);
    vcl::TControlInternals::ReplaceCanvas(this, FCanvas);
    // The skin must exist before the font, because the font is built on it.
    FAllSkin = new TRdSkinClass(this, nullptr, nullptr);
    // Skin drawing changes may clear csOpaque.
    FAllSkin->Draw()->OnChanged = rtl::TNotifyEvent(this, &TRdGraphicControl::SkinDrawChanged);
    FFont = new TRdFont(this, FAllSkin);
    vcl::TControlInternals::ReplaceFont(this, FFont);
    FAutoAlign = new TRdAutoAlign(this);
    // The constraints object belongs to the auto-align helper, so the helper is created first.
    FConstraints = FAutoAlign->Constraints();
    // This lets other controls be placed inside, which graphic children need.
    vcl::TControlInternals::ControlStyle(this).Include(vcl::csAcceptsControls);
    FPadding = new vcl::TPadding(this);
    // Any padding change realigns the children.
    FPadding->OnChange = rtl::TNotifyEvent(this, &TRdGraphicControl::PaddingChanged);
}

TRdGraphicControl::~TRdGraphicControl() {
    // Leaving the graphic parent also clears its mouse-control pointer, so that pointer cannot
    // keep pointing at a freed child.
    if (FGraphicParent) {
        TRdGraphicControl* parent = FGraphicParent;
        FGraphicParent = nullptr;
        std::erase(parent->FControls, this);
        if (parent->FMouseControl == this)
            parent->FMouseControl = nullptr;
        // The window field was never a membership of the window's list.
        vcl::TControlInternals::SetParentField(this, nullptr);
    }
    // A child removes itself from this list while it is freed, because its graphic parent is this
    // control. The back entry is popped only if it is still the same child; this stops the loop
    // from spinning on a child that did not remove itself.
    while (!FControls.empty()) {
        TRdGraphicControl* child = FControls.back();
        child->Free();
        if (!FControls.empty() && FControls.back() == child)
            FControls.pop_back();
    }
    // The auto-align helper is nulled after deletion; the padding and the skin go next, after the
    // children that might have used them.
    delete FAutoAlign;
    FAutoAlign = nullptr;
    delete FPadding;
    delete FAllSkin;
    // The font and canvas belong to the control and the canvas from here.
}

void TRdGraphicControl::Free() {
    // With no handler running, the free is an ordinary one.
    if (FWndProcInc == 0) {
        inherited::Free();
        return;
    }
    // An owner marks what it owns as destroying before it frees it; a
    // parent or graphic parent that goes is destroying itself.
    const auto destroying = [](const rtl::TComponent* c) {
        return c && c->ComponentState().Contains(rtl::csDestroying);
    };
    // None of the control, its graphic parent or its window is being destroyed, so this is a
    // direct free from inside a handler. BeforeDestruction raises here because FWndProcInc is
    // positive.
    if (!destroying(this) && !destroying(FGraphicParent) && !destroying(Parent())) {
        BeforeDestruction();
        return;
    }
    // A destructor cannot let the guard's exception out: the control leaves
    // its owner and parents and goes when its handler returns.
    if (rtl::TComponent* owner = Owner())
        owner->RemoveComponent(this);
    // The remembered window is dropped too, because a deferred control never goes back to a
    // window.
    if (FGraphicParent) {
        std::erase(FGraphicParent->FControls, this);
        if (FGraphicParent->FMouseControl == this)
            FGraphicParent->FMouseControl = nullptr;
        FGraphicParent = nullptr;
        FWindowParent = nullptr;
    } else if (Parent()) {
        Parent()->RemoveControl(this);
    }
    // This runs in both branches. For a graphic child, the field held the window without a list
    // entry; for a windowed control, RemoveControl has already taken it out.
    vcl::TControlInternals::SetParentField(this, nullptr);
    // FreeNow clears this flag and does the inherited free.
    FFreePending = true;
}

void TRdGraphicControl::BeforeDestruction() {
    // The depth is zeroed before the exception, so a later Free of this control takes the ordinary
    // path. The message reports the depth that was found.
    if (FWndProcInc > 0) {
        const int count = FWndProcInc;
        FWndProcInc = 0;
        throw rtl::EInvalidOperation(u"[" + rtl::IntToStr(count) + u"]Can't Destroy \"" + Name() +
                                     u"\" In Self.ProcessMsg!");
    }
    inherited::BeforeDestruction();
}

// This skips the handler check in Free and goes straight to the inherited free.
void TRdGraphicControl::FreeNow() {
    FFreePending = false;
    inherited::Free();
}

// --- graphic tree

TRdGraphicControl* TRdGraphicControl::GetControl(int index) const {
    // at() raises std::out_of_range on a bad index, including a negative one, which becomes a huge
    // unsigned value.
    return FControls.at(static_cast<std::size_t>(index));
}

TRdGraphicControl* TRdGraphicControl::TopGraphicControl() const noexcept {
    auto* top = const_cast<TRdGraphicControl*>(this);
    // This ends because SetGraphicParent refuses any loop in the graphic parent chain.
    while (top->FGraphicParent)
        top = top->FGraphicParent;
    return top;
}

vcl::TWinControl* TRdGraphicControl::WindowParent() const noexcept {
    // The top's parent field holds its real window; each descendant's field holds a copy without
    // list membership.
    return TopGraphicControl()->Parent();
}

vcl::TControl* TRdGraphicControl::Container() const noexcept {
    if (FGraphicParent)
        return FGraphicParent;
    return Parent();
}

void TRdGraphicControl::SetGraphicParent(TRdGraphicControl* value) {
    if (value == FGraphicParent)
        return;
    // A graphic descendant as parent would close a loop that every walk
    // upward follows for ever: refused like the control itself.
    for (TRdGraphicControl* up = value; up; up = up->FGraphicParent)
        if (up == this)
            throw rtl::EInvalidOperation(u"A control cannot have itself as its parent");
    // Leaving an old graphic parent: the old area is invalidated while still attached, the control
    // leaves the sibling list and any mouse-tracking reference, and the old parent realigns what
    // remains.
    if (FGraphicParent) {
        Invalidate();
        TRdGraphicControl* old = FGraphicParent;
        std::erase(old->FControls, this);
        if (old->FMouseControl == this)
            old->SetMouseControl(nullptr);
        FGraphicParent = value;
        old->Realign();
    } else if (value) {
        FWindowParent = Parent();
        if (Parent())
            inherited::SetParent(nullptr);
    }
    FGraphicParent = value;
    if (FGraphicParent) {
        // New children are appended, which makes them topmost in the order SetZOrder uses.
        FGraphicParent->FControls.push_back(this);
        AttachToWindowParent(FGraphicParent->WindowParent());
        const rtl::TComponentState state = ComponentState();
        // While loading or reading, the parent-property messages, the repaint and the alignment
        // are skipped.
        if (!state.Contains(rtl::csLoading) && !state.Contains(rtl::csReading)) {
            Perform(vcl::CM_PARENTCOLORCHANGED, 0, 0);
            Perform(vcl::CM_PARENTFONTCHANGED, 0, 0);
            Perform(vcl::CM_PARENTSHOWHINTCHANGED, 0, 0);
            Invalidate();
            if (!state.Contains(rtl::csLoading))
                FGraphicParent->AlignControl(this);
        }
        UpdateAnchorRules();
    } else if (FWindowParent) {
        vcl::TWinControl* window = FWindowParent;
        FWindowParent = nullptr;
        vcl::TControlInternals::SetParentField(this, nullptr);
        AttachToWindowParent(nullptr);
        inherited::SetParent(window);
    } else {
        AttachToWindowParent(nullptr);
    }
    // After any change of parent, the control starts out with the mouse not in its client area.
    FMouseInClient = false;
}

// The parent field of a graphic child and of all its graphic descendants is
// the window of the topmost ancestor, without joining that window's list.
void TRdGraphicControl::AttachToWindowParent(vcl::TWinControl* window) {
    // The control at the root of the recursion keeps its real parent field; only graphic children
    // get the copy.
    if (FGraphicParent)
        vcl::TControlInternals::SetParentField(this, window);
    for (TRdGraphicControl* child : FControls)
        child->AttachToWindowParent(window);
}

void TRdGraphicControl::SetParent(vcl::TWinControl* parent) {
    // Example: a graphic child whose top window is W gets SetParent(W). SetGraphicParent(nullptr)
    // restores W, and the equality check then returns without doing more.
    if (FGraphicParent) {
        SetGraphicParent(nullptr);
        FWindowParent = nullptr;
    }
    if (parent == Parent())
        return;
    inherited::SetParent(parent);
}

rtl::TComponent* TRdGraphicControl::GetParentComponent() const {
    // Streaming and the designer see the graphic parent as the parent component.
    if (FGraphicParent)
        return FGraphicParent;
    return inherited::GetParentComponent();
}

void TRdGraphicControl::SetParentComponent(rtl::TComponent* value) {
    // Any other component detaches the control from a graphic parent before it is used as an
    // ordinary parent.
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(value)) {
        SetGraphicParent(graphic);
        return;
    }
    SetGraphicParent(nullptr);
    inherited::SetParentComponent(value);
}

void TRdGraphicControl::GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) {
    // Only graphic children owned by root are listed; children with another owner are skipped.
    for (TRdGraphicControl* child : FControls)
        if (child->Owner() == root)
            proc(child);
}

void TRdGraphicControl::SetZOrder(bool topMost) {
    if (!FGraphicParent) {
        inherited::SetZOrder(topMost);
        return;
    }
    // topMost moves the control to the last index, and the bottom is index 0.
    SetZOrderPosition(topMost ? FGraphicParent->ControlCount() - 1 : 0);
}

void TRdGraphicControl::SetZOrderPosition(int index) {
    if (!FGraphicParent)
        return;
    auto& siblings = FGraphicParent->FControls;
    const auto at = std::find(siblings.begin(), siblings.end(), this);
    if (at == siblings.end())
        return;
    // Example: with 3 siblings and an index of 7, the clamp gives 2. After the erase there are 2
    // entries, so inserting at 2 appends the control.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    siblings.erase(at);
    siblings.insert(siblings.begin() + index, this);
    InvalidateControl(Visible(), true);
}

void TRdGraphicControl::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    // This drops the mouse child when that component reports its removal.
    if (operation == rtl::opRemove && component == FMouseControl)
        FMouseControl = nullptr;
}

// --- coordinates

void TRdGraphicControl::SetScrollPos(int x, int y) {
    // Setting the same offset again does nothing; any change repaints the control.
    if (x == FScrollX && y == FScrollY)
        return;
    FScrollX = x;
    FScrollY = y;
    Invalidate();
}

vcl::TPoint TRdGraphicControl::GetClientOrigin() const {
    if (!FGraphicParent)
        return inherited::GetClientOrigin();
    // Example: the parent's origin is (100, 50), Left is 10 and the parent's FScrollX is 4, which
    // gives an origin x of 106.
    vcl::TPoint origin = FGraphicParent->ClientOrigin();
    origin.x += Left() - FGraphicParent->FScrollX;
    origin.y += Top() - FGraphicParent->FScrollY;
    return origin;
}

vcl::TPoint TRdGraphicControl::ParentToClientOf(const vcl::TControl* control, const vcl::TPoint& point,
                                                const vcl::TControl* parent) {
    const vcl::TControl* upper = UpperOf(control);
    if (!upper)
        RaiseNoParentWindow(control);
    if (!parent)
        parent = upper;
    const vcl::TPoint own = ScrollOf(control);
    // The point comes into the control's own client space: its position is taken off and its
    // scroll offset is added.
    vcl::TPoint p{point.x - control->Left() + own.x, point.y - control->Top() + own.y};
    // The requested parent itself is excluded. Example: a control with Left 10 sits in a graphic
    // parent G with Left 20 and scroll 5, which sits in window W. For x 100 in W: 100 - 10 = 90,
    // then + 5 = 95, then - 20 = 75.
    for (const vcl::TControl* up = upper; up != parent; up = UpperOf(up)) {
        // Running past the top means parent is not an ancestor of the control.
        if (!up)
            RaiseNotAParent(control);
        const vcl::TPoint scroll = ScrollOf(up);
        p.x += scroll.x;
        p.y += scroll.y;
        // The topmost control in the chain has no upper level, so its position is not subtracted.
        if (UpperOf(up)) {
            p.x -= up->Left();
            p.y -= up->Top();
        }
    }
    return p;
}

vcl::TPoint TRdGraphicControl::ClientToParentOf(const vcl::TControl* control, const vcl::TPoint& point,
                                                const vcl::TControl* parent) {
    // The conversion is a pure translation, so the inverse subtracts the image of the origin. In
    // the example above, the origin maps to -25, so 75 goes back to 100.
    const vcl::TPoint zero = ParentToClientOf(control, {0, 0}, parent);
    return {point.x - zero.x, point.y - zero.y};
}

vcl::TPoint TRdGraphicControl::ParentToClient(const vcl::TPoint& point, const vcl::TControl* parent) const {
    return ParentToClientOf(this, point, parent);
}

vcl::TPoint TRdGraphicControl::ClientToParent(const vcl::TPoint& point, const vcl::TControl* parent) const {
    return ClientToParentOf(this, point, parent);
}

vcl::TPoint TRdGraphicControl::ClientToScreen(const vcl::TPoint& point, bool absClientPos) const {
    vcl::TPoint p = point;
    // With absClientPos, the point includes the scroll offset, which is taken off before the
    // ordinary conversion.
    if (absClientPos) {
        p.x -= FScrollX;
        p.y -= FScrollY;
    }
    return inherited::ClientToScreen(p);
}

vcl::TPoint TRdGraphicControl::ScreenToClient(const vcl::TPoint& point, bool absClientPos) const {
    vcl::TPoint p = point;
    // With absClientPos, the scroll offset is added, giving content coordinates that include
    // scrolling.
    if (absClientPos) {
        p.x += FScrollX;
        p.y += FScrollY;
    }
    return inherited::ScreenToClient(p);
}

// --- position properties

int TRdGraphicControl::Left_Invert() const {
    // This is measured against Container(), so a graphic child uses its graphic parent's edges and
    // not the window's.
    return LeftInvertIn(*this, Container());
}

void TRdGraphicControl::SetLeft_Invert(int value) {
    SetLeftInvertIn(*this, Container(), value);
}

int TRdGraphicControl::Top_Invert() const {
    return TopInvertIn(*this, Container());
}

void TRdGraphicControl::SetTop_Invert(int value) {
    SetTopInvertIn(*this, Container(), value);
}

// --- skin parts

void TRdGraphicControl::SetAllSkin(TRdSkinClass* value) {
    // The skin object is copied into and never replaced, so the OnChanged link and the font's
    // reference to it stay valid.
    if (!FAllSkin->Equals(value))
        FAllSkin->Assign(value);
}

void TRdGraphicControl::SetFont(vcl::TFont* value) {
    // The font and the padding are also copied into their owned objects.
    FFont->Assign(value);
}

void TRdGraphicControl::SetPadding(vcl::TPadding* value) {
    FPadding->Assign(value);
}

void TRdGraphicControl::PaddingChanged(rtl::TObject* /*sender*/) {
    Realign();
}

void TRdGraphicControl::SkinDrawChanged(rtl::TObject* /*sender*/) {
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    // The flag is only ever cleared here and never set back.
    if (!style.Contains(vcl::csOpaque))
        return;
    // A scale below 100, an alpha below 255 or any blur lets what is behind show through. For
    // example, an alpha of 200 clears csOpaque.
    const bool translucent =
        FAllSkin->DrawScale() < 100 || FAllSkin->DrawAlpha() < 255 || FAllSkin->Draw()->DrawBlur() > 0;
    if (translucent)
        style.Exclude(vcl::csOpaque);
}

void TRdGraphicControl::DoPosChanged() {
    if (OnPosChanged)
        OnPosChanged(this);
}

// --- alignment

void TRdGraphicControl::EnableAlign() {
    // The level never drops below 0. A realignment happens only when the last lock is released and
    // a request was deferred in the meantime.
    if (FAlignLevel > 0 && --FAlignLevel == 0 && ControlState().Contains(vcl::csAlignmentNeeded))
        Realign();
}

void TRdGraphicControl::AlignControl(vcl::TControl* control) {
    const rtl::TComponentState state = ComponentState();
    // Loading skips alignment, and Loaded realigns afterwards.
    if (state.Contains(rtl::csLoading) || state.Contains(rtl::csDestroying))
        return;
    vcl::TControlState& controlState = vcl::TControlInternals::ControlState(this);
    // While locked, the request is only recorded, and EnableAlign honours it later.
    if (AlignDisabled()) {
        controlState.Include(vcl::csAlignmentNeeded);
        return;
    }
    // The lock turns nested requests made during the pass into marks. Clearing the mark before
    // EnableAlign drops those marks, so no second pass runs.
    DisableAlign();
    try {
        vcl::TRect rect = ClientRect();
        AlignControls(control, rect);
    } catch (...) {
        // On failure, the lock is released without realigning, and the exception goes on.
        controlState.Exclude(vcl::csAlignmentNeeded);
        --FAlignLevel;
        throw;
    }
    controlState.Exclude(vcl::csAlignmentNeeded);
    EnableAlign();
}

void TRdGraphicControl::AlignControls(vcl::TControl* /*control*/, vcl::TRect& rect) {
    // Nothing is done unless some child is aligned or has anchors other than top-left.
    const bool anyAligned =
        std::any_of(FControls.begin(), FControls.end(), [](const TRdGraphicControl* child) {
            return child->Align() != vcl::alNone || child->Anchors() != vcl::AnchorsTopLeft;
        });
    if (!anyAligned)
        return;
    // The rect is narrowed by the padding and then moved by the control's own position.
    AdjustClientRect(rect);
    rect.left += Left();
    rect.right += Left();
    rect.top += Top();
    rect.bottom += Top();
}

void TRdGraphicControl::AdjustClientRect(vcl::TRect& rect) const {
    // Example: a client rect of (0, 0, 100, 50) with a padding of 5 on every side becomes (5, 5,
    // 95, 45).
    rect.left += FPadding->Left();
    rect.top += FPadding->Top();
    rect.right -= FPadding->Right();
    rect.bottom -= FPadding->Bottom();
}

void TRdGraphicControl::UpdateControlOriginalParentSize(vcl::TControl* control,
                                                        vcl::TPoint& originalParentSize) const {
    // While reading, the size streamed at design time is the base, except for a control that is in
    // design state. Otherwise the current size is used.
    if (ComponentState().Contains(rtl::csReading)) {
        if (control && control->ComponentState().Contains(rtl::csDesigning))
            return;
        originalParentSize = FDesignSize;
    } else {
        originalParentSize = {Width(), Height()};
    }
    // Example: a width of 200 with left and right padding of 10 and 6 gives 184.
    originalParentSize.x -= FPadding->Left() + FPadding->Right();
    originalParentSize.y -= FPadding->Top() + FPadding->Bottom();
}

void TRdGraphicControl::RequestAlign() {
    // A graphic child asks its graphic parent to align it, not the window; then the auto-align
    // helper updates.
    if (!FGraphicParent) {
        inherited::RequestAlign();
        return;
    }
    FGraphicParent->AlignControl(this);
    FAutoAlign->UpdateAlign(false);
}

namespace {

// One dimension's limits (0: none), tightened by a child's own limits plus
// the margins it keeps.
void FoldLimits(int& lo, int& hi, int childLo, int childHi, int margins) {
    // Example: lo is 0, childLo is 50 and margins are 6, which gives 56. With hi at 0, meaning
    // none, a childHi of 300 makes hi 306, and the smallest maximum wins.
    if (childLo > 0)
        lo = std::max(lo, childLo + margins);
    if (childHi > 0 && (hi == 0 || childHi + margins < hi))
        hi = childHi + margins;
}

// Positive limits moved by delta: into client terms and back.
void ShiftLimits(int& lo, int& hi, int delta) {
    // Zero means no limit and is left alone; a limit pushed to 0 or below becomes 0 and then also
    // reads as no limit.
    if (lo > 0)
        lo = std::max(lo + delta, 0);
    if (hi > 0)
        hi = std::max(hi + delta, 0);
}

} // namespace

// The children's own limits become the control's: in client terms (the
// padding taken out), a child that spans the width limits the width, one
// that spans the height limits the height, a client child both, each with
// the margins it aligns with.
void TRdGraphicControl::ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) {
    vcl::TRect client = ClientRect();
    AdjustClientRect(client);
    // Example: Width is 120 and the padded client width is 100, so nonClientW is 20. A maxWidth of
    // 300 becomes 280. A visible alLeft child with MinWidth 50 and no margins makes the client
    // minimum 50, which is shifted back to 70.
    if (!FControls.empty() && !win::IsRectEmpty(&client)) {
        const int nonClientW = Width() - (client.right - client.left);
        const int nonClientH = Height() - (client.bottom - client.top);
        ShiftLimits(minWidth, maxWidth, -nonClientW);
        ShiftLimits(minHeight, maxHeight, -nonClientH);
        for (const TRdGraphicControl* child : FControls) {
            // Hidden children do not limit the control.
            if (!child->Visible())
                continue;
            const vcl::TSizeConstraints* c = child->Constraints();
            const vcl::TMargins* m = child->Margins();
            const bool withMargins = child->AlignWithMargins();
            const int marginsW = withMargins ? m->Left() + m->Right() : 0;
            const int marginsH = withMargins ? m->Top() + m->Bottom() : 0;
            const vcl::TAlign align = child->Align();
            const bool spansWidth =
                align == vcl::alLeft || align == vcl::alRight || align == vcl::alClient ||
                (child->Anchors().Contains(vcl::akLeft) && child->Anchors().Contains(vcl::akRight));
            // Unlike the width, anchors never make a child span the height.
            const bool spansHeight = align == vcl::alTop || align == vcl::alBottom || align == vcl::alClient;
            if (spansWidth)
                FoldLimits(minWidth, maxWidth, c->MinWidth(), c->MaxWidth(), marginsW);
            if (spansHeight)
                FoldLimits(minHeight, maxHeight, c->MinHeight(), c->MaxHeight(), marginsH);
        }
        ShiftLimits(minWidth, maxWidth, nonClientW);
        ShiftLimits(minHeight, maxHeight, nonClientH);
    }
    inherited::ConstrainedResize(minWidth, minHeight, maxWidth, maxHeight);
}

void TRdGraphicControl::ChangeScale(int m, int d) {
    // Children are scaled first, while alignment is locked.
    DisableAlign();
    for (TRdGraphicControl* child : FControls)
        child->ChangeScale(m, d);
    // The design size scales only while reading.
    if (m != d && ComponentState().Contains(rtl::csReading)) {
        FDesignSize.x = vcl::MulDiv(FDesignSize.x, m, d);
        FDesignSize.y = vcl::MulDiv(FDesignSize.y, m, d);
    }
    inherited::ChangeScale(m, d);
    // Example: with m = 144 and d = 96, a padding side of 4 becomes 6.
    auto scale = [m, d](int side) { return side != 0 ? vcl::MulDiv(side, m, d) : 0; };
    FPadding->SetBounds(scale(FPadding->Left()), scale(FPadding->Top()), scale(FPadding->Right()),
                        scale(FPadding->Bottom()));
    // The lock is released without EnableAlign, so no realignment runs here even if one was
    // recorded.
    --FAlignLevel;
}

void TRdGraphicControl::Loaded() {
    // Skin values are loaded before the inherited step. Alignment skipped during loading is then
    // done once.
    FAllSkin->LoadSkinValue(true);
    inherited::Loaded();
    Realign();
}

void TRdGraphicControl::ReadState(rtl::TReader* reader) {
    // The graphic parent is attached before any property is read.
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(reader->Parent()))
        SetGraphicParent(graphic);
    DisableAlign();
    try {
        inherited::ReadState(reader);
    } catch (...) {
        // On failure, the lock is released without realigning, and the exception goes on.
        --FAlignLevel;
        throw;
    }
    EnableAlign();
}

void TRdGraphicControl::DefineProperties(rtl::TFiler* filer) {
    inherited::DefineProperties(filer);
    // The design size is only needed to rescale children that use anchors without alignment.
    const bool anchoredChild =
        std::any_of(FControls.begin(), FControls.end(), [](const TRdGraphicControl* c) {
            return c->Align() == vcl::alNone && c->Anchors() != vcl::AnchorsTopLeft;
        });
    auto* ancestor = rtl::ObjectCast<TRdGraphicControl>(filer->Ancestor());
    const bool differs =
        !ancestor || ancestor->FDesignSize.x != FDesignSize.x || ancestor->FDesignSize.y != FDesignSize.y;
    // Written as the client size at the time of writing.
    const vcl::TRect client = ClientRect();
    // The design size is written only when there is no ancestor or the ancestor's design size is
    // different, and some child is anchored without alignment.
    vcl::TControlInternals::DefineDesignSize(this, filer, FDesignSize, {client.right, client.bottom},
                                             differs && anchoredChild);
}

void TRdGraphicControl::SetBounds(int left, int top, int width, int height) {
    inherited::SetBounds(left, top, width, height);
}

} // namespace skin
