/*
 * Lets tests look at GDI bitmaps pixel by pixel, either by saving one as a PAM file or by
 * comparing two. A handle is resolved through the GDI handle table to its bitmap object. Its DIB
 * view supplies raw pixels through the view's own pixel operations, and they are converted to
 * 0xAARRGGBB. Comparing ignores alpha unless both bitmaps are 32-bit. The reporting variant writes
 * actual, expected and difference images whenever the bitmaps differ or cannot be compared.
 */
#include "DibImageFile.h"

#include "pam/Pam.h"
#include "platform/win/gdi/ColorTranslator.h"
#include "platform/win/gdi/GdiBitmap.h"
#include "platform/win/gdi/GdiHandleTable.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace win {

namespace {

// Null when the handle is unknown or is not a bitmap.
std::shared_ptr<TGdiBitmap> BitmapOf(HBITMAP handle) {
    return TGdiHandleTable::Instance().LookupAs<TGdiBitmap>(handle, TGdiKind::gkBitmap);
}

// Pixels as 0xAARRGGBB (alpha only meaningful on 32 bits).
DWORD PixelArgb(const TDibView& v, LONG x, LONG y) {
    // A 32-bit raw value is already ARGB. Other depths go through PixelToColor and get alpha
    // forced to 0xFF; for example, red 0x12, green 0x34, blue 0x56 gives 0xFF123456.
    const DWORD raw = v.Ops->GetPixel(v, x, y);
    if (v.BitsPerPixel == 32)
        return raw;
    const COLORREF c = PixelToColor(v, raw);
    return 0xFF000000u | (DWORD{GetRValue(c)} << 16) | (DWORD{GetGValue(c)} << 8) | GetBValue(c);
}

std::vector<DWORD> Pixels(const TDibView& v) {
    // Row-major: pixel (x, y) sits at y * Width + x.
    std::vector<DWORD> out(static_cast<size_t>(v.Width) * v.Height);
    for (LONG y = 0; y < v.Height; ++y)
        for (LONG x = 0; x < v.Width; ++x)
            out[static_cast<size_t>(y) * v.Width + x] = PixelArgb(v, x, y);
    return out;
}

} // namespace

bool SaveBitmapAsPam(HBITMAP handle, const std::string& path) {
    auto bitmap = BitmapOf(handle);
    if (!bitmap)
        return false;
    const TDibView& v = bitmap->View();
    // Alpha is written only for 32-bit bitmaps.
    return pam::WriteArgbPamFile(path, v.Width, v.Height, v.BitsPerPixel == 32, Pixels(v));
}

TBitmapDifference CompareBitmaps(HBITMAP actual, HBITMAP expected) {
    TBitmapDifference result;
    auto a = BitmapOf(actual);
    auto b = BitmapOf(expected);
    // Missing bitmaps or different sizes return comparable false, 0 differing and first {-1, -1}.
    if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height())
        return result;
    result.comparable = true;
    const TDibView& va = a->View();
    const TDibView& vb = b->View();
    const bool withAlpha = va.BitsPerPixel == 32 && vb.BitsPerPixel == 32;
    for (LONG y = 0; y < va.Height; ++y) {
        for (LONG x = 0; x < va.Width; ++x) {
            DWORD pa = PixelArgb(va, x, y);
            DWORD pb = PixelArgb(vb, x, y);
            // The alpha byte is masked off unless both views are 32-bit.
            if (!withAlpha) {
                pa &= 0xFFFFFF;
                pb &= 0xFFFFFF;
            }
            if (pa != pb) {
                // The post-increment records the position only for the very first difference.
                if (result.differing++ == 0)
                    result.first = POINT{x, y};
            }
        }
    }
    return result;
}

TBitmapDifference CompareBitmapsAndReport(HBITMAP actual, HBITMAP expected, const std::string& directory,
                                          const std::string& name) {
    const TBitmapDifference result = CompareBitmaps(actual, expected);
    // A comparable match writes no files.
    if (result.comparable && result.differing == 0)
        return result;
    std::error_code ignored;
    // Directory and file-writing failures are ignored; the comparison result is returned
    // regardless.
    std::filesystem::create_directories(directory, ignored);
    const std::string base = directory + "/" + name;
    SaveBitmapAsPam(actual, base + ".actual.pam");
    SaveBitmapAsPam(expected, base + ".expected.pam");
    auto a = BitmapOf(actual);
    auto b = BitmapOf(expected);
    if (result.comparable) {
        const std::vector<DWORD> pa = Pixels(a->View());
        const std::vector<DWORD> pb = Pixels(b->View());
        std::vector<DWORD> diff(pa.size());
        for (size_t i = 0; i < pa.size(); ++i) {
            // The sum of the three channels divided by 12 is a quarter of their average: white
            // gives 765 / 12 = 63.
            const DWORD grey = (((pb[i] >> 16) & 0xFF) + ((pb[i] >> 8) & 0xFF) + (pb[i] & 0xFF)) / 12;
            diff[i] = pa[i] != pb[i] ? 0xFFFF0000u : 0xFF000000u | (grey << 16) | (grey << 8) | grey;
        }
        pam::WriteArgbPamFile(base + ".diff.pam", a->Width(), a->Height(), false, diff);
    }
    return result;
}

} // namespace win
