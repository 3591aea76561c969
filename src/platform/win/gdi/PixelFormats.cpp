/*
 * Implements the raster primitives of each pixel format and the lookup that hands back the table
 * for a bit depth. Indexed formats of 1 and 4 bits address a pixel by its bit offset within a
 * byte, while 8, 16, 24 and 32 bits use byte offsets. The tables bind each format's read, mask,
 * fill, row transfer and rectangle copy routines once at compile time, and PixelFormatFor selects
 * a table by bits per pixel. Every routine relies on its caller to have clipped to the bitmap, and
 * the asserts only check that in debug builds.
 */
#include "platform/win/gdi/PixelFormat.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win {

namespace {

// These are debug checks behind the asserts, and they go unused when the asserts compile away.
[[maybe_unused]] bool InBounds(const TDibView& dib, LONG x, LONG y) {
    return x >= 0 && y >= 0 && x < dib.Width && y < dib.Height;
}

// A rectangle passes only when it is nonempty as well as inside the bitmap, so a zero-width or
// inverted rectangle fails the asserts.
[[maybe_unused]] bool RectInBounds(const TDibView& dib, const RECT& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= dib.Width && r.bottom <= dib.Height && r.left < r.right &&
           r.top < r.bottom;
}

// Rows in an order that never reads a row already overwritten, when source
// and destination share pixels.
template <typename RowFn>
void ForEachRowSafe(const TDibView& dst, const RECT& rect, const TDibView& src, POINT srcOrigin, RowFn fn) {
    const LONG h = rect.bottom - rect.top;
    // Rows go bottom-up only when both views share pixels and the source starts above the target.
    // Copying rows 0 to 9 onto rows 5 to 14 top-down would overwrite source row 5 before it is
    // read.
    const bool backwards = dst.Bits == src.Bits && srcOrigin.y < rect.top;
    for (LONG i = 0; i < h; ++i) {
        const LONG row = backwards ? h - 1 - i : i;
        fn(rect.top + row, srcOrigin.y + row);
    }
}

// --- packed indexed formats (1, 4, 8 bits), most significant bits first

template <int Bits>
DWORD GetPacked(const TDibView& dib, LONG x, LONG y) {
    assert(InBounds(dib, x, y));
    const std::uint8_t* row = dib.Row(y);
    if constexpr (Bits == 8) {
        return row[x];
    } else {
        // Pixels are packed from the most significant bit. For example, 4 bits at x = 3 give bit
        // 12, which is byte 1 with shift 0 (the low nibble), and 1 bit at x = 10 gives byte 1 with
        // shift 5.
        const LONG bit = x * Bits;
        const int shift = 8 - Bits - static_cast<int>(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << Bits) - 1);
    }
}

template <int Bits>
void PutPacked(const TDibView& dib, LONG x, LONG y, DWORD value) {
    std::uint8_t* row = dib.Row(y);
    if constexpr (Bits == 8) {
        row[x] = static_cast<std::uint8_t>(value);
    } else {
        const LONG bit = x * Bits;
        const int shift = 8 - Bits - static_cast<int>(bit % 8);
        // Only this pixel's bits change, so neighbours sharing the byte are kept, and the mask
        // drops any value bits above Bits.
        const std::uint8_t mask = static_cast<std::uint8_t>(((1u << Bits) - 1) << shift);
        row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
    }
}

template <int Bits>
void MaskPacked(const TDibView& dib, LONG x, LONG y, DWORD andMask, DWORD xorMask) {
    assert(InBounds(dib, x, y));
    PutPacked<Bits>(dib, x, y, (GetPacked<Bits>(dib, x, y) & andMask) ^ xorMask);
}

template <int Bits>
void SolidRectPacked(const TDibView& dib, const RECT& r, DWORD andMask, DWORD xorMask) {
    assert(RectInBounds(dib, r));
    constexpr DWORD mask = (1u << Bits) - 1;
    // When the AND mask clears every pixel bit, the result is just xorMask, so the old pixels need
    // not be read.
    if ((andMask & mask) == 0) {
        // A plain fill: whole bytes of the repeated value where possible.
        std::uint8_t pattern = 0;
        // The value is repeated 8/Bits times in one byte, so 4 bits with value 0xA give 0xAA.
        for (int i = 0; i < 8; i += Bits)
            pattern = static_cast<std::uint8_t>((pattern << Bits) | (xorMask & mask));
        constexpr LONG perByte = 8 / Bits;
        for (LONG y = r.top; y < r.bottom; ++y) {
            LONG x = r.left;
            // With 1 bit, left 3 and right 30, pixels 3 to 7 are set singly, bytes 1 to 2 (pixels
            // 8 to 23) are set by memset, and pixels 24 to 29 are set singly.
            for (; x < r.right && x % perByte != 0; ++x)
                PutPacked<Bits>(dib, x, y, xorMask);
            const LONG wholeEnd = x + ((r.right - x) / perByte) * perByte;
            if (wholeEnd > x) {
                std::memset(dib.Row(y) + x / perByte, pattern, static_cast<size_t>((wholeEnd - x) / perByte));
                x = wholeEnd;
            }
            for (; x < r.right; ++x)
                PutPacked<Bits>(dib, x, y, xorMask);
        }
        return;
    }
    // Any other AND mask needs each old pixel, so the rectangle goes pixel by pixel.
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            PutPacked<Bits>(dib, x, y, (GetPacked<Bits>(dib, x, y) & andMask) ^ xorMask);
}

template <int Bits>
void ReadRowPacked(const TDibView& dib, LONG x, LONG y, LONG count, DWORD* out) {
    assert(count > 0 && InBounds(dib, x, y) && x + count <= dib.Width);
    for (LONG i = 0; i < count; ++i)
        out[i] = GetPacked<Bits>(dib, x + i, y);
}

template <int Bits>
void WriteRowPacked(const TDibView& dib, LONG x, LONG y, LONG count, const DWORD* in) {
    assert(count > 0 && InBounds(dib, x, y) && x + count <= dib.Width);
    for (LONG i = 0; i < count; ++i)
        PutPacked<Bits>(dib, x + i, y, in[i]);
}

template <int Bits>
void CopyRectPacked(const TDibView& dst, const RECT& rect, const TDibView& src, POINT so) {
    assert(RectInBounds(dst, rect));
    const LONG w = rect.right - rect.left;
    const bool sameRow = dst.Bits == src.Bits;
    ForEachRowSafe(dst, rect, src, so, [&](LONG dy, LONG sy) {
        // Whole bytes can move at once when both starts and the width fall on byte boundaries. For
        // example, 4 bits with left 2, source x 4 and width 6 move 3 bytes, and memmove keeps
        // overlapping spans intact.
        if (Bits == 8 || ((rect.left * Bits) % 8 == 0 && (so.x * Bits) % 8 == 0 && (w * Bits) % 8 == 0)) {
            std::memmove(dst.Row(dy) + rect.left * Bits / 8, src.Row(sy) + so.x * Bits / 8,
                         static_cast<size_t>(w * Bits / 8));
            return;
        }
        // On one row of one bitmap with the source to the left, pixels go right to left so that
        // none is overwritten before it is read.
        const bool leftwards = sameRow && dy == sy && so.x < rect.left;
        for (LONG i = 0; i < w; ++i) {
            const LONG k = leftwards ? w - 1 - i : i;
            PutPacked<Bits>(dst, rect.left + k, dy, GetPacked<Bits>(src, so.x + k, sy));
        }
    });
}

// --- 16 bits (5-5-5, whose top bit stays 0, or 5-6-5)

DWORD Get16(const TDibView& dib, LONG x, LONG y) {
    assert(InBounds(dib, x, y));
    std::uint16_t v;
    // memcpy reads the two bytes without an aligned 16-bit access.
    std::memcpy(&v, dib.Row(y) + x * 2, 2);
    return v;
}

void Put16(const TDibView& dib, LONG x, LONG y, DWORD value) {
    // The mask follows the view's layout, so bit 15 of a value is dropped when it is written to a
    // 5-5-5 bitmap.
    const DWORD mask = dib.Rgb16 == TRgb16Layout::rl565 ? 0xFFFFu : 0x7FFFu;
    const std::uint16_t v = static_cast<std::uint16_t>(value & mask);
    std::memcpy(dib.Row(y) + x * 2, &v, 2);
}

void Mask16(const TDibView& dib, LONG x, LONG y, DWORD andMask, DWORD xorMask) {
    assert(InBounds(dib, x, y));
    Put16(dib, x, y, (Get16(dib, x, y) & andMask) ^ xorMask);
}

void SolidRect16(const TDibView& dib, const RECT& r, DWORD andMask, DWORD xorMask) {
    assert(RectInBounds(dib, r));
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            Put16(dib, x, y, (Get16(dib, x, y) & andMask) ^ xorMask);
}

void ReadRow16(const TDibView& dib, LONG x, LONG y, LONG count, DWORD* out) {
    assert(count > 0 && InBounds(dib, x, y) && x + count <= dib.Width);
    const std::uint8_t* p = dib.Row(y) + x * 2;
    // The bytes are assembled low byte first, in the DIB's little-endian order.
    for (LONG i = 0; i < count; ++i, p += 2)
        out[i] = DWORD{p[0]} | (DWORD{p[1]} << 8);
}

void WriteRow16(const TDibView& dib, LONG x, LONG y, LONG count, const DWORD* in) {
    assert(count > 0 && InBounds(dib, x, y) && x + count <= dib.Width);
    const DWORD mask = dib.Rgb16 == TRgb16Layout::rl565 ? 0xFFFFu : 0x7FFFu;
    std::uint8_t* p = dib.Row(y) + x * 2;
    for (LONG i = 0; i < count; ++i, p += 2) {
        const DWORD v = in[i] & mask;
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
}

// --- byte-aligned formats share one copy routine

template <int BytesPerPixel>
void CopyRectBytes(const TDibView& dst, const RECT& rect, const TDibView& src, POINT so) {
    assert(RectInBounds(dst, rect));
    // Byte-aligned pixels let each row move as one memmove, which also handles horizontal overlap
    // within a row.
    const size_t bytes = static_cast<size_t>(rect.right - rect.left) * BytesPerPixel;
    ForEachRowSafe(dst, rect, src, so, [&](LONG dy, LONG sy) {
        std::memmove(dst.Row(dy) + rect.left * BytesPerPixel, src.Row(sy) + so.x * BytesPerPixel, bytes);
    });
}

// --- 24 bits (B, G, R bytes)

DWORD Get24(const TDibView& dib, LONG x, LONG y) {
    assert(InBounds(dib, x, y));
    const std::uint8_t* p = dib.Row(y) + x * 3;
    // The bytes B, G and R become 0x00RRGGBB.
    return DWORD{p[0]} | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16);
}

// Only the low three bytes of the value are stored, and bits above 23 are dropped.
void Put24(std::uint8_t* p, DWORD value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
}

void Mask24(const TDibView& dib, LONG x, LONG y, DWORD andMask, DWORD xorMask) {
    Put24(dib.Row(y) + x * 3, (Get24(dib, x, y) & andMask) ^ xorMask);
}

void SolidRect24(const TDibView& dib, const RECT& r, DWORD andMask, DWORD xorMask) {
    assert(RectInBounds(dib, r));
    for (LONG y = r.top; y < r.bottom; ++y) {
        std::uint8_t* p = dib.Row(y) + r.left * 3;
        for (LONG x = r.left; x < r.right; ++x, p += 3) {
            const DWORD v = DWORD{p[0]} | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16);
            Put24(p, (v & andMask) ^ xorMask);
        }
    }
}

void ReadRow24(const TDibView& dib, LONG x, LONG y, LONG count, DWORD* out) {
    assert(count > 0 && InBounds(dib, x, y) && x + count <= dib.Width);
    const std::uint8_t* p = dib.Row(y) + x * 3;
    for (LONG i = 0; i < count; ++i, p += 3)
        out[i] = DWORD{p[0]} | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16);
}

void WriteRow24(const TDibView& dib, LONG x, LONG y, LONG count, const DWORD* in) {
    assert(count > 0 && InBounds(dib, x, y) && x + count <= dib.Width);
    std::uint8_t* p = dib.Row(y) + x * 3;
    for (LONG i = 0; i < count; ++i, p += 3)
        Put24(p, in[i]);
}

// --- 32 bits (B, G, R, A bytes: the pixel value read as a little-endian word)

DWORD Get32(const TDibView& dib, LONG x, LONG y) {
    assert(InBounds(dib, x, y));
    return dib.Row32(y)[x];
}

void Mask32(const TDibView& dib, LONG x, LONG y, DWORD andMask, DWORD xorMask) {
    assert(InBounds(dib, x, y));
    DWORD& p = dib.Row32(y)[x];
    p = (p & andMask) ^ xorMask;
}

// Fills `count` words with one value, 16 bytes at a time.
void Fill32(DWORD* p, LONG count, DWORD value) {
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    // Scalar stores run until p + i is 16-byte aligned, because _mm_store_si128 needs alignment.
    // After that the fill writes 64 bytes per pass, then 16, then the leftover words.
    for (; i < count && (reinterpret_cast<std::uintptr_t>(p + i) & 15) != 0; ++i)
        p[i] = value;
    for (; i + 16 <= count; i += 16) {
        auto* q = reinterpret_cast<__m128i*>(p + i);
        _mm_store_si128(q, v);
        _mm_store_si128(q + 1, v);
        _mm_store_si128(q + 2, v);
        _mm_store_si128(q + 3, v);
    }
    for (; i + 4 <= count; i += 4)
        _mm_store_si128(reinterpret_cast<__m128i*>(p + i), v);
#endif
    for (; i < count; ++i)
        p[i] = value;
}

// (word & andMask) ^ xorMask over `count` words, 16 bytes at a time: the
// inversions that bracket every opaque drawing on a draw buffer.
void MaskRun32(DWORD* p, LONG count, DWORD andMask, DWORD xorMask) {
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi32(static_cast<int>(andMask));
    const __m128i x = _mm_set1_epi32(static_cast<int>(xorMask));
    // Unaligned loads and stores are used here, so no alignment prologue is needed.
    for (; i + 4 <= count; i += 4) {
        auto* q = reinterpret_cast<__m128i*>(p + i);
        _mm_storeu_si128(q, _mm_xor_si128(_mm_and_si128(_mm_loadu_si128(q), a), x));
    }
#endif
    for (; i < count; ++i)
        p[i] = (p[i] & andMask) ^ xorMask;
}

void SolidRect32(const TDibView& dib, const RECT& r, DWORD andMask, DWORD xorMask) {
    assert(RectInBounds(dib, r));
    const LONG w = r.right - r.left;
    for (LONG y = r.top; y < r.bottom; ++y) {
        DWORD* p = dib.Row32(y) + r.left;
        // An AND mask of zero discards the old pixels, so the row becomes a plain fill.
        if (andMask == 0)
            Fill32(p, w, xorMask);
        else
            MaskRun32(p, w, andMask, xorMask);
    }
}

void ReadRow32(const TDibView& dib, LONG x, LONG y, LONG count, DWORD* out) {
    assert(count > 0 && InBounds(dib, x, y) && x + count <= dib.Width);
    // Pixel values are the stored words themselves, so the row copies unchanged.
    std::memcpy(out, dib.Row32(y) + x, static_cast<size_t>(count) * 4);
}

void WriteRow32(const TDibView& dib, LONG x, LONG y, LONG count, const DWORD* in) {
    assert(count > 0 && InBounds(dib, x, y) && x + count <= dib.Width);
    std::memcpy(dib.Row32(y) + x, in, static_cast<size_t>(count) * 4);
}

// There is one table per packed depth, and PixelFormatFor uses it for 1, 4 and 8 bits.
template <int Bits>
constexpr TPixelFormatOps FormatPacked{
    .BitsPerPixel = Bits,
    .GetPixel = GetPacked<Bits>,
    .MaskPixel = MaskPacked<Bits>,
    .SolidRect = SolidRectPacked<Bits>,
    .ReadRow = ReadRowPacked<Bits>,
    .WriteRow = WriteRowPacked<Bits>,
    .CopyRect = CopyRectPacked<Bits>,
};

constexpr TPixelFormatOps Format16{
    .BitsPerPixel = 16,
    .GetPixel = Get16,
    .MaskPixel = Mask16,
    .SolidRect = SolidRect16,
    .ReadRow = ReadRow16,
    .WriteRow = WriteRow16,
    .CopyRect = CopyRectBytes<2>,
};

constexpr TPixelFormatOps Format24{
    .BitsPerPixel = 24,
    .GetPixel = Get24,
    .MaskPixel = Mask24,
    .SolidRect = SolidRect24,
    .ReadRow = ReadRow24,
    .WriteRow = WriteRow24,
    .CopyRect = CopyRectBytes<3>,
};

constexpr TPixelFormatOps Format32{
    .BitsPerPixel = 32,
    .GetPixel = Get32,
    .MaskPixel = Mask32,
    .SolidRect = SolidRect32,
    .ReadRow = ReadRow32,
    .WriteRow = WriteRow32,
    .CopyRect = CopyRectBytes<4>,
};

} // namespace

// Any other depth, such as 0 or 2, yields nullptr.
const TPixelFormatOps* PixelFormatFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return &FormatPacked<1>;
    case 4:
        return &FormatPacked<4>;
    case 8:
        return &FormatPacked<8>;
    case 16:
        return &Format16;
    case 24:
        return &Format24;
    case 32:
        return &Format32;
    default:
        return nullptr;
    }
}

} // namespace win
