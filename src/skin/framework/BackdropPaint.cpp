// Backdrop painting (the parent and the lower siblings of a control, into a
// DC in the control's coordinates) and windowed-tree painting (a window with
// its non-client part and its windowed children, into a DC), which the
// pipeline and the layered form use instead of reading the screen.

#include "platform/vcl/Brush.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/CustomButton.h"
#include "platform/vcl/Messages.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Rect.h"
#include "platform/win/user/WindowPos.h"
#include "skin/framework/RdClassTests.h"
#include "skin/framework/WindowedPaint.h"
#include "skin/framework/WindowedPaint_p.h"
#include "skin/imaging/AlphaCanvas.h"

#include <algorithm>

namespace skin {

namespace {

using vcl::TControl;
using vcl::TRect;
using vcl::TWinControl;

bool Intersects(const TRect& a, const TRect& b) {
    TRect r{};
    return win::IntersectRect(&r, &a, &b) != 0;
}

bool Contains(const TRect& outer, const TRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Designing(const TControl* c) {
    return c->ComponentState().Contains(rtl::csDesigning);
}

// Visible, at design time shown at design time, not being made or hidden
// by the designer.
bool Paintable(TControl* c) {
    // A control still being created, or hidden by the designer, is never painted, whatever its
    // visibility; at design time csNoDesignVisible decides instead of Visible.
    const vcl::TControlState& state = vcl::TControlInternals::ControlState(c);
    if (state.Contains(vcl::csCreating) || state.Contains(vcl::csDesignerHide))
        return false;
    if (Designing(c))
        return !c->ControlStyle().Contains(vcl::csNoDesignVisible);
    return c->Visible();
}

TRect BoundsOf(const TControl* c) {
    return vcl::Rect(c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
}

// A sibling that hides what lies under it: opaque and not a translucent
// skinned window. A window without a window region is an ordinary
// rectangle and counts: the same pixels, less work.
bool Covers(TControl* c) {
    // Only a sibling passing this test lets Covered skip painting the siblings beneath it.
    return c->Visible() && c->ControlStyle().Contains(vcl::csOpaque) && !IsTranslucentWindow(c);
}

// The part of siblings[index] inside area lies within a sibling that comes
// after it and before end.
bool Covered(const TWinControl* parent, int index, int end, const TRect& area) {
    // Both rectangles are in the parent's client coordinates. Example: area (0,0,100,100), sibling
    // 2 at (10,10,50,50) and an opaque sibling 3 at (0,0,60,60). The part (10,10,50,50) lies
    // inside sibling 3, so sibling 2 counts as covered whenever end is above 3.
    const TRect bounds = BoundsOf(parent->Controls(index));
    TRect part{};
    if (!win::IntersectRect(&part, &area, &bounds))
        return false;
    for (int j = index + 1; j < end; ++j) {
        TControl* upper = parent->Controls(j);
        if (Covers(upper) && Contains(BoundsOf(upper), part))
            return true;
    }
    return false;
}

void PaintSibling(TWinControl* parent, TControl* sibling, win::HDC dc, const TRect& area, TControl* stop) {
    TStateFlag copy(sibling, vcl::csPaintCopy);
    TSavedDC saved(dc);
    // Moves the viewport to the sibling's top-left and shrinks the clip to its size, so the
    // sibling paints in its own coordinates; an empty clip means none of it shows in the DC.
    win::OffsetViewportOrgEx(dc, sibling->Left(), sibling->Top(), nullptr);
    if (win::IntersectClipRect(dc, 0, 0, sibling->Width(), sibling->Height()) == win::NULLREGION)
        return;
    // A windowed sibling is painted as a whole tree, with the backdrop's control as the stop; a
    // graphic sibling gets WM_PAINT with the DC in wParam.
    if (auto* window = rtl::ObjectCast<TWinControl>(sibling))
        RdPaintWindowedTree(window, dc, 0, 0, parent, &area, stop);
    else
        sibling->Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0);
}

// The offset between a window's client origin and its outer top-left (its border).
vcl::TPoint BorderOf(TControl* control) {
    // Gives (0,0) for non-windowed controls and for windows without a handle. Example: outer rect
    // at screen (100,100) and client origin at (102,103) give a border of (2,3).
    auto* window = rtl::ObjectCast<TWinControl>(control);
    if (!window || !window->HandleAllocated())
        return {0, 0};
    win::POINT client{0, 0};
    win::ClientToScreen(window->WindowHandle(), &client);
    win::RECT outer{};
    win::GetWindowRect(window->WindowHandle(), &outer);
    return {client.x - outer.left, client.y - outer.top};
}

void PaintParent(TWinControl* parent, win::HDC dc) {
    // A translucent skinned parent first gets its own backdrop, so this recurses up the parents
    // until one erases normally; other parents erase with WM_ERASEBKGND, the DC in both
    // parameters.
    if (IsTranslucentWindow(parent)) {
        RdPaintBackdrop(parent, dc, 0, 0);
    } else {
        const auto wdc = reinterpret_cast<win::WPARAM>(dc);
        parent->Perform(win::WM_ERASEBKGND, wdc, static_cast<win::LPARAM>(wdc));
    }
    vcl::TControlInternals::PaintWindow(parent, dc);
}

} // namespace

// Paints into dc what lies behind control. That is the parent's background and content, then the
// parent's children below control that meet the painted area, skipping the covered ones. Left,
// Top, the border and the offsets pick the parent point that lands on the DC origin.
void RdPaintBackdrop(TControl* control, win::HDC dc, int offsetX, int offsetY) {
    TWinControl* parent = control->Parent();
    if (!parent || !dc)
        return;
    TStateFlag parentCopy(parent, vcl::csPaintCopy);
    const int w = control->Width();
    const int h = control->Height();
    win::RECT clip{};
    // A missing or empty clip box falls back to the control's whole size.
    if (win::GetClipBox(dc, &clip) == win::NULLREGION || win::IsRectEmpty(&clip))
        clip = vcl::Rect(0, 0, w, h);
    // Left and Top give the control's outer corner; adding the border moves the origin to its
    // client corner in the parent.
    const vcl::TPoint border = BorderOf(control);
    offsetX += border.x;
    offsetY += border.y;
    const int originX = control->Left() + offsetX;
    const int originY = control->Top() + offsetY;
    // area is the clip box moved into the parent's client coordinates, its size capped by the
    // control's size less the offset. Example: Left 10, Top 20, no border or offset, a 100x50
    // control and clip (0,0,100,50) give origin (10,20) and area (10,20,110,70).
    const TRect area = vcl::Rect(originX + clip.left, originY + clip.top,
                                 originX + clip.left + std::min(w - offsetX, clip.right - clip.left),
                                 originY + clip.top + std::min(h - offsetY, clip.bottom - clip.top));
    TSavedDC saved(dc);
    // With the viewport moved by the negative origin, parent point (10,20) of that example lands
    // on DC point (0,0), so the parent and its children paint in the parent's coordinates.
    win::OffsetViewportOrgEx(dc, -originX, -originY, nullptr);
    {
        TSavedDC parentSaved(dc);
        PaintParent(parent, dc);
    }
    const int count = parent->ControlCount();
    int self = 0;
    // Controls before self lie under the control. When control is not among the parent's controls,
    // self ends at count and every sibling is treated as lower.
    while (self < count && parent->Controls(self) != control)
        ++self;
    for (int i = 0; i < self; ++i) {
        TControl* sibling = parent->Controls(i);
        // Skips the control's owner if it is a sibling, and siblings that are not paintable or do
        // not meet area.
        if (sibling == control->Owner() || !Paintable(sibling) || !Intersects(BoundsOf(sibling), area))
            continue;
        // Siblings that the button class test matches are left out of the backdrop.
        if (IsClassOrNamed(sibling, vcl::TCustomButton::StaticClass()))
            continue;
        auto* window = rtl::ObjectCast<TWinControl>(sibling);
        // A windowed sibling without a handle has nothing to paint. A sibling hidden by a higher
        // opaque one below the control would be painted over anyway.
        if ((window && !window->HandleAllocated()) || Covered(parent, i, self, area))
            continue;
        PaintSibling(parent, sibling, dc, area, control);
    }
}

// Paints a windowed control's frame, background and client content into dc, its outer top-left at
// (x, y), then recurses into its paintable windowed children. With aParent and area, children
// outside area (in aParent's client coordinates) are skipped. stopControl limits which later
// children count as covering.
void RdPaintWindowedTree(TWinControl* control, win::HDC dc, int x, int y, TWinControl* aParent,
                         const TRect* area, TControl* stopControl) {
    if (!control->HandleAllocated())
        return;
    const win::HWND wnd = control->WindowHandle();
    win::RECT outer{};
    win::GetWindowRect(wnd, &outer);
    const int w = outer.right - outer.left;
    const int h = outer.bottom - outer.top;
    win::POINT clientOrigin{0, 0};
    win::ClientToScreen(wnd, &clientOrigin);
    // nx and ny are the negative border. Example: outer at screen (100,100) and client origin
    // (102,102) give nx = ny = -2, so the client rect sits at (2,2) in window coordinates.
    const int nx = outer.left - clientOrigin.x;
    const int ny = outer.top - clientOrigin.y;
    win::RECT client{};
    win::GetClientRect(wnd, &client);
    const int cw = client.right;
    const int ch = client.bottom;
    TRect region{};
    // The region box is in window coordinates; a window without a region uses its whole outer
    // rectangle.
    const int regionType = win::GetWindowRgnBox(wnd, &region);
    if (regionType != win::SIMPLEREGION && regionType != win::COMPLEXREGION)
        region = vcl::Rect(0, 0, w, h);
    if (RectIsEmpty(region))
        return;
    TStateFlag copy(control, vcl::csPaintCopy);
    TSavedDC saved(dc);
    win::OffsetViewportOrgEx(dc, x, y, nullptr);
    if (win::IntersectClipRect(dc, region.left, region.top, region.right, region.bottom) == win::NULLREGION)
        return;
    // Only a window with a border, or with a client smaller than itself, has a non-client part to
    // draw.
    if (nx != 0 || ny != 0 || cw != w || ch != h) {
        {
            TSavedDC nonClient(dc);
            // Excluding the client rectangle leaves only the frame for the fill and WM_PRINT; when
            // nothing is left, both are skipped.
            if (win::ExcludeClipRect(dc, -nx, -ny, -nx + cw, -ny + ch) != win::NULLREGION) {
                const vcl::TColor color = control->Color();
                // The frame is prefilled with the control's colour only when that colour's alpha
                // is 255.
                if (ColorAlpha(color) == 255) {
                    const TRect whole = vcl::Rect(0, 0, w, h);
                    const win::HBRUSH brush = win::CreateSolidBrush(vcl::ColorToColorRef(color));
                    win::FillRect(dc, &whole, brush);
                    win::DeleteObject(brush);
                }
                control->Perform(win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc), win::PRF_NONCLIENT);
            }
        }
        // Moves the origin to the client corner (by 2,2 in the example) and clips to the client
        // size for the erase, the paint and the children.
        win::OffsetViewportOrgEx(dc, -nx, -ny, nullptr);
        if (win::IntersectClipRect(dc, 0, 0, cw, ch) == win::NULLREGION)
            return;
    }
    const auto wdc = reinterpret_cast<win::WPARAM>(dc);
    control->Perform(win::WM_ERASEBKGND, wdc, static_cast<win::LPARAM>(wdc));
    control->Perform(win::WM_PAINT, wdc, 0);
    const int count = control->ControlCount();
    // end becomes the index of the last child equal to stopControl, or count when there is none.
    int end = count;
    for (int i = 0; i < count; ++i)
        if (control->Controls(i) == stopControl)
            end = i;
    for (int i = 0; i < count; ++i) {
        auto* child = rtl::ObjectCast<TWinControl>(control->Controls(i));
        if (!child || !Paintable(child))
            continue;
        // Without a parent to measure against, the area is in C's own coordinates.
        const bool mapped = aParent && control != aParent;
        TRect part = BoundsOf(child);
        if (mapped) {
            const vcl::TPoint topLeft = control->ClientToParent({part.left, part.top}, aParent);
            part = vcl::Rect(topLeft.x, topLeft.y, topLeft.x + child->Width(), topLeft.y + child->Height());
        }
        // Clips part to area in place; a child wholly outside area is skipped.
        if (area && !win::IntersectRect(&part, &part, area))
            continue;
        if (RectIsEmpty(part))
            continue;
        // The clipped part goes back into this control's client coordinates, where Covered
        // compares it with the children's bounds.
        if (mapped) {
            const vcl::TPoint topLeft = control->ParentToClient({part.left, part.top}, aParent);
            part = vcl::Rect(topLeft.x, topLeft.y, topLeft.x + (part.right - part.left),
                             topLeft.y + (part.bottom - part.top));
        }
        // Children before stopControl are checked for cover only against children up to it;
        // children at or after it, against all later children.
        if (Covered(control, i, end > i ? end : count, part))
            continue;
        // The viewport already sits at this control's client origin, so the child's Left and Top
        // place its outer corner.
        RdPaintWindowedTree(child, dc, child->Left(), child->Top(), aParent, area, stopControl);
    }
}

} // namespace skin
