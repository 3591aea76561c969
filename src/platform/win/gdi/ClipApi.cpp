// Exports of gdi32 for clipping: the clip region of a DC (device
// coordinates) and the visibility queries (logical coordinates).

#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/GdiRegion.h"

namespace win::direct {

using namespace gdi_p;

namespace {

RECT LogicalToDeviceRect(const TDeviceContext& dc, LONGLONG l, LONGLONG t, LONGLONG r, LONGLONG b) {
    // Each corner is clamped to the coordinate range before mapping. Normalising keeps left ≤
    // right and top ≤ bottom when the mapping flips an axis.
    const POINT a = dc.LogicalToDevice(ClampCoord(l), ClampCoord(t));
    const POINT c = dc.LogicalToDevice(ClampCoord(r), ClampCoord(b));
    return RectNormalized(RECT{a.x, a.y, c.x, c.y});
}

int Complexity(TDeviceContext& dc) {
    // Each clip function returns the complexity of the total clip after its change.
    return dc.TotalClip().Complexity();
}

} // namespace

int ExtSelectClipRgn(HDC dcHandle, HRGN regionHandle, int mode) {
    // A null region is accepted only with RGN_COPY, and then it removes the clip.
    if (mode < RGN_AND || mode > RGN_COPY)
        return Fail(ERROR_INVALID_PARAMETER, ERROR);
    std::shared_ptr<TGdiRegion> region;
    if (regionHandle) {
        region = Lookup<TGdiRegion>(regionHandle, TGdiKind::gkRegion);
        // An unknown region handle returns ERROR without calling Fail.
        if (!region)
            return ERROR;
    } else if (mode != RGN_COPY) {
        return Fail(ERROR_INVALID_PARAMETER, ERROR);
    }
    TDcLock dc(dcHandle);
    if (!dc)
        return ERROR;
    if (!region)
        dc->SetClip(std::nullopt);
    else if (mode == RGN_COPY)
        dc->SetClip(region->Get());
    else
        dc->SetClip(TRegion::Combine(dc->ClipOrSurface(), region->Get(), mode));
    return Complexity(*dc);
}

int SelectClipRgn(HDC dc, HRGN region) {
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

namespace {

// The clip region combined with a logical rectangle; the new complexity.
int CombineClipRect(HDC dcHandle, int left, int top, int right, int bottom, int mode) {
    return OnDc(
        dcHandle, int{ERROR},
        [&](TDeviceContext& dc) {
            const TRegion rect(LogicalToDeviceRect(dc, left, top, right, bottom));
            dc.SetClip(TRegion::Combine(dc.ClipOrSurface(), rect, mode));
            return Complexity(dc);
        });
}

} // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return CombineClipRect(dc, left, top, right, bottom, RGN_AND);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return CombineClipRect(dc, left, top, right, bottom, RGN_DIFF);
}

int OffsetClipRgn(HDC dcHandle, int dx, int dy) {
    TDcLock dc(dcHandle);
    if (!dc)
        return ERROR;
    // Without a clip there is nothing to move, and only the complexity is returned. If Offset
    // reports failure, the clip is left unchanged.
    if (dc->State().Clip) {
        TRegion moved = *dc->State().Clip;
        if (!moved.Offset(dx, dy))
            return Fail(ERROR_INVALID_PARAMETER, ERROR);
        dc->SetClip(std::move(moved));
    }
    return Complexity(*dc);
}

int GetClipBox(HDC dcHandle, LPRECT rect) {
    TDcLock dc(dcHandle);
    if (!dc || !rect)
        return Fail(ERROR_INVALID_PARAMETER, ERROR);
    const TRegion& clip = dc->TotalClip();
    *rect = clip.IsEmpty() ? RECT{0, 0, 0, 0} : dc->SurfaceToLogical(clip.Box());
    return clip.Complexity();
}

int GetClipRgn(HDC dcHandle, HRGN regionHandle) {
    auto region = Lookup<TGdiRegion>(regionHandle, TGdiKind::gkRegion);
    TDcLock dc(dcHandle);
    if (!dc || !region)
        return -1;
    // With no clip set, the result is 0 and the region is left untouched; 1 means the clip was
    // copied into it.
    if (!dc->State().Clip)
        return 0;
    region->Set(*dc->State().Clip);
    return 1;
}

BOOL RectVisible(HDC dcHandle, const RECT* rect) {
    TDcLock dc(dcHandle);
    if (!dc || !rect)
        return 0;
    return dc->TotalClip().Intersects(RectNormalized(dc->LogicalToSurface(*rect))) ? 1 : 0;
}

BOOL PtVisible(HDC dcHandle, int x, int y) {
    TDcLock dc(dcHandle);
    // An invalid DC returns -1 rather than 0.
    if (!dc)
        return -1;
    const POINT p = dc->LogicalToSurface(x, y);
    return dc->TotalClip().Contains(p.x, p.y) ? 1 : 0;
}

} // namespace win::direct
