// Reading an icon into an image: drawn onto transparent black, so icons with
// an alpha channel keep it; icons without one take their transparency from
// the mask.

#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/GdiAlphaHooks.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageStore_p.h"

#include <algorithm>
#include <vector>

namespace skin {

namespace {

// The bitmaps GetIconInfo hands out, deleted when done.
struct TIconBitmaps {
    win::ICONINFO Info{};
    TIconBitmaps() = default;
    TIconBitmaps(const TIconBitmaps&) = delete;
    TIconBitmaps& operator=(const TIconBitmaps&) = delete;
    ~TIconBitmaps() {
        if (Info.hbmMask)
            win::DeleteObject(Info.hbmMask);
        if (Info.hbmColor)
            win::DeleteObject(Info.hbmColor);
    }
};

bool AnyAlpha(TPngImage* image, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint32_t*>(image->Scanline(y));
        if (std::any_of(row, row + w, [](std::uint32_t p) { return p >> 24 != 0; }))
            return true;
    }
    return false;
}

// Pixels under a set mask bit become transparent, the others opaque. The
// mask of an icon without colour bitmap holds the AND half on top.
void ApplyMask(TPngImage* image, win::HBITMAP mask, int w, int h) {
    win::BITMAP bm{};
    if (!win::GetObjectW(mask, sizeof bm, &bm) || bm.bmWidth < w || bm.bmHeight < h)
        return;
    TMaxBitmapInfo info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> rows(std::size_t(bm.bmWidth) * bm.bmHeight);
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    const int read = win::GetDIBits(dc, mask, 0, static_cast<win::UINT>(bm.bmHeight), rows.data(),
                                    reinterpret_cast<win::BITMAPINFO*>(&info), win::DIB_RGB_COLORS);
    win::DeleteDC(dc);
    if (read < h)
        return;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint32_t*>(image->Scanline(y));
        for (int x = 0; x < w; ++x)
            row[x] = (rows[std::size_t(y) * bm.bmWidth + x] & 0xFFFFFF) != 0 ? 0 : row[x] | 0xFF000000u;
    }
}

} // namespace

bool TPngImage::AssignIcon(win::HICON Handle, bool AssignNew, vcl::TPoint* IconSize) {
    if (IconSize)
        *IconSize = {0, 0};
    TIconBitmaps bitmaps;
    if (!Handle || !win::GetIconInfo(Handle, &bitmaps.Info) || !bitmaps.Info.hbmMask)
        return false;
    win::BITMAP bm{};
    const bool colour = bitmaps.Info.hbmColor != nullptr;
    if (!win::GetObjectW(colour ? bitmaps.Info.hbmColor : bitmaps.Info.hbmMask, sizeof bm, &bm))
        return false;
    const int w = bm.bmWidth;
    const int h = colour ? bm.bmHeight : bm.bmHeight / 2;
    if (IconSize)
        *IconSize = {w, h};
    if (w <= 0 || h <= 0)
        return false;
    if (AssignNew)
        MakeBlank(COLOR_RGBALPHA, 8, w, h, false, true);
    else if (!ConvertTo32Bit())
        return false;
    TPngHolder scratch(CreateBlank(COLOR_RGBALPHA, 8, w, h, true, false, true));
    // The direct export: the scratch is alpha-managed, and the DrawIconEx
    // replacement reads icons through this very routine.
    GdiDirect().DrawIconEx(scratch->Header()->ImageDC, 0, 0, Handle, w, h, 0, nullptr, win::DI_NORMAL);
    scratch->AlphaMode = pamPremultiplied;
    if (!AnyAlpha(scratch.get(), w, h))
        ApplyMask(scratch.get(), bitmaps.Info.hbmMask, w, h);
    CopyBitBlt(scratch.get(), w, h, 0, 0, 0, 0);
    NotifyChanged(1, nullptr);
    return true;
}

} // namespace skin
