/*
 * Gives windows a shape. SetWindowRgn copies a GDI region into the window record under the window
 * lock, reshapes the window's desktop surface, deletes the caller's region and then sends a
 * frame-changed SetWindowPos outside the lock. GetWindowRgn and GetWindowRgnBox read the stored
 * shape back under the manager lock. HasWindowRgn tells "no shape" apart from an empty shape, and
 * both readers return ERROR when it is false.
 */
#include "platform/win/gdi/GdiExports.h"
#include "platform/win/gdi/GdiHandleTable.h"
#include "platform/win/gdi/GdiRegion.h"
#include "platform/win/user/Message_p.h"
#include "platform/win/user/Paint_p.h"
#include "platform/win/user/UserErrors.h"
#include "platform/win/user/WindowLock_p.h"
#include "platform/win/user/WindowPos.h"

namespace win {

namespace {

// Windows without a desktop surface are skipped. The flag tells the backend whether the rectangle
// list is a shape at all, so a cleared shape reaches it as false.
void ShapeSurfaceLocked(TWnd& w) {
    if (!w.Surface)
        return;
    std::vector<display::TRect> rects;
    for (const RECT& r : w.WindowRgn.Rects())
        rects.push_back({r.left, r.top, r.right, r.bottom});
    Wm().Backend().SetSurfaceShape(w.Surface, w.HasWindowRgn, rects);
}

} // namespace

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    // The region is looked up and copied before the window is locked. A null region removes the
    // shape, and a handle that is not a region fails with ERROR_INVALID_PARAMETER without touching
    // the window.
    std::optional<TRegion> shape;
    if (region) {
        auto object = TGdiHandleTable::Instance().LookupAs<TGdiRegion>(region, TGdiKind::gkRegion);
        if (!object) {
            SetUserError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        shape = object->Get();
    }
    {
        TWindowManager& wm = Wm();
        TWindowLock w(hwnd);
        if (!w)
            return 0;
        // The area the old shape covered is uncovered now.
        if (redraw && !wm.IsTopLevel(*w))
            if (TWnd* parent = wm.Find(w->Parent))
                InvalidateAreaLocked(*parent, w->Window, kInvalidateAllChildren | kInvalidateErase);
        // The flag and the region are stored together, so HasWindowRgn false always comes with an
        // empty TRegion.
        w->HasWindowRgn = shape.has_value();
        w->WindowRgn = shape ? *shape : TRegion();
        ShapeSurfaceLocked(*w);
    }
    // The system owns the region from now on.
    if (region)
        direct::DeleteObject(region);
    // The call neither moves nor sizes the window; SWP_FRAMECHANGED makes it recompute its frame
    // against the new shape, and SWP_NOREDRAW is added when redraw is false.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                     (redraw ? 0 : SWP_NOREDRAW));
    return 1;
}

// The shape is copied under the lock and written into the caller's region object only after the
// lock is released. The result is the shape's complexity, or ERROR for a dead window, a window
// with no shape, or a handle that is not a region.
int GetWindowRgn(HWND hwnd, HRGN region) {
    TRegion shape;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w || !w->HasWindowRgn)
            return ERROR;
        shape = w->WindowRgn;
    }
    auto object = TGdiHandleTable::Instance().LookupAs<TGdiRegion>(region, TGdiKind::gkRegion);
    if (!object)
        return ERROR;
    object->Set(shape);
    return shape.Complexity();
}

int GetWindowRgnBox(HWND hwnd, LPRECT rect) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    if (!w || !w->HasWindowRgn || !rect)
        return ERROR;
    *rect = w->WindowRgn.IsEmpty() ? RECT{0, 0, 0, 0} : w->WindowRgn.Box();
    return w->WindowRgn.Complexity();
}

} // namespace win
