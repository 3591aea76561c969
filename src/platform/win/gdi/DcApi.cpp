// Exports of gdi32 for device contexts: creation, saved states, origins,
// modes, colours and device queries; and the surface DCs of the window
// system.

#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/SurfaceDc.h"
#include "platform/win/gdi/SurfacePixels.h"

#include <atomic>
#include <utility>

namespace win {

namespace {

// This is the screen size that GetDeviceCaps reports for every DC. The values are atomics so that
// SetScreenSize and the queries need no lock. Width and height are stored and loaded separately,
// so a query that races an update can pair a new width with an old height.
std::atomic<LONG> screenWidth{1920};
std::atomic<LONG> screenHeight{1080};

} // namespace

// Wraps pixels owned by the caller (topRow is the first row, stride the step between rows) in an
// external bitmap and puts a surface DC over it. When the bitmap cannot be made, the result is a
// null HDC with ERROR_INVALID_PARAMETER passed to Fail.
HDC CreateSurfaceDC(std::uint8_t* topRow, std::ptrdiff_t stride, LONG width, LONG height) {
    auto surface = TGdiBitmap::CreateExternal(topRow, stride, width, height);
    if (!surface)
        return gdi_p::Fail(ERROR_INVALID_PARAMETER, HDC{});
    return gdi_p::Register<HDC>(TDeviceContext::CreateOverSurface(std::move(surface)));
}

BOOL SetSurfaceDCOrigin(HDC dcHandle, POINT origin) {
    return gdi_p::OnDc(
        dcHandle, BOOL{0},
        [&](TDeviceContext& dc) {
            // Only surface DCs have a device origin that the window system moves, so a memory DC
            // refuses with 0. SetDeviceOrigin clears the cached total clip, because that clip is
            // kept in surface coordinates.
            if (dc.IsMemoryDC())
                return BOOL{0};
            dc.SetDeviceOrigin(origin);
            return BOOL{1};
        });
}

// Gives direct access to the 32-bit pixels behind a logical rectangle of a surface DC. It returns
// a pointer to the rectangle's top-left pixel, sets stride, and fills visible with the parts of
// the rectangle that the total clip leaves, in logical coordinates. It returns null when the DC is
// a memory DC, is not 32-bit, has no bits, the rectangle is empty, or the rectangle does not map
// whole into the surface.
std::uint32_t* SurfaceDCPixels(HDC dcHandle, const RECT& rect, std::ptrdiff_t& stride,
                               std::vector<RECT>& visible) {
    // Cleared first, so that every null return leaves visible empty and not holding rectangles
    // from an earlier call.
    visible.clear();
    return gdi_p::OnDc(dcHandle, static_cast<std::uint32_t*>(nullptr), [&](TDeviceContext& dc) {
        std::uint32_t* none = nullptr;
        const TDibView& view = dc.Surface();
        const LONG w = rect.right - rect.left;
        const LONG h = rect.bottom - rect.top;
        if (dc.IsMemoryDC() || view.BitsPerPixel != 32 || !view.Bits || w <= 0 || h <= 0)
            return none;
        const RECT s = dc.LogicalToSurface(rect);
        // The mapping is a pure translation, so width and height survive unless clamping cut a
        // side. For example, {0,0,100,50} with zero window and viewport origins and device origin
        // (10,20) becomes {10,20,110,70}. That is accepted only if the surface is at least 110 x
        // 70.
        if (s.right - s.left != w || s.bottom - s.top != h || s.left < 0 || s.top < 0 ||
            s.right > view.Width || s.bottom > view.Height)
            return none;
        // Each clip rectangle inside s is mapped back through SurfaceToLogical, so the caller can
        // match the visible parts against the rectangle it passed.
        for (const RECT& r : dc.TotalClip().ClipRects(s))
            visible.push_back(dc.SurfaceToLogical(r));
        stride = view.Stride;
        // Row(s.top) is the start of that surface row, and adding s.left in 32-bit units reaches
        // the rectangle's corner. The caller steps to later rows with stride.
        return reinterpret_cast<std::uint32_t*>(view.Row(s.top)) + s.left;
    });
}

BOOL SetSurfaceDCVisibleRegion(HDC dcHandle, std::optional<TRegion> visible) {
    return gdi_p::OnDc(
        dcHandle, BOOL{0},
        [&](TDeviceContext& dc) {
            // The visible region applies only to surface DCs. It is in surface coordinates, and
            // nullopt means the whole surface.
            if (dc.IsMemoryDC())
                return BOOL{0};
            dc.SetVisibleRegion(std::move(visible));
            return BOOL{1};
        });
}

void SetScreenSize(LONG width, LONG height) {
    // No check is made on the values. They go straight into HORZRES, VERTRES and the millimetre
    // sizes that DeviceCaps derives from them.
    screenWidth = width;
    screenHeight = height;
}

} // namespace win

namespace win::direct {

using namespace gdi_p;

HDC CreateCompatibleDC(HDC dcHandle) {
    // A null handle is allowed, but a non-null one must be a live DC, or the call fails with null.
    // Either way the new DC is a memory DC holding the stock bitmap, whatever the given DC draws
    // into.
    if (dcHandle && !Lookup<TDeviceContext>(dcHandle, TGdiKind::gkDC))
        return nullptr;
    return Register<HDC>(TDeviceContext::CreateMemory());
}

BOOL DeleteDC(HDC dcHandle) {
    // The kind is checked before removal, so a handle to a pen, brush or other object passed here
    // is not removed from the table.
    if (!Lookup<TDeviceContext>(dcHandle, TGdiKind::gkDC))
        return 0;
    return TGdiHandleTable::Instance().Remove(dcHandle) ? 1 : 0;
}

int SaveDC(HDC dcHandle) {
    return OnDc(
        dcHandle, 0,
        [](TDeviceContext& dc) {
            // Save returns the new depth (1 after the first save), and 0 only when storing the
            // copy of the state failed.
            const int depth = dc.Save();
            return depth ? depth : Fail(ERROR_NOT_ENOUGH_MEMORY, 0);
        });
}

BOOL RestoreDC(HDC dcHandle, int savedDC) {
    return OnDc(
        dcHandle, BOOL{0},
        [&](TDeviceContext& dc) {
            // savedDC is a positive level or a negative offset from the top. With three saved
            // states, -1 restores level 3 and 2 restores level 2. A level of 0, or one out of
            // range, fails with ERROR_INVALID_PARAMETER.
            return dc.Restore(savedDC) ? BOOL{1} : Fail(ERROR_INVALID_PARAMETER, BOOL{0});
        });
}

namespace {

// Calls that report only success.
template <typename Fn>
BOOL WithDc(HDC dcHandle, Fn fn) {
    // Lets actions that have no result of their own report BOOL 1 once they have run on the DC.
    return OnDc(
        dcHandle, BOOL{0},
        [&](TDeviceContext& dc) {
            fn(dc);
            return BOOL{1};
        });
}

void Report(LPPOINT out, POINT value) {
    // A null out pointer is allowed; the value is then dropped while the call still succeeds.
    if (out)
        *out = value;
}

// Sets a DC mode within [low, high]; 0 (and no change) for other values.
template <typename T>
T SetMode(HDC dcHandle, T TDcState::*field, T value, T low, T high) {
    return OnDc(
        dcHandle, T{},
        [&](TDeviceContext& dc) {
            // An out-of-range value leaves the field untouched and returns T{}, which is 0 for the
            // int modes. The exchange returns the previous mode, which is the Set call's result.
            if (value < low || value > high)
                return Fail(ERROR_INVALID_PARAMETER, T{});
            return std::exchange(dc.State().*field, value);
        });
}

template <typename T>
T GetField(HDC dcHandle, T TDcState::*field, T failure) {
    // failure is what the getter returns when the handle does not reach a DC, so each getter
    // passes its own error value.
    return OnDc(
        dcHandle, failure, [&](TDeviceContext& dc) { return dc.State().*field; });
}

template <typename T>
T SetField(HDC dcHandle, T TDcState::*field, T value, T failure) {
    // Unlike SetMode, no value is range-checked. The previous value is returned through the
    // exchange.
    return OnDc(
        dcHandle, failure, [&](TDeviceContext& dc) { return std::exchange(dc.State().*field, value); });
}

// Origins change what a logical clip rectangle means, but not the clip
// region (kept in device coordinates); only brush and clip caches care.
BOOL SetOrigin(HDC dcHandle, POINT TDcState::*field, LONGLONG x, LONGLONG y, LPPOINT previous,
               bool relative) {
    return WithDc(
        dcHandle,
        [&](TDeviceContext& dc) {
            // The previous origin is reported before the write, so previous always holds the old
            // value. The sum is formed in LONGLONG, so origin plus offset cannot overflow LONG
            // before ClampCoord limits it.
            POINT& origin = dc.State().*field;
            Report(previous, origin);
            origin = relative ? POINT{ClampCoord(origin.x + x), ClampCoord(origin.y + y)}
                              : POINT{ClampCoord(x), ClampCoord(y)};
        });
}

} // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    // The int coordinates widen to LONGLONG here, and SetOrigin clamps the result.
    return SetOrigin(dc, &TDcState::ViewportOrg, x, y, previous, false);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return SetOrigin(dc, &TDcState::ViewportOrg, dx, dy, previous, true);
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT point) {
    return WithDc(
        dc, [&](TDeviceContext& d) { Report(point, d.State().ViewportOrg); });
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return SetOrigin(dc, &TDcState::WindowOrg, x, y, previous, false);
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return SetOrigin(dc, &TDcState::WindowOrg, dx, dy, previous, true);
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT point) {
    return WithDc(
        dc, [&](TDeviceContext& d) { Report(point, d.State().WindowOrg); });
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return SetOrigin(dc, &TDcState::BrushOrg, x, y, previous, false);
}
BOOL GetBrushOrgEx(HDC dc, LPPOINT point) {
    return WithDc(
        dc, [&](TDeviceContext& d) { Report(point, d.State().BrushOrg); });
}

BOOL LPtoDP(HDC dcHandle, LPPOINT points, int count) {
    // A count of 0 with null points is accepted and succeeds without touching anything; a negative
    // count is rejected.
    if (count < 0 || (count > 0 && !points))
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    return WithDc(dcHandle, [&](TDeviceContext& dc) {
        for (int i = 0; i < count; ++i)
            points[i] = dc.LogicalToDevice(points[i].x, points[i].y);
    });
}

BOOL DPtoLP(HDC dcHandle, LPPOINT points, int count) {
    if (count < 0 || (count > 0 && !points))
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    return WithDc(dcHandle, [&](TDeviceContext& dc) {
        // This is the inverse of LogicalToDevice: device minus viewport origin plus window origin.
        // With viewport origin (10,0) and window origin (0,0), device x 15 becomes logical x 5.
        const TDcState& s = dc.State();
        for (int i = 0; i < count; ++i)
            points[i] = POINT{ClampCoord(LONGLONG{points[i].x} - s.ViewportOrg.x + s.WindowOrg.x),
                              ClampCoord(LONGLONG{points[i].y} - s.ViewportOrg.y + s.WindowOrg.y)};
    });
}

int SetROP2(HDC dc, int rop2) {
    // Any ROP2 code outside R2_BLACK to R2_WHITE returns 0 and keeps the current mode.
    return SetMode(dc, &TDcState::Rop2, rop2, R2_BLACK, R2_WHITE);
}
int GetROP2(HDC dc) {
    return GetField(dc, &TDcState::Rop2, 0);
}
int SetBkMode(HDC dc, int mode) {
    return SetMode(dc, &TDcState::BkMode, mode, TRANSPARENT, OPAQUE);
}
int GetBkMode(HDC dc) {
    return GetField(dc, &TDcState::BkMode, 0);
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    // Colours are stored without validation or masking. The previous colour is returned, and
    // CLR_INVALID is returned when the handle is not a DC.
    return SetField(dc, &TDcState::BkColor, color, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) {
    return GetField(dc, &TDcState::BkColor, CLR_INVALID);
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return SetField(dc, &TDcState::TextColor, color, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) {
    return GetField(dc, &TDcState::TextColor, CLR_INVALID);
}
UINT SetTextAlign(HDC dc, UINT align) {
    return SetField(dc, &TDcState::TextAlign, align, GDI_ERROR);
}
UINT GetTextAlign(HDC dc) {
    return GetField(dc, &TDcState::TextAlign, GDI_ERROR);
}
int SetTextCharacterExtra(HDC dc, int extra) {
    // The failure value is the most negative int, a value the extra spacing is not expected to
    // hold in normal use.
    return SetField(dc, &TDcState::TextCharacterExtra, extra, static_cast<int>(0x80000000u));
}
int GetTextCharacterExtra(HDC dc) {
    return GetField(dc, &TDcState::TextCharacterExtra, static_cast<int>(0x80000000u));
}
int SetStretchBltMode(HDC dc, int mode) {
    return SetMode(dc, &TDcState::StretchMode, mode, BLACKONWHITE, HALFTONE);
}
int GetStretchBltMode(HDC dc) {
    return GetField(dc, &TDcState::StretchMode, 0);
}
int SetPolyFillMode(HDC dc, int mode) {
    return SetMode(dc, &TDcState::PolyFillMode, mode, ALTERNATE, WINDING);
}
int GetPolyFillMode(HDC dc) {
    return GetField(dc, &TDcState::PolyFillMode, 0);
}
// Only the text mapping mode exists: one logical unit is one pixel.
int SetMapMode(HDC dc, int mode) {
    // Low and high bounds are both MM_TEXT, so every other mode fails with 0 and the mapping stays
    // a pure translation.
    return SetMode(dc, &TDcState::MapMode, mode, MM_TEXT, MM_TEXT);
}
int GetMapMode(HDC dc) {
    return GetField(dc, &TDcState::MapMode, 0);
}
int SetGraphicsMode(HDC dc, int mode) {
    return SetMode(dc, &TDcState::GraphicsMode, mode, GM_COMPATIBLE, GM_ADVANCED);
}
int GetGraphicsMode(HDC dc) {
    return GetField(dc, &TDcState::GraphicsMode, 0);
}
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
    return SetField(dc, &TDcState::DcBrushColor, color, CLR_INVALID);
}
COLORREF GetDCBrushColor(HDC dc) {
    return GetField(dc, &TDcState::DcBrushColor, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC dc, COLORREF color) {
    return SetField(dc, &TDcState::DcPenColor, color, CLR_INVALID);
}
COLORREF GetDCPenColor(HDC dc) {
    return GetField(dc, &TDcState::DcPenColor, CLR_INVALID);
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT point) {
    return WithDc(
        dc, [&](TDeviceContext& d) { Report(point, d.State().Position); });
}

namespace {

// Every DC reports the screen's capabilities.
int DeviceCaps(int index) {
    // HORZSIZE and VERTSIZE convert pixels to millimetres with 25.4 mm per inch, truncating. For
    // example, 1920 * 254 / (96 * 10) = 508 mm.
    const int width = screenWidth.load();
    const int height = screenHeight.load();
    const int dpi = TDeviceContext::SCREEN_DPI;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return width * 254 / (dpi * 10);
    case VERTSIZE:
        return height * 254 / (dpi * 10);
    case HORZRES:
    case DESKTOPHORZRES:
        return width;
    case VERTRES:
    case DESKTOPVERTRES:
        return height;
    // The device's depth, whatever bitmap a memory DC holds: code that
    // needs the bitmap's depth asks the bitmap (GetObject).
    case BITSPIXEL:
        return TDeviceContext::SCREEN_BITS_PER_PIXEL;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMFONTS:
    case NUMMARKERS:
        return 0;
    case CURVECAPS:
        return 511;
    case LINECAPS:
        return 254;
    case POLYGONALCAPS:
        return 255;
    case TEXTCAPS:
        return 0x7E0F;
    case CLIPCAPS:
        return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    case SIZEPALETTE:
        return 0;
    case NUMRESERVED:
        return 20;
    case COLORRES:
        return 24;
    case VREFRESH:
        return 60;
    case BLTALIGNMENT:
        return 0;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA | SB_GRAD_RECT | SB_GRAD_TRI;
    default:
        return 0;
    }
}

} // namespace

int GetDeviceCaps(HDC dc, int index) {
    // The DC itself is not consulted; the handle only has to reach a DC, and an invalid handle
    // yields 0.
    return OnDc(
        dc, 0, [&](TDeviceContext&) { return DeviceCaps(index); });
}

BOOL GdiFlush() {
    // Every call draws before it returns; there is no batch to flush.
    return 1;
}

} // namespace win::direct
