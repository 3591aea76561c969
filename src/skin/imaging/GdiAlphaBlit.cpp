// The replacements of BitBlt, StretchBlt, ImageList_DrawEx and DrawIconEx
// on alpha-managed DCs.

#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/UserConstants.h"
#include "skin/imaging/GdiAlphaDraw_p.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngPixelStore.h"

namespace skin::alphahook {

namespace {

// The black-fill raster operation, which needs its own handling on alpha DCs; the icon scratch
// also uses it to clear its top half.
constexpr win::DWORD RopBlack = 0x00000042;

// Every DC here reports the device's 32 bits per pixel, as Windows does
// for memory DCs of the screen; a source that says less gives colours
// whose alpha GDI has cleared, so the fix flips instead.
unsigned ForceFor(win::HDC src) {
    // A null source, as in pattern-only operations, gives no force flag.
    return src && win::GetDeviceCaps(src, win::BITSPIXEL) == 32 ? mofForce : 0u;
}

// The alpha pass covers only the rectangle just drawn, and runs only after the blit succeeded.
void OpaqueAfter(win::HDC dc, int x, int y, int w, int h, unsigned flags) {
    const win::RECT r = NormalRect(x, y, x + w, y + h);
    MakeAlphaOpaque(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

} // namespace

win::BOOL BitBlt(win::HDC dest, int x, int y, int width, int height, win::HDC src, int xSrc, int ySrc,
                 win::DWORD rop) {
    // These pass through unchanged: WHITENESS, a destination that is not alpha-managed, and a
    // source that is a 32-bit DIB and so carries its own alpha.
    if (rop == win::WHITENESS || !IsAlphaDC(dest) || Is32BitDIBDC(src))
        return sys::BitBlt(dest, x, y, width, height, src, xSrc, ySrc, rop);
    if (rop == RopBlack) {
        // White with alpha 0, inverted: opaque black.
        const win::RECT r = NormalRect(x, y, x + width, y + height);
        // If the white fill fails, the call returns 0 without inverting.
        if (!GdiDirect().FillRect(dest, &r, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH))))
            return 0;
        return sys::BitBlt(dest, x, y, width, height, nullptr, 0, 0, win::DSTINVERT);
    }
    // A SRCCOPY forces opacity only for a 32-bit source; every other operation always forces it.
    const win::BOOL result = sys::BitBlt(dest, x, y, width, height, src, xSrc, ySrc, rop);
    if (result)
        OpaqueAfter(dest, x, y, width, height, rop == win::SRCCOPY ? ForceFor(src) : mofForce);
    return result;
}

win::BOOL StretchBlt(win::HDC dest, int x, int y, int width, int height, win::HDC src, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, win::DWORD rop) {
    // Rop 0 is the image drawing's SRCCOPY, which also accepts a 32-bit
    // DIB that is not registered.
    const bool imageDrawing = rop == 0;
    const win::DWORD real = imageDrawing ? win::SRCCOPY : rop;
    // With rop 0, any 32-bit DIB destination is managed even when it is not registered as an alpha
    // DC.
    const bool managed = IsAlphaDC(dest) || (imageDrawing && Is32BitDIBDC(dest));
    const auto stretch = [&] {
        return GdiDirect().StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, real);
    };
    if (rop == win::WHITENESS || !managed || Is32BitDIBDC(src))
        return stretch();
    const win::BOOL result = stretch();
    if (result)
        OpaqueAfter(dest, x, y, width, height, real == win::SRCCOPY ? ForceFor(src) : mofForce);
    return result;
}

win::BOOL ImageList_DrawEx(win::HIMAGELIST list, int index, win::HDC dc, int x, int y, int dx, int dy,
                           win::COLORREF background, win::COLORREF foreground, win::UINT style) {
    if (!IsAlphaDC(dc))
        return sys::ImageList_DrawEx(list, index, dc, x, y, dx, dy, background, foreground, style);
    int cx = 0;
    int cy = 0;
    // The scratch is sized from the list's icon size; the call fails when that size is unknown or
    // empty.
    if (!win::ImageList_GetIconSize(list, &cx, &cy) || cx <= 0 || cy <= 0)
        return 0;
    // Top half drawn on transparent black, bottom half on white: what the
    // list drew is the same in both, what it left differs.
    TScratch scratch(cx, 2 * cy);
    if (!scratch || !scratch.Fill(RopBlack, 0, cy))
        return 0;
    const win::BOOL result =
        sys::ImageList_DrawEx(list, index, scratch.DC(), 0, 0, dx, dy, background, foreground, style);
    if (!result)
        return 0;
    // If any drawn pixel has alpha, the list drew with alpha itself, and the white pass is
    // skipped.
    bool anyAlpha = false;
    for (int row = 0; row < cy && !anyAlpha; ++row)
        for (int col = 0; col < cx && !anyAlpha; ++col)
            anyAlpha = (scratch.Row(row)[col] >> 24) != 0;
    if (!anyAlpha && scratch.Fill(win::WHITENESS, cy, cy) &&
        sys::ImageList_DrawEx(list, index, scratch.DC(), 0, cy, dx, dy, background, foreground, style)) {
        // XOR of the top half onto the bottom: pixels the list painted match in both halves and
        // come out zero there.
        GdiDirect().BitBlt(scratch.DC(), 0, cy, cx, cy, scratch.DC(), 0, 0, win::SRCINVERT);
        for (int row = 0; row < cy; ++row) {
            std::uint32_t* top = scratch.Row(row);
            const std::uint32_t* bottom = scratch.Row(cy + row);
            for (int col = 0; col < cx; ++col)
                top[col] = (top[col] & 0x00FFFFFFu) | (~bottom[col] & 0xFF000000u);
        }
    }
    // Only the top half is drawn; the result returned is that of the first draw.
    scratch.DrawOnto(dc, x, y, 255, 0, cy);
    return result;
}

win::BOOL DrawIconEx(win::HDC dc, int x, int y, win::HICON icon, int width, int height, win::UINT step,
                     win::HBRUSH brush, win::UINT flags) {
    // Only full DI_NORMAL draws onto alpha DCs are handled here; mask-only or image-only draws
    // pass through.
    if ((flags & win::DI_NORMAL) != win::DI_NORMAL || !IsAlphaDC(dc))
        return sys::DrawIconEx(dc, x, y, icon, width, height, step, brush, flags);
    TPngImage* image = nullptr;
    try {
        // A 256x256 canvas receives the icon; AssignIcon reports the icon's real size in size. A
        // failed allocation returns 0.
        image = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 256, 256, false, false, true);
    } catch (...) {
        return 0;
    }
    vcl::TPoint size{0, 0};
    win::BOOL result = 0;
    if (image && image->AssignIcon(icon, true, &size)) {
        const bool defaultSize = (flags & win::DI_DEFAULTSIZE) != 0;
        // A zero width or height takes the system icon metric under DI_DEFAULTSIZE, else the
        // icon's own size.
        if (width == 0)
            width = defaultSize ? win::GetSystemMetrics(win::SM_CXICON) : size.x;
        if (height == 0)
            height = defaultSize ? win::GetSystemMetrics(win::SM_CYICON) : size.y;
        // step and brush are not used on this path.
        image->DrawRect(dc, x, y, width, height, 0, 0, size.x, size.y, 255, false, psfDefault, nullptr);
        result = 1;
    }
    if (image)
        image->Free();
    return result;
}

} // namespace skin::alphahook
