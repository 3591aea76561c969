// Exports of gdi32 for pixels, lines and filled shapes. Shapes follow GDI's
// pixel rules: the outline runs through the pixels of the bounding box's
// first and last columns and rows, so a 1-pixel pen covers [left, right) x
// [top, bottom); a wider pen is centred on that outline (or kept inside it
// with PS_INSIDEFRAME); without a pen the filled interior is one pixel
// smaller on the right and at the bottom. Interiors are painted with the
// brush and the outline with the pen, both through the DC's ROP2.

#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/PenRasterizer.h"
#include "platform/win/gdi/Raster.h"
#include "platform/win/gdi/RegionShapes.h"

#include <algorithm>

namespace win::direct {

using namespace gdi_p;

namespace {

enum class TShapeKind { skRectangle, skEllipse, skRoundRect };

TRegion ShapeRegion(TShapeKind kind, const RECT& box, LONG ew, LONG eh, const RECT& limit) {
    switch (kind) {
    case TShapeKind::skRectangle:
        return TRegion(box).Intersected(limit);
    case TShapeKind::skEllipse:
        return EllipseRegion(box, limit);
    case TShapeKind::skRoundRect:
        return RoundRectRegion(box, ew, eh, limit);
    }
    return TRegion();
}

struct TShapeParts {
    TRegion interior;
    TRegion outline;
};

TShapeParts SplitShape(TShapeKind kind, RECT box, LONG ew, LONG eh, LONG penWidth, bool insideFrame,
                       const RECT& limit) {
    TShapeParts parts;
    if (penWidth == 0) {
        parts.interior =
            ShapeRegion(kind, RECT{box.left, box.top, box.right - 1, box.bottom - 1}, ew, eh, limit);
        return parts;
    }
    const LONG w = penWidth;
    if (insideFrame && w > 1) {
        // Move the outline inwards so that the pen's outer edge is the box.
        box = RECT{box.left + w / 2, box.top + w / 2, box.right - (w - w / 2) + 1,
                   box.bottom - (w - w / 2) + 1};
    }
    const RECT outer{box.left - w / 2, box.top - w / 2, box.right - 1 - w / 2 + w,
                     box.bottom - 1 - w / 2 + w};
    const TRegion outerShape = ShapeRegion(kind, outer, ew + w - 1, eh + w - 1, limit);
    if (w == 1) {
        parts.interior = Eroded(outerShape);
    } else {
        const RECT inner{box.left - w / 2 + w, box.top - w / 2 + w, box.right - 1 - w / 2,
                         box.bottom - 1 - w / 2};
        parts.interior =
            ShapeRegion(kind, inner, std::max(ew - w + 1, LONG{0}), std::max(eh - w + 1, LONG{0}), limit);
    }
    parts.outline = TRegion::Combine(outerShape, parts.interior, RGN_DIFF);
    return parts;
}

// Limits for scan conversion: the clip box, widened by a pixel so that
// erosion at the clip edge sees the shape's true outside.
RECT WorkLimit(TDeviceContext& dc) {
    RECT box = dc.TotalClip().Box();
    return RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
}

void FillInterior(TDeviceContext& dc, const TRegion& interior) {
    if (interior.IsEmpty() || dc.State().Brush->Style() == BS_NULL)
        return;
    raster::FillRegion(dc, interior, dc.RealizeCurrentBrush(), Rop2ToRop3(dc.State().Rop2));
}

BOOL DrawShape(HDC dcHandle, TShapeKind kind, int left, int top, int right, int bottom, int ew, int eh) {
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    if (dc->State().Rop2 == R2_NOP)
        return 1;
    const RECT box = RectNormalized(dc->LogicalToSurface(MakeRect(left, top, right, bottom)));
    if (RectIsEmpty(box) || dc->TotalClip().IsEmpty())
        return 1;
    const TGdiPen& pen = *dc->State().Pen;
    TPenRasterizer rasterizer(*dc);
    const bool nullPen = rasterizer.IsNull();
    const LONG width = nullPen ? 0 : static_cast<LONG>(rasterizer.Width());
    const bool dashed = !nullPen && width == 1 && pen.Style() != PS_SOLID && pen.Style() != PS_INSIDEFRAME;
    const LONG ewAbs = ew < 0 ? ClampCoord(-LONGLONG{ew}) : ew;
    const LONG ehAbs = eh < 0 ? ClampCoord(-LONGLONG{eh}) : eh;
    TShapeParts parts =
        SplitShape(kind, box, ewAbs, ehAbs, width, pen.Style() == PS_INSIDEFRAME, WorkLimit(*dc));
    FillInterior(*dc, parts.interior);
    if (nullPen)
        return 1;
    if (dashed && kind == TShapeKind::skRectangle) {
        // Dashes run along the outline path, clockwise from the top-left.
        const std::vector<POINT> path{{box.left, box.top},
                                      {box.right - 1, box.top},
                                      {box.right - 1, box.bottom - 1},
                                      {box.left, box.bottom - 1}};
        rasterizer.DrawPath(path, true);
        return 1;
    }
    raster::MaskRegion(*dc, parts.outline, Rop2Masks(dc->State().Rop2, dc->PixelOf(dc->PenColor())));
    return 1;
}

std::vector<POINT> ToSurface(const TDeviceContext& dc, const POINT* points, size_t count) {
    std::vector<POINT> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = dc.LogicalToSurface(points[i].x, points[i].y);
    return out;
}

} // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    return DrawShape(dc, TShapeKind::skRectangle, left, top, right, bottom, 0, 0);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    // The corner sizes of an ellipse come from its box.
    return DrawShape(dc, TShapeKind::skEllipse, left, top, right, bottom, 0, 0);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    return DrawShape(dc, TShapeKind::skRoundRect, left, top, right, bottom, ellipseWidth, ellipseHeight);
}

namespace {

// Runs `fn(dc, surfacePoint)` for a logical pixel that the clip lets
// through; CLR_INVALID for a dead DC or a clipped pixel.
template <typename Fn>
COLORREF OnVisiblePixel(HDC dcHandle, int x, int y, Fn fn) {
    return OnDc(
        dcHandle, CLR_INVALID,
        [&](TDeviceContext& dc) {
            const POINT p = dc.LogicalToSurface(x, y);
            return dc.TotalClip().Contains(p.x, p.y) ? fn(dc, p) : CLR_INVALID;
        });
}

} // namespace

COLORREF SetPixel(HDC dcHandle, int x, int y, COLORREF color) {
    return OnVisiblePixel(
        dcHandle, x, y,
        [&](TDeviceContext& dc, POINT p) {
            // SetPixel copies the colour whatever the ROP2; on 32 bits alpha becomes 0.
            const TDibView& dst = dc.Surface();
            const DWORD pixel = dc.PixelOf(color & 0xFFFFFF);
            dst.Ops->MaskPixel(dst, p.x, p.y, 0, pixel);
            return PixelToColor(dst, pixel);
        });
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    return SetPixel(dc, x, y, color) != CLR_INVALID ? 1 : 0;
}

COLORREF GetPixel(HDC dcHandle, int x, int y) {
    return OnVisiblePixel(
        dcHandle, x, y,
        [](TDeviceContext& dc, POINT p) {
            const TDibView& src = dc.Surface();
            return PixelToColor(src, src.Ops->GetPixel(src, p.x, p.y));
        });
}

BOOL MoveToEx(HDC dcHandle, int x, int y, LPPOINT previous) {
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    if (previous)
        *previous = dc->State().Position;
    dc->State().Position = POINT{ClampCoord(x), ClampCoord(y)};
    return 1;
}

BOOL LineTo(HDC dcHandle, int x, int y) {
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    const POINT from = dc->State().Position;
    const POINT to{ClampCoord(x), ClampCoord(y)};
    TPenRasterizer(*dc).DrawPath({dc->LogicalToSurface(from.x, from.y), dc->LogicalToSurface(to.x, to.y)},
                                 false);
    dc->State().Position = to;
    return 1;
}

BOOL Polyline(HDC dcHandle, const POINT* points, int count) {
    if (!points || count < 2)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    TPenRasterizer(*dc).DrawPath(ToSurface(*dc, points, static_cast<size_t>(count)), false);
    return 1;
}

BOOL PolylineTo(HDC dcHandle, const POINT* points, DWORD count) {
    if (!points || count == 0)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    std::vector<POINT> logical(points, points + count);
    logical.insert(logical.begin(), dc->State().Position);
    TPenRasterizer(*dc).DrawPath(ToSurface(*dc, logical.data(), logical.size()), false);
    dc->State().Position = logical.back();
    return 1;
}

BOOL PolyPolygon(HDC dcHandle, const POINT* points, const INT* counts, int polygonCount) {
    if (!points || !counts || polygonCount <= 0)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    size_t total = 0;
    for (int i = 0; i < polygonCount; ++i) {
        if (counts[i] < 2)
            return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
        total += static_cast<size_t>(counts[i]);
    }
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    if (dc->State().Rop2 == R2_NOP || dc->TotalClip().IsEmpty())
        return 1;
    const std::vector<POINT> surface = ToSurface(*dc, points, total);
    auto interior =
        PolyPolygonRegion(surface.data(), counts, polygonCount, dc->State().PolyFillMode, WorkLimit(*dc));
    if (!interior)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    FillInterior(*dc, *interior);
    TPenRasterizer pen(*dc);
    size_t start = 0;
    for (int i = 0; i < polygonCount; ++i) {
        const size_t n = static_cast<size_t>(counts[i]);
        pen.DrawPath(std::vector<POINT>(surface.begin() + static_cast<std::ptrdiff_t>(start),
                                        surface.begin() + static_cast<std::ptrdiff_t>(start + n)),
                     true);
        start += n;
    }
    return 1;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    const INT counts[1] = {count};
    return PolyPolygon(dc, points, counts, 1);
}

} // namespace win::direct
