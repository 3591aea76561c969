#pragma once

// A device context: the drawing state (selected objects, origins, modes,
// colours, clip region, saved states) over a surface. A memory DC draws into
// the bitmap selected into it (a new one holds the stock 1 x 1 monochrome
// bitmap); a surface DC draws into pixels owned by someone else, such as a
// window's 32-bit surface, seen through a visible region and a device origin
// that the window system sets.
//
// Coordinates: logical (what the caller passes) -> device (logical - window
// origin + viewport origin, MM_TEXT only) -> surface (device + device
// origin). The clip region is kept in device coordinates, as SelectClipRgn
// takes it; the total clip (clip region, visible region and surface bounds)
// is cached in surface coordinates.
//
// A DC's methods assume that the caller holds its lock (see TDcLock).

#include "platform/win/gdi/ColorTranslator.h"
#include "platform/win/gdi/GdiBitmap.h"
#include "platform/win/gdi/GdiBrush.h"
#include "platform/win/gdi/GdiFont.h"
#include "platform/win/gdi/GdiPalette.h"
#include "platform/win/gdi/GdiPen.h"
#include "platform/win/gdi/Region.h"

#include <mutex>
#include <optional>
#include <vector>

namespace win {

struct TDcState {
    TDcRef<TGdiPen> Pen;
    TDcRef<TGdiBrush> Brush;
    TDcRef<TGdiFont> Font;
    TDcRef<TGdiPalette> Palette;
    TDcRef<TGdiBitmap> Bitmap; // memory DCs only
    std::optional<TRegion> Clip;
    POINT ViewportOrg{0, 0};
    POINT WindowOrg{0, 0};
    POINT BrushOrg{0, 0};
    POINT Position{0, 0};
    int Rop2 = R2_COPYPEN;
    int BkMode = OPAQUE;
    int StretchMode = BLACKONWHITE;
    int PolyFillMode = ALTERNATE;
    int MapMode = MM_TEXT;
    int GraphicsMode = GM_COMPATIBLE;
    int ArcDirection = AD_COUNTERCLOCKWISE;
    COLORREF BkColor = RGB(255, 255, 255);
    COLORREF TextColor = RGB(0, 0, 0);
    COLORREF DcBrushColor = RGB(255, 255, 255);
    COLORREF DcPenColor = RGB(0, 0, 0);
    UINT TextAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int TextCharacterExtra = 0;
};

class TDeviceContext : public TGdiObject {
public:
    // Screen metrics that device queries report.
    static constexpr int SCREEN_BITS_PER_PIXEL = 32;
    static constexpr int SCREEN_DPI = 96;

    [[nodiscard]] static std::shared_ptr<TDeviceContext> CreateMemory();
    // A DC over a 32-bit surface owned elsewhere (a window's).
    [[nodiscard]] static std::shared_ptr<TDeviceContext>
    CreateOverSurface(std::shared_ptr<TGdiBitmap> surface);

    std::mutex& Mutex() { return FMutex; }
    bool IsMemoryDC() const { return FMemory; }
    TDcState& State() { return FState; }
    const TDcState& State() const { return FState; }

    // The pixels drawn into and their primitive table (picked when the
    // bitmap was selected).
    const TDibView& Surface() const { return FSurface; }
    TGdiBitmap* SurfaceBitmap() const { return FSurfaceBitmap.get(); }
    bool SurfaceIsMonoDdb() const { return FSurfaceBitmap && FSurfaceBitmap->IsMonoDdb(); }
    void SelectBitmap(TDcRef<TGdiBitmap> bitmap);

    // Window system hooks for surface DCs.
    void SetDeviceOrigin(POINT origin);
    POINT DeviceOrigin() const { return FDeviceOrigin; }
    // In surface coordinates; nullopt means the whole surface.
    void SetVisibleRegion(std::optional<TRegion> region);

    // SaveDC/RestoreDC: the new depth, 0 on failure; RestoreDC accepts a
    // positive level or a negative offset from the top.
    int Save();
    [[nodiscard]] bool Restore(int level);
    int SavedCount() const { return static_cast<int>(FSaved.size()); }

    // Coordinate conversion (results clamped to the accepted range).
    POINT LogicalToSurface(LONG x, LONG y) const;
    RECT LogicalToSurface(const RECT& rect) const;
    POINT DeviceToSurface(POINT p) const;
    RECT SurfaceToLogical(const RECT& rect) const;
    POINT LogicalToDevice(LONG x, LONG y) const;

    // Clip region (device coordinates) and the total clip.
    void SetClip(std::optional<TRegion> clip);
    const TRegion& TotalClip();
    // The clip region, or the whole surface in device coordinates when none
    // is selected (what clip-combining operations start from).
    TRegion ClipOrSurface() const;

    TBrushContext MakeBrushContext() const;
    TTranslateContext MakeTranslateContext(bool sourceIsMonoDdb) const;
    TBrushPattern RealizeBrush(const TGdiBrush& brush) const;
    TBrushPattern RealizeCurrentBrush() const { return RealizeBrush(*FState.Brush); }
    COLORREF PenColor() const;
    DWORD PixelOf(COLORREF color) const;

private:
    TDeviceContext() : TGdiObject(TGdiKind::gkDC) {}
    void InitDefaults();
    void InvalidateClip() { FClipValid = false; }

    std::mutex FMutex;
    bool FMemory = true;
    TDcState FState;
    std::vector<TDcState> FSaved;
    std::shared_ptr<TGdiBitmap> FSurfaceBitmap;
    TDibView FSurface;
    POINT FDeviceOrigin{0, 0};
    std::optional<TRegion> FVisible;
    TRegion FTotalClip;
    bool FClipValid = false;
};

} // namespace win
