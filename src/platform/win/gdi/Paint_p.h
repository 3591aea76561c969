#pragma once

// Painting in plain colours on a locked DC, in surface coordinates, for the
// user32 drawing of edges and frame controls. Paint replaces pixels (no
// ROP2), clipped to the DC; on 32 bits the alpha byte becomes 0.

#include "platform/win/gdi/Raster.h"
#include "platform/win/gdi/SysColors.h"

namespace win::gdi_p {

inline TBrushPattern SolidPattern(const TDeviceContext& dc, COLORREF color) {
    TBrushPattern pattern;
    pattern.IsSolid = true;
    pattern.Solid =
        dc.PixelOf(color & 0xFFFFFF) & (dc.Surface().BitsPerPixel == 32 ? 0x00FFFFFFu : 0xFFFFFFFFu);
    return pattern;
}

inline void PaintRect(TDeviceContext& dc, const RECT& rect, COLORREF color) {
    if (!RectIsEmpty(rect))
        raster::FillArea(dc, rect, SolidPattern(dc, color), 0xF0);
}

inline void PaintRegion(TDeviceContext& dc, const TRegion& region, COLORREF color) {
    if (!region.IsEmpty())
        raster::FillRegion(dc, region, SolidPattern(dc, color), 0xF0);
}

// A two-colour checkerboard: `even` where x + y (surface coordinates) is even.
inline void PaintChecker(TDeviceContext& dc, const RECT& rect, COLORREF even, COLORREF odd) {
    if (RectIsEmpty(rect))
        return;
    const DWORD a = SolidPattern(dc, even).Solid;
    const DWORD b = SolidPattern(dc, odd).Solid;
    TBrushPattern checker;
    checker.Width = 2;
    checker.Height = 2;
    checker.Pixels = {a, b, b, a};
    raster::FillArea(dc, rect, checker, 0xF0);
}

inline COLORREF Sys(int index) {
    return SysColorValue(index);
}

} // namespace win::gdi_p
