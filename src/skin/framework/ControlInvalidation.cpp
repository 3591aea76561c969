// Control invalidation and the window-position handler: the replacements
// that keep the caches of translucent graphic controls and skinned windows
// right when a control repaints, moves, resizes, shows or hides.

#include "platform/vcl/ControlInternals.h"
#include "platform/win/user/Rect.h"
#include "platform/win/user/UserConstants.h"
#include "skin/framework/ControlPatches_p.h"
#include "skin/framework/RdClassTests.h"
#include "skin/framework/RdGraphicControl.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/framework/SkinInvalidation.h"

#include <utility>
#include <vector>

namespace skin::patches {

namespace {

using vcl::TControl;
using vcl::TRect;
using vcl::TWinControl;

// Passed as RdInvalidateRect's erase argument when erasing is wanted; 0 is passed otherwise.
constexpr win::BOOL EraseTrue = -1;

bool Designing(const TControl* c) {
    return c->ComponentState().Contains(rtl::csDesigning);
}

bool Meets(const TRect& a, const TRect& b) {
    TRect r{};
    return win::IntersectRect(&r, &a, &b) != 0;
}

// A graphic control counts as translucent when its skin draws the parent's background or it is not
// csOpaque.
bool TranslucentGraphic(const TRdGraphicControl* g) {
    return g->AllSkin()->DrawParentBg() || !g->ControlStyle().Contains(vcl::csOpaque);
}

void InvalidateBounds(TWinControl* window, const TRect& bounds) {
    if (window && window->HandleAllocated())
        RdInvalidateRect(window->WindowHandle(), &bounds, EraseTrue);
}

// Recursively walks g's visible graphic children and resets the background buffer tick of each
// translucent one that meets r. Blurred ones are also invalidated in their window parent. An
// invisible g stops the walk.
void GraphicDescendants(TRdGraphicControl* g, const TRect& r) {
    if (!g->Visible())
        return;
    for (int k = 0; k < g->ControlCount(); ++k) {
        TRdGraphicControl* child = g->GetControl(k);
        if (!child->Visible() || !TranslucentGraphic(child) || !Meets(r, child->BoundsRect()))
            continue;
        if (child->AllSkin()->DrawBkgBlur() > 0)
            InvalidateBounds(child->WindowParent(), child->BoundsRect());
        child->AllSkin()->SetDrawBufferBkgTk(0);
        GraphicDescendants(child, r);
    }
}

// Recurses first into the graphic parent, so every level up to the window gets the same treatment.
// Siblings below x are reset whatever their opacity; those at or above x, x included, only when
// translucent. Example: with children A, x, B, A is reset if it meets r, while x and B are reset
// only if translucent.
void GraphicSiblings(TControl* x, const TRect& r) {
    // Each graphic entry of the list, and whether it lies at or above x.
    std::vector<std::pair<TRdGraphicControl*, bool>> list;
    auto* graphic = rtl::ObjectCast<TRdGraphicControl>(x);
    TRdGraphicControl* graphicParent = graphic ? graphic->GraphicParent() : nullptr;
    TWinControl* window = graphic ? graphic->WindowParent() : x->Parent();
    bool reached = false;
    if (graphicParent) {
        GraphicSiblings(graphicParent, r);
        if (!graphicParent->Visible())
            return;
        for (int k = 0; k < graphicParent->ControlCount(); ++k) {
            TRdGraphicControl* e = graphicParent->GetControl(k);
            reached = reached || e == x;
            list.emplace_back(e, reached);
        }
    } else {
        if (!window || !window->Showing())
            return;
        // Non-windowed controls come first; a windowed x lies above them all.
        for (int k = 0; k < window->ControlCount(); ++k) {
            TControl* c = window->Controls(k);
            if (rtl::ObjectCast<TWinControl>(c))
                break;
            reached = reached || c == x;
            if (auto* e = rtl::ObjectCast<TRdGraphicControl>(c))
                list.emplace_back(e, reached);
        }
    }
    for (const auto& [e, atOrAbove] : list) {
        if (!e->Visible() || (atOrAbove && !TranslucentGraphic(e)) || !Meets(e->BoundsRect(), r))
            continue;
        if (e->AllSkin()->DrawBkgBlur() > 0)
            InvalidateBounds(window, e->BoundsRect());
        e->AllSkin()->SetDrawBufferBkgTk(0);
        GraphicDescendants(e, r);
    }
}

// A visible, opaque non-windowed control below the marker contains r.
bool BackgroundCovered(TWinControl* window, const TControl* marker, const TRect& r) {
    for (int k = 0; k < window->ControlCount(); ++k) {
        TControl* c = window->Controls(k);
        if (c == marker || rtl::ObjectCast<TWinControl>(c))
            return false;
        const TRect b = c->BoundsRect();
        if (c->Visible() && c->ControlStyle().Contains(vcl::csOpaque) && r.left >= b.left && r.top >= b.top &&
            r.right <= b.right && r.bottom <= b.bottom)
            return true;
    }
    return false;
}

// Example: a blur of 3 widens (10,10,20,20) to (5,5,25,25), two pixels beyond the blur on each
// side.
void WidenByBlur(TRect& r, const TControl* c) {
    if (const TRdSkinClass* skin = SkinClassOf(const_cast<TControl*>(c)))
        if (const int blur = skin->Draw()->DrawBlur(); blur > 0)
            r = {r.left - blur - 2, r.top - blur - 2, r.right + blur + 2, r.bottom + blur + 2};
}

} // namespace

// Invalidates self's area in its window after resetting the cached buffers of self, its graphic
// descendants and its graphic siblings. Returns at once when the control is not shown or its
// window has no handle. At design time, a control without csNoDesignVisible counts as shown.
void InvalidateControl(TControl* self, bool isVisible, bool isOpaque) {
    const bool shown =
        isVisible || (Designing(self) && !self->ControlStyle().Contains(vcl::csNoDesignVisible));
    auto* graphic = rtl::ObjectCast<TRdGraphicControl>(self);
    TWinControl* window = graphic ? graphic->WindowParent() : self->Parent();
    if (!shown || !window || !window->HandleAllocated())
        return;
    TRect r = self->BoundsRect();
    const TControl* marker = self;
    if (graphic) {
        TRdSkinClass* skin = graphic->AllSkin();
        skin->SetDrawBufferTk(0);
        skin->DrawBufferRect() = vcl::Rect(0, 0, self->Width(), self->Height());
        GraphicDescendants(graphic, r);
        GraphicSiblings(self, r);
        // r is clipped to each graphic ancestor's bounds; if it falls outside any of them, nothing
        // is invalidated.
        for (TRdGraphicControl* up = graphic->GraphicParent(); up; up = up->GraphicParent()) {
            const TRect bounds = up->BoundsRect();
            if (!win::IntersectRect(&r, &r, &bounds))
                return;
        }
        // The top graphic control becomes the marker, so BackgroundCovered looks only at controls
        // below it.
        marker = graphic->TopGraphicControl();
    } else {
        GraphicSiblings(self, r);
    }
    WidenByBlur(r, self);
    if (graphic)
        for (TRdGraphicControl* up = graphic->GraphicParent(); up; up = up->GraphicParent())
            WidenByBlur(r, up);
    // The background is erased unless self, the window or a covering opaque control already hides
    // it.
    const bool erase =
        !(isOpaque || window->ControlStyle().Contains(vcl::csOpaque) || BackgroundCovered(window, marker, r));
    RdInvalidateRect(window->Handle(), &r, erase ? EraseTrue : 0);
}

// A size that CheckNewSize rejects is dropped from the move by adding SWP_NOSIZE. For windows that
// are neither skinned nor layer forms, a move, resize or z-order change invalidates for later
// siblings, and also for descendants when the window grows. A pure show or hide invalidates for
// dependents instead. None of this runs while reading or destroying, and the original handler
// always runs last.
void WMWindowPosChanging(TWinControl* self, rtl::TMessage& message) {
    auto* pos = reinterpret_cast<win::WINDOWPOS*>(message.LParam);
    const rtl::TComponentState state = self->ComponentState();
    if (pos && !state.Contains(rtl::csReading) && !state.Contains(rtl::csDestroying)) {
        if (!(pos->flags & win::SWP_NOSIZE) && !vcl::TControlInternals::CheckNewSize(self, pos->cx, pos->cy))
            pos->flags |= win::SWP_NOSIZE;
        constexpr win::UINT still = win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER;
        const bool hasParent = self->Parent() || self->ParentWindow();
        const bool skinnedWindow = IsRdSkinnedWindow(self);
        if ((pos->flags & still) != still && !skinnedWindow && !IsRdLayerForm(self)) {
            if (hasParent && self->HandleAllocated()) {
                RdInvalidateRect(self->WindowHandle(), nullptr, RdEraseLaterSiblings);
                if (!(pos->flags & win::SWP_NOSIZE) && (pos->cx > self->Width() || pos->cy > self->Height()))
                    RdInvalidateRect(self->WindowHandle(), nullptr, RdEraseDescendants);
            }
        } else if ((pos->flags & (win::SWP_SHOWWINDOW | win::SWP_HIDEWINDOW)) && hasParent &&
                   !skinnedWindow && self->HandleAllocated()) {
            RdInvalidateRect(self->WindowHandle(), nullptr, RdEraseDependents);
        }
    }
    TWinControl::OriginalWMWindowPosChanging(self, message);
}

} // namespace skin::patches
