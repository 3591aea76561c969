// Icons of user32: creation, description, destruction and DrawIconEx.
//   - DI_MASK alone copies the mask, DI_IMAGE alone copies the image;
//     DI_NORMAL ANDs the mask and then XORs the image onto the destination.
//   - An icon whose 32-bit image carries alpha is blended by its alpha
//     (DI_NORMAL), the mask being ignored.
//   - The mask's 0 bits are black and 1 bits white, whatever the DC's text
//     and background colours.

#include "platform/pixel/PixelMath.h"
#include "platform/win/gdi/Blt_p.h"
#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/Icon_p.h"
#include "platform/win/gdi/Raster.h"

namespace win::gdi_p {

// Creates a 32-bit DIB section of the same size and converts each pixel from straight to
// premultiplied alpha. It reads the source with Row32, so the source must be 32 bits per pixel.
// Returns nullptr when the copy cannot be created.
std::shared_ptr<TGdiBitmap> Premultiplied(const TGdiBitmap& color) {
    const TDibView& v = color.View();
    DWORD error;
    auto copy = TGdiBitmap::Create(TBitmapKind::bkDibSection, v.Width, v.Height, 32, true, nullptr, 0, error);
    if (!copy)
        return nullptr;
    const TDibView& c = copy->View();
    for (LONG y = 0; y < v.Height; ++y)
        for (LONG x = 0; x < v.Width; ++x)
            c.Row32(y)[x] = pixel::ConvertPrgb32FromArgb32(v.Row32(y)[x]);
    return copy;
}

namespace {

// A premultiplied copy of a 32-bit image whose alpha is not all zero.
std::shared_ptr<TGdiBitmap> PremultipliedCopy(const TGdiBitmap& color) {
    const TDibView& v = color.View();
    // Any other depth has no alpha channel, so there is nothing to blend by.
    if (v.BitsPerPixel != 32)
        return nullptr;
    bool anyAlpha = false;
    // The scan stops at the first pixel whose top byte is non-zero. An image whose alpha is zero
    // everywhere gets no premultiplied copy and is drawn through its mask.
    for (LONG y = 0; y < v.Height && !anyAlpha; ++y)
        for (LONG x = 0; x < v.Width && !anyAlpha; ++x)
            anyAlpha = (v.Row32(y)[x] >> 24) != 0;
    return anyAlpha ? Premultiplied(color) : nullptr;
}

// Describes `rows` rows of `bitmap`, starting at row `top`, as a blit source. A monochrome 32 x 64
// mask gives rows 0-31 (the AND half) with top 0 and rows 32-63 (the XOR half) with top 32.
TBltSource SourceOfBitmap(const TGdiBitmap& bitmap, LONG top, LONG rows) {
    TBltSource src;
    src.View = bitmap.View();
    src.IsMonoDdb = bitmap.IsMonoDdb();
    src.Bounds = RECT{0, top, src.View.Width, top + rows};
    return src;
}

} // namespace

// Copies mask and colour, so later changes to the caller's bitmaps do not reach the icon. The size
// comes from the colour bitmap, or from the mask at half its height. Returns nullptr without a
// mask, when a copy fails, or when a colour-less mask is under 2 rows high (1 / 2 gives 0).
std::shared_ptr<TGdiIcon> MakeIcon(bool isIcon, DWORD hotspotX, DWORD hotspotY, const TGdiBitmap* mask,
                                   const TGdiBitmap* color) {
    if (!mask)
        return nullptr;
    auto icon = std::make_shared<TGdiIcon>();
    icon->isIcon = isIcon;
    icon->hotspotX = hotspotX;
    icon->hotspotY = hotspotY;
    icon->mask = mask->Copy();
    if (!icon->mask)
        return nullptr;
    if (color) {
        icon->color = color->Copy();
        if (!icon->color)
            return nullptr;
        icon->width = color->Width();
        icon->height = color->Height();
        icon->premultiplied = PremultipliedCopy(*color);
    } else {
        icon->width = mask->Width();
        icon->height = mask->Height() / 2;
        if (icon->height == 0)
            return nullptr;
    }
    return icon;
}

// Stretches the icon's iw x ih pixels onto the w x h surface rectangle at x, y. Text and
// background colours are forced to black and white, so 1-bit sources expand 0 to black and 1 to
// white. They are restored afterwards.
void DrawIconOn(TDeviceContext& dc, const TGdiIcon& icon, LONG x, LONG y, LONG w, LONG h, UINT flags) {
    TDcState& state = dc.State();
    const COLORREF savedText = state.TextColor;
    const COLORREF savedBk = state.BkColor;
    state.TextColor = RGB(0, 0, 0);
    state.BkColor = RGB(255, 255, 255);
    // `both` is true only when DI_MASK and DI_IMAGE are both set. With just one of them, that
    // bitmap is copied straight with 0xCC (SRCCOPY).
    const bool both = (flags & DI_NORMAL) == DI_NORMAL;
    const LONG iw = icon.width;
    const LONG ih = icon.height;
    // A DI_NORMAL draw of an alpha icon blends per-pixel alpha at constant alpha 255 and never
    // touches the mask.
    if (both && icon.premultiplied) {
        AlphaBlendCore(dc, x, y, w, h, SourceOfBitmap(*icon.premultiplied, 0, ih), 0, 0, iw, ih,
                       BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    } else {
        if (flags & DI_MASK) {
            // 0x88 is SRCAND: black mask pixels clear the destination and white ones keep it.
            StretchCore(dc, x, y, w, h, SourceOfBitmap(*icon.mask, 0, ih), 0, 0, iw, ih, both ? 0x88 : 0xCC,
                        COLORONCOLOR);
        }
        if (flags & DI_IMAGE) {
            // 0x66 is SRCINVERT. XORed over the ANDed area, the image shows where the mask was 0
            // and inverts the background where the mask was 1 and the image is not black.
            const BYTE rop = both ? 0x66 : 0xCC;
            if (icon.color) {
                StretchCore(dc, x, y, w, h, SourceOfBitmap(*icon.color, 0, ih), 0, 0, iw, ih, rop,
                            COLORONCOLOR);
            } else {
                // A monochrome icon's image is the lower half of its mask. Source rows run from ih
                // to 2 * ih - 1, for example 32 to 63 in a 32 x 64 mask.
                StretchCore(dc, x, y, w, h, SourceOfBitmap(*icon.mask, ih, ih), 0, ih, iw, ih, rop,
                            COLORONCOLOR);
            }
        }
    }
    state.TextColor = savedText;
    state.BkColor = savedBk;
}

} // namespace win::gdi_p

namespace win::direct {

using namespace gdi_p;

namespace {

constexpr LONG DEFAULT_ICON_SIZE = 32; // SM_CXICON, SM_CYICON at 96 dpi

// Fails, and sets the last error, for a handle that is unknown, stale or names another kind of
// object.
std::shared_ptr<TGdiIcon> LookupIcon(HICON handle) {
    auto icon = TGdiHandleTable::Instance().LookupAs<TGdiIcon>(handle, TGdiKind::gkIcon);
    if (!icon) {
        // What user32 reports for a bad icon or cursor.
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    }
    return icon;
}

} // namespace

// MakeIcon copies both bitmaps, so the caller still owns hbmMask and hbmColor and may delete them
// afterwards. A bad colour handle returns nullptr without Fail here. A bad mask, or a failed copy,
// reports ERROR_INVALID_PARAMETER.
HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info)
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    auto mask = Lookup<TGdiBitmap>(info->hbmMask, TGdiKind::gkBitmap);
    std::shared_ptr<TGdiBitmap> color;
    if (info->hbmColor) {
        color = Lookup<TGdiBitmap>(info->hbmColor, TGdiKind::gkBitmap);
        if (!color)
            return nullptr;
    }
    if (!mask)
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    auto icon = MakeIcon(info->fIcon != 0, info->xHotspot, info->yHotspot, mask.get(), color.get());
    if (!icon)
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    return Register<HICON>(std::move(icon));
}

// An LR_SHARED icon reports success but stays in the table. Any other icon leaves the table, and
// its object goes once nothing else holds it.
BOOL DestroyIcon(HICON handle) {
    auto icon = LookupIcon(handle);
    if (!icon)
        return 0;
    if (icon->shared)
        return 1;
    return TGdiHandleTable::Instance().Remove(handle) ? 1 : 0;
}

// If either copy fails to register, both handles go back to DeleteObject and 0 is returned. Icons
// report their centre as the hotspot (a 32 x 32 icon gives 16, 16); cursors report the stored
// hotspot.
BOOL GetIconInfo(HICON handle, ICONINFO* info) {
    auto icon = LookupIcon(handle);
    if (!icon || !info)
        return 0;
    // The caller owns (and deletes) new copies of the bitmaps.
    HBITMAP mask = Register<HBITMAP>(icon->mask->Copy());
    HBITMAP color = icon->color ? Register<HBITMAP>(icon->color->Copy()) : nullptr;
    if (!mask || (icon->color && !color)) {
        DeleteObject(mask);
        DeleteObject(color);
        return 0;
    }
    info->fIcon = icon->isIcon ? 1 : 0;
    info->xHotspot = icon->isIcon ? static_cast<DWORD>(icon->width / 2) : icon->hotspotX;
    info->yHotspot = icon->isIcon ? static_cast<DWORD>(icon->height / 2) : icon->hotspotY;
    info->hbmMask = mask;
    info->hbmColor = color;
    return 1;
}

// The copy shares the original's bitmaps, premultiplied image and family through shared_ptr rather
// than duplicating them. `shared` stays false, so DestroyIcon removes the copy even when the
// original is LR_SHARED.
HICON CopyIcon(HICON handle) {
    auto icon = LookupIcon(handle);
    if (!icon)
        return nullptr;
    auto copy = std::make_shared<TGdiIcon>();
    copy->isIcon = icon->isIcon;
    copy->hotspotX = icon->hotspotX;
    copy->hotspotY = icon->hotspotY;
    copy->mask = icon->mask;
    copy->color = icon->color;
    copy->premultiplied = icon->premultiplied;
    copy->width = icon->width;
    copy->height = icon->height;
    copy->family = icon->family;
    return Register<HICON>(std::move(copy));
}

// A width or height of 0 takes 32 with DI_DEFAULTSIZE, otherwise the icon's own size; negative
// sizes fail. The rectangle is mapped to surface coordinates once, and both the fill and the icon
// use it. Returns 1 even when flags hold neither DI_MASK nor DI_IMAGE.
BOOL DrawIconEx(HDC dcHandle, int x, int y, HICON iconHandle, int width, int height, UINT,
                HBRUSH flickerFreeBrush, UINT flags) {
    auto icon = LookupIcon(iconHandle);
    std::shared_ptr<TGdiBrush> brush;
    // A brush handle that fails lookup leaves `brush` null, and the icon is then drawn without the
    // fill.
    if (flickerFreeBrush)
        brush = Lookup<TGdiBrush>(flickerFreeBrush, TGdiKind::gkBrush);
    TDcLock dc(dcHandle);
    if (!dc || !icon)
        return 0;
    if (width < 0 || height < 0)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? DEFAULT_ICON_SIZE : icon->width;
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? DEFAULT_ICON_SIZE : icon->height;
    // LONGLONG sums keep x + width and y + height from overflowing int before MakeRect.
    const RECT d = dc->LogicalToSurface(MakeRect(x, y, LONGLONG{x} + width, LONGLONG{y} + height));
    // 0xF0 is PATCOPY: the rectangle is filled with the brush as realised for this DC before the
    // icon goes on top.
    if (brush) {
        // Drawing over the brush's background in one step.
        raster::FillArea(*dc, d, dc->RealizeBrush(*brush), 0xF0);
    }
    if (flags & DI_NORMAL)
        DrawIconOn(*dc, *icon, d.left, d.top, d.right - d.left, d.bottom - d.top, flags);
    return 1;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    // Passing 0 for both sizes together with DI_DEFAULTSIZE makes DrawIcon draw at 32 x 32, with
    // both mask and image.
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

} // namespace win::direct
