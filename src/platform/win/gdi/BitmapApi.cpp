// Exports of gdi32 for bitmaps: device-dependent bitmaps, DIB sections and
// the transfer of pixels between bitmaps and caller memory.

#include "platform/win/gdi/DibFormat_p.h"
#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/GdiStock.h"
#include "platform/win/gdi/Raster.h"

#include <algorithm>
#include <cstring>

namespace win::direct {

using namespace gdi_p;

namespace {

// Turns a creation result into a handle. A null bitmap records `error`, the code Create reported,
// through Fail and yields a null handle; otherwise the bitmap is registered and its handle
// returned.
HBITMAP RegisterBitmap(std::shared_ptr<TGdiBitmap> bitmap, DWORD error) {
    if (!bitmap)
        return Fail(error, HBITMAP{});
    return Register<HBITMAP>(std::move(bitmap));
}

// Copies rows between two views of equal width range with format conversion.
void CopyRows(const TDibView& dst, LONG dstY, const TDibView& src, LONG srcY, LONG rows, LONG width,
              const TTranslateContext& context) {
    // One translator is built for the whole run and then reused, one BltRect per row. Each
    // rectangle is one row tall and spans columns 0 to width, read from (0, srcY + i). 0xCC is the
    // source-copy raster operation, which uses no pattern, so the pattern pointer is null.
    TColorTranslator translator(src, dst, context);
    for (LONG i = 0; i < rows; ++i) {
        raster::BltRect(dst, RECT{0, dstY + i, width, dstY + i + 1}, src, POINT{0, srcY + i}, translator,
                        nullptr, 0xCC);
    }
}

} // namespace

// Only one plane and at most 32 bits per pixel are accepted; negative sizes fail with
// ERROR_INVALID_PARAMETER.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1 || bitsPerPixel > 32)
        return Fail(ERROR_INVALID_PARAMETER, HBITMAP{});
    // A zero width or height creates no object and returns the stock default bitmap handle. For
    // example, CreateBitmap(0, 10, 1, 1, nullptr) gives the stock handle.
    if (width == 0 || height == 0)
        return TGdiStock::Instance().DefaultBitmapHandle();
    // Only a 1-bit request stays monochrome. Every other depth, for example 8, 16 or 24, is stored
    // as a 32-bit bitmap.
    const int depth = bitsPerPixel == 1 ? 1 : 32;
    DWORD error;
    auto bitmap =
        TGdiBitmap::Create(TBitmapKind::bkDeviceDependent, width, height, depth, true, nullptr, 0, error);
    // Initial bits are copied only when the requested depth equals the stored depth, 1 or 32. For
    // any other depth the caller's bits are ignored and the pixels stay as Create left them.
    if (bitmap && bits && (bitsPerPixel == 1 || bitsPerPixel == 32)) {
        // Device bitmap rows are padded to 16 bits.
        const TDibView& v = bitmap->View();
        // The same WidthBytes value is used both as the stride of the caller's data and as the
        // byte count copied into each row.
        const size_t rowBytes = static_cast<size_t>(bitmap->WidthBytes());
        for (LONG y = 0; y < height; ++y)
            std::memcpy(v.Row(y), static_cast<const std::uint8_t*>(bits) + rowBytes * y, rowBytes);
    }
    return RegisterBitmap(std::move(bitmap), error);
}

// The DC stays locked for the whole call. An invalid DC returns null here without calling Fail.
HBITMAP CreateCompatibleBitmap(HDC dcHandle, int width, int height) {
    TDcLock dc(dcHandle);
    if (!dc)
        return nullptr;
    if (width < 0 || height < 0)
        return Fail(ERROR_INVALID_PARAMETER, HBITMAP{});
    if (width == 0 || height == 0)
        return TGdiStock::Instance().DefaultBitmapHandle();
    DWORD error;
    std::shared_ptr<TGdiBitmap> bitmap;
    // Only memory DCs are inspected. For any other DC `current` is null, so the final 32-bit
    // device-dependent branch is taken.
    const TGdiBitmap* current = dc->IsMemoryDC() ? dc->SurfaceBitmap() : nullptr;
    if (current && current->IsMonoDdb()) {
        // A memory DC that still holds its stock bitmap is monochrome.
        bitmap =
            TGdiBitmap::Create(TBitmapKind::bkDeviceDependent, width, height, 1, true, nullptr, 0, error);
    } else if (current && current->IsDibSection()) {
        // The new DIB section takes over the selected one's bits per pixel, orientation, colour
        // table and 16-bit layout, so it has the same DIB format.
        const TDibView& v = current->View();
        bitmap = TGdiBitmap::Create(TBitmapKind::bkDibSection, width, height, v.BitsPerPixel,
                                    current->TopDown(), v.Colors, v.ColorCount, error, v.Rgb16);
    } else {
        // This covers a non-memory DC and a memory DC holding a colour device-dependent bitmap.
        // Both get a 32-bit top-down device-dependent bitmap.
        bitmap =
            TGdiBitmap::Create(TBitmapKind::bkDeviceDependent, width, height, 32, true, nullptr, 0, error);
    }
    return RegisterBitmap(std::move(bitmap), error);
}

HBITMAP CreateDIBSection(HDC dcHandle, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    // The result pointer is cleared first, so every failure path leaves it null. The unnamed last
    // parameter is never read.
    if (bits)
        *bits = nullptr;
    std::shared_ptr<TDeviceContext> dc;
    // An unknown DC handle gives a null `dc`, which is then treated like no DC at all.
    if (dcHandle)
        dc = Lookup<TDeviceContext>(dcHandle, TGdiKind::gkDC);
    std::optional<TDibFormat> format;
    if (dc) {
        // ReadDibFormat gets the DC so it can consult DC state. The DC mutex is held only for that
        // read.
        std::lock_guard lock(dc->Mutex());
        format = ReadDibFormat(info, usage, dc.get());
    } else {
        format = ReadDibFormat(info, usage, nullptr);
    }
    // File-mapping sections are not supported: memory is always our own.
    if (!format || section)
        return Fail(ERROR_INVALID_PARAMETER, HBITMAP{});
    DWORD error;
    auto bitmap = TGdiBitmap::Create(TBitmapKind::bkDibSection, format->Width, format->Height,
                                     format->BitsPerPixel, format->TopDown, format->Colors.data(),
                                     static_cast<int>(format->Colors.size()), error, format->Rgb16);
    if (!bitmap)
        return Fail(error, HBITMAP{});
    // The buffer address is taken before the move, because `bitmap` is empty once RegisterBitmap
    // owns it.
    void* start = bitmap->BufferStart();
    HBITMAP handle = RegisterBitmap(std::move(bitmap), error);
    // The caller gets the pixel pointer only after registration succeeded, so a failed
    // registration still leaves it null.
    if (handle && bits)
        *bits = start;
    return handle;
}

int SetDIBits(HDC dcHandle, HBITMAP bitmapHandle, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    // An unknown bitmap handle returns 0 without calling Fail.
    auto bitmap = Lookup<TGdiBitmap>(bitmapHandle, TGdiKind::gkBitmap);
    if (!bitmap)
        return 0;
    std::shared_ptr<TDeviceContext> dc =
        dcHandle ? Lookup<TDeviceContext>(dcHandle, TGdiKind::gkDC) : nullptr;
    TTranslateContext context;
    std::optional<TDibFormat> format;
    if (dc) {
        std::lock_guard lock(dc->Mutex());
        format = ReadDibFormat(info, usage, dc.get());
        // The DC's text and background colours go into the translation context and are read under
        // its lock. Without a DC they keep the context's defaults.
        context.TextColor = dc->State().TextColor;
        context.BkColor = dc->State().BkColor;
    } else {
        format = ReadDibFormat(info, usage, nullptr);
    }
    if (!format || !bits || start >= static_cast<UINT>(format->Height) || lines == 0)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    const LONG rows = static_cast<LONG>(std::min<UINT>(lines, static_cast<UINT>(format->Height) - start));
    const TDibView& dst = bitmap->View();
    // This view covers only the `rows` supplied rows of the caller's bits, not the whole DIB.
    const TDibView src = ViewOverBits(*format, bits, rows);
    context.DestIsMonoDdb = bitmap->IsMonoDdb();
    // Copying the narrower of the two widths keeps both views within their own width.
    const LONG width = std::min(dst.Width, src.Width);
    // Scan line `start` counts from the bottom of a bottom-up DIB.
    for (LONG r = 0; r < rows; ++r) {
        const LONG scan = static_cast<LONG>(start) + r;
        // Bottom-up example with Height 100, start 90 and rows 10: r = 0 gives scan 90, bitmapY 9
        // and viewY 9; r = 9 gives scan 99, bitmapY 0 and viewY 0. For top-down, both follow the
        // scan order directly.
        const LONG bitmapY = format->TopDown ? scan : format->Height - 1 - scan;
        const LONG viewY = format->TopDown ? r : rows - 1 - r;
        // DIB rows that fall outside the bitmap's own height are skipped, but they still count
        // towards the result.
        if (bitmapY >= 0 && bitmapY < dst.Height)
            CopyRows(dst, bitmapY, src, viewY, 1, width, context);
    }
    // The result is the clipped row count, not the number of rows actually written.
    return rows;
}

int GetDIBits(HDC dcHandle, HBITMAP bitmapHandle, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage) {
    auto bitmap = Lookup<TGdiBitmap>(bitmapHandle, TGdiKind::gkBitmap);
    // GetDIBits needs a header of at least BITMAPINFOHEADER size, because it writes the header
    // back.
    if (!bitmap || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    const TDibView& src = bitmap->View();
    BITMAPINFOHEADER& h = info->bmiHeader;
    // A zero bit count is a query. Only the header is filled in, no pixels move, and the bitmap's
    // full height is returned.
    if (h.biBitCount == 0) {
        // Describe the bitmap.
        h.biWidth = src.Width;
        // Only a top-down DIB section reports a negative height. Device-dependent bitmaps are
        // always described as bottom-up.
        h.biHeight = bitmap->IsDibSection() && bitmap->TopDown() ? -src.Height : src.Height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(src.BitsPerPixel);
        // BI_BITFIELDS is reported only for a 5-6-5 bitmap; a 5-5-5 bitmap is described as BI_RGB.
        h.biCompression = bitmap->Is565() ? BI_BITFIELDS : BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibStride(src.Width, src.BitsPerPixel) * src.Height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return src.Height;
    }
    std::shared_ptr<TDeviceContext> dc =
        dcHandle ? Lookup<TDeviceContext>(dcHandle, TGdiKind::gkDC) : nullptr;
    // Fill in the colour table the caller will get, then read the format back.
    if (h.biBitCount <= 8 && usage == DIB_RGB_COLORS && PixelFormatFor(h.biBitCount)) {
        // The bitmap's own table is used when the requested depth equals its depth and it has one.
        // Otherwise the default table for that depth is used; for example, asking for 8 bits from
        // a 32-bit bitmap writes the default 8-bit table.
        auto table = h.biBitCount == src.BitsPerPixel && src.Colors
                         ? std::vector<RGBQUAD>(src.Colors, src.Colors + src.ColorCount)
                         : DefaultColorTable(h.biBitCount);
        std::memcpy(info->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
        h.biClrUsed = 0;
    }
    if (h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32) &&
        !LayoutOfMasks(BitfieldMasks(info), h.biBitCount)) {
        // Masks we cannot write are replaced by the bitmap's own layout, or
        // by 5-6-5, the usual 16-bit display format.
        WriteBitfieldMasks(info, h.biBitCount, src.BitsPerPixel == 16 ? src.Rgb16 : TRgb16Layout::rl565);
    }
    // The format is read again from the header, table and masks just written, without a DC, so it
    // describes exactly what the caller will receive.
    std::optional<TDibFormat> format = ReadDibFormat(info, usage, nullptr);
    if (!format)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    // biSizeImage is filled in even when no buffer is passed, so callers can size their buffer.
    h.biSizeImage = static_cast<DWORD>(format->ImageBytes);
    // With no buffer, only the header and table are filled in, and the bitmap's height is
    // returned.
    if (!bits)
        return src.Height;
    // A start at or past the bitmap's height, or zero lines, returns 0 without calling Fail.
    if (start >= static_cast<UINT>(src.Height) || lines == 0)
        return 0;
    const LONG rows = static_cast<LONG>(std::min<UINT>(lines, static_cast<UINT>(src.Height) - start));
    const TDibView dst = ViewOverBits(*format, bits, rows);
    TTranslateContext context;
    if (dc) {
        std::lock_guard lock(dc->Mutex());
        context.TextColor = dc->State().TextColor;
        context.BkColor = dc->State().BkColor;
    }
    context.SourceIsMonoDdb = false; // the bitmap's own colours: black and white
    const LONG width = std::min(dst.Width, src.Width);
    for (LONG r = 0; r < rows; ++r) {
        const LONG scan = static_cast<LONG>(start) + r;
        // This is the SetDIBits mapping in reverse, but bottom-up scans count from the bitmap's
        // own height. Example: height 50, start 0, rows 50, bottom-up: r = 0 reads bitmap row 49
        // into view row 49.
        const LONG bitmapY = format->TopDown ? scan : src.Height - 1 - scan;
        const LONG viewY = format->TopDown ? r : rows - 1 - r;
        CopyRows(dst, viewY, src, bitmapY, 1, width, context);
    }
    return rows;
}

HBITMAP CreateDIBitmap(HDC dcHandle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header)
        return Fail(ERROR_INVALID_PARAMETER, HBITMAP{});
    const LONG width = header->biWidth;
    // A negative header height, meaning a top-down DIB, is made positive for the bitmap size. The
    // header's bit count does not affect the new bitmap's format.
    const LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // With a DC, the result is compatible with that DC. Without one, it is a 32-bit
    // device-dependent bitmap.
    HBITMAP bitmap = dcHandle ? CreateCompatibleBitmap(dcHandle, width, height)
                              : CreateBitmap(width, height, 1, 32, nullptr);
    // Pixels are set only with CBM_INIT and both bits and info. The SetDIBits result is ignored,
    // so the bitmap is returned even if initialisation fails.
    if (bitmap && (init & CBM_INIT) && bits && info)
        SetDIBits(dcHandle, bitmap, 0, static_cast<UINT>(height), bits, info, usage);
    return bitmap;
}

UINT GetDIBColorTable(HDC dcHandle, UINT start, UINT count, RGBQUAD* colors) {
    TDcLock dc(dcHandle);
    if (!dc || !colors)
        return 0;
    // Only a DIB section selected into the DC has a table to read; anything else returns 0.
    TGdiBitmap* bitmap = dc->SurfaceBitmap();
    if (!bitmap || !bitmap->IsDibSection())
        return 0;
    const auto& table = bitmap->Colors();
    UINT copied = 0;
    // Copying stops at the end of the table. Example: a 16-entry table with start 10 and count 10
    // copies 6 entries.
    for (; copied < count && start + copied < table.size(); ++copied)
        colors[copied] = table[start + copied];
    return copied;
}

UINT SetDIBColorTable(HDC dcHandle, UINT start, UINT count, const RGBQUAD* colors) {
    TDcLock dc(dcHandle);
    if (!dc || !colors)
        return 0;
    TGdiBitmap* bitmap = dc->SurfaceBitmap();
    // A start at or beyond the table's end returns 0 and changes nothing.
    if (!bitmap || !bitmap->IsDibSection() || start >= bitmap->Colors().size())
        return 0;
    // The count is clipped to the entries left. Example: a 256-entry table with start 250 and
    // count 10 sets 6 entries.
    const UINT copied = std::min<UINT>(count, static_cast<UINT>(bitmap->Colors().size()) - start);
    bitmap->SetColors(start, copied, colors);
    return copied;
}

} // namespace win::direct

namespace win::direct {

using namespace gdi_p;

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
    const auto* info = static_cast<const BITMAPINFO*>(packedDib);
    // Palette indexes are read as RGB colours when building the format. The size limit multiplies
    // in 64 bits, so a huge width times height cannot wrap around.
    const auto format = ReadDibFormat(info, usage == DIB_PAL_COLORS ? DIB_RGB_COLORS : usage, nullptr);
    if (!format || LONGLONG{format->Width} * format->Height > MAX_PATTERN_PIXELS)
        return Fail(ERROR_INVALID_PARAMETER, HBRUSH{});
    // The bits follow the header, the colour masks (inside the larger
    // headers) and the colour table.
    size_t offset = info->bmiHeader.biSize;
    // Only a plain 40-byte BITMAPINFOHEADER with BI_BITFIELDS is followed by three separate mask
    // DWORDs.
    if (info->bmiHeader.biCompression == BI_BITFIELDS && offset == sizeof(BITMAPINFOHEADER))
        offset += 3 * sizeof(DWORD);
    // Table entries are 2-byte indexes for DIB_PAL_COLORS and 4-byte RGBQUADs otherwise. Example:
    // an 8-bit DIB with 256 colours and a 40-byte header has its bits at offset 40 + 1024 = 1064.
    offset += format->Colors.size() * (usage == DIB_PAL_COLORS ? sizeof(WORD) : sizeof(RGBQUAD));
    const void* bits = static_cast<const std::uint8_t*>(packedDib) + offset;
    DWORD error;
    // The brush bitmap is always created top-down. The orientation of the packed bits is handled
    // by ViewOverBits on the source side.
    auto bitmap = TGdiBitmap::Create(TBitmapKind::bkDibSection, format->Width, format->Height,
                                     format->BitsPerPixel, true, format->Colors.data(),
                                     static_cast<int>(format->Colors.size()), error, format->Rgb16);
    if (!bitmap)
        return Fail(error, HBRUSH{});
    const TDibView src = ViewOverBits(*format, bits, format->Height);
    const TDibView& dst = bitmap->View();
    // The formats of both views are the same, so a plain CopyRect over the whole bitmap is used
    // instead of a colour translator.
    dst.Ops->CopyRect(dst, dst.Bounds(), src, POINT{0, 0});
    return Register<HBRUSH>(TGdiBrush::Pattern(std::move(bitmap), true));
}

} // namespace win::direct
