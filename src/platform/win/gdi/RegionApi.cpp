// Exports of gdi32 for regions: construction, combination, queries, and
// painting regions on a DC.

#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/GdiRegion.h"
#include "platform/win/gdi/Raster.h"
#include "platform/win/gdi/RegionShapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win::direct {

using namespace gdi_p;

namespace {

HRGN NewRegion(TRegion region) {
    // Wraps the region in a shared TGdiRegion and returns the handle that Register gives for it.
    return Register<HRGN>(std::make_shared<TGdiRegion>(std::move(region)));
}

bool InRange(LONGLONG v) {
    // GDI_COORD_MAX + 1 is accepted because right and bottom edges are exclusive; int arguments
    // are widened to LONGLONG first.
    return v >= GDI_COORD_MIN && v <= GDI_COORD_MAX + 1LL;
}

bool ValidRect(LONGLONG l, LONGLONG t, LONGLONG r, LONGLONG b) {
    return InRange(l) && InRange(t) && InRange(r) && InRange(b);
}

// Region constructors with rounded corners exclude the right and bottom
// edges: (l, t, r, b) covers the pixels of (l, t, r - 1, b - 1).
RECT RoundedBox(int left, int top, int right, int bottom) {
    const RECT n = RectNormalized(RECT{left, top, right, bottom});
    // Example: (10, 10, 0, 0) is normalized to (0, 0, 10, 10) and then becomes (0, 0, 9, 9), a
    // shape of 9 by 9 pixels.
    return RECT{n.left, n.top, n.right - 1, n.bottom - 1};
}

// The region in the DC's surface coordinates for a region in logical ones.
TRegion ToSurface(const TDeviceContext& dc, TRegion region) {
    // The region is moved only by where logical (0, 0) lands on the surface. A region that would
    // leave the coordinate range becomes empty and so paints nothing.
    const POINT o = dc.LogicalToSurface(0, 0);
    if (!region.Offset(o.x, o.y))
        return TRegion();
    return region;
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // The range is checked before normalizing, so reversed corners are accepted and then swapped.
    if (!ValidRect(left, top, right, bottom))
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    return NewRegion(TRegion(RectNormalized(RECT{left, top, right, bottom})));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect)
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    if (!ValidRect(left, top, right, bottom))
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    const RECT box = RoundedBox(left, top, right, bottom);
    // The row count is bounded because the corner rows are built one row at a time.
    if (LONGLONG{box.bottom} - box.top > MAX_SHAPE_ROWS)
        return Fail(ERROR_NOT_ENOUGH_MEMORY, HRGN{});
    // std::abs is taken in 64 bits so that INT_MIN does not overflow; RoundRectRegion later clamps
    // the diameters to the box.
    const LONG ew = static_cast<LONG>(std::min<LONGLONG>(std::abs(LONGLONG{ellipseWidth}), GDI_COORD_MAX));
    const LONG eh = static_cast<LONG>(std::min<LONGLONG>(std::abs(LONGLONG{ellipseHeight}), GDI_COORD_MAX));
    return NewRegion(RoundRectRegion(box, ew, eh, UnlimitedRect()));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    if (!ValidRect(left, top, right, bottom))
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    const RECT n = RectNormalized(RECT{left, top, right, bottom});
    // The full width and height are passed as diameters. After RoundedBox trims one pixel they are
    // one larger than the box and get clamped to it, so (0, 0, 10, 10) becomes a 9 by 9 ellipse.
    return CreateRoundRectRgn(n.left, n.top, n.right, n.bottom, n.right - n.left, n.bottom - n.top);
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
    if (!rect)
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygonCount, int fillMode) {
    if (!points || !counts || polygonCount <= 0 || (fillMode != ALTERNATE && fillMode != WINDING))
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    // Each polygon needs at least two points.
    for (int i = 0; i < polygonCount; ++i)
        if (counts[i] < 2)
            return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    auto region = PolyPolygonRegion(points, counts, polygonCount, fillMode, UnlimitedRect());
    // No region comes back when a point leaves the coordinate range or the rows and edges would
    // mean too much work; this is reported as an invalid parameter.
    if (!region)
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    return NewRegion(std::move(*region));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (count < 2)
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    // A single polygon goes through the poly-polygon path with a one-entry count array, which also
    // rejects null points.
    const INT counts[1] = {count};
    return CreatePolyPolygonRgn(points, counts, 1, fillMode);
}

HRGN ExtCreateRegion(const void* transform, DWORD count, const RGNDATA* data) {
    // Transformations are not supported; the rectangles may come in any order.
    if (transform || !data || count < sizeof(RGNDATAHEADER) || data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
        data->rdh.iType != RDH_RECTANGLES)
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    const DWORD n = data->rdh.nCount;
    // The rectangles start dwSize bytes into the buffer, so their count must fit in the bytes
    // after the header; the 1 << 20 cap bounds the work.
    if (n > (count - data->rdh.dwSize) / sizeof(RECT) || n > (1u << 20))
        return Fail(ERROR_INVALID_PARAMETER, HRGN{});
    std::vector<RECT> rects(n);
    // memcpy copies the rectangles out of the caller's buffer without relying on its alignment.
    std::memcpy(rects.data(), reinterpret_cast<const std::uint8_t*>(data) + data->rdh.dwSize,
                n * sizeof(RECT));
    std::vector<LONG> ys;
    for (const RECT& r : rects) {
        if (!ValidRect(r.left, r.top, r.right, r.bottom))
            return Fail(ERROR_INVALID_PARAMETER, HRGN{});
        if (!RectIsEmpty(r)) {
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Empty rectangles were left out of the strip edges above and are dropped here. The rest are
    // sorted by top so the sweep can activate them in order.
    std::erase_if(
        rects, [](const RECT& r) { return RectIsEmpty(r); });
    std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    // Sweep the bands, keeping only the rectangles that cover the current one.
    TRegion region;
    std::vector<const RECT*> active;
    std::vector<TSpan> spans;
    std::vector<TSpan> merged;
    size_t next = 0;
    // For each strip, the active rectangles start at or above it and end below its top. Their
    // spans, sorted by left, are merged where they overlap or touch, so AppendBand gets disjoint
    // spans. Example: (0, 0, 4, 2) and (2, 1, 6, 3) give [0, 4) in strip [0, 1), [0, 6) in [1, 2)
    // and [2, 6) in [2, 3).
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        while (next < rects.size() && rects[next].top <= ys[i])
            active.push_back(&rects[next++]);
        std::erase_if(active, [&](const RECT* r) { return r->bottom <= ys[i]; });
        spans.clear();
        for (const RECT* r : active)
            spans.push_back(TSpan{r->left, r->right});
        std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.Left < b.Left; });
        merged.clear();
        for (const TSpan& sp : spans)
            if (!merged.empty() && merged.back().Right >= sp.Left)
                merged.back().Right = std::max(merged.back().Right, sp.Right);
            else
                merged.push_back(sp);
        region.AppendBand(ys[i], ys[i + 1], merged);
    }
    return NewRegion(std::move(region));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    // The mode must lie between RGN_AND and RGN_COPY; src2 is looked up only for modes that read
    // it.
    if (mode < RGN_AND || mode > RGN_COPY)
        return Fail(ERROR_INVALID_PARAMETER, ERROR);
    auto d = Lookup<TGdiRegion>(dest, TGdiKind::gkRegion);
    auto a = Lookup<TGdiRegion>(src1, TGdiKind::gkRegion);
    std::shared_ptr<TGdiRegion> b;
    if (mode != RGN_COPY) {
        b = Lookup<TGdiRegion>(src2, TGdiKind::gkRegion);
        if (!b)
            return ERROR;
    }
    if (!d || !a)
        return ERROR;
    // The result is built in full before Set, so dest may be the same handle as either source.
    TRegion result = TRegion::Combine(a->Get(), b ? b->Get() : TRegion(), mode);
    const int complexity = result.Complexity();
    d->Set(std::move(result));
    return complexity;
}

int OffsetRgn(HRGN handle, int dx, int dy) {
    auto region = Lookup<TGdiRegion>(handle, TGdiKind::gkRegion);
    if (!region)
        return ERROR;
    // When Offset fails it leaves the region as it was, and the call returns ERROR.
    return region->Update([&](TRegion& r) {
        if (!r.Offset(dx, dy))
            return Fail(ERROR_INVALID_PARAMETER, ERROR);
        return r.Complexity();
    });
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
    auto region = Lookup<TGdiRegion>(handle, TGdiKind::gkRegion);
    if (!region || !ValidRect(left, top, right, bottom))
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    region->Set(TRegion(RectNormalized(RECT{left, top, right, bottom})));
    return 1;
}

BOOL PtInRegion(HRGN handle, int x, int y) {
    auto region = Lookup<TGdiRegion>(handle, TGdiKind::gkRegion);
    return region && region->Update([&](TRegion& r) { return r.Contains(x, y); }) ? 1 : 0;
}

BOOL RectInRegion(HRGN handle, const RECT* rect) {
    auto region = Lookup<TGdiRegion>(handle, TGdiKind::gkRegion);
    if (!region || !rect)
        return 0;
    // The rectangle is normalized, so reversed corners test the same area.
    return region->Update([&](TRegion& r) { return r.Intersects(RectNormalized(*rect)); }) ? 1 : 0;
}

int GetRgnBox(HRGN handle, LPRECT rect) {
    auto region = Lookup<TGdiRegion>(handle, TGdiKind::gkRegion);
    if (!region || !rect)
        return ERROR;
    return region->Update([&](TRegion& r) {
        *rect = r.IsEmpty() ? RECT{0, 0, 0, 0} : r.Box();
        return r.Complexity();
    });
}

BOOL EqualRgn(HRGN region1, HRGN region2) {
    auto a = Lookup<TGdiRegion>(region1, TGdiKind::gkRegion);
    auto b = Lookup<TGdiRegion>(region2, TGdiKind::gkRegion);
    // ERROR is 0, so an invalid handle reads as FALSE.
    if (!a || !b)
        return ERROR;
    // Equal areas have equal rectangle lists in banded form, so comparing the lists decides
    // equality.
    return a->Get() == b->Get() ? 1 : 0;
}

DWORD GetRegionData(HRGN handle, DWORD count, RGNDATA* data) {
    auto region = Lookup<TGdiRegion>(handle, TGdiKind::gkRegion);
    if (!region)
        return 0;
    // The region is copied once, so the size and the rectangles written below come from the same
    // state.
    const TRegion r = region->Get();
    const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + r.Rects().size() * sizeof(RECT));
    // A null buffer asks for the size only.
    if (!data)
        return needed;
    if (count < needed)
        return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(r.Rects().size());
    data->rdh.nRgnSize = static_cast<DWORD>(r.Rects().size() * sizeof(RECT));
    data->rdh.rcBound = r.IsEmpty() ? RECT{0, 0, 0, 0} : r.Box();
    std::memcpy(reinterpret_cast<std::uint8_t*>(data) + sizeof(RGNDATAHEADER), r.Rects().data(),
                r.Rects().size() * sizeof(RECT));
    // On success the call returns the caller's count rather than the bytes used.
    return count;
}

namespace {

BOOL PaintRegion(HDC dcHandle, HRGN regionHandle, HBRUSH brushHandle, BYTE rop3) {
    auto region = Lookup<TGdiRegion>(regionHandle, TGdiKind::gkRegion);
    std::shared_ptr<TGdiBrush> brush;
    // A brush handle that does not resolve fails the call; without a handle, the DC's current
    // brush is the pattern.
    if (brushHandle) {
        brush = Lookup<TGdiBrush>(brushHandle, TGdiKind::gkBrush);
        if (!brush)
            return 0;
    }
    TDcLock dc(dcHandle);
    if (!dc || !region)
        return 0;
    const TBrushPattern pattern = brush ? dc->RealizeBrush(*brush) : dc->RealizeCurrentBrush();
    // The region is moved into surface coordinates before FillRegion clips it to the DC.
    raster::FillRegion(*dc, ToSurface(*dc, region->Get()), pattern, rop3);
    return 1;
}

} // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    if (!brush)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    // 0xF0 is PATCOPY, so the brush replaces the pixels.
    return PaintRegion(dc, region, brush, 0xF0);
}

BOOL PaintRgn(HDC dcHandle, HRGN region) {
    int rop2;
    {
        // The DC is locked only long enough to read its ROP2. The lock is released at the end of
        // this block, before PaintRegion locks the DC again.
        TDcLock dc(dcHandle);
        if (!dc)
            return 0;
        rop2 = dc->State().Rop2;
    }
    // Rop2ToRop3 turns the mix mode into a ternary code with the current brush as the pattern; for
    // example, R2_COPYPEN becomes PATCOPY.
    return PaintRegion(dcHandle, region, nullptr, Rop2ToRop3(rop2));
}

BOOL InvertRgn(HDC dc, HRGN region) {
    // 0x55 is DSTINVERT, which does not read the pattern.
    return PaintRegion(dc, region, nullptr, 0x55);
}

BOOL FrameRgn(HDC dcHandle, HRGN regionHandle, HBRUSH brushHandle, int width, int height) {
    auto region = Lookup<TGdiRegion>(regionHandle, TGdiKind::gkRegion);
    auto brush = Lookup<TGdiBrush>(brushHandle, TGdiKind::gkBrush);
    TDcLock dc(dcHandle);
    if (!dc || !region || !brush || width <= 0 || height <= 0)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    // The frame: the pixels of the region that lie within `width` columns
    // or `height` rows of its outside.
    const TRegion shape = region->Get();
    // A pixel stays in inner only if the shape also holds the pixels width columns to its left and
    // right and height rows above and below it. Example: rectangle (0, 0, 10, 10) with width 2 and
    // height 3 gives inner (2, 3, 8, 7), leaving side bars 2 wide and top and bottom bars 3 high.
    TRegion inner = shape;
    const POINT shifts[4] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
    for (const POINT& s : shifts) {
        TRegion moved = shape;
        // A shift that leaves the coordinate range fails the whole call.
        if (!moved.Offset(s.x, s.y))
            return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
        inner = TRegion::Combine(inner, moved, RGN_AND);
    }
    const TRegion frame = TRegion::Combine(shape, inner, RGN_DIFF);
    raster::FillRegion(*dc, ToSurface(*dc, frame), dc->RealizeBrush(*brush), 0xF0);
    return 1;
}

} // namespace win::direct
