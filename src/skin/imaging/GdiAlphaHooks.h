#pragma once

// The GDI alpha hooks. GDI writes alpha 0 into every pixel it draws on a
// 32-bit DIB and cannot draw a colour that carries an alpha, so drawing of
// the class library and the controls into premultiplied draw buffers would
// come out transparent. The replacements below take the place of eighteen
// imported drawing functions for the program's calls: on an alpha-managed
// DC they make what is drawn in an opaque colour opaque, blend translucent
// colours (high byte 1 to 254 of a COLORREF; $1FFFFFFF is clNone) and leave
// untouched pixels as they were; on any other DC they pass the call to the
// function they replaced. The library's own raster work goes through the
// direct pointers, never through a replacement.

#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/RdApiHook.h"

#include <cstdint>

namespace skin {

// The alpha-DC registry maps dc to a 32-bit image whose alpha counts, or
// the registry of DCs declared 32-bit holds it.
[[nodiscard]] bool IsAlphaDC(win::HDC dc);
// dc is a memory DC holding a 32-bit DIB section.
[[nodiscard]] bool Is32BitDIBDC(win::HDC dc);

// How MakeAlphaOpaque treats the rectangle.
enum TMakeOpaqueFlag : unsigned {
    // Every pixel keeps its colour and gets alpha 255 (otherwise alpha
    // becomes 255 - alpha, which makes what GDI just drew opaque).
    mofForce = 1,
    // Use the DC's brush (it must be the white stock brush) instead of
    // selecting it.
    mofKeepBrush = 2,
};
// The alpha fix of a rectangle in logical coordinates, by three raster
// operations through the direct BitBlt; the DC's clip applies.
void MakeAlphaOpaque(win::HDC dc, int x, int y, int w, int h, unsigned flags);

// The exports the library's own raster operations use, so that they never
// reach a replacement. Set from the DLLs' exports at installation.
struct TGdiDirect {
    decltype(&win::direct::FillRect) FillRect = &win::direct::FillRect;
    decltype(&win::direct::StretchBlt) StretchBlt = &win::direct::StretchBlt;
    decltype(&win::direct::BitBlt) BitBlt = &win::direct::BitBlt;
    decltype(&win::direct::DrawIconEx) DrawIconEx = &win::direct::DrawIconEx;
};
[[nodiscard]] const TGdiDirect& GdiDirect() noexcept;

// X(function, dll) for every replaced import, in the order of installation.
#define SKIN_GDI_ALPHA_HOOKS(X)                                                                              \
    X(FillRect, "user32.dll")                                                                                \
    X(FrameRect, "user32.dll")                                                                               \
    X(DrawEdge, "user32.dll")                                                                                \
    X(DrawFrameControl, "user32.dll")                                                                        \
    X(DrawTextW, "user32.dll")                                                                               \
    X(DrawTextExW, "user32.dll")                                                                             \
    X(DrawIconEx, "user32.dll")                                                                              \
    X(StretchBlt, "gdi32.dll")                                                                               \
    X(SetPixel, "gdi32.dll")                                                                                 \
    X(BitBlt, "gdi32.dll")                                                                                   \
    X(Rectangle, "gdi32.dll")                                                                                \
    X(LineTo, "gdi32.dll")                                                                                   \
    X(Polyline, "gdi32.dll")                                                                                 \
    X(Ellipse, "gdi32.dll")                                                                                  \
    X(RoundRect, "gdi32.dll")                                                                                \
    X(TextOutW, "gdi32.dll")                                                                                 \
    X(ExtTextOutW, "gdi32.dll")                                                                              \
    X(ImageList_DrawEx, "comctl32.dll")

// The import entries the installation replaced, one per function; empty
// until installed and again once removed.
struct TGdiAlphaSaved {
#define SKIN_GDI_ALPHA_SAVED(function, dll) TSavedApi<decltype(win::direct::function)> function;
    SKIN_GDI_ALPHA_HOOKS(SKIN_GDI_ALPHA_SAVED)
#undef SKIN_GDI_ALPHA_SAVED
};
[[nodiscard]] const TGdiAlphaSaved& GdiAlphaSaved() noexcept;

// Replaces the eighteen imports (a name whose entry is saved already is
// not patched again) and points the direct pointers at the exports.
void InstallGdiAlphaHooks();
// Puts the saved entries back.
void RemoveGdiAlphaHooks();

// The replacements, with the signatures of the functions they replace.
namespace alphahook {
int FillRect(win::HDC dc, const win::RECT* rect, win::HBRUSH brush);
int FrameRect(win::HDC dc, const win::RECT* rect, win::HBRUSH brush);
win::BOOL DrawEdge(win::HDC dc, win::LPRECT rect, win::UINT edge, win::UINT flags);
win::BOOL DrawFrameControl(win::HDC dc, win::LPRECT rect, win::UINT type, win::UINT state);
win::COLORREF SetPixel(win::HDC dc, int x, int y, win::COLORREF color);
win::BOOL BitBlt(win::HDC dest, int x, int y, int width, int height, win::HDC src, int xSrc, int ySrc,
                 win::DWORD rop);
win::BOOL StretchBlt(win::HDC dest, int x, int y, int width, int height, win::HDC src, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, win::DWORD rop);
win::BOOL Rectangle(win::HDC dc, int left, int top, int right, int bottom);
win::BOOL Ellipse(win::HDC dc, int left, int top, int right, int bottom);
win::BOOL RoundRect(win::HDC dc, int left, int top, int right, int bottom, int ellipseWidth,
                    int ellipseHeight);
win::BOOL Polyline(win::HDC dc, const win::POINT* points, int count);
win::BOOL LineTo(win::HDC dc, int x, int y);
win::BOOL ImageList_DrawEx(win::HIMAGELIST list, int index, win::HDC dc, int x, int y, int dx, int dy,
                           win::COLORREF background, win::COLORREF foreground, win::UINT style);
win::BOOL DrawIconEx(win::HDC dc, int x, int y, win::HICON icon, int width, int height, win::UINT step,
                     win::HBRUSH brush, win::UINT flags);
// The text replacements hand alpha-managed calls to AlphaTextOut.
win::BOOL TextOutW(win::HDC dc, int x, int y, win::LPCWSTR text, int count);
win::BOOL ExtTextOutW(win::HDC dc, int x, int y, win::UINT options, const win::RECT* rect, win::LPCWSTR text,
                      win::UINT count, const win::INT* dx);
int DrawTextW(win::HDC dc, win::LPCWSTR text, int count, win::LPRECT rect, win::UINT format);
int DrawTextExW(win::HDC dc, win::LPWSTR text, int count, win::LPRECT rect, win::UINT format,
                win::DRAWTEXTPARAMS* params);
} // namespace alphahook

} // namespace skin
