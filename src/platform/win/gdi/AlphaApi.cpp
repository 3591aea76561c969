// Exports of msimg32: AlphaBlend, TransparentBlt and GradientFill.
//
// AlphaBlend, per channel c (alpha included) of a source pixel S over a
// destination pixel D, with constant alpha K and x/255 rounded to nearest:
//   per-pixel alpha (AC_SRC_ALPHA): S' = S * K / 255;  D = S' + D * (255 - S'.a) / 255
//   constant alpha only:            D = S * K / 255 + D * (255 - K) / 255
// The per-pixel form expects premultiplied colour; sums above 255 saturate.

#include "platform/pixel/RowBuffer.h"
#include "platform/pixel/RowOps.h"
#include "platform/win/gdi/Blt_p.h"
#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/Raster.h"
#include "platform/win/gdi/RegionShapes.h"
#include "platform/win/gdi/SourceSampler.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace win::gdi_p {

namespace {

// Blends n ARGB source values over d in place, choosing the kernel from the blend. Without
// AC_SRC_ALPHA the constant alpha k mixes the two. With it, k == 255 takes the unscaled composite,
// since S * 255 / 255 is S. Any other k scales the source first.
void BlendRow(DWORD* d, const DWORD* s, LONG n, const BLENDFUNCTION& blend) {
    const DWORD k = blend.SourceConstantAlpha;
    const pixel::TRowKernels& kernels = pixel::RowKernels();
    const auto count = static_cast<std::size_t>(n);
    if (!(blend.AlphaFormat & AC_SRC_ALPHA))
        kernels.MixArgb32(d, s, count, k);
    else if (k == 255)
        kernels.CompositePrgb32OverPrgb32(d, s, count);
    else
        kernels.CompositePrgb32OverPrgb32Scaled(d, s, count, k);
}

// The separate tags key separate per-thread buffers, so a row from SourceRow and one from DestRow
// can both be live, as in AlphaBlendCore's per-row step.
struct SourceRowTag;
struct DestRowTag;

DWORD* SourceRow(LONG n) {
    return pixel::ThreadRowBuffer<DWORD, SourceRowTag>(static_cast<std::size_t>(n));
}

DWORD* DestRow(LONG n) {
    return pixel::ThreadRowBuffer<DWORD, DestRowTag>(static_cast<std::size_t>(n));
}

} // namespace

// Per-row work of AlphaBlend and TransparentBlt over a sampled source.
template <typename RowFn>
void ForEachSampledRow(TDeviceContext& dst, LONG x, LONG y, LONG w, LONG h, const TBltSource& srcIn, LONG sx,
                       LONG sy, LONG sw, LONG sh, int stretchMode, RowFn fn) {
    // Work is limited to the part of the destination rectangle inside the DC's total clip. If
    // nothing of it is visible, nothing is drawn.
    const TRegion visible = dst.TotalClip().Intersected(RECT{x, y, x + w, y + h});
    if (visible.IsEmpty())
        return;
    TSourceCopy copy;
    const TBltSource* src = &srcIn;
    // When source and destination share the same bits, the source area is copied first, so rows
    // written earlier cannot feed later reads. If the copy fails, nothing is drawn.
    if (dst.Surface().Bits == srcIn.View.Bits) {
        copy = CopyOfArea(srcIn, RECT{sx, sy, sx + sw, sy + sh});
        if (!copy.Bitmap)
            return;
        src = &copy.Source;
    }
    const TDibView& surface = dst.Surface();
    if (w == sw && h == sh) {
        // Unscaled: source rows are read as they are.
        const TColorTranslator toArgb(src->View, raster::Argb32View(),
                                      dst.MakeTranslateContext(src->IsMonoDdb));
        // 32-bit source rows are the values wanted: read them in place.
        const bool inPlace = src->View.BitsPerPixel == 32 && toArgb.IsIdentity();
        for (const RECT& r : visible.Rects()) {
            const LONG n = r.right - r.left;
            // Each clip rectangle maps back to the source by the same offset. For example, with x
            // = 10, sx = 0 and r.left = 15, reading starts at source column 5.
            const LONG sourceX = sx + (r.left - x);
            // In-place rows are passed straight from the source bitmap, so no buffer is taken.
            DWORD* buffer = inPlace ? nullptr : SourceRow(n);
            for (LONG row = r.top; row < r.bottom; ++row) {
                const LONG sourceY = sy + (row - y);
                if (inPlace) {
                    fn(surface, r.left, row, n, src->View.Row32(sourceY) + sourceX);
                    continue;
                }
                // Other formats are read into the buffer and converted to 32-bit ARGB in the same
                // buffer before fn sees them.
                src->View.Ops->ReadRow(src->View, sourceX, sourceY, n, buffer);
                toArgb.Translate(buffer, buffer, n);
                fn(surface, r.left, row, n, buffer);
            }
        }
        return;
    }
    // For the scaled path, the sampler is given the visible box in coordinates relative to the
    // destination origin (x, y). Its row and column arguments below use the same origin.
    const RECT box = visible.Box();
    TSourceSampler sampler(src->View, dst.MakeTranslateContext(src->IsMonoDdb),
                           RECT{sx, sy, sx + sw, sy + sh}, w, h, false, false, stretchMode,
                           RECT{box.left - x, box.top - y, box.right - x, box.bottom - y});
    // ValidArea is what the sampler can produce. It is shifted back by x and y to clip the visible
    // region, so pixels outside it are left untouched.
    const RECT v = sampler.ValidArea();
    for (const RECT& r : visible.ClipRects(RECT{v.left + x, v.top + y, v.right + x, v.bottom + y})) {
        const LONG n = r.right - r.left;
        DWORD* source = SourceRow(n);
        for (LONG row = r.top; row < r.bottom; ++row) {
            sampler.Row(row - y, r.left - x, n, source);
            fn(surface, r.left, row, n, source);
        }
    }
}

void AlphaBlendCore(TDeviceContext& dst, LONG x, LONG y, LONG w, LONG h, const TBltSource& source, LONG sx,
                    LONG sy, LONG sw, LONG sh, const BLENDFUNCTION& blend) {
    // HALFTONE is kept, and every other stretch mode is sampled as COLORONCOLOR.
    const int mode = dst.State().StretchMode == HALFTONE ? HALFTONE : COLORONCOLOR;
    // The two translators carry destination pixels to ARGB and back. They are used only when the
    // destination is not 32-bit.
    const TColorTranslator toArgb(dst.Surface(), raster::Argb32View(), dst.MakeTranslateContext(false));
    const TColorTranslator fromArgb(raster::Argb32View(), dst.Surface(), dst.MakeTranslateContext(false));
    ForEachSampledRow(dst, x, y, w, h, source, sx, sy, sw, sh, mode,
                      [&](const TDibView& surface, LONG px, LONG py, LONG n, const DWORD* row) {
                          // A 32-bit destination is blended directly in surface memory. Other
                          // formats go through read, convert, blend, convert back and write, using
                          // the DestRow buffer so the source row stays intact.
                          if (surface.BitsPerPixel == 32) {
                              BlendRow(surface.Row32(py) + px, row, n, blend);
                              return;
                          }
                          DWORD* target = DestRow(n);
                          surface.Ops->ReadRow(surface, px, py, n, target);
                          toArgb.Translate(target, target, n);
                          BlendRow(target, row, n, blend);
                          fromArgb.Translate(target, target, n);
                          surface.Ops->WriteRow(surface, px, py, n, target);
                      });
}

} // namespace win::gdi_p

namespace win::direct {

using namespace gdi_p;

namespace {

struct TSourceArea {
    TBltSource source;
    RECT rect; // surface coordinates of the source
};

// The source of AlphaBlend and TransparentBlt: its rectangle must lie inside
// the source bitmap and no size may be negative (zero sizes draw nothing).
std::optional<TSourceArea> CheckedSourceArea(const TBltLock& lock, int xSrc, int ySrc, int srcWidth,
                                             int srcHeight, int width, int height) {
    // Negative sizes fail. Zero sizes pass here, and the callers return success for them without
    // drawing.
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return std::nullopt;
    // The right and bottom edges are summed in 64 bits, so a large xSrc plus srcWidth cannot wrap
    // around in int.
    TSourceArea area{SourceOf(*lock.Source()),
                     lock.Source()->LogicalToSurface(
                         MakeRect(xSrc, ySrc, LONGLONG{xSrc} + srcWidth, LONGLONG{ySrc} + srcHeight))};
    const RECT& s = area.rect;
    const RECT& b = area.source.Bounds;
    // The source rectangle must lie wholly inside the source bounds. A rectangle that sticks out
    // by even one pixel fails the call.
    if (s.left < b.left || s.top < b.top || s.right > b.right || s.bottom > b.bottom)
        return std::nullopt;
    return area;
}

} // namespace

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
    // Only AC_SRC_OVER with zero flags is accepted, and AlphaFormat may hold no bit other than
    // AC_SRC_ALPHA.
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 || (blend.AlphaFormat & ~AC_SRC_ALPHA) != 0)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    TBltLock lock(dest, src, true);
    if (!lock)
        return 0;
    TDeviceContext& dst = lock.Dest();
    const auto area = CheckedSourceArea(lock, xSrc, ySrc, srcWidth, srcHeight, width, height);
    // Per-pixel alpha needs a 32-bit source. Any other depth fails with ERROR_INVALID_PARAMETER.
    if (!area || ((blend.AlphaFormat & AC_SRC_ALPHA) && area->source.View.BitsPerPixel != 32))
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    const TBltSource& source = area->source;
    const RECT& s = area->rect;
    // These cases succeed without drawing. With K = 0, both formulas leave D as it was: S' = 0
    // gives D = D, and the constant form gives 0 + D * 255 / 255 = D.
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0 || blend.SourceConstantAlpha == 0)
        return 1;
    // The destination rectangle is taken to surface coordinates. Its surface width and height may
    // differ from the source's, and that difference selects the scaled path in ForEachSampledRow.
    const RECT d = dst.LogicalToSurface(MakeRect(x, y, LONGLONG{x} + width, LONGLONG{y} + height));
    AlphaBlendCore(dst, d.left, d.top, d.right - d.left, d.bottom - d.top, source, s.left, s.top,
                   s.right - s.left, s.bottom - s.top, blend);
    return 1;
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent) {
    TBltLock lock(dest, src, true);
    if (!lock)
        return 0;
    TDeviceContext& dst = lock.Dest();
    const auto area = CheckedSourceArea(lock, xSrc, ySrc, srcWidth, srcHeight, width, height);
    if (!area)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    const TBltSource& source = area->source;
    const RECT& s = area->rect;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return 1;
    const RECT d = dst.LogicalToSurface(MakeRect(x, y, LONGLONG{x} + width, LONGLONG{y} + height));
    // The key compares colours: the low 24 bits of the sampled source value.
    const DWORD key = ColorToPixel(raster::Argb32View(), transparent & 0xFFFFFF);
    const TColorTranslator fromArgb(raster::Argb32View(), dst.Surface(), dst.MakeTranslateContext(false));
    ForEachSampledRow(dst, d.left, d.top, d.right - d.left, d.bottom - d.top, source, s.left, s.top,
                      s.right - s.left, s.bottom - s.top, COLORONCOLOR,
                      [&](const TDibView& surface, LONG px, LONG py, LONG n, const DWORD* row) {
                          // Each row is written in runs of non-key pixels, and key pixels are
                          // skipped so the destination keeps them. For example, the row [K, A, B,
                          // K, C] writes columns 1 to 2 and then column 4.
                          DWORD* out = DestRow(n);
                          LONG i = 0;
                          while (i < n) {
                              if ((row[i] & 0xFFFFFF) == key) {
                                  ++i;
                                  continue;
                              }
                              LONG end = i;
                              while (end < n && (row[end] & 0xFFFFFF) != key)
                                  ++end;
                              // The run is converted into out at the same offset, leaving the
                              // sampled row unchanged for the key test.
                              fromArgb.Translate(row + i, out + i, end - i);
                              surface.Ops->WriteRow(surface, px + i, py, end - i, out + i);
                              i = end;
                          }
                      });
    return 1;
}

namespace {

// Each 16-bit channel is interpolated linearly, and its top 8 bits are kept, packed as ARGB with
// blue in the low byte. For example, with ca = 0, cb = 0xFF00, pos = 50 and length = 100, v =
// 0x7F80, which gives 0x7F.
DWORD Interpolate(const TRIVERTEX& a, const TRIVERTEX& b, LONGLONG pos, LONGLONG length) {
    auto channel = [&](COLOR16 ca, COLOR16 cb) {
        const LONGLONG v = ca + (LONGLONG{cb} - ca) * pos / length;
        return static_cast<DWORD>(v >> 8) & 0xFF;
    };
    return channel(a.Blue, b.Blue) | (channel(a.Green, b.Green) << 8) | (channel(a.Red, b.Red) << 16) |
           (channel(a.Alpha, b.Alpha) << 24);
}

// Writes 32-bit values into the DC (converted to its format), replacing pixels.
void PutRow(TDeviceContext& dc, const TColorTranslator& fromArgb, LONG x, LONG y, LONG n, DWORD* row) {
    const TDibView& surface = dc.Surface();
    fromArgb.Translate(row, row, n);
    surface.Ops->WriteRow(surface, x, y, n, row);
}

void FillGradientRect(TDeviceContext& dc, const TColorTranslator& fromArgb, TRIVERTEX a, TRIVERTEX b,
                      bool vertical) {
    // Colours follow the coordinates: the vertex with the smaller x (or y) starts.
    if ((!vertical && a.x > b.x) || (vertical && a.y > b.y))
        std::swap(a, b);
    const POINT pa = dc.LogicalToSurface(a.x, a.y);
    const POINT pb = dc.LogicalToSurface(b.x, b.y);
    const RECT area = RectNormalized(RECT{pa.x, pa.y, pb.x, pb.y});
    // The length is the signed surface distance between the vertices along the gradient's axis.
    // Zero means a degenerate rectangle, and a negative value comes from a mapping that reverses
    // the axis. In both cases nothing is drawn.
    const LONGLONG length = vertical ? LONGLONG{pb.y} - pa.y : LONGLONG{pb.x} - pa.x;
    if (length <= 0)
        return;
    std::vector<DWORD> row;
    for (const RECT& r : dc.TotalClip().ClipRects(area)) {
        const LONG n = r.right - r.left;
        row.resize(static_cast<size_t>(n));
        for (LONG y = r.top; y < r.bottom; ++y) {
            for (LONG i = 0; i < n; ++i) {
                // The position is measured from the starting vertex's surface coordinate, so
                // colour changes only along one axis: rows for vertical, columns for horizontal.
                const LONGLONG pos = vertical ? LONGLONG{y} - pa.y : LONGLONG{r.left} + i - pa.x;
                row[static_cast<size_t>(i)] = Interpolate(a, b, pos, length);
            }
            // PutRow converts the row in place. The row can be reused because each line is
            // refilled before it is written.
            PutRow(dc, fromArgb, r.left, y, n, row.data());
        }
    }
}

void FillGradientTriangle(TDeviceContext& dc, const TColorTranslator& fromArgb, const TRIVERTEX* v[3]) {
    POINT p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = dc.LogicalToSurface(v[i]->x, v[i]->y);
    const INT three[1] = {3};
    // The triangle is rasterised as a region bounded by the clip box. If there is no region,
    // nothing is drawn.
    const auto area = PolyPolygonRegion(p, three, 1, ALTERNATE, dc.TotalClip().Box());
    if (!area)
        return;
    const TRegion visible = TRegion::Combine(*area, dc.TotalClip(), RGN_AND);
    const double x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y, x2 = p[2].x, y2 = p[2].y;
    // det is twice the triangle's signed area. Zero means the three points are collinear, and
    // nothing is drawn.
    const double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    if (det == 0)
        return;
    std::vector<DWORD> row;
    for (const RECT& r : visible.Rects()) {
        const LONG n = r.right - r.left;
        row.resize(static_cast<size_t>(n));
        for (LONG y = r.top; y < r.bottom; ++y) {
            for (LONG i = 0; i < n; ++i) {
                // Barycentric weights at the pixel centre.
                const double px = r.left + i + 0.5;
                const double py = y + 0.5;
                // The weights are clamped so that pixel centres in the rasterised region but just
                // outside the exact triangle take edge colours instead of extrapolated ones.
                const double w0 = std::clamp(((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det, 0.0, 1.0);
                const double w1 = std::clamp(((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det, 0.0, 1.0);
                const double w2 = std::clamp(1.0 - w0 - w1, 0.0, 1.0);
                auto channel = [&](COLOR16 TRIVERTEX::*c) {
                    const double value = w0 * (v[0]->*c) + w1 * (v[1]->*c) + w2 * (v[2]->*c);
                    // The 16-bit blend is clamped to its range, and its top 8 bits become the
                    // channel.
                    return static_cast<DWORD>(std::clamp(value, 0.0, 65535.0)) >> 8;
                };
                row[static_cast<size_t>(i)] = channel(&TRIVERTEX::Blue) | (channel(&TRIVERTEX::Green) << 8) |
                                              (channel(&TRIVERTEX::Red) << 16) |
                                              (channel(&TRIVERTEX::Alpha) << 24);
            }
            PutRow(dc, fromArgb, r.left, y, n, row.data());
        }
    }
}

} // namespace

BOOL GradientFill(HDC dcHandle, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount,
                  ULONG mode) {
    // Vertex and mesh counts above 1 << 20 fail the call. A meshCount of zero passes and draws
    // nothing.
    if (!vertices || vertexCount == 0 || !mesh || mode > GRADIENT_FILL_TRIANGLE || vertexCount > (1u << 20) ||
        meshCount > (1u << 20))
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    const TColorTranslator fromArgb(raster::Argb32View(), dc->Surface(), dc->MakeTranslateContext(false));
    if (mode == GRADIENT_FILL_TRIANGLE) {
        const auto* triangles = static_cast<const GRADIENT_TRIANGLE*>(mesh);
        for (ULONG i = 0; i < meshCount; ++i) {
            const GRADIENT_TRIANGLE& t = triangles[i];
            // Any index at or past vertexCount fails the whole call, but triangles already drawn
            // stay drawn. The same holds for rectangles below.
            if (t.Vertex1 >= vertexCount || t.Vertex2 >= vertexCount || t.Vertex3 >= vertexCount)
                return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
            const TRIVERTEX* v[3] = {&vertices[t.Vertex1], &vertices[t.Vertex2], &vertices[t.Vertex3]};
            FillGradientTriangle(*dc, fromArgb, v);
        }
        return 1;
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
        FillGradientRect(*dc, fromArgb, vertices[rects[i].UpperLeft], vertices[rects[i].LowerRight],
                         mode == GRADIENT_FILL_RECT_V);
    }
    return 1;
}

} // namespace win::direct
