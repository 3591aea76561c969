/*
 * Turns brush objects into pixel patterns for one destination surface. The factories each make a
 * brush through Make and return nullptr when memory is short; Realize then converts the brush to
 * the destination's pixel values into a TBrushPattern, given the DC's colours and origin, and Row
 * reads that pattern tile by tile while filling a span. Hatch and bitmap brushes tile from the
 * brush origin, and an optional Paints mask marks pixels that must be left untouched.
 */
#include "platform/win/gdi/GdiBrush.h"

#include "platform/win/gdi/ColorTranslator.h"

#include <new>

namespace win {

// HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL (\), HS_BDIAGONAL (/), HS_CROSS,
// HS_DIAGCROSS.
const BYTE TGdiBrush::HatchBits[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

namespace {

// Modulo that stays in 0..n-1 for negative input: Wrap(-3, 8) gives 5, so patterns tile to the
// left of the origin too.
LONG Wrap(LONG v, LONG n) {
    const LONG m = v % n;
    return m < 0 ? m + n : m;
}

} // namespace

std::shared_ptr<TGdiBrush> TGdiBrush::Make() {
    return std::shared_ptr<TGdiBrush>(new (std::nothrow) TGdiBrush());
}

void TBrushPattern::Row(LONG x, LONG y, LONG count, DWORD* out, std::uint8_t* paintsOut) const {
    if (IsSolid) {
        std::fill_n(out, count, Solid);
        if (paintsOut)
            std::fill_n(paintsOut, count, std::uint8_t{1});
        return;
    }
    // The pattern row and column come from the position relative to the brush origin: x 5 with
    // origin x 2 and width 8 starts at column 3.
    const LONG py = Wrap(y - Origin.y, Height);
    const DWORD* row = Pixels.data() + static_cast<size_t>(py) * Width;
    // With no Paints mask every pixel of the pattern paints.
    const std::uint8_t* paintRow = Paints.empty() ? nullptr : Paints.data() + static_cast<size_t>(py) * Width;
    LONG px = Wrap(x - Origin.x, Width);
    for (LONG i = 0; i < count; ++i) {
        out[i] = row[px];
        if (paintsOut)
            paintsOut[i] = paintRow ? paintRow[px] : 1;
        if (++px == Width)
            px = 0;
    }
}

std::shared_ptr<TGdiBrush> TGdiBrush::Solid(COLORREF color) {
    auto brush = Make();
    if (brush) {
        brush->FStyle = BS_SOLID;
        brush->FColor = color;
    }
    return brush;
}

std::shared_ptr<TGdiBrush> TGdiBrush::Null() {
    auto brush = Make();
    if (brush)
        brush->FStyle = BS_NULL;
    return brush;
}

std::shared_ptr<TGdiBrush> TGdiBrush::Hatch(int hatchStyle, COLORREF color) {
    // An out-of-range hatch style becomes a solid brush, which also keeps FHatch a valid index
    // into HatchBits.
    if (hatchStyle < HS_HORIZONTAL || hatchStyle > HS_DIAGCROSS)
        return Solid(color);
    auto brush = Make();
    if (brush) {
        brush->FStyle = BS_HATCHED;
        brush->FColor = color;
        brush->FHatch = static_cast<ULONG_PTR>(hatchStyle);
    }
    return brush;
}

std::shared_ptr<TGdiBrush> TGdiBrush::Pattern(std::shared_ptr<TGdiBitmap> bitmap, bool dibPattern) {
    auto brush = Make();
    if (brush) {
        brush->FStyle = dibPattern ? BS_DIBPATTERN : BS_PATTERN;
        brush->FDibPattern = dibPattern;
        brush->FPattern = std::move(bitmap);
    }
    return brush;
}

std::shared_ptr<TGdiBrush> TGdiBrush::DcBrush() {
    auto brush = Make();
    if (brush) {
        brush->FStyle = BS_SOLID;
        brush->FDcBrush = true;
    }
    return brush;
}

LOGBRUSH TGdiBrush::LogBrush() const {
    LOGBRUSH lb{};
    lb.lbStyle = FStyle;
    lb.lbColor = FColor;
    lb.lbHatch = FHatch;
    // Pattern brushes report no hatch value.
    if (FStyle == BS_PATTERN || FStyle == BS_DIBPATTERN)
        lb.lbHatch = 0;
    return lb;
}

TBrushPattern TGdiBrush::Realize(const TDibView& dst, const TBrushContext& context) const {
    TBrushPattern pattern;
    pattern.Origin = context.Origin;
    // A brush never writes alpha: its pixels carry 0 in the fourth byte.
    const DWORD keep = dst.BitsPerPixel == 32 ? 0x00FFFFFFu : PixelMask(dst.BitsPerPixel);
    // Colours become the nearest pixel value, also on monochrome bitmaps.
    auto pixelOf = [&](COLORREF c) { return ColorToPixel(dst, c) & keep; };
    switch (FStyle) {
    case BS_NULL:
        pattern.IsNull = true;
        return pattern;
    case BS_SOLID:
        pattern.IsSolid = true;
        // A DC brush takes its colour from the DC at realize time, not from the brush.
        pattern.Solid = pixelOf(FDcBrush ? context.DcBrushColor : FColor);
        return pattern;
    case BS_HATCHED: {
        pattern.Width = 8;
        pattern.Height = 8;
        pattern.Pixels.resize(64);
        const DWORD fore = pixelOf(FColor);
        const DWORD back = pixelOf(context.BkColor);
        const bool transparent = context.BkMode == TRANSPARENT;
        // In transparent mode only the hatch lines paint; the background pixels are masked out
        // through Paints.
        if (transparent)
            pattern.Paints.resize(64);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool line = (HatchBits[FHatch][y] >> (7 - x)) & 1;
                pattern.Pixels[y * 8 + x] = line ? fore : back;
                if (transparent)
                    pattern.Paints[y * 8 + x] = line ? 1 : 0;
            }
        }
        return pattern;
    }
    default: {
        const TDibView& src = FPattern->View();
        // The pattern bitmap's pixels are translated into the destination format row by row, with
        // the monochrome flags telling the translator to map 0 and 1 to text and background
        // colour.
        TTranslateContext tc{context.TextColor, context.BkColor, FPattern->IsMonoDdb(),
                             context.DestIsMonoDdb};
        TColorTranslator translator(src, dst, tc);
        pattern.Width = src.Width;
        pattern.Height = src.Height;
        pattern.Pixels.resize(static_cast<size_t>(src.Width) * src.Height);
        for (LONG y = 0; y < src.Height; ++y) {
            DWORD* row = pattern.Pixels.data() + static_cast<size_t>(y) * src.Width;
            src.Ops->ReadRow(src, 0, y, src.Width, row);
            translator.Translate(row, row, src.Width);
            for (LONG x = 0; x < src.Width; ++x)
                row[x] &= keep;
        }
        return pattern;
    }
    }
}

} // namespace win
