/*
 * Draws text onto the DC's surface, in surface coordinates, clipped to one visible region. The
 * constructor computes that region once: the DC's total clip, narrowed by the optional clip
 * rectangle. DrawRun first places each glyph, turning its offsets when the font is rotated. It
 * then drops glyphs that lie far outside the region and asks the font for the bitmaps of the rest
 * in a single call. Each bitmap is blended into every clip rectangle it overlaps, in a way that
 * depends on the surface's bits per pixel. Fill, and the strokes that DrawDecorations draws
 * through DrawStroke, paint solid rectangles one clip rectangle at a time.
 */
#include "platform/win/gdi/text/TextPainter.h"

#include "platform/pixel/PixelMath.h"
#include "platform/win/gdi/ColorTranslator.h"
#include "platform/win/gdi/Raster.h"

#include <cmath>

namespace win::text {

namespace {

// 0x00RRGGBB pixel values blended channel by channel; alpha becomes 0.
inline DWORD BlendRgb(DWORD over, DWORD under, DWORD coverage) {
    // The mask clears the top byte, so a blended pixel gets alpha 0 whatever MixArgb32 yields for
    // alpha. Coverage is on the 0..255 scale of TGlyphBitmap.
    return pixel::MixArgb32(under, over, coverage) & 0x00FFFFFFu;
}

// COLORREF (0x00BBGGRR) as 0x00RRGGBB and back.
inline DWORD RgbOf(COLORREF c) {
    // Swaps the low and high colour bytes, for example 0x00112233 to 0x00332211. The swap undoes
    // itself, so ColorOfRgb is the same operation.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorOfRgb(DWORD v) {
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

} // namespace

TTextPainter::TTextPainter(TDeviceContext& dc, TFontFace& font, std::optional<RECT> clip)
    : FDc(dc), FFont(font),
      FVisible(clip ? dc.TotalClip().Intersected(RectNormalized(*clip)) : dc.TotalClip()) {}

void TTextPainter::Fill(const RECT& surfaceRect, COLORREF color) {
    const TDibView& dib = FDc.Surface();
    // The top byte of the COLORREF is dropped before it is turned into a surface pixel value.
    const DWORD pixel = FDc.PixelOf(color & 0xFFFFFF);
    for (const RECT& r : FVisible.ClipRects(RectNormalized(surfaceRect)))
        dib.Ops->SolidRect(dib, r, 0, pixel);
}

void TTextPainter::DrawRun(const TShapedRun& run, POINT origin, COLORREF color) {
    if (run.Glyphs.empty() || FVisible.IsEmpty())
        return;
    const RECT& box = FVisible.Box();
    const TEXTMETRICW& tm = FFont.Metrics();
    // Glyphs far outside the visible area are skipped before they are
    // rendered, which keeps huge strings cheap.
    const LONG reach = tm.tmMaxCharWidth * 2 + tm.tmHeight * 2;
    const bool rotated = FFont.Rotated();
    const double ux = std::cos(FFont.Angle());
    // The sine is negated because surface y grows downwards, so a positive angle tilts the
    // baseline up on screen.
    const double uy = -std::sin(FFont.Angle());
    const DWORD pixel = FDc.PixelOf(color & 0xFFFFFF);

    std::vector<POINT> origins;
    TShapedRun visible;
    for (std::size_t i = 0; i < run.Glyphs.size(); ++i) {
        const TShapedGlyph& g = run.Glyphs[i];
        POINT at{origin.x + g.X, origin.y + g.Y};
        if (rotated) {
            // Along the baseline by x, across it (downwards) by y.
            at.x = origin.x + static_cast<LONG>(std::lround(g.X * ux - g.Y * uy));
            at.y = origin.y + static_cast<LONG>(std::lround(g.X * uy + g.Y * ux));
        }
        if (at.x < box.left - reach || at.x > box.right + reach || at.y < box.top - reach ||
            at.y > box.bottom + reach)
            continue;
        visible.Glyphs.push_back(g);
        origins.push_back(at);
    }
    // The loop below pairs bitmaps[i] with origins[i], so it relies on one bitmap per kept glyph,
    // in order.
    const auto bitmaps = FFont.Glyphs(visible);
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        const TGlyphBitmap& glyph = *bitmaps[i];
        // Empty bitmaps, such as spaces, have no pixels to blend.
        if (glyph.Width > 0 && glyph.Height > 0)
            BlendGlyph(glyph, origins[i].x + glyph.Left, origins[i].y + glyph.Top, color, pixel);
    }
}

void TTextPainter::BlendGlyph(const TGlyphBitmap& glyph, LONG left, LONG top, COLORREF color, DWORD pixel) {
    const RECT area{left, top, left + glyph.Width, top + glyph.Height};
    // With a single clip rectangle, a plain intersection avoids building a list of clip rectangles
    // for every glyph.
    if (FVisible.Rects().size() == 1) {
        const RECT part = RectIntersection(area, FVisible.Rects().front());
        if (!RectIsEmpty(part))
            BlendRect(glyph, left, top, part, color, pixel);
        return;
    }
    for (const RECT& part : FVisible.ClipRects(area))
        BlendRect(glyph, left, top, part, color, pixel);
}

void TTextPainter::BlendRect(const TGlyphBitmap& glyph, LONG left, LONG top, const RECT& part, COLORREF color,
                             DWORD pixel) {
    const TDibView& dib = FDc.Surface();
    const LONG count = part.right - part.left;
    const DWORD rgb = RgbOf(color & 0xFFFFFF);
    std::vector<DWORD> row;
    for (LONG y = part.top; y < part.bottom; ++y) {
        const std::uint8_t* coverage =
            glyph.Coverage.data() + static_cast<std::size_t>(y - top) * glyph.Width + (part.left - left);
        // On 32-bit surfaces, full coverage stores the text pixel, partial coverage blends in RGB
        // and leaves alpha 0, and zero coverage leaves all four bytes as they were.
        if (dib.BitsPerPixel == 32) {
            DWORD* out = dib.Row32(y) + part.left;
            for (LONG i = 0; i < count; ++i) {
                const DWORD c = coverage[i];
                if (c == 255)
                    out[i] = pixel;
                else if (c != 0)
                    out[i] = BlendRgb(rgb, out[i], c);
            }
        } else if (dib.BitsPerPixel >= 16) {
            row.resize(static_cast<std::size_t>(count));
            dib.Ops->ReadRow(dib, part.left, y, count, row.data());
            for (LONG i = 0; i < count; ++i) {
                const DWORD c = coverage[i];
                if (c != 0) {
                    const DWORD under = RgbOf(PixelToColor(dib, row[i]));
                    row[i] = ColorToPixel(dib, ColorOfRgb(BlendRgb(rgb, under, c)));
                }
            }
            dib.Ops->WriteRow(dib, part.left, y, count, row.data());
        } else {
            // Surfaces below 16 bits cannot blend, so a pixel takes the text pixel only at
            // coverage 128 or more, that is, at least half covered.
            for (LONG i = 0; i < count; ++i)
                if (coverage[i] >= 128)
                    dib.Ops->MaskPixel(dib, part.left + i, y, 0, pixel);
        }
    }
}

void TTextPainter::DrawStroke(POINT origin, LONG from, LONG to, TTextStroke stroke, COLORREF color) {
    // Strokes are skipped for rotated fonts and for empty or reversed ranges. stroke.Top is
    // measured downwards from the baseline.
    if (FFont.Rotated() || to <= from) {
        // FIXME: strokes of rotated text are not drawn.
        return;
    }
    Fill(
        RECT{origin.x + from, origin.y + stroke.Top, origin.x + to, origin.y + stroke.Top + stroke.Thickness},
        color);
}

// Both strokes span the whole run width; the underline is drawn first, then the strike-out.
void TTextPainter::DrawDecorations(POINT origin, LONG width, COLORREF color) {
    if (FFont.Underlined())
        DrawStroke(origin, 0, width, FFont.UnderlineStroke(), color);
    if (FFont.StruckOut())
        DrawStroke(origin, 0, width, FFont.StrikeOutStroke(), color);
}

} // namespace win::text
