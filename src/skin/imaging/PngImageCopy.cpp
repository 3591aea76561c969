// Copying pixels between images without blending (CopyBitBlt from an image
// or from raw DIB memory), copying scaled (CopyStretchBlt) and filling.
//
// Between 24-bit (alpha plane) and 32-bit (fourth byte) storages the bytes
// move as they are. Any other pair goes the way a draw onto transparent
// black would take it: the source read as 32-bit colour, multiplied by its
// alpha, then stored (into palette and grey storages as the nearest entry).

#include "platform/pixel/PixelMath.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngChunkPLTE.h"
#include "skin/imaging/PngDrawSource_p.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageStore_p.h"
#include "skin/imaging/PngList.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace skin {

namespace {

// A rectangle of pixels copied from (SrcX, SrcY) to (DstX, DstY).
struct TCopyArea {
    int W, H, DstX, DstY, SrcX, SrcY;
};

// Both rectangles clipped to both images, pixel (SrcX + i) still going to
// (DstX + i): a negative origin on either side shortens the copy.
bool ClipCopy(TCopyArea& a, int srcW, int srcH, int dstW, int dstH) {
    const auto clip = [](int& size, int& dst, int& src, int srcSize, int dstSize) {
        std::int64_t n = size;
        std::int64_t d = dst;
        std::int64_t s = src;
        const std::int64_t skip = std::max<std::int64_t>({0, -d, -s});
        n -= skip;
        d += skip;
        s += skip;
        n = std::min({n, std::int64_t{srcSize} - s, std::int64_t{dstSize} - d});
        if (n <= 0)
            return false;
        size = static_cast<int>(n);
        dst = static_cast<int>(d);
        src = static_cast<int>(s);
        return true;
    };
    return clip(a.W, a.DstX, a.SrcX, srcW, dstW) && clip(a.H, a.DstY, a.SrcY, srcH, dstH);
}

// One side of a copy: row y of the pixels at Bits + y x Stride.
struct TPixelRows {
    int BitCount = 0;
    std::uint8_t* Bits = nullptr;
    std::ptrdiff_t Stride = 0;
    std::uint8_t* Alpha = nullptr; // alpha plane, one byte per pixel
    std::ptrdiff_t AlphaStride = 0;
    std::uint8_t* Extra = nullptr; // low bytes of 16-bit samples, laid out as Bits
    const win::RGBQUAD* Colors = nullptr;
    int ColorCount = 0;
    bool Keyed = false; // a key colour makes pixels transparent

    [[nodiscard]] std::uint8_t* Row(int y) const { return Bits + y * Stride; }
    [[nodiscard]] std::uint8_t* AlphaRow(int y) const { return Alpha ? Alpha + y * AlphaStride : nullptr; }
    [[nodiscard]] std::uint8_t* ExtraRow(int y) const { return Extra ? Extra + y * Stride : nullptr; }
};

TPixelRows RowsOf(TPngImage* image) {
    TChunkIHDR* header = image->Header();
    const int bits = header->BitCount();
    // A palette image has only the entries its PLTE chunk gives.
    const auto* plte = image->Chunks()->Find<TChunkPLTE>();
    const int entries = bits > 8                    ? 0
                        : plte && plte->Count() > 0 ? std::min(plte->Count(), 1 << bits)
                                                    : 1 << bits;
    return {bits,
            header->ImageData,
            header->BytesPerRow(),
            header->ImageAlpha,
            static_cast<std::ptrdiff_t>(header->Width()),
            header->ExtraImageData,
            header->BitmapInfo.bmiColors,
            entries};
}

// 24-bit BGR (and alpha plane) into 32-bit BGRA, alpha 255 without a plane.
void Merge24To32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* alpha, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = alpha ? alpha[i] : 255;
    }
}

void Split32To24(std::uint8_t* d, std::uint8_t* alpha, const std::uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 3, s += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        if (alpha)
            alpha[i] = s[3];
    }
}

std::uint8_t NearestEntry(const TPixelRows& rows, std::uint32_t bgra) {
    int best = 0;
    std::uint32_t bestDistance = UINT32_MAX;
    for (int i = 0; i < rows.ColorCount; ++i) {
        const win::RGBQUAD& q = rows.Colors[i];
        const int db = q.rgbBlue - int(bgra & 0xFF);
        const int dg = q.rgbGreen - int(bgra >> 8 & 0xFF);
        const int dr = q.rgbRed - int(bgra >> 16 & 0xFF);
        const auto distance = static_cast<std::uint32_t>(db * db + dg * dg + dr * dr);
        if (distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return static_cast<std::uint8_t>(best);
}

// Stores premultiplied 0xAARRGGBB values into n pixels of a row from column x.
void StoreBgra(const TPixelRows& dst, int y, int x, const std::uint32_t* pixels, int n) {
    std::uint8_t* row = dst.Row(y);
    std::uint8_t* alpha = dst.AlphaRow(y);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = pixels[i];
        if (dst.BitCount == 32) {
            std::memcpy(row + std::size_t(x + i) * 4, &p, 4);
        } else if (dst.BitCount == 24) {
            std::uint8_t* d = row + std::size_t(x + i) * 3;
            d[0] = static_cast<std::uint8_t>(p);
            d[1] = static_cast<std::uint8_t>(p >> 8);
            d[2] = static_cast<std::uint8_t>(p >> 16);
        } else {
            // The sample stands in the top bits of one byte, as column 0.
            const auto packed = static_cast<std::uint8_t>(NearestEntry(dst, p) << (8 - dst.BitCount));
            CopyPackedPixels(row, x + i, &packed, 0, 1, dst.BitCount);
        }
        if (alpha)
            alpha[x + i] = static_cast<std::uint8_t>(p >> 24);
    }
}

// Copies the area; toBgra(y, x, n, out) gives n source pixels of row y from
// column x as 0xAARRGGBB for the pairs that convert (premultiplied here
// unless srcPremultiplied). True when the copied pixels are premultiplied by
// this copy (the caller marks the image).
template <typename TToBgra>
bool CopyArea(const TPixelRows& dst, const TPixelRows& src, const TCopyArea& a, bool srcPremultiplied,
              TToBgra&& toBgra) {
    const bool same = src.BitCount == dst.BitCount;
    const bool merge = src.BitCount == 24 && dst.BitCount == 32 && !src.Keyed;
    const bool split = src.BitCount == 32 && dst.BitCount == 24;
    std::vector<std::uint32_t> pixels(same || merge || split ? 0 : std::size_t(a.W));
    for (int y = 0; y < a.H; ++y) {
        const int sy = a.SrcY + y;
        const int dy = a.DstY + y;
        std::uint8_t* d = dst.Row(dy);
        const std::uint8_t* s = src.Row(sy);
        std::uint8_t* dAlpha = dst.AlphaRow(dy) ? dst.AlphaRow(dy) + a.DstX : nullptr;
        const std::uint8_t* sAlpha = src.AlphaRow(sy) ? src.AlphaRow(sy) + a.SrcX : nullptr;
        if (same) {
            CopyPackedPixels(d, a.DstX, s, a.SrcX, a.W, src.BitCount);
            if (dst.ExtraRow(dy) && src.ExtraRow(sy))
                CopyPackedPixels(dst.ExtraRow(dy), a.DstX, src.ExtraRow(sy), a.SrcX, a.W, src.BitCount);
            if (dAlpha && sAlpha)
                std::memcpy(dAlpha, sAlpha, std::size_t(a.W));
            else if (dAlpha && src.BitCount == 32)
                for (int i = 0; i < a.W; ++i)
                    dAlpha[i] = s[std::size_t(a.SrcX + i) * 4 + 3];
            else if (dAlpha)
                std::memset(dAlpha, 255, std::size_t(a.W));
        } else if (merge) {
            Merge24To32(d + std::size_t(a.DstX) * 4, s + std::size_t(a.SrcX) * 3, sAlpha, a.W);
            if (dst.ExtraRow(dy) && src.ExtraRow(sy))
                Merge24To32(dst.ExtraRow(dy) + std::size_t(a.DstX) * 4,
                            src.ExtraRow(sy) + std::size_t(a.SrcX) * 3, nullptr, a.W);
            if (dAlpha && sAlpha)
                std::memcpy(dAlpha, sAlpha, std::size_t(a.W));
            else if (dAlpha)
                std::memset(dAlpha, 255, std::size_t(a.W));
        } else if (split) {
            Split32To24(d + std::size_t(a.DstX) * 3, dAlpha, s + std::size_t(a.SrcX) * 4, a.W);
            if (dst.ExtraRow(dy) && src.ExtraRow(sy))
                Split32To24(dst.ExtraRow(dy) + std::size_t(a.DstX) * 3, nullptr,
                            src.ExtraRow(sy) + std::size_t(a.SrcX) * 4, a.W);
        } else {
            toBgra(sy, a.SrcX, a.W, pixels.data());
            if (!srcPremultiplied)
                for (std::uint32_t& p : pixels)
                    p = pixel::DrawPixelBgra32(0, p, 255, pixel::TSourceAlpha::saStraight);
            StoreBgra(dst, dy, a.DstX, pixels.data(), a.W);
        }
    }
    return !(same || split) && !(merge && src.Alpha);
}

// Raw DIB pixels as straight 0xAARRGGBB: palette depths through the colour
// table, 16 bits as 5-5-5, 24 bits opaque, 32 bits as they are.
void RawToBgra(const TPixelRows& src, int y, int x, int n, std::uint32_t* out) {
    const std::uint8_t* row = src.Row(y);
    for (int i = 0; i < n; ++i) {
        const int c = x + i;
        if (src.BitCount == 32) {
            std::memcpy(&out[i], row + std::size_t(c) * 4, 4);
        } else if (src.BitCount == 24) {
            const std::uint8_t* p = row + std::size_t(c) * 3;
            out[i] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
        } else if (src.BitCount == 16) {
            const unsigned v = row[std::size_t(c) * 2] | row[std::size_t(c) * 2 + 1] << 8;
            const auto five = [](unsigned f) { return (f << 3) | (f >> 2); };
            out[i] = 0xFF000000u | five(v >> 10 & 31) << 16 | five(v >> 5 & 31) << 8 | five(v & 31);
        } else {
            std::uint8_t index = 0;
            CopyPackedPixels(&index, 0, row, c, 1, src.BitCount);
            index = static_cast<std::uint8_t>(index >> (8 - src.BitCount) % 8);
            const win::RGBQUAD& q = src.Colors[std::min(int(index), src.ColorCount - 1)];
            out[i] = 0xFF000000u | std::uint32_t{q.rgbRed} << 16 | std::uint32_t{q.rgbGreen} << 8 | q.rgbBlue;
        }
    }
}

} // namespace

void TPngImage::CopyBitBlt(TPngImage* SrcPng, int CopyW, int CopyH, int DstX, int DstY, int SrcX, int SrcY) {
    if (!SrcPng || SrcPng == this || !EnsurePixels() || !SrcPng->EnsurePixels())
        return;
    AlphaMode.store(SrcPng->AlphaMode.load(), std::memory_order_release);
    TCopyArea area{CopyW, CopyH, DstX, DstY, SrcX, SrcY};
    if (!ClipCopy(area, SrcPng->Width(), SrcPng->Height(), Width(), Height()))
        return;
    UniquePng();
    TChunkIHDR* src = SrcPng->FHeader;
    if (!FHeader->ImageData || !src->ImageData)
        return;
    std::optional<TPngDrawSource> reader;
    const auto toBgra = [&](int y, int x, int n, std::uint32_t* out) {
        if (!reader)
            reader.emplace(SrcPng, src,
                           vcl::Rect(area.SrcX, area.SrcY, area.SrcX + area.W, area.SrcY + area.H));
        std::copy_n(reader->Row(y) + (x - area.SrcX), n, out);
    };
    TPixelRows from = RowsOf(SrcPng);
    from.Keyed = SrcPng->TransparencyMode() == ptmBit && !src->ImageAlpha;
    if (CopyArea(RowsOf(this), from, area, AlphaMode.load() == pamPremultiplied, toBgra))
        AlphaMode = pamPremultiplied;
    Changed(this);
}

void TPngImage::CopyBitBlt(const void* SrcMem, const TMaxBitmapInfo& SrcInfo, int CopyW, int CopyH, int DstX,
                           int DstY, int SrcX, int SrcY) {
    const win::BITMAPINFOHEADER& info = SrcInfo.bmiHeader;
    const int bits = info.biBitCount;
    const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!SrcMem || !known || info.biWidth <= 0 || info.biHeight == 0 || !EnsurePixels())
        return;
    const int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    TCopyArea area{CopyW, CopyH, DstX, DstY, SrcX, SrcY};
    if (!ClipCopy(area, info.biWidth, height, Width(), Height()))
        return;
    UniquePng();
    if (!FHeader->ImageData)
        return;
    const auto stride =
        static_cast<std::ptrdiff_t>(PngBytesPerRow(bits, static_cast<std::uint32_t>(info.biWidth)));
    TPixelRows src;
    src.BitCount = bits;
    auto* base = static_cast<std::uint8_t*>(const_cast<void*>(SrcMem));
    // Bottom-up rows: row 0 is the last in memory.
    src.Bits = info.biHeight < 0 ? base : base + (height - 1) * stride;
    src.Stride = info.biHeight < 0 ? stride : -stride;
    src.Colors = SrcInfo.bmiColors;
    src.ColorCount =
        bits <= 8 ? (info.biClrUsed > 0 ? std::min<int>(int(info.biClrUsed), 256) : 1 << bits) : 0;
    const auto toBgra = [&](int y, int x, int n, std::uint32_t* out) { RawToBgra(src, y, x, n, out); };
    if (CopyArea(RowsOf(this), src, area, false, toBgra))
        AlphaMode = pamPremultiplied;
    Changed(this);
}

void TPngImage::CopyStretchBlt(TPngImage* SrcPng, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                               int sh) {
    if (!SrcPng || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    if (dw == sw && dh == sh) {
        CopyBitBlt(SrcPng, dw, dh, dx, dy, sx, sy);
        return;
    }
    TPngHolder scratch(CreateBlank(COLOR_RGBALPHA, 8, dw, dh, false, false, true));
    scratch->AlphaMode = pamPremultiplied;
    SrcPng->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, dw, dh, sx, sy, sw, sh, 255, false, psfDefault,
                     scratch.get());
    // The scaled pixels are premultiplied (composited onto transparent
    // black); the rest of the image is made so too, so that one label fits
    // every pixel.
    PreMultiplyAlpha();
    CopyBitBlt(scratch.get(), dw, dh, dx, dy, 0, 0);
}

void TPngImage::FillRect(const vcl::TRect& rct, std::uint32_t dat) {
    if (!EnsurePixels())
        return;
    const int bits = FHeader->BitCount();
    const int left = std::max(0, rct.left);
    const int top = std::max(0, rct.top);
    const int right = std::min(Width(), rct.right);
    const int bottom = std::min(Height(), rct.bottom);
    if ((bits != 8 && bits != 24 && bits != 32) || left >= right || top >= bottom)
        return;
    UniquePng();
    if (!FHeader->ImageData)
        return;
    const TPixelRows rows = RowsOf(this);
    const int bytes = bits / 8;
    std::uint8_t value[4];
    std::memcpy(value, &dat, 4);
    const std::uint8_t ct = FHeader->ColorType();
    const bool plane = ct == COLOR_GRAYSCALEALPHA || ct == COLOR_RGBALPHA;
    for (int y = top; y < bottom; ++y) {
        for (std::uint8_t* row : {rows.Row(y), rows.ExtraRow(y)})
            for (int x = left; row && x < right; ++x)
                std::memcpy(row + std::size_t(x) * bytes, value, std::size_t(bytes));
        if (std::uint8_t* alpha = rows.AlphaRow(y); alpha && plane)
            std::memset(alpha + left, static_cast<std::uint8_t>(dat >> 24), std::size_t(right - left));
    }
    Changed(this);
}

} // namespace skin
