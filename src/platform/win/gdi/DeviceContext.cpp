/*
 * Implements the device context: creation of memory and surface DCs, the stack of saved states,
 * conversion between logical, device and surface coordinates, and the cached total clip. Selecting
 * a bitmap, moving the device origin, setting the visible or clip region and restoring a state all
 * clear the cache, and TotalClip rebuilds it on its next call. Coordinate sums are formed in 64
 * bits and clamped through ClampCoord, so origins cannot overflow LONG. Brush and
 * colour-translation contexts are built from the current state, with the brush origin moved into
 * surface coordinates.
 */
#include "platform/win/gdi/DeviceContext.h"

#include "platform/win/gdi/GdiStock.h"

#include <algorithm>
#include <new>

namespace win {

namespace {

LONG ClampCoord(LONGLONG v) {
    return static_cast<LONG>(std::clamp<LONGLONG>(v, -COORD_CLAMP, COORD_CLAMP));
}

} // namespace

std::shared_ptr<TDeviceContext> TDeviceContext::CreateMemory() {
    // nothrow makes allocation failure return a null pointer instead of throwing, so callers must
    // check the result.
    std::shared_ptr<TDeviceContext> dc(new (std::nothrow) TDeviceContext());
    if (dc) {
        dc->FMemory = true;
        dc->InitDefaults();
        // The stock default bitmap gives a new memory DC a surface from the start, so Surface()
        // and TotalClip are valid before the caller selects a bitmap.
        dc->SelectBitmap(TDcRef<TGdiBitmap>(TGdiStock::Instance().DefaultBitmap()));
    }
    return dc;
}

std::shared_ptr<TDeviceContext> TDeviceContext::CreateOverSurface(std::shared_ptr<TGdiBitmap> surface) {
    std::shared_ptr<TDeviceContext> dc(new (std::nothrow) TDeviceContext());
    if (dc && surface) {
        dc->FMemory = false;
        dc->InitDefaults();
        dc->FSurfaceBitmap = std::move(surface);
        dc->FSurface = dc->FSurfaceBitmap->View();
    }
    return dc;
}

void TDeviceContext::InitDefaults() {
    const TGdiStock& stock = TGdiStock::Instance();
    FState.Pen = TDcRef<TGdiPen>(stock.ObjectAs<TGdiPen>(BLACK_PEN));
    FState.Brush = TDcRef<TGdiBrush>(stock.ObjectAs<TGdiBrush>(WHITE_BRUSH));
    FState.Font = TDcRef<TGdiFont>(stock.ObjectAs<TGdiFont>(SYSTEM_FONT));
    FState.Palette = TDcRef<TGdiPalette>(stock.ObjectAs<TGdiPalette>(DEFAULT_PALETTE));
}

void TDeviceContext::SelectBitmap(TDcRef<TGdiBitmap> bitmap) {
    FState.Bitmap = std::move(bitmap);
    FSurfaceBitmap = FState.Bitmap.Shared();
    // The view is taken at once, so the bitmap passed in must not be empty. The clip cache is
    // cleared because the surface bounds may have changed.
    FSurface = FSurfaceBitmap->View();
    InvalidateClip();
}

void TDeviceContext::SetDeviceOrigin(POINT origin) {
    FDeviceOrigin = origin;
    InvalidateClip();
}

void TDeviceContext::SetVisibleRegion(std::optional<TRegion> region) {
    FVisible = std::move(region);
    InvalidateClip();
}

int TDeviceContext::Save() {
    try {
        // The whole state is copied, including the references to the selected objects and the clip
        // region. On bad_alloc the stack is unchanged and 0 reports the failure.
        FSaved.push_back(FState);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return static_cast<int>(FSaved.size());
}

bool TDeviceContext::Restore(int level) {
    const int depth = static_cast<int>(FSaved.size());
    // A negative level counts from the top. With depth 3, -1 becomes 3, -3 becomes 1, and -4
    // becomes 0, which the check below rejects.
    if (level < 0)
        level = depth + 1 + level;
    if (level <= 0 || level > depth)
        return false;
    FState = std::move(FSaved[static_cast<size_t>(level - 1)]);
    // The stack is cut to the states below the restored one. Restoring level 2 out of 3 leaves one
    // saved state.
    FSaved.resize(static_cast<size_t>(level - 1));
    // The restored state may hold a different bitmap than the current one, so a memory DC takes
    // its surface from it again.
    if (FMemory && FState.Bitmap) {
        FSurfaceBitmap = FState.Bitmap.Shared();
        FSurface = FSurfaceBitmap->View();
    }
    InvalidateClip();
    return true;
}

POINT TDeviceContext::LogicalToDevice(LONG x, LONG y) const {
    return POINT{ClampCoord(LONGLONG{x} - FState.WindowOrg.x + FState.ViewportOrg.x),
                 ClampCoord(LONGLONG{y} - FState.WindowOrg.y + FState.ViewportOrg.y)};
}

POINT TDeviceContext::DeviceToSurface(POINT p) const {
    return POINT{ClampCoord(LONGLONG{p.x} + FDeviceOrigin.x), ClampCoord(LONGLONG{p.y} + FDeviceOrigin.y)};
}

POINT TDeviceContext::LogicalToSurface(LONG x, LONG y) const {
    return DeviceToSurface(LogicalToDevice(x, y));
}

RECT TDeviceContext::LogicalToSurface(const RECT& rect) const {
    const POINT a = LogicalToSurface(rect.left, rect.top);
    const POINT b = LogicalToSurface(rect.right, rect.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

RECT TDeviceContext::SurfaceToLogical(const RECT& rect) const {
    // This is the reverse of LogicalToSurface as one offset in 64 bits. The RECT fields widen when
    // added to dx and dy, so only ClampCoord narrows them.
    const LONGLONG dx = LONGLONG{FState.WindowOrg.x} - FState.ViewportOrg.x - FDeviceOrigin.x;
    const LONGLONG dy = LONGLONG{FState.WindowOrg.y} - FState.ViewportOrg.y - FDeviceOrigin.y;
    return RECT{ClampCoord(rect.left + dx), ClampCoord(rect.top + dy), ClampCoord(rect.right + dx),
                ClampCoord(rect.bottom + dy)};
}

void TDeviceContext::SetClip(std::optional<TRegion> clip) {
    FState.Clip = std::move(clip);
    InvalidateClip();
}

const TRegion& TDeviceContext::TotalClip() {
    if (FClipValid)
        return FTotalClip;
    // Total clip is the surface bounds, cut by the visible region, then by the clip region moved
    // from device to surface coordinates by the device origin.
    TRegion total(FSurface.Bounds());
    if (FVisible)
        total = TRegion::Combine(total, *FVisible, RGN_AND);
    if (FState.Clip) {
        TRegion clip = *FState.Clip;
        // When Offset reports failure, the total clip becomes empty, so nothing is drawn.
        if (clip.Offset(FDeviceOrigin.x, FDeviceOrigin.y))
            total = TRegion::Combine(total, clip, RGN_AND);
        else
            total = TRegion();
    }
    FTotalClip = std::move(total);
    FClipValid = true;
    return FTotalClip;
}

TRegion TDeviceContext::ClipOrSurface() const {
    if (FState.Clip)
        return *FState.Clip;
    // The surface bounds are shifted back by the device origin into device coordinates. A surface
    // of 800 x 600 with device origin (100,50) gives {-100,-50,700,550}.
    RECT bounds = FSurface.Bounds();
    bounds.left -= FDeviceOrigin.x;
    bounds.right -= FDeviceOrigin.x;
    bounds.top -= FDeviceOrigin.y;
    bounds.bottom -= FDeviceOrigin.y;
    return TRegion(bounds);
}

TBrushContext TDeviceContext::MakeBrushContext() const {
    TBrushContext context;
    context.TextColor = FState.TextColor;
    context.BkColor = FState.BkColor;
    context.BkMode = FState.BkMode;
    context.DcBrushColor = FState.DcBrushColor;
    context.DestIsMonoDdb = SurfaceIsMonoDdb();
    // The brush origin is treated as a device point and moved into surface coordinates, since the
    // pattern is aligned on surface pixels.
    context.Origin = DeviceToSurface(FState.BrushOrg);
    return context;
}

TTranslateContext TDeviceContext::MakeTranslateContext(bool sourceIsMonoDdb) const {
    return TTranslateContext{FState.TextColor, FState.BkColor, sourceIsMonoDdb, SurfaceIsMonoDdb()};
}

TBrushPattern TDeviceContext::RealizeBrush(const TGdiBrush& brush) const {
    return brush.Realize(FSurface, MakeBrushContext());
}

COLORREF TDeviceContext::PenColor() const {
    // The DC pen takes the DC's pen colour, and any other pen takes its own colour. The mask keeps
    // only the low 24 bits.
    return (FState.Pen->IsDcPen() ? FState.DcPenColor : FState.Pen->Color()) & 0xFFFFFF;
}

DWORD TDeviceContext::PixelOf(COLORREF color) const {
    return ColorToPixel(FSurface, color);
}

} // namespace win
