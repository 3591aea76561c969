// Exports of gdi32 for block transfers: BitBlt, PatBlt, StretchBlt,
// StretchDIBits and SetDIBitsToDevice, over one transfer core.

#include "platform/win/gdi/Blt_p.h"
#include "platform/win/gdi/DibFormat_p.h"
#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/Raster.h"
#include "platform/win/gdi/SourceSampler.h"

#include <algorithm>

namespace win::gdi_p {

// The source is the DC's current surface. Its bounds are the whole view, so transfers read nothing
// outside the surface.
TBltSource SourceOf(TDeviceContext& dc) {
    TBltSource src;
    src.View = dc.Surface();
    src.IsMonoDdb = dc.SurfaceIsMonoDdb();
    src.Bounds = src.View.Bounds();
    return src;
}

namespace {

bool SharesPixels(const TDibView& a, const TDibView& b) {
    // Only the buffer start is compared. Two DCs on one bitmap, or one DC used as both source and
    // destination, count as sharing.
    return a.Bits == b.Bits;
}

} // namespace

TSourceCopy CopyOfArea(const TBltSource& src, const RECT& area) {
    TSourceCopy copy;
    DWORD error;
    // If the requested area misses the source bounds entirely, an empty copy is returned.
    const RECT a = RectIntersection(area, src.Bounds);
    if (RectIsEmpty(a))
        return copy;
    // The copy has the full source size and format, so source coordinates stay valid in it. Only
    // the clipped area is copied; the rest stays as Create left it.
    copy.Bitmap =
        TGdiBitmap::Create(TBitmapKind::bkDibSection, src.View.Width, src.View.Height, src.View.BitsPerPixel,
                           true, src.View.Colors, src.View.ColorCount, error, src.View.Rgb16);
    if (!copy.Bitmap)
        return copy;
    // Copying the whole source keeps IsMonoDdb and Bounds; only the view is then switched to the
    // private bitmap.
    copy.Source = src;
    copy.Source.View = copy.Bitmap->View();
    copy.Source.View.Ops->CopyRect(copy.Source.View, a, src.View, POINT{a.left, a.top});
    return copy;
}

void BltCore(TDeviceContext& dst, LONG x, LONG y, LONG w, LONG h, const TBltSource& srcIn, LONG sx, LONG sy,
             BYTE rop3) {
    RECT target{x, y, x + w, y + h};
    // Source pixels that do not exist leave their destination alone.
    const RECT srcArea = RectIntersection(RECT{sx, sy, sx + w, sy + h}, srcIn.Bounds);
    if (RectIsEmpty(srcArea))
        return;
    // The destination shrinks by the amount the source was clipped. Example: sx = -5, w = 20 and
    // bounds starting at 0 give srcArea.left 0 and target.left x + 5, so columns x to x + 4 stay
    // untouched.
    target = RECT{x + (srcArea.left - sx), y + (srcArea.top - sy), x + (srcArea.right - sx),
                  y + (srcArea.bottom - sy)};
    const std::vector<RECT> rects = dst.TotalClip().ClipRects(target);
    if (rects.empty())
        return;
    TSourceCopy copy;
    const TBltSource* src = &srcIn;
    // With a single clip rectangle the source is read directly. With several, an earlier
    // rectangle's writes could change pixels a later one still reads, so the area is copied first.
    if (SharesPixels(dst.Surface(), srcIn.View) && rects.size() > 1) {
        copy = CopyOfArea(srcIn, srcArea);
        if (!copy.Bitmap)
            return;
        src = &copy.Source;
    }
    const TColorTranslator translator(src->View, dst.Surface(), dst.MakeTranslateContext(src->IsMonoDdb));
    TBrushPattern pattern;
    // The current brush is realised only for operations that use a pattern.
    if (Rop3UsesPattern(rop3))
        pattern = dst.RealizeCurrentBrush();
    for (const RECT& r : rects) {
        // Each rectangle reads from the source point moved by the same offset the rectangle has
        // from (x, y).
        raster::BltRect(dst.Surface(), r, src->View, POINT{sx + (r.left - x), sy + (r.top - y)}, translator,
                        &pattern, rop3);
    }
}

namespace {

// A negative extent covers [origin + extent, origin).
template <typename T>
void NormalizeExtent(T& origin, T& extent) {
    // Example: origin 10 with extent -4 becomes origin 6 with extent 4, covering [6, 10).
    if (extent < 0) {
        origin += extent;
        extent = -extent;
    }
}

} // namespace

void StretchCore(TDeviceContext& dst, LONG x, LONG y, LONG w, LONG h, const TBltSource& srcIn, LONG sx,
                 LONG sy, LONG sw, LONG sh, BYTE rop3, int stretchMode) {
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return;
    // An axis is mirrored when exactly one of its two extents is negative. For example, w = -10
    // with sw = 10 mirrors, while both negative does not.
    const bool mirrorX = (w < 0) != (sw < 0);
    const bool mirrorY = (h < 0) != (sh < 0);
    NormalizeExtent(x, w);
    NormalizeExtent(y, h);
    NormalizeExtent(sx, sw);
    NormalizeExtent(sy, sh);
    // Equal sizes without mirroring take BltCore, which clips the source itself.
    if (w == sw && h == sh && !mirrorX && !mirrorY) {
        BltCore(dst, x, y, w, h, srcIn, sx, sy, rop3);
        return;
    }
    const RECT target{x, y, x + w, y + h};
    const TRegion visible = dst.TotalClip().Intersected(target);
    if (visible.IsEmpty())
        return;
    TSourceCopy copy;
    const TBltSource* src = &srcIn;
    // Any sharing triggers a copy here, because each destination pixel may sample anywhere in the
    // source rectangle.
    if (SharesPixels(dst.Surface(), srcIn.View)) {
        copy = CopyOfArea(srcIn, RECT{sx, sy, sx + sw, sy + sh});
        if (!copy.Bitmap)
            return;
        src = &copy.Source;
    }
    const RECT box = visible.Box();
    // These are the visible box's bounds relative to the target origin, telling the sampler which
    // output pixels it will be asked for.
    const RECT needed{box.left - x, box.top - y, box.right - x, box.bottom - y};
    TSourceSampler sampler(src->View, dst.MakeTranslateContext(src->IsMonoDdb),
                           RECT{sx, sy, sx + sw, sy + sh}, w, h, mirrorX, mirrorY, stretchMode, needed);
    const RECT valid = sampler.ValidArea();
    // The sampler's valid area is relative to the target, so it is shifted to surface coordinates.
    // Only visible parts inside it are drawn.
    const RECT validAbs{valid.left + x, valid.top + y, valid.right + x, valid.bottom + y};
    // The sampler delivers pixels in the format of Argb32View. So the translator converts from
    // that format to the destination, never from a monochrome source.
    const TColorTranslator translator(raster::Argb32View(), dst.Surface(), dst.MakeTranslateContext(false));
    TBrushPattern pattern;
    if (Rop3UsesPattern(rop3))
        pattern = dst.RealizeCurrentBrush();
    for (const RECT& r : visible.ClipRects(validAbs))
        raster::SampledRect(dst.Surface(), r, sampler, POINT{x, y}, translator, &pattern, rop3);
}

} // namespace win::gdi_p

namespace win::direct {

using namespace gdi_p;

BOOL PatBlt(HDC dcHandle, int x, int y, int width, int height, DWORD rop) {
    const BYTE rop3 = Rop3Index(rop);
    // Operations that read a source are rejected before the DC is even locked.
    if (Rop3UsesSource(rop3))
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    // The right and bottom edges are summed in 64 bits, so x + width cannot overflow an int.
    const RECT logical = MakeRect(x, y, LONGLONG{x} + width, LONGLONG{y} + height);
    TBrushPattern pattern;
    if (Rop3UsesPattern(rop3))
        pattern = dc->RealizeCurrentBrush();
    raster::FillArea(*dc, dc->LogicalToSurface(logical), pattern, rop3);
    return 1;
}

namespace {

// A transfer from a source DC: operations without a source are PatBlt's;
// otherwise `fn(lock, rop3)` runs with both DCs locked.
template <typename Fn>
BOOL OnSourceBlt(HDC dest, int x, int y, int width, int height, HDC src, DWORD rop, Fn fn) {
    const BYTE rop3 = Rop3Index(rop);
    // Operations without a source go to PatBlt, and the source DC is then neither locked nor
    // checked.
    if (!Rop3UsesSource(rop3))
        return PatBlt(dest, x, y, width, height, rop);
    TBltLock lock(dest, src, true);
    return lock ? fn(lock, rop3) : BOOL{0};
}

} // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return OnSourceBlt(
        dest, x, y, width, height, src, rop,
        [&](const TBltLock& lock, BYTE rop3) {
            // The sums are done in 64 bits so that adding extents cannot overflow.
            LONGLONG w = width;
            LONGLONG h = height;
            LONGLONG sx = xSrc;
            LONGLONG sy = ySrc;
            LONGLONG dx = x;
            LONGLONG dy = y;
            // Without mirroring: the source moves with the destination.
            if (w < 0)
                sx += w;
            if (h < 0)
                sy += h;
            NormalizeExtent(dx, w);
            NormalizeExtent(dy, h);
            const RECT d = lock.Dest().LogicalToSurface(MakeRect(dx, dy, dx + w, dy + h));
            // The source point uses the source DC's own mapping, clamped to the coordinate range.
            const POINT s = lock.Source()->LogicalToSurface(ClampCoord(sx), ClampCoord(sy));
            BltCore(lock.Dest(), d.left, d.top, d.right - d.left, d.bottom - d.top, SourceOf(*lock.Source()),
                    s.x, s.y, rop3);
            return BOOL{1};
        });
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
    return OnSourceBlt(
        dest, x, y, width, height, src, rop,
        [&](const TBltLock& lock, BYTE rop3) {
            // A zero source extent fails. A zero destination extent succeeds with nothing drawn,
            // because StretchCore returns early.
            if (srcWidth == 0 || srcHeight == 0)
                return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
            const RECT d =
                lock.Dest().LogicalToSurface(MakeRect(x, y, LONGLONG{x} + width, LONGLONG{y} + height));
            const RECT s = lock.Source()->LogicalToSurface(
                MakeRect(xSrc, ySrc, LONGLONG{xSrc} + srcWidth, LONGLONG{ySrc} + srcHeight));
            StretchCore(lock.Dest(), d.left, d.top, d.right - d.left, d.bottom - d.top,
                        SourceOf(*lock.Source()), s.left, s.top, s.right - s.left, s.bottom - s.top, rop3,
                        lock.Dest().State().StretchMode);
            return BOOL{1};
        });
}

int StretchDIBits(HDC dcHandle, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    const BYTE rop3 = Rop3Index(rop);
    // Operations without a source only fill the destination with the brush; bits and info are not
    // read. The brush is realised even if the operation does not use it.
    if (!Rop3UsesSource(rop3)) {
        const RECT logical =
            MakeRect(xDest, yDest, LONGLONG{xDest} + destWidth, LONGLONG{yDest} + destHeight);
        TBrushPattern pattern = dc->RealizeCurrentBrush();
        raster::FillArea(*dc, dc->LogicalToSurface(logical), pattern, rop3);
        return srcHeight < 0 ? -srcHeight : srcHeight;
    }
    // `&*dc` passes the locked DC as a raw pointer.
    const auto format = ReadDibFormat(info, usage, &*dc);
    if (!format || !bits || srcWidth == 0 || srcHeight == 0)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    TBltSource src;
    src.View = ViewOverBits(*format, bits, format->Height);
    src.Bounds = src.View.Bounds();
    // The source origin of a bottom-up DIB is its lower-left corner.
    const LONGLONG top = format->TopDown ? LONGLONG{ySrc} : LONGLONG{format->Height} - ySrc - srcHeight;
    const RECT d = dc->LogicalToSurface(
        MakeRect(xDest, yDest, LONGLONG{xDest} + destWidth, LONGLONG{yDest} + destHeight));
    const RECT s = MakeRect(xSrc, top, LONGLONG{xSrc} + srcWidth, top + srcHeight);
    StretchCore(*dc, d.left, d.top, d.right - d.left, d.bottom - d.top, src, s.left, s.top, s.right - s.left,
                s.bottom - s.top, rop3, dc->State().StretchMode);
    // The result is |srcHeight| however much was clipped or drawn.
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

int SetDIBitsToDevice(HDC dcHandle, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    TDcLock dc(dcHandle);
    if (!dc)
        return 0;
    const auto format = ReadDibFormat(info, usage, &*dc);
    // Extents above GDI_COORD_MAX are rejected, so converting the DWORD sizes to coordinates stays
    // in range.
    if (!format || !bits || lines == 0 || startScan >= static_cast<UINT>(format->Height) ||
        width > static_cast<DWORD>(GDI_COORD_MAX) || height > static_cast<DWORD>(GDI_COORD_MAX))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    const LONG rows = static_cast<LONG>(std::min<UINT>(lines, static_cast<UINT>(format->Height) - startScan));
    TBltSource src;
    src.View = ViewOverBits(*format, bits, rows);
    src.Bounds = src.View.Bounds();
    // Rows of the whole DIB, top-down, that the given scan lines hold.
    const LONGLONG firstRow =
        format->TopDown ? LONGLONG{startScan} : LONGLONG{format->Height} - startScan - rows;
    const LONGLONG top = format->TopDown ? LONGLONG{ySrc} : LONGLONG{format->Height} - ySrc - height;
    const RECT d =
        dc->LogicalToSurface(MakeRect(xDest, yDest, LONGLONG{xDest} + width, LONGLONG{yDest} + height));
    // This is an unstretched source copy. BltCore clips to the view's bounds, so destination parts
    // mapped outside the supplied rows stay untouched.
    BltCore(*dc, d.left, d.top, d.right - d.left, d.bottom - d.top, src, xSrc, ClampCoord(top - firstRow),
            0xCC);
    // The result is the number of scan lines supplied, not the number drawn.
    return rows;
}

} // namespace win::direct
