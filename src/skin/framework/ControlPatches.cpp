// The base-control replacements for coordinates (through zoomed skinned
// containers and graphic parents), bounds in window coordinates, SetBounds
// with the moved notification, anchors and alignment that know graphic
// parents, the edge limits of TRdSizeConstraints, and the scrolling
// container's client rectangle.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/ScrollingWinControl.h"
#include "platform/win/user/Rect.h"
#include "platform/win/user/UserConstants.h"
#include "skin/framework/ControlPatches_p.h"
#include "skin/framework/RdAutoAlign.h"
#include "skin/framework/RdClassTests.h"
#include "skin/framework/RdGraphicControl.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/framework/SkinClass.h"

namespace skin {

// Reaches the graphic control's protected steps for the replacements.
struct TRdGraphicControlAccess {
    // Lets the patch functions call two protected members of TRdGraphicControl.
    static void DoPosChanged(TRdGraphicControl* c) { c->DoPosChanged(); }
    static void UpdateControlOriginalParentSize(const TRdGraphicControl* c, vcl::TControl* child,
                                                vcl::TPoint& size) {
        c->UpdateControlOriginalParentSize(child, size);
    }
};

namespace patches {

namespace {

using vcl::TControlInternals;

// The zoom of a control's skin class, 100 without one.
int ScaleOf(const vcl::TControl* control) {
    const TRdSkinClass* skin = SkinClassOf(const_cast<vcl::TControl*>(control));
    return skin ? skin->DrawScale() : 100;
}

// Applies (or, inverse, undoes) the zooms between a control's client space
// and its window: its graphic ancestors' from the graphic parent upward,
// its own, then its window parent's when that is a zoomed container.
vcl::TPoint Zoom(const vcl::TControl* self, vcl::TPoint q, bool inverse) {
    // Each zoom is a MulDiv by scale/100, or its inverse; a scale of 100 changes nothing. Example:
    // scale 150 maps (10,20) to (15,30), and the inverse maps (15,30) back to (10,20), with MulDiv
    // rounding for odd values.
    auto apply = [&q, inverse](int scale) {
        if (scale == 100)
            return;
        q.x = inverse ? vcl::MulDiv(q.x, 100, scale) : vcl::MulDiv(q.x, scale, 100);
        q.y = inverse ? vcl::MulDiv(q.y, 100, scale) : vcl::MulDiv(q.y, scale, 100);
    };
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(self))
        for (const TRdGraphicControl* up = graphic->GraphicParent(); up; up = up->GraphicParent())
            apply(up->AllSkin()->DrawScale());
    if (IsRdScaledContainer(self) || IsRdGraphicControl(self))
        apply(ScaleOf(self));
    // A non-windowed control inside a scaled container also takes that container's zoom.
    if (!rtl::ObjectCast<vcl::TWinControl>(self) && IsRdScaledContainer(self->Parent()))
        apply(ScaleOf(self->Parent()));
    return q;
}

} // namespace

// Throws EInvalidOperation when the control has no parent. A zoomed container parent scales Left
// and Top. Example: parent origin (100,100), Left 20 and scale 200 give x = 140.
vcl::TPoint GetClientOrigin(const vcl::TControl* self) {
    const vcl::TWinControl* parent = self->Parent();
    if (!parent)
        throw rtl::EInvalidOperation(rtl::Format(u"Control '%s' has no parent window", {self->Name()}));
    vcl::TPoint origin = parent->ClientOrigin();
    int left = self->Left();
    int top = self->Top();
    if (IsRdScaledContainer(parent)) {
        if (const int scale = ScaleOf(parent); scale != 100) {
            left = vcl::MulDiv(left, scale, 100);
            top = vcl::MulDiv(top, scale, 100);
        }
    }
    return {origin.x + left, origin.y + top};
}

// The zoom is applied before the origin is added; ScreenToClient undoes the same steps in reverse,
// so the two round-trip up to MulDiv rounding.
vcl::TPoint ClientToScreen(const vcl::TControl* self, const vcl::TPoint& point) {
    const vcl::TPoint q = Zoom(self, point, false);
    const vcl::TPoint origin = self->ClientOrigin();
    return {origin.x + q.x, origin.y + q.y};
}

vcl::TPoint ScreenToClient(const vcl::TControl* self, const vcl::TPoint& point) {
    const vcl::TPoint origin = self->ClientOrigin();
    return Zoom(self, {point.x - origin.x, point.y - origin.y}, true);
}

// A TRdSizeConstraints may lower maxWidth and maxHeight by its edge limits before
// OnConstrainedResize sees them.
void ConstrainedResize(vcl::TControl* self, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) {
    if (auto* constraints = rtl::ObjectCast<TRdSizeConstraints>(self->Constraints()))
        constraints->ApplyEdgeLimits(*self, maxWidth, maxHeight);
    if (self->OnConstrainedResize)
        self->OnConstrainedResize(self, minWidth, minHeight, maxWidth, maxHeight);
}

vcl::TPoint ParentToClient(const vcl::TControl* self, const vcl::TPoint& point, vcl::TWinControl* parent) {
    return TRdGraphicControl::ParentToClientOf(self, point, parent);
}

vcl::TPoint ClientToParent(const vcl::TControl* self, const vcl::TPoint& point, vcl::TWinControl* parent) {
    return TRdGraphicControl::ClientToParentOf(self, point, parent);
}

// Returns unchanged when CheckNewSize rejects the size or nothing differs. The old area is
// invalidated before the fields change, the new one after. While loading, the work ends after
// RequestAlign. A size change goes through Resize, which sends the moved notification; a pure move
// calls DoPosChanged on graphic controls and then MovedNotification.
void SetBounds(vcl::TControl* self, int left, int top, int width, int height) {
    if (!TControlInternals::CheckNewSize(self, width, height))
        return;
    const bool sized = width != self->Width() || height != self->Height();
    if (!sized && left == self->Left() && top == self->Top())
        return;
    TControlInternals::InvalidateControl(self, self->Visible(), false);
    TControlInternals::SetBoundsFields(self, left, top, width, height);
    UpdateAnchorRules(self);
    TControlInternals::UpdateExplicitBounds(self);
    self->Invalidate();
    self->Perform(win::WM_WINDOWPOSCHANGED, 0, 0);
    TControlInternals::RequestAlign(self);
    if (self->ComponentState().Contains(rtl::csLoading))
        return;
    if (sized) {
        TControlInternals::Resize(self);
        return;
    }
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(self))
        TRdGraphicControlAccess::DoPosChanged(graphic);
    MovedNotification(self);
}

// Skipped during an anchor move or loading. Each axis stores the size when anchored at both ends,
// the position when anchored only at the far end, and otherwise the centre. Example: Left 10,
// Width 31 and no horizontal anchor give rules.x = 25.
void UpdateAnchorRules(vcl::TControl* self) {
    if (TControlInternals::AnchorMove(self) || self->ComponentState().Contains(rtl::csLoading))
        return;
    const vcl::TAnchors anchors = self->Anchors();
    if (anchors == vcl::AnchorsTopLeft) {
        TControlInternals::OriginalParentSize(self) = {0, 0};
        return;
    }
    vcl::TPoint& rules = TControlInternals::AnchorRules(self);
    if (anchors.Contains(vcl::akRight))
        rules.x = anchors.Contains(vcl::akLeft) ? self->Width() : self->Left();
    else
        rules.x = self->Left() + self->Width() / 2;
    if (anchors.Contains(vcl::akBottom))
        rules.y = anchors.Contains(vcl::akTop) ? self->Height() : self->Top();
    else
        rules.y = self->Top() + self->Height() / 2;
    vcl::TPoint& size = TControlInternals::OriginalParentSize(self);
    auto* graphic = rtl::ObjectCast<TRdGraphicControl>(self);
    // A graphic child with a graphic parent records that parent's size; other controls record
    // their window parent's.
    if (graphic && graphic->GraphicParent())
        TRdGraphicControlAccess::UpdateControlOriginalParentSize(graphic->GraphicParent(), self, size);
    else if (self->Parent())
        TControlInternals::UpdateControlOriginalParentSize(self->Parent(), self, size);
}

// A control without a graphic parent uses its own Left and Top. A nested graphic control maps its
// scroll offset through ClientToParent, which gives its top-left in the window parent.
vcl::TRect GetBoundsRect(const vcl::TControl* self) {
    auto* graphic = rtl::ObjectCast<TRdGraphicControl>(self);
    if (!graphic || !graphic->GraphicParent())
        return vcl::Bounds(self->Left(), self->Top(), self->Width(), self->Height());
    const vcl::TPoint corner =
        graphic->ClientToParent({graphic->ScrollX(), graphic->ScrollY()}, graphic->WindowParent());
    return vcl::Bounds(corner.x, corner.y, self->Width(), self->Height());
}

// The inverse of GetBoundsRect: rect is in window-parent coordinates and is moved into the graphic
// parent's client space by subtracting that parent's mapped client corner and adding its scroll
// offset.
void SetBoundsRect(vcl::TControl* self, const vcl::TRect& rect) {
    auto* graphic = rtl::ObjectCast<TRdGraphicControl>(self);
    if (!graphic || !graphic->GraphicParent()) {
        self->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        return;
    }
    const TRdGraphicControl* parent = graphic->GraphicParent();
    const vcl::TPoint origin =
        parent->ClientToParent({parent->ScrollX(), parent->ScrollY()}, graphic->WindowParent());
    self->SetBounds(rect.left + parent->ScrollX() - origin.x, rect.top + parent->ScrollY() - origin.y,
                    rect.right - rect.left, rect.bottom - rect.top);
}

// Aligns self in its parent. For a windowed control it also aligns its children and sends the
// moved notification, and finally it updates any TRdAutoAlign found for self.
void RequestAlign(vcl::TControl* self) {
    if (vcl::TWinControl* parent = self->Parent())
        TControlInternals::AlignControl(parent, self);
    if (auto* windowed = rtl::ObjectCast<vcl::TWinControl>(self)) {
        const rtl::TComponentState state = windowed->ComponentState();
        if (!windowed->HandleAllocated() && !state.Contains(rtl::csDestroying) &&
            !windowed->AlignDisabled() && !state.Contains(rtl::csLoading) &&
            !state.Contains(rtl::csReading)) {
            // Aligned at once: the class library would wait for the window.
            const auto* panel = rtl::ObjectCast<vcl::TCustomPanel>(windowed);
            // Without a handle there is no real client rect, so it is taken from the size less
            // twice a panel's border width.
            const int border = panel ? 2 * panel->BorderWidth() : 0;
            vcl::TRect rect = vcl::Rect(0, 0, windowed->Width() - border, windowed->Height() - border);
            // Alignment is disabled around the call and csAlignmentNeeded is cleared afterwards,
            // so no pending request remains.
            windowed->DisableAlign();
            TControlInternals::AlignControls(windowed, nullptr, rect);
            TControlInternals::ControlState(windowed).Exclude(vcl::csAlignmentNeeded);
            windowed->EnableAlign();
        }
        // FIXME: the translucent skinned windows that show a windowed
        // control are invalidated here once their invalidation exists.
        MovedNotification(windowed);
    }
    if (TRdAutoAlign* autoAlign = TRdAutoAlign::Find(self))
        autoAlign->UpdateAlign(false);
}

// The rect starts at the negative scroll positions, and each side's length is the larger of the
// scroll range and the client extent. Example: horizontal position 30, range 500 and client width
// 200 give left -30 and width 500.
void ScrollingAdjustClientRect(const vcl::TScrollingWinControl* self, vcl::TRect& rect) {
    vcl::TRect client;
    if (self->HandleAllocated()) {
        client = self->ClientRect();
    } else {
        const auto* panel = rtl::ObjectCast<vcl::TCustomPanel>(self);
        const int border = panel ? 2 * panel->BorderWidth() : 0;
        client = vcl::Rect(0, 0, self->Width() - border, self->Height() - border);
    }
    rect =
        vcl::Bounds(-self->HorzScrollBar()->Position(), -self->VertScrollBar()->Position(),
                    std::max(self->HorzScrollBar()->Range(), static_cast<int>(client.right - client.left)),
                    std::max(self->VertScrollBar()->Range(), static_cast<int>(client.bottom - client.top)));
    TControlInternals::WinControlAdjustClientRect(self, rect);
}

// Sends the moved notification before OnResize, so listeners already see the new bounds.
void Resize(vcl::TControl* self) {
    MovedNotification(self);
    if (self->OnResize)
        self->OnResize(self);
}

} // namespace patches
} // namespace skin
