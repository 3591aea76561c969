/*
 * Builds the pixel buffers behind GDI bitmaps and describes them back in GDI's BITMAP and
 * DIBSECTION forms. Create validates the size and depth, allocates zeroed storage and sets up
 * FView so that Bits always points at the top visual row and Stride's sign says which way memory
 * runs. CreateExternal wraps 32-bit pixels it does not own, and Copy rebuilds a bitmap through
 * Create and copies the pixels across. BindView must run after FColors is sized, because the view
 * keeps a raw pointer into that vector.
 */
#include "platform/win/gdi/GdiBitmap.h"

#include <algorithm>
#include <new>

namespace win {

std::shared_ptr<TGdiBitmap> TGdiBitmap::Create(TBitmapKind kind, LONG width, LONG height, int bitsPerPixel,
                                               bool topDown, const RGBQUAD* colors, int colorCount,
                                               DWORD& error, TRgb16Layout rgb16) {
    error = ERROR_SUCCESS;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || !PixelFormatFor(bitsPerPixel)) {
        error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    // DIB rows use DibStride, while device rows are padded to 16 bits: width 10 at 1 bpp gives
    // ((10 + 15) / 16) * 2 = 2 bytes.
    const LONGLONG widthBytes = kind == TBitmapKind::bkDibSection
                                    ? DibStride(width, bitsPerPixel)
                                    : ((LONGLONG{width} * bitsPerPixel + 15) / 16) * 2;
    const LONGLONG bytes = widthBytes * height;
    if (bytes > MAX_BYTES) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    std::shared_ptr<TGdiBitmap> bitmap(new (std::nothrow) TGdiBitmap());
    if (!bitmap) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    // Device rows need 32-bit alignment for the 32-bit primitives as well.
    const LONGLONG storedStride = std::max(widthBytes, DibStride(width, bitsPerPixel));
    // The trailing () zero-fills the pixels, so a new bitmap starts as all pixel value 0.
    bitmap->FStorage.reset(new (std::nothrow) std::uint8_t[static_cast<size_t>(storedStride * height)]());
    if (!bitmap->FStorage) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    bitmap->FKind = kind;
    bitmap->FBufferSize = static_cast<size_t>(storedStride * height);
    bitmap->FWidthBytes = static_cast<LONG>(widthBytes);
    // Kept with the sign the caller asked for, so FillDibSection can report a top-down DIB as a
    // negative biHeight.
    bitmap->FCreatedHeight = topDown ? -height : height;
    bitmap->FView.Width = width;
    bitmap->FView.Height = height;
    bitmap->FView.BitsPerPixel = bitsPerPixel;
    bitmap->FView.Ops = PixelFormatFor(bitsPerPixel);
    bitmap->FView.Rgb16 = rgb16;
    // A bottom-up bitmap gets a negative stride and Bits on its last stored row, so row 0 of the
    // view is the top row whatever the memory order.
    bitmap->FView.Stride = topDown ? storedStride : -storedStride;
    bitmap->FView.Bits =
        topDown ? bitmap->FStorage.get() : bitmap->FStorage.get() + storedStride * (height - 1);
    if (bitsPerPixel <= 8) {
        // The table always has 2^bpp entries, unused ones black; extra caller colours beyond that
        // are dropped, and a 1 bpp bitmap with no colours gets black and white.
        const int entries = 1 << bitsPerPixel;
        bitmap->FColors.assign(static_cast<size_t>(entries), RGBQUAD{0, 0, 0, 0});
        if (colors && colorCount > 0)
            std::copy_n(colors, std::min(colorCount, entries), bitmap->FColors.begin());
        else if (bitsPerPixel == 1)
            bitmap->FColors[1] = RGBQUAD{255, 255, 255, 0};
    }
    bitmap->BindView();
    return bitmap;
}

std::shared_ptr<TGdiBitmap> TGdiBitmap::CreateExternal(std::uint8_t* topRow, std::ptrdiff_t stride,
                                                       LONG width, LONG height) {
    std::shared_ptr<TGdiBitmap> bitmap(new (std::nothrow) TGdiBitmap());
    // The wrapper owns no storage: FBufferSize stays 0 and there is no colour table.
    if (!bitmap || !topRow || width <= 0 || height <= 0)
        return nullptr;
    bitmap->FKind = TBitmapKind::bkExternal;
    bitmap->FWidthBytes = width * 4;
    bitmap->FCreatedHeight = -height;
    bitmap->FView.Bits = topRow;
    bitmap->FView.Stride = stride;
    bitmap->FView.Width = width;
    bitmap->FView.Height = height;
    bitmap->FView.BitsPerPixel = 32;
    bitmap->FView.Ops = PixelFormatFor(32);
    return bitmap;
}

std::shared_ptr<TGdiBitmap> TGdiBitmap::Copy() const {
    DWORD error;
    // Only a monochrome device bitmap keeps its kind; 32-bit device bitmaps and wrapped surfaces
    // come back as top-down DIB sections. The failure code from Create is discarded, so a failed
    // copy is only seen as nullptr.
    const auto kind = IsMonoDdb() ? TBitmapKind::bkDeviceDependent : TBitmapKind::bkDibSection;
    auto copy = Create(kind, FView.Width, FView.Height, FView.BitsPerPixel, true, FView.Colors,
                       FView.ColorCount, error, FView.Rgb16);
    if (copy) {
        const TDibView& c = copy->View();
        // The whole source is copied to the new bitmap's origin through the format's own CopyRect.
        c.Ops->CopyRect(c, c.Bounds(), FView, POINT{0, 0});
    }
    return copy;
}

void TGdiBitmap::BindView() {
    FView.Colors = FColors.empty() ? nullptr : FColors.data();
    FView.ColorCount = static_cast<int>(FColors.size());
}

void TGdiBitmap::SetColors(UINT start, UINT count, const RGBQUAD* colors) {
    // Entries past the end of the table are ignored rather than growing it, so the pointer bound
    // by BindView stays valid.
    for (UINT i = 0; i < count && start + i < FColors.size(); ++i)
        FColors[start + i] = colors[i];
}

std::uint8_t* TGdiBitmap::BufferStart() const {
    // For a bottom-up view the lowest address is Height - 1 rows below Bits: height 4 with stride
    // -40 gives Bits - 120.
    return FView.Stride >= 0 ? FView.Bits : FView.Bits + FView.Stride * (FView.Height - 1);
}

void TGdiBitmap::FillBitmapInfo(BITMAP& out) const {
    out = BITMAP{};
    out.bmWidth = FView.Width;
    out.bmHeight = FView.Height;
    out.bmWidthBytes = FWidthBytes;
    out.bmPlanes = 1;
    out.bmBitsPixel = static_cast<WORD>(FView.BitsPerPixel);
    // Device bitmaps report no pixel pointer.
    out.bmBits = FKind == TBitmapKind::bkDeviceDependent ? nullptr : BufferStart();
}

void TGdiBitmap::FillDibSection(DIBSECTION& out) const {
    out = DIBSECTION{};
    FillBitmapInfo(out.dsBm);
    BITMAPINFOHEADER& h = out.dsBmih;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = FView.Width;
    h.biHeight = FCreatedHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(FView.BitsPerPixel);
    // Only the 5-6-5 layout is reported with explicit masks as BI_BITFIELDS; other depths say
    // BI_RGB.
    h.biCompression = Is565() ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(FWidthBytes) * static_cast<DWORD>(FView.Height);
    h.biClrUsed = static_cast<DWORD>(FColors.size());
    if (FView.BitsPerPixel == 16) {
        out.dsBitfields[0] = Is565() ? 0xF800 : 0x7C00;
        out.dsBitfields[1] = Is565() ? 0x07E0 : 0x03E0;
        out.dsBitfields[2] = 0x001F;
    } else if (FView.BitsPerPixel == 32) {
        out.dsBitfields[0] = 0x00FF0000;
        out.dsBitfields[1] = 0x0000FF00;
        out.dsBitfields[2] = 0x000000FF;
    }
}

} // namespace win
