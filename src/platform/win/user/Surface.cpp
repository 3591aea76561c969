/*
 * Gives each top-level window a pixel buffer and hands out device contexts that draw into it.
 * VisibleRegionLocked works out, in surface coordinates, which part of the buffer a window may
 * touch. CreateWindowDcLocked clips a new DC to that region and records it in Wm().Dcs with the
 * buffer and the rectangles to show. ReleaseWindowDcLocked deletes the DC and presents those
 * rectangles, but only if the buffer has not been replaced meanwhile. PresentLocked passes dirty
 * rectangles to the display backend. The screen DC draws into a single pixel that is never shown.
 */
#include "platform/win/gdi/GdiExports.h"
#include "platform/win/gdi/SurfaceDc.h"
#include "platform/win/user/Paint_p.h"
#include "platform/win/user/Surface_p.h"

#include <algorithm>

namespace win {

namespace {

// If Offset fails, the result is an empty region rather than one that was partly moved.
TRegion Shifted(TRegion r, LONG dx, LONG dy) {
    if (!r.Offset(dx, dy))
        return TRegion();
    return r;
}

// The area a window covers, in the coordinates of its top-level surface.
TRegion ShapeInSurfaceLocked(const TWnd& w, POINT surfaceOrigin) {
    // The window region is stored relative to the window's own top-left corner, so it is shifted
    // by r.left and r.top before it is intersected with the rectangle.
    const RECT r = RectOffset(Wm().ScreenWindowRect(w), -surfaceOrigin.x, -surfaceOrigin.y);
    TRegion shape(r);
    if (w.HasWindowRgn)
        shape = TRegion::Combine(shape, Shifted(w.WindowRgn, r.left, r.top), RGN_AND);
    return shape;
}

// Removes the shapes of visible siblings that come before w in the parent's Children list, which
// stops at w itself. If the parent cannot be found, the region is returned unchanged.
TRegion SubtractSiblingsAboveLocked(TRegion visible, const TWnd& w, POINT origin) {
    TWnd* parent = Wm().Find(w.Parent);
    if (!parent)
        return visible;
    for (HWND sibling : parent->Children) {
        if (sibling == w.Handle)
            break;
        if (TWnd* s = Wm().FindLive(sibling); s && (s->Style & WS_VISIBLE))
            visible = TRegion::Combine(visible, ShapeInSurfaceLocked(*s, origin), RGN_DIFF);
    }
    return visible;
}

// Returns an empty region for a window that is hidden, minimised, or under the update lock (the
// lock holder or any of its descendants), unless DCX_LOCKWINDOWUPDATE is passed.
TRegion VisibleRegionLocked(TWnd& w, TWnd& top, DWORD flags, const RECT& area) {
    TWindowManager& wm = Wm();
    const RECT topRect = wm.ScreenWindowRect(top);
    const POINT origin{topRect.left, topRect.top};
    if (!wm.IsVisibleOnScreen(w) || (w.Style & WS_MINIMIZE))
        return TRegion();
    const HWND locked = wm.LockedWindow;
    if (locked && !(flags & DCX_LOCKWINDOWUPDATE) &&
        (w.Handle == locked || wm.IsDescendant(locked, w.Handle)))
        return TRegion();
    // Moves the area into surface coordinates, then narrows it to each ancestor's client area
    // below the desktop and to the buffer. For example, with top at screen (100,50), the area
    // (110,80,300,200) becomes (10,30,200,150).
    RECT vis = RectOffset(area, -origin.x, -origin.y);
    for (TWnd* p = wm.Find(w.Parent); p && p->Handle != wm.Desktop(); p = wm.Find(p->Parent))
        vis = RectIntersection(vis, RectOffset(wm.ScreenClientRect(*p), -origin.x, -origin.y));
    vis = RectIntersection(vis, {0, 0, top.Pixels->Width, top.Pixels->Height});
    TRegion visible(RectNormalized(vis));
    // Intersects the window regions of w and every ancestor up to and including top. The loop ends
    // after it visits top.
    for (TWnd* p = &w; p; p = p == &top ? nullptr : wm.Find(p->Parent))
        if (p->HasWindowRgn)
            visible = TRegion::Combine(visible, ShapeInSurfaceLocked(*p, origin), RGN_AND);
    // With DCX_USESTYLE, the window's WS_CLIPCHILDREN and WS_CLIPSIBLINGS styles count as the
    // matching DCX flags.
    const bool useStyle = (flags & DCX_USESTYLE) != 0;
    const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (useStyle && (w.Style & WS_CLIPCHILDREN));
    const bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || (useStyle && (w.Style & WS_CLIPSIBLINGS));
    if (clipChildren)
        for (HWND child : w.Children)
            if (TWnd* c = wm.FindLive(child); c && (c->Style & WS_VISIBLE))
                visible = TRegion::Combine(visible, ShapeInSurfaceLocked(*c, origin), RGN_DIFF);
    // Siblings of top draw on surfaces of their own, so sibling clipping applies only to windows
    // below top.
    if (&w != &top && clipSiblings)
        visible = SubtractSiblingsAboveLocked(visible, w, origin);
    // Ancestors that clip their siblings keep those siblings out as well.
    for (TWnd* p = wm.Find(w.Parent); p && p != &top; p = wm.Find(p->Parent))
        if (p->Style & WS_CLIPSIBLINGS)
            visible = SubtractSiblingsAboveLocked(visible, *p, origin);
    return visible;
}

// The pixels GetDC(nullptr) draws into: one pixel that shows nowhere.
std::uint32_t gScreenPixel = 0;

} // namespace

// A minimised window keeps its old buffer. A buffer is never smaller than 1x1, even for an empty
// or inverted window rectangle. When the size is unchanged, the pixels are left as they are.
void ResizeSurfaceLocked(TWnd& w) {
    if (w.Style & WS_MINIMIZE)
        return;
    const int width = std::max<int>(w.Window.right - w.Window.left, 1);
    const int height = std::max<int>(w.Window.bottom - w.Window.top, 1);
    if (w.Pixels && w.Pixels->Width == width && w.Pixels->Height == height)
        return;
    auto pixels = std::make_shared<TSurfacePixels>();
    pixels->Width = width;
    pixels->Height = height;
    pixels->Bits.assign(static_cast<std::size_t>(width) * height, 0);
    // What still fits stays, as the top-left corner of a resized window does.
    if (w.Pixels) {
        // For example, when 200x100 becomes 150x120, the first 150 pixels of each of the first 100
        // rows are copied, and rows 100 to 119 stay zero.
        const int cw = std::min(width, w.Pixels->Width);
        const int ch = std::min(height, w.Pixels->Height);
        for (int y = 0; y < ch; ++y)
            std::copy_n(w.Pixels->Bits.begin() + static_cast<std::ptrdiff_t>(y) * w.Pixels->Width, cw,
                        pixels->Bits.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    // The new shared buffer replaces the old one. DCs that are still open keep the old buffer, and
    // ReleaseWindowDcLocked spots this by comparing the pointers.
    w.Pixels = std::move(pixels);
}

// Works only for windows whose live root is a direct child of the desktop and is not the message
// root. The root's buffer is created on first use. origin is the DC's offset inside the surface,
// and intersect and exclude are shifted by it from DC coordinates into surface coordinates.
HDC CreateWindowDcLocked(TWnd& w, DWORD flags, const TRegion* intersect, const TRegion* exclude) {
    TWindowManager& wm = Wm();
    TWnd* top = wm.FindLive(wm.RootOf(w.Handle));
    if (!top || top->Handle == wm.MessageRoot() || top->Parent != wm.Desktop())
        return nullptr;
    if (!top->Pixels)
        ResizeSurfaceLocked(*top);
    if (!top->Pixels)
        return nullptr;
    const RECT topRect = wm.ScreenWindowRect(*top);
    const RECT area = (flags & DCX_WINDOW) ? wm.ScreenWindowRect(w) : wm.ScreenClientRect(w);
    const POINT origin{area.left - topRect.left, area.top - topRect.top};
    TRegion visible = VisibleRegionLocked(w, *top, flags, area);
    if (intersect)
        visible = TRegion::Combine(visible, Shifted(*intersect, origin.x, origin.y), RGN_AND);
    if (exclude)
        visible = TRegion::Combine(visible, Shifted(*exclude, origin.x, origin.y), RGN_DIFF);
    TSurfacePixels& px = *top->Pixels;
    HDC dc = CreateSurfaceDC(reinterpret_cast<std::uint8_t*>(px.Bits.data()),
                             static_cast<std::ptrdiff_t>(px.Width) * 4, px.Width, px.Height);
    if (!dc)
        return nullptr;
    SetSurfaceDCOrigin(dc, origin);
    // Copies the rectangles before the region is moved into the DC. If there are more than
    // MaxPresentedRects, only their bounding box is kept for presenting.
    std::vector<RECT> shown;
    if (visible.Rects().size() <= MaxPresentedRects)
        shown = visible.Rects();
    else
        shown.push_back(visible.Box());
    SetSurfaceDCVisibleRegion(dc, std::move(visible));
    // The record holds a shared reference to the buffer, so the pixels stay alive as long as the
    // DC exists.
    wm.Dcs.push_back({dc, w.Handle, top->Pixels, std::move(shown)});
    return dc;
}

bool ReleaseWindowDcLocked(HDC dc) {
    TWindowManager& wm = Wm();
    auto it = std::find_if(wm.Dcs.begin(), wm.Dcs.end(), [dc](const TWindowDc& d) { return d.Dc == dc; });
    if (it == wm.Dcs.end())
        return false;
    // Copied before erase, because erase invalidates the iterator.
    const TWindowDc record = *it;
    wm.Dcs.erase(it);
    direct::DeleteDC(dc);
    // Screen DCs are recorded with a null window, so releasing one presents nothing.
    if (!record.Hwnd)
        return true;
    TWnd* top = wm.FindLive(wm.RootOf(record.Hwnd));
    // Drawing into pixels a resize has replaced shows nowhere.
    if (top && top->Pixels == record.Pixels)
        PresentLocked(*top, record.Visible);
    return true;
}

HDC ScreenDcLocked() {
    // Uses a 1x1 surface with a 4-byte row stride and an empty visible region, so drawing through
    // this DC is clipped away entirely.
    HDC dc = CreateSurfaceDC(reinterpret_cast<std::uint8_t*>(&gScreenPixel), 4, 1, 1);
    if (dc) {
        SetSurfaceDCVisibleRegion(dc, TRegion());
        Wm().Dcs.push_back({dc, nullptr, nullptr, {}});
    }
    return dc;
}

HDC ScreenDc() {
    // Takes the window-manager lock for callers that do not already hold it.
    auto lock = Wm().Lock();
    return ScreenDcLocked();
}

void PresentLocked(TWnd& top, std::span<const RECT> rects) {
    std::vector<display::TRect> dirty;
    dirty.reserve(rects.size());
    // Empty or inverted rectangles are dropped. If none remain, or the window has no surface or
    // buffer, nothing is presented.
    for (const RECT& r : rects)
        if (r.right > r.left && r.bottom > r.top)
            dirty.push_back({r.left, r.top, r.right, r.bottom});
    if (!top.Surface || !top.Pixels || dirty.empty())
        return;
    if ((top.ExStyle & WS_EX_LAYERED) && top.LayeredImageSet)
        return; // the UpdateLayeredWindow picture stays
    const TSurfacePixels& px = *top.Pixels;
    display::TPixelView view{px.Bits.data(), px.Width, px.Height, px.Width};
    if ((top.ExStyle & WS_EX_LAYERED) && top.LayeredAttributesSet && (top.LayeredFlags & LWA_COLORKEY)) {
        // Pixels of the colour key are holes; the rest is opaque.
        std::vector<std::uint32_t> keyed(px.Bits.size());
        const COLORREF key = top.LayeredKey;
        // COLORREF keeps red in its low byte, while pixels keep red in bits 16 to 23, so the key
        // is reordered first. For example, RGB(255,0,255) becomes 0xFF00FF.
        const std::uint32_t keyBgr = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
        std::transform(px.Bits.begin(), px.Bits.end(), keyed.begin(), [keyBgr](std::uint32_t p) {
            // A key-coloured pixel becomes 0, which is fully transparent. Every other pixel has
            // its alpha forced to 0xFF.
            return (p & 0xFFFFFF) == keyBgr ? 0u : (p | 0xFF000000u);
        });
        view.Bits = keyed.data();
        Wm().Backend().PresentSurface(top.Surface, view, display::amPremultiplied, dirty);
        return;
    }
    Wm().Backend().PresentSurface(top.Surface, view, display::amOpaque, dirty);
}

// Returns false (not transparent) unless the window is layered and has an image. A constant alpha
// of 0 makes the whole window transparent. Otherwise only per-pixel windows are tested, points
// outside the buffer count as opaque, and the pixel's alpha is its top byte.
bool LayeredPixelTransparentLocked(const TWnd& w, POINT p) {
    if (!(w.ExStyle & WS_EX_LAYERED) || !w.LayeredImageSet || !w.Pixels)
        return false;
    if (w.LayeredConstantAlpha == 0)
        return true;
    if (!w.LayeredPerPixel || p.x < 0 || p.y < 0 || p.x >= w.Pixels->Width || p.y >= w.Pixels->Height)
        return false;
    return (w.Pixels->Bits[static_cast<std::size_t>(p.y) * w.Pixels->Width + p.x] >> 24) == 0;
}

} // namespace win
