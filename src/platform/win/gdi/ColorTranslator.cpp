/*
 * Converts pixel values between DIB formats. ColorToPixel and PixelToColor map between COLORREF
 * and a view's pixel values for 32/24-bit, 16-bit (5-5-5 or 5-6-5) and indexed depths.
 * TColorTranslator chooses a mode once per source and destination pair, then converts single
 * values or whole rows. Indexed sources get a lookup table covering every possible value, or
 * identity when the tables match. Conversions from 16 bits to 24/32 bits widen whole rows through
 * compile-time tables, and conversions into indexed formats cache their last result. Monochrome
 * device-dependent bitmaps map through the context's text and background colours.
 */
#include "platform/win/gdi/ColorTranslator.h"

#include "platform/win/gdi/ColorMatch.h"

#include <algorithm>
#include <array>

namespace win {

UINT NearestColorIndex(const RGBQUAD* colors, int count, COLORREF color) {
    // The search is linear by ColorDistance. Ties keep the earlier index, an exact match stops
    // early, and zero entries give 0.
    UINT best = 0;
    DWORD bestDistance = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        const DWORD d = ColorDistance(color, ColorFromQuad(colors[i]));
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<UINT>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

namespace {

constexpr DWORD SwapRedBlue(COLORREF c) {
    // Exchanges COLORREF 0x00BBGGRR and pixel 0x00RRGGBB in both directions. Example: 0x0000FF,
    // red, becomes 0xFF0000.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Channels of fewer than 8 bits repeat their top bits below them, so the
// largest value becomes 255 and reducing again (dropping the low bits) gives
// back the value exactly.
constexpr DWORD Expand5(DWORD v) {
    // Example: Expand5(31) = 248 | 7 = 255; Expand5(16) = 128 | 4 = 132.
    return (v << 3) | (v >> 2);
}

constexpr DWORD Expand6(DWORD v) {
    // Example: Expand6(63) = 252 | 15 = 255.
    return (v << 2) | (v >> 4);
}

// 16-bit values to and from 0x00RRGGBB, the 24- and 32-bit pixel values.
template <TRgb16Layout Layout>
constexpr DWORD XrgbFromRgb16(DWORD v) {
    // In 5-6-5, red is bits 11–15, green 5–10 and blue 0–4; in 5-5-5, red is bits 10–14. Example:
    // 0xF800 in 5-6-5 becomes 0xFF0000.
    if constexpr (Layout == TRgb16Layout::rl565)
        return (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
    else
        return (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
}

template <TRgb16Layout Layout>
constexpr DWORD Rgb16FromXrgb(DWORD v) {
    if constexpr (Layout == TRgb16Layout::rl565)
        return ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F);
    else
        return ((v >> 9) & 0x7C00) | ((v >> 6) & 0x03E0) | ((v >> 3) & 0x001F);
}

DWORD XrgbFromRgb16(TRgb16Layout layout, DWORD v) {
    return layout == TRgb16Layout::rl565 ? XrgbFromRgb16<TRgb16Layout::rl565>(v)
                                         : XrgbFromRgb16<TRgb16Layout::rl555>(v);
}

DWORD Rgb16FromXrgb(TRgb16Layout layout, DWORD v) {
    return layout == TRgb16Layout::rl565 ? Rgb16FromXrgb<TRgb16Layout::rl565>(v)
                                         : Rgb16FromXrgb<TRgb16Layout::rl555>(v);
}

// Widening copies every output bit from one input bit, so it splits into
// the contributions of the low and the high byte, ORed: two table lookups a
// pixel instead of shifting and masking each channel.
struct TWideningTables {
    std::array<DWORD, 256> low;
    std::array<DWORD, 256> high;
};

template <TRgb16Layout Layout>
constexpr TWideningTables MakeWideningTables() {
    TWideningTables t{};
    for (DWORD b = 0; b < 256; ++b) {
        // The low table holds blue and the lower green bits; the high table holds red and the
        // upper green bits. Both are built at compile time.
        t.low[b] = XrgbFromRgb16<Layout>(b);
        t.high[b] = XrgbFromRgb16<Layout>(b << 8);
    }
    return t;
}

template <TRgb16Layout Layout>
constexpr TWideningTables Widening = MakeWideningTables<Layout>();

// Whole rows from a 16-bit layout to 24/32 bits and back.
template <TRgb16Layout Layout>
void WidenRow(const DWORD* in, DWORD* out, LONG count) {
    const TWideningTables& t = Widening<Layout>;
    for (LONG i = 0; i < count; ++i) {
        const DWORD v = in[i];
        // Example: 0xFFFF gives low[0xFF] | high[0xFF] = 0xFFFFFF.
        out[i] = t.low[v & 0xFF] | t.high[(v >> 8) & 0xFF];
    }
}

template <TRgb16Layout Layout>
void NarrowRow(const DWORD* in, DWORD* out, LONG count) {
    for (LONG i = 0; i < count; ++i)
        out[i] = Rgb16FromXrgb<Layout>(in[i]);
}

} // namespace

DWORD ColorToPixel(const TDibView& dib, COLORREF color) {
    // The top byte of the COLORREF is dropped before conversion.
    color &= 0x00FFFFFF;
    switch (dib.BitsPerPixel) {
    case 32:
    case 24:
        return SwapRedBlue(color);
    case 16:
        return Rgb16FromXrgb(dib.Rgb16, SwapRedBlue(color));
    default:
        if (!dib.Colors || dib.ColorCount == 0)
            return ColorDistance(color, 0) > ColorDistance(color, 0xFFFFFF) ? 1 : 0;
        return NearestColorIndex(dib.Colors, dib.ColorCount, color);
    }
}

COLORREF PixelToColor(const TDibView& dib, DWORD pixel) {
    switch (dib.BitsPerPixel) {
    case 32:
    case 24:
        return SwapRedBlue(pixel & 0xFFFFFF);
    case 16:
        return SwapRedBlue(XrgbFromRgb16(dib.Rgb16, pixel));
    default:
        if (dib.Colors && pixel < static_cast<DWORD>(dib.ColorCount))
            return ColorFromQuad(dib.Colors[pixel]);
        // Without a table entry for the value, 0 means black and any other value means white.
        return pixel ? 0xFFFFFF : 0;
    }
}

TColorTranslator::TColorTranslator(const TDibView& src, const TDibView& dst, const TTranslateContext& context)
    : FSrc(src), FDst(dst), FContext(context) {
    const bool srcIndexed = src.BitsPerPixel <= 8;
    const bool dstIndexed = dst.BitsPerPixel <= 8;
    if (srcIndexed) {
        // Tables count as equal when they are the same pointer or their entries match as colours,
        // ignoring the reserved byte. Depth, entry count and the monochrome flags must agree too.
        const bool sameTable =
            src.BitsPerPixel == dst.BitsPerPixel && src.ColorCount == dst.ColorCount &&
            context.SourceIsMonoDdb == context.DestIsMonoDdb &&
            (src.Colors == dst.Colors || (src.Colors && dst.Colors &&
                                          std::equal(src.Colors, src.Colors + src.ColorCount, dst.Colors,
                                                     [](const RGBQUAD& a, const RGBQUAD& b) {
                                                         return ColorFromQuad(a) == ColorFromQuad(b);
                                                     })));
        // Two monochrome device-dependent bitmaps always copy bits unchanged.
        if (sameTable || (context.SourceIsMonoDdb && context.DestIsMonoDdb)) {
            FMode = TMode::cmIdentity;
            return;
        }
        FMode = TMode::cmTable;
        // The table has 2^bpp entries, for example 256 for 8 bits, so every possible source value
        // has one, even past ColorCount.
        const DWORD entries = DWORD{1} << src.BitsPerPixel;
        FTable.resize(entries);
        for (DWORD i = 0; i < entries; ++i) {
            COLORREF c;
            if (context.SourceIsMonoDdb)
                c = i ? context.BkColor : context.TextColor;
            else
                c = PixelToColor(src, i);
            // For a monochrome destination, only the exact background colour becomes 1; everything
            // else becomes 0.
            FTable[i] = context.DestIsMonoDdb ? ((c & 0xFFFFFF) == (context.BkColor & 0xFFFFFF) ? 1 : 0)
                                              : ColorToPixel(dst, c);
        }
        return;
    }
    // Matching layouts matter only for 16-bit sources.
    const bool sameLayout = src.BitsPerPixel != 16 || src.Rgb16 == dst.Rgb16;
    if ((src.BitsPerPixel == dst.BitsPerPixel && sameLayout) ||
        (src.BitsPerPixel == 24 && dst.BitsPerPixel == 32)) {
        // 24-bit values have a zero top byte: on 32 bits that is alpha 0.
        FMode = TMode::cmIdentity;
        return;
    }
    FMode = dstIndexed ? TMode::cmToIndexed : TMode::cmDirect;
}

DWORD TColorTranslator::TranslateOne(DWORD value) const {
    switch (FMode) {
    case TMode::cmIdentity:
        return value;
    case TMode::cmTable:
        // A table value out of range yields 0.
        return value < FTable.size() ? FTable[value] : 0;
    case TMode::cmDirect:
        // From 32 to 24 bits only the top byte is dropped.
        if (FDst.BitsPerPixel == 24 && FSrc.BitsPerPixel == 32)
            return value & 0xFFFFFF;
        return ColorToPixel(FDst, PixelToColor(FSrc, value));
    case TMode::cmToIndexed:
        // Runs of equal pixels reuse the last result and skip the nearest-colour search.
        if (value != FLastIn) {
            const COLORREF c = PixelToColor(FSrc, value);
            FLastOut =
                FContext.DestIsMonoDdb ? (c == (FContext.BkColor & 0xFFFFFF) ? 1 : 0) : ColorToPixel(FDst, c);
            FLastIn = value;
        }
        return FLastOut;
    }
    return value;
}

void TColorTranslator::Translate(const DWORD* in, DWORD* out, LONG count) const {
    if (FMode == TMode::cmIdentity) {
        // Identity copies the row unless it is translated in place.
        if (in != out)
            std::copy_n(in, count, out);
        return;
    }
    // Between 16 bits and 24 or 32 bits every channel converts on its own.
    const bool srcWide = FSrc.BitsPerPixel >= 24;
    const bool dstWide = FDst.BitsPerPixel >= 24;
    // Only direct conversions between 16 bits and 24/32 bits take the row paths, with the layout
    // taken from the 16-bit side. Other direct pairs, such as 32 to 24 or 5-5-5 to 5-6-5, convert
    // value by value.
    if (FMode == TMode::cmDirect && srcWide != dstWide) {
        const bool is565 = (srcWide ? FDst.Rgb16 : FSrc.Rgb16) == TRgb16Layout::rl565;
        if (dstWide)
            (is565 ? WidenRow<TRgb16Layout::rl565> : WidenRow<TRgb16Layout::rl555>)(in, out, count);
        else
            (is565 ? NarrowRow<TRgb16Layout::rl565> : NarrowRow<TRgb16Layout::rl555>)(in, out, count);
        return;
    }
    for (LONG i = 0; i < count; ++i)
        out[i] = TranslateOne(in[i]);
}

} // namespace win
