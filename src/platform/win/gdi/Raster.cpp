/*
 * Runs fills and blits one row at a time over rectangles already inside the bitmap. Each
 * destination row is handled as 32-bit pixel values, either in place on 32-bit bitmaps or in
 * per-thread row buffers otherwise. The row is then combined with source and pattern rows by
 * ApplyRop3, or reduced to AND/XOR masks, and stored back. PatternRect serves pattern-only
 * operations, and BltRect and SampledRect feed source rows through CombineSourceRow. FillArea,
 * FillRegion and MaskRegion first cut the area by the DC's total clip.
 */
#include "platform/win/gdi/Raster.h"

#include "platform/pixel/RowBuffer.h"
#include "platform/win/gdi/SourceSampler.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace win::raster {

// This view carries only the 32-bit format and its table, with no pixels or size.
TDibView Argb32View() {
    TDibView view;
    view.BitsPerPixel = 32;
    view.Ops = PixelFormatFor(32);
    return view;
}

namespace {

struct DstRowTag;
struct SrcRowTag;
struct PatRowTag;
struct PaintsRowTag;

// Distinct tag types are passed for the rows that one call holds at the same time: destination,
// source, pattern and paint flags.
template <typename Tag, typename T = DWORD>
T* Buffer(LONG n) {
    return pixel::ThreadRowBuffer<T, Tag>(static_cast<std::size_t>(n));
}

// The destination row to operate on: the pixels themselves on 32 bits, else
// a copy that WriteBack stores.
DWORD* DestRow(const TDibView& dst, LONG x, LONG y, LONG n, bool needValues) {
    // On 32 bits the stored words already are the values, so the caller works on the bitmap in
    // place and WriteBack does nothing.
    if (dst.BitsPerPixel == 32)
        return dst.Row32(y) + x;
    DWORD* row = Buffer<DstRowTag>(n);
    // Reading is skipped when the caller's raster operation ignores the destination.
    if (needValues)
        dst.Ops->ReadRow(dst, x, y, n, row);
    return row;
}

void WriteBack(const TDibView& dst, LONG x, LONG y, LONG n, const DWORD* row) {
    if (dst.BitsPerPixel != 32)
        dst.Ops->WriteRow(dst, x, y, n, row);
}

} // namespace

void PatternRect(const TDibView& dst, const RECT& r, const TBrushPattern& pattern, BYTE rop3) {
    assert(r.left >= 0 && r.top >= 0 && r.right <= dst.Width && r.bottom <= dst.Height);
    // A null pattern draws nothing here, whatever the raster operation.
    if (RectIsEmpty(r) || pattern.IsNull)
        return;
    // With no pattern term, or a single-colour pattern, the operation reduces to per-pixel AND/XOR
    // masks, and the format's SolidRect covers the whole rectangle.
    if (!Rop3UsesPattern(rop3) || pattern.IsSolid) {
        const TRopMasks m = Rop3PatternMasks(rop3, pattern.IsSolid ? pattern.Solid : 0);
        dst.Ops->SolidRect(dst, r, m.AndMask, m.XorMask);
        return;
    }
    const LONG n = r.right - r.left;
    // Gaps in the pattern need the destination values, because gap pixels get their value from
    // before the operation back after ApplyRop3.
    const bool usesDest = Rop3UsesDest(rop3) || pattern.HasGaps();
    DWORD* pat = Buffer<PatRowTag>(n);
    std::uint8_t* paints = pattern.HasGaps() ? Buffer<PaintsRowTag, std::uint8_t>(n) : nullptr;
    DWORD* before = pattern.HasGaps() ? Buffer<SrcRowTag>(n) : nullptr;
    for (LONG y = r.top; y < r.bottom; ++y) {
        pattern.Row(r.left, y, n, pat, paints);
        DWORD* row = DestRow(dst, r.left, y, n, usesDest);
        if (before)
            std::copy_n(row, n, before);
        ApplyRop3(rop3, row, nullptr, pat, n);
        // A paints[i] of zero marks a gap, and that pixel is restored from before.
        if (before) {
            for (LONG i = 0; i < n; ++i)
                if (!paints[i])
                    row[i] = before[i];
        }
        WriteBack(dst, r.left, y, n, row);
    }
}

// The end of a source row's trip: translated into the destination's values,
// combined with pattern and destination by the raster operation, stored.
void CombineSourceRow(const TDibView& dst, LONG x, LONG y, LONG n, DWORD* srcRow,
                      const TColorTranslator& translator, const TBrushPattern* pattern, DWORD* pat, BYTE rop3,
                      bool usesDest) {
    // 0xCC is SRCCOPY, where the result is the translated source alone, so the destination is
    // never read.
    if (rop3 == 0xCC) {
        // A plain copy translates straight into the destination row.
        DWORD* row = DestRow(dst, x, y, n, false);
        translator.Translate(srcRow, row, n);
        WriteBack(dst, x, y, n, row);
        return;
    }
    // Otherwise the source is translated in place into destination values before the raster
    // operation combines it.
    translator.Translate(srcRow, srcRow, n);
    if (pat)
        pattern->Row(x, y, n, pat, nullptr);
    DWORD* row = DestRow(dst, x, y, n, usesDest);
    ApplyRop3(rop3, row, srcRow, pat, n);
    WriteBack(dst, x, y, n, row);
}

void BltRect(const TDibView& dst, const RECT& r, const TDibView& src, POINT so,
             const TColorTranslator& translator, const TBrushPattern* pattern, BYTE rop3) {
    assert(r.left >= 0 && r.top >= 0 && r.right <= dst.Width && r.bottom <= dst.Height);
    assert(so.x >= 0 && so.y >= 0 && so.x + (r.right - r.left) <= src.Width &&
           so.y + (r.bottom - r.top) <= src.Height);
    if (RectIsEmpty(r))
        return;
    // A plain copy between bitmaps of the same depth with no colour change goes to the format's
    // CopyRect, which handles overlap itself.
    if (rop3 == 0xCC && translator.IsIdentity() && dst.BitsPerPixel == src.BitsPerPixel) {
        dst.Ops->CopyRect(dst, r, src, so);
        return;
    }
    // A raster operation without a source term is a pattern fill, and a missing pattern is
    // replaced by a default-constructed one.
    if (!Rop3UsesSource(rop3)) {
        TBrushPattern none;
        PatternRect(dst, r, pattern ? *pattern : none, rop3);
        return;
    }
    const LONG n = r.right - r.left;
    const LONG h = r.bottom - r.top;
    const bool usesDest = Rop3UsesDest(rop3);
    const bool usesPattern = Rop3UsesPattern(rop3) && pattern && !pattern->IsNull;
    DWORD* srcRow = Buffer<SrcRowTag>(n);
    DWORD* pat = usesPattern ? Buffer<PatRowTag>(n) : nullptr;
    // Rows bottom-up when the source lies above the destination in one bitmap.
    const bool backwards = dst.Bits == src.Bits && so.y < r.top;
    for (LONG i = 0; i < h; ++i) {
        const LONG k = backwards ? h - 1 - i : i;
        const LONG y = r.top + k;
        // Each source row is read whole into the buffer before its destination row is written, so
        // overlap within a row needs no ordering.
        src.Ops->ReadRow(src, so.x, so.y + k, n, srcRow);
        CombineSourceRow(dst, r.left, y, n, srcRow, translator, pattern, pat, rop3, usesDest);
    }
}

void SampledRect(const TDibView& dst, const RECT& r, TSourceSampler& sampler, POINT origin,
                 const TColorTranslator& translator, const TBrushPattern* pattern, BYTE rop3) {
    if (RectIsEmpty(r))
        return;
    const LONG n = r.right - r.left;
    const bool usesDest = Rop3UsesDest(rop3);
    const bool usesPattern = Rop3UsesPattern(rop3) && pattern && !pattern->IsNull;
    DWORD* srcRow = Buffer<SrcRowTag>(n);
    DWORD* pat = usesPattern ? Buffer<PatRowTag>(n) : nullptr;
    for (LONG y = r.top; y < r.bottom; ++y) {
        // The sampler is addressed relative to origin, so destination (x, y) maps to sampler row y
        // - origin.y and column x - origin.x.
        sampler.Row(y - origin.y, r.left - origin.x, n, srcRow);
        CombineSourceRow(dst, r.left, y, n, srcRow, translator, pattern, pat, rop3, usesDest);
    }
}

void FillArea(TDeviceContext& dc, const RECT& surfaceRect, const TBrushPattern& pattern, BYTE rop3) {
    // A null pattern under an operation that reads the pattern draws nothing, and the rectangle is
    // normalized before it is split into clip rectangles.
    if (pattern.IsNull && Rop3UsesPattern(rop3))
        return;
    for (const RECT& r : dc.TotalClip().ClipRects(RectNormalized(surfaceRect)))
        PatternRect(dc.Surface(), r, pattern, rop3);
}

void FillRegion(TDeviceContext& dc, const TRegion& surfaceRegion, const TBrushPattern& pattern, BYTE rop3) {
    if (pattern.IsNull && Rop3UsesPattern(rop3))
        return;
    // Only the part of the region inside the DC's total clip is filled.
    const TRegion visible = TRegion::Combine(surfaceRegion, dc.TotalClip(), RGN_AND);
    for (const RECT& r : visible.Rects())
        PatternRect(dc.Surface(), r, pattern, rop3);
}

// Fixed AND/XOR masks are applied with no pattern, straight through the format's SolidRect for
// each visible rectangle.
void MaskRegion(TDeviceContext& dc, const TRegion& surfaceRegion, TRopMasks masks) {
    const TRegion visible = TRegion::Combine(surfaceRegion, dc.TotalClip(), RGN_AND);
    const TDibView& dst = dc.Surface();
    for (const RECT& r : visible.Rects())
        dst.Ops->SolidRect(dst, r, masks.AndMask, masks.XorMask);
}

} // namespace win::raster
