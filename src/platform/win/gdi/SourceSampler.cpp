/*
 * Resamples a rectangle of a source bitmap to a destination size, producing 32-bit ARGB rows on
 * demand for the destination pixels inside `needed`. The constructor precomputes per-axis tables
 * for the chosen stretch mode, and Row then dispatches to one of three paths: a nearest-pixel
 * lookup, an AND/OR combine of source blocks (BLACKONWHITE and WHITEONBLACK when shrinking), or a
 * separable HALFTONE filter. The HALFTONE filter first resamples source rows horizontally into a
 * small cache (HorizontalRow), then blends those rows vertically (HalftoneRow). FSourceRow and
 * FSourceRowStart are a shared scratch row that each path refills through SourceRowArgb.
 */
#include "platform/win/gdi/SourceSampler.h"

#include "platform/win/gdi/Raster.h"

#include <algorithm>
#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win {

TSourceSampler::TSourceSampler(const TDibView& src, const TTranslateContext& context, const RECT& srcRect,
                               LONG dstWidth, LONG dstHeight, bool mirrorX, bool mirrorY, int stretchMode,
                               const RECT& needed)
    : FSrc(src), FToArgb(src, raster::Argb32View(), context), FMode(stretchMode), FDstWidth(dstWidth),
      FDstHeight(dstHeight) {
    // Every table below is indexed from FNeeded's left or top edge, so destination pixels outside
    // the destination bitmap are never mapped.
    FNeeded = RectIntersection(needed, RECT{0, 0, dstWidth, dstHeight});
    const LONG srcW = srcRect.right - srcRect.left;
    const LONG srcH = srcRect.bottom - srcRect.top;
    // On this early return the tables stay empty, and Row must not be called.
    if (RectIsEmpty(FNeeded) || srcW <= 0 || srcH <= 0)
        return;
    const TAxis ax{srcRect.left, srcW, dstWidth, mirrorX, src.Width, FNeeded.left, FNeeded.right};
    const TAxis ay{srcRect.top, srcH, dstHeight, mirrorY, src.Height, FNeeded.top, FNeeded.bottom};
    FShrinkX = srcW > dstWidth;
    FShrinkY = srcH > dstHeight;
    // Averaging or combining visits about (srcW / dstW) x (srcH / dstH)
    // source pixels per destination pixel; past a bound the nearest pixel is
    // taken instead, so no call can run (or allocate) without bound.
    const LONGLONG perColumn = srcW / dstWidth + 2;
    const LONGLONG perRow = srcH / dstHeight + 2;
    const LONGLONG neededW = FNeeded.right - FNeeded.left;
    const LONGLONG neededH = FNeeded.bottom - FNeeded.top;
    // Example: shrinking 4096 source columns to 1 gives perColumn 4098. A need 5000 wide then asks
    // for about 20 million reads per row, which is above 2^24, so the mode falls back to
    // COLORONCOLOR.
    if (neededW * perColumn > (LONGLONG{1} << 24) || neededH * perRow > (LONGLONG{1} << 24) ||
        neededW * neededH * perColumn * perRow > (LONGLONG{1} << 31))
        FMode = COLORONCOLOR;
    // The nearest maps are built for every mode: they define FValid, the rectangle of destination
    // pixels whose centre lands inside the bitmap.
    FColumnMap = NearestMap(ax);
    FRowMap = NearestMap(ay);
    ValidRange(FColumnMap, ax, FValid.left, FValid.right);
    ValidRange(FRowMap, ay, FValid.top, FValid.bottom);
    // Both maps are monotonic, so each valid range is one contiguous span; an empty span on either
    // axis leaves nothing to sample.
    if (RectIsEmpty(FValid)) {
        FValid = RECT{0, 0, 0, 0};
        return;
    }
    // Only HALFTONE reads the weight tables and the row cache. Only the shrinking combine modes
    // read the blocks, and Row chooses its path by whether FColumnBlocks is empty.
    if (FMode == HALFTONE) {
        FColumnWeights = BuildWeights(ax);
        FRowWeights = BuildWeights(ay);
        FColumnRuns = FoldIntoRuns(FColumnWeights);
        // Each resampled row is used right away; the cache only saves the
        // rows that neighbouring destination rows share.
        FCache.resize(4);
    } else if ((FMode == BLACKONWHITE || FMode == WHITEONBLACK) && (FShrinkX || FShrinkY)) {
        FColumnBlocks = BuildBlocks(ax);
        FRowBlocks = BuildBlocks(ay);
    }
}

// Maps each needed destination index to the source pixel under its centre. Example with 3 source
// and 6 destination pixels: i=0 gives (1*3)/12 = 0, and i=5 gives (11*3)/12 = 2.
std::vector<LONG> TSourceSampler::NearestMap(const TAxis& a) {
    std::vector<LONG> map(static_cast<size_t>(a.NeedEnd - a.NeedBegin));
    for (LONG i = a.NeedBegin; i < a.NeedEnd; ++i) {
        // With mirroring, the index is reflected within the source rectangle before srcRect's
        // start is added. The result may lie outside the bitmap; ValidRange filters those.
        LONG m = static_cast<LONG>(((2LL * i + 1) * a.SrcLength) / (2LL * a.DstLength));
        if (a.Mirror)
            m = a.SrcLength - 1 - m;
        map[static_cast<size_t>(i - a.NeedBegin)] = a.SrcStart + m;
    }
    return map;
}

// Sets [begin, end) to the destination indices whose mapped source pixel lies in [0, Limit). Both
// stay 0 if none do.
void TSourceSampler::ValidRange(const std::vector<LONG>& map, const TAxis& a, LONG& begin, LONG& end) {
    begin = 0;
    end = 0;
    bool found = false;
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] >= 0 && map[i] < a.Limit) {
            if (!found) {
                begin = a.NeedBegin + static_cast<LONG>(i);
                found = true;
            }
            end = a.NeedBegin + static_cast<LONG>(i) + 1;
        }
    }
}

// Gives each destination pixel the run of source pixels it covers, with at least one. Example with
// 10 source and 3 destination pixels: the runs are 0..2, 3..5 and 6..9, so the counts are 3, 3 and
// 4.
std::vector<TSourceSampler::TBlock> TSourceSampler::BuildBlocks(const TAxis& a) {
    std::vector<TBlock> blocks(static_cast<size_t>(a.NeedEnd - a.NeedBegin));
    const LONGLONG s = a.SrcLength;
    const LONGLONG d = a.DstLength;
    for (LONG i = a.NeedBegin; i < a.NeedEnd; ++i) {
        // Mirroring: destination pixel i takes what pixel d - 1 - i takes
        // unmirrored, reflected in the source.
        const LONGLONG j = a.Mirror ? d - 1 - i : i;
        LONGLONG first = (j * s) / d;
        const LONGLONG last = std::max(first, ((j + 1) * s) / d - 1);
        TBlock& block = blocks[static_cast<size_t>(i - a.NeedBegin)];
        block.Count = static_cast<LONG>(last - first + 1);
        if (a.Mirror)
            first = s - 1 - last;
        block.First = a.SrcStart + static_cast<LONG>(first);
    }
    return blocks;
}

// Builds a flat tap list for a box filter. Offset[i] to Offset[i+1] are the taps of needed pixel
// i, and Lowest and Highest bound every index the taps use.
TSourceSampler::TWeightTable TSourceSampler::BuildWeights(const TAxis& a) {
    TWeightTable table;
    const LONGLONG s = a.SrcLength;
    const LONGLONG d = a.DstLength;
    table.Lowest = a.Limit;
    table.Highest = -1;
    table.Offset.push_back(0);
    for (LONG i = a.NeedBegin; i < a.NeedEnd; ++i) {
        const LONGLONG j = a.Mirror ? d - 1 - i : i;
        // Destination pixel j covers [j*s, (j+1)*s) in units where a source
        // pixel is d long; weights are the covered lengths, rounded so that
        // they sum to 256.
        const LONGLONG begin = j * s;
        const LONGLONG end = (j + 1) * s;
        const LONGLONG first = begin / d;
        const LONGLONG last = (end - 1) / d;
        LONG previous = 0;
        for (LONGLONG k = first; k <= last; ++k) {
            const LONGLONG covered = std::min(end, (k + 1) * d) - begin;
            // Weights come from rounded cumulative coverage, so the last tap's cumulative value is
            // exactly 256. Example with 3 source and 2 destination pixels, j=0: cumulative values
            // 171 and 256 give weights 171 and 85.
            const LONG cumulative = static_cast<LONG>((covered * 256 + s / 2) / s);
            const LONGLONG unmirrored = a.Mirror ? s - 1 - k : k;
            // Pixels outside the bitmap lend their weight to the nearest edge pixel.
            const LONG index = std::clamp(static_cast<LONG>(a.SrcStart + unmirrored), LONG{0}, a.Limit - 1);
            table.Index.push_back(index);
            table.Weight.push_back(static_cast<std::uint16_t>(cumulative - previous));
            table.Lowest = std::min(table.Lowest, index);
            table.Highest = std::max(table.Highest, index);
            previous = cumulative;
        }
        table.Offset.push_back(static_cast<LONG>(table.Index.size()));
    }
    return table;
}

// Recasts the taps of each destination pixel as four weights on four consecutive source pixels. If
// any pixel's taps span more than four, or the whole table spans fewer than four, the result is
// empty and HorizontalRow uses the general loop. Without SSE2 the result is always empty.
std::vector<TSourceSampler::TRunTaps> TSourceSampler::FoldIntoRuns(const TWeightTable& table) {
    std::vector<TRunTaps> runs;
#if defined(__SSE2__)
    // Four pixels are read from `first`, all inside the pixels the table uses.
    if (table.Offset.size() < 2 || table.Highest - table.Lowest + 1 < 4)
        return runs;
    runs.resize(table.Offset.size() - 1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto begin = table.Index.begin() + table.Offset[i];
        const auto end = table.Index.begin() + table.Offset[i + 1];
        const auto [lo, hi] = std::minmax_element(begin, end);
        if (*hi - *lo >= 4)
            return {};
        TRunTaps& run = runs[i];
        // Pulling First back to Highest - 3 keeps the four-pixel load at or below Highest. Because
        // the table spans at least four pixels, First also stays at or above Lowest.
        run.First = std::min(*lo, table.Highest - 3);
        // Sums of products are the same in any order: the taps on one pixel
        // (an edge clamped) add up.
        for (auto t = begin; t != end; ++t)
            run.Weight[*t - run.First] = static_cast<std::uint16_t>(
                run.Weight[*t - run.First] + table.Weight[static_cast<size_t>(t - table.Index.begin())]);
    }
#else
    (void)table;
#endif
    return runs;
}

// Clamped columns are never read, so callers clamp their source indexes into FSourceRowStart
// onwards. The buffer keeps at least one element, so data() stays usable when the span is empty.
void TSourceSampler::SourceRowArgb(LONG sy, LONG x0, LONG x1) {
    // Source columns x0..x1 (exclusive, clamped to the bitmap) in 32-bit values.
    x0 = std::max(x0, LONG{0});
    x1 = std::min(x1, FSrc.Width);
    FSourceRowStart = x0;
    FSourceRow.resize(static_cast<size_t>(std::max(x1 - x0, LONG{1})));
    if (x1 > x0) {
        // The row is converted in place, from the source format to ARGB.
        FSrc.Ops->ReadRow(FSrc, x0, sy, x1 - x0, FSourceRow.data());
        FToArgb.Translate(FSourceRow.data(), FSourceRow.data(), x1 - x0);
    }
}

// Callers must stay inside FValid; the asserted bounds guarantee that the nearest maps point
// inside the bitmap.
void TSourceSampler::Row(LONG y, LONG x, LONG count, DWORD* out) {
    assert(y >= FValid.top && y < FValid.bottom && x >= FValid.left && x + count <= FValid.right);
    if (FMode == HALFTONE) {
        HalftoneRow(y, x, count, out);
        return;
    }
    if (!FColumnBlocks.empty()) {
        CombinedRow(y, x, count, out);
        return;
    }
    const LONG* cols = FColumnMap.data() + (x - FNeeded.left);
    const LONG sy = FRowMap[static_cast<size_t>(y - FNeeded.top)];
    // Only the span of source columns this request touches is read and converted, not the whole
    // source row.
    const auto [lo, hi] = std::minmax_element(cols, cols + count);
    SourceRowArgb(sy, *lo, *hi + 1);
    for (LONG i = 0; i < count; ++i)
        out[i] = FSourceRow[static_cast<size_t>(cols[i] - FSourceRowStart)];
}

// Each output pixel is the bitwise AND (BLACKONWHITE) or OR (WHITEONBLACK) of every pixel in its
// row block times column block. lo and hi cover all column blocks, so each source row is read once
// per call.
void TSourceSampler::CombinedRow(LONG y, LONG x, LONG count, DWORD* out) {
    const bool andMode = FMode == BLACKONWHITE;
    const TBlock& rowTap = FRowBlocks[static_cast<size_t>(y - FNeeded.top)];
    const TBlock* taps = FColumnBlocks.data() + (x - FNeeded.left);
    LONG lo = taps[0].First;
    LONG hi = taps[0].First + taps[0].Count;
    for (LONG i = 0; i < count; ++i) {
        lo = std::min(lo, taps[i].First);
        hi = std::max(hi, taps[i].First + taps[i].Count);
    }
    // The start values are the identities of AND and OR, so the first pixel combined passes
    // through unchanged.
    std::fill_n(out, count, andMode ? 0xFFFFFFFFu : 0u);
    for (LONG r = 0; r < rowTap.Count; ++r) {
        // Blocks can extend past the bitmap edges, so rows are clamped here and columns are
        // clamped below into what SourceRowArgb actually read.
        const LONG sy = std::clamp(rowTap.First + r, LONG{0}, FSrc.Height - 1);
        SourceRowArgb(sy, lo, hi);
        for (LONG i = 0; i < count; ++i) {
            for (LONG k = 0; k < taps[i].Count; ++k) {
                const LONG sx = std::clamp(taps[i].First + k, FSourceRowStart,
                                           FSourceRowStart + static_cast<LONG>(FSourceRow.size()) - 1);
                const DWORD v = FSourceRow[static_cast<size_t>(sx - FSourceRowStart)];
                out[i] = andMode ? (out[i] & v) : (out[i] | v);
            }
        }
    }
}

// Returns source row sy, horizontally resampled across all FNeeded columns. A slot is chosen by sy
// modulo the cache size, so neighbouring destination rows that share source rows reuse the result.
// The pointer stays valid until another call overwrites that slot.
const DWORD* TSourceSampler::HorizontalRow(LONG sy) {
    TCachedRow& slot = FCache[static_cast<size_t>(sy) % FCache.size()];
    if (slot.SourceY == sy)
        return slot.Pixels.data();
    const LONG needed = FNeeded.right - FNeeded.left;
    slot.SourceY = sy;
    slot.Pixels.resize(static_cast<size_t>(needed));
    // A 32-bit source needs no conversion: its row is read in place (the
    // column indexes lie inside the bitmap).
    const DWORD* row;
    if (FSrc.BitsPerPixel == 32 && FToArgb.IsIdentity()) {
        row = FSrc.Row32(sy);
    } else {
        SourceRowArgb(sy, FColumnWeights.Lowest, FColumnWeights.Highest + 1);
        // The pointer is shifted back by FSourceRowStart, so row[index] accepts the absolute
        // column indexes stored in the weight table.
        row = FSourceRow.data() - FSourceRowStart;
    }
    if (!FColumnRuns.empty()) {
        RunTapRow(row, slot.Pixels.data(), needed);
        return slot.Pixels.data();
    }
    const LONG* offset = FColumnWeights.Offset.data();
    const LONG* index = FColumnWeights.Index.data();
    const std::uint16_t* weight = FColumnWeights.Weight.data();
    for (LONG i = 0; i < needed; ++i) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        __m128i acc = zero;
        for (LONG t = offset[i]; t < offset[i + 1]; ++t) {
            // Each pixel's four bytes are widened to 16-bit lanes and scaled by the tap weight.
            // The total stays below 65536 because the weights sum to 256.
            const __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row[index[t]])), zero);
            acc = _mm_add_epi16(acc, _mm_mullo_epi16(px, _mm_set1_epi16(static_cast<short>(weight[t]))));
        }
        // Adding 128 and shifting right by 8 divides by 256 with rounding, and packus narrows the
        // result back to bytes.
        acc = _mm_srli_epi16(_mm_add_epi16(acc, _mm_set1_epi16(128)), 8);
        slot.Pixels[static_cast<size_t>(i)] =
            static_cast<DWORD>(_mm_cvtsi128_si32(_mm_packus_epi16(acc, zero)));
#else
        DWORD acc[4] = {0, 0, 0, 0};
        for (LONG t = offset[i]; t < offset[i + 1]; ++t) {
            const DWORD v = row[index[t]];
            for (int c = 0; c < 4; ++c)
                acc[c] += ((v >> (8 * c)) & 0xFF) * weight[t];
        }
        DWORD out = 0;
        for (int c = 0; c < 4; ++c)
            out |= ((acc[c] + 128) >> 8) << (8 * c);
        slot.pixels[static_cast<size_t>(i)] = out;
#endif
    }
    return slot.Pixels.data();
}

// The general loop's sums, a run of four pixels at once: products and sums
// in 16 bits per channel (weights sum to 256, so nothing overflows), then
// rounded.
void TSourceSampler::RunTapRow(const DWORD* row, DWORD* out, LONG count) const {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    // The four channel sums of one column in the low half of a register.
    auto sums = [&](const TRunTaps& run) {
        // This reads four pixels starting at run.First, which FoldIntoRuns keeps inside [Lowest,
        // Highest].
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + run.First));
        // w0 w1 w2 w3 -> w0 w0 w1 w1 w2 w2 w3 w3 -> one weight per channel.
        const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(run.Weight));
        const __m128i pairs = _mm_unpacklo_epi16(w, w);
        // The low half holds pixels 0 and 1, each with its own weight repeated across four
        // channels; the high half does the same for pixels 2 and 3.
        const __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi32(pairs, pairs));
        const __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi32(pairs, pairs));
        const __m128i sum = _mm_add_epi16(low, high);
        // After the add, lanes 0-3 hold p0*w0 + p2*w2 and lanes 4-7 hold p1*w1 + p3*w3. Folding
        // the upper eight bytes onto the lower ones leaves the full sum in lanes 0-3.
        return _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    };
    const TRunTaps* runs = FColumnRuns.data();
    LONG i = 0;
    for (; i + 2 <= count; i += 2) {
        // The sums of two columns share one register, so a single round-and-pack stores both
        // output pixels; an odd last column is handled on its own below.
        const __m128i both = _mm_unpacklo_epi64(sums(runs[i]), sums(runs[i + 1]));
        const __m128i rounded = _mm_srli_epi16(_mm_add_epi16(both, bias), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(rounded, zero));
    }
    if (i < count) {
        const __m128i rounded = _mm_srli_epi16(_mm_add_epi16(sums(runs[i]), bias), 8);
        out[i] = static_cast<DWORD>(_mm_cvtsi128_si32(_mm_packus_epi16(rounded, zero)));
    }
#else
    (void)row;
    (void)out;
    (void)count;
#endif
}

// This is the vertical pass. Every row tap of destination row y fetches a horizontally filtered
// row, and the rows are blended with the tap weights. skip turns x into an index into those rows,
// which start at FNeeded.left.
void TSourceSampler::HalftoneRow(LONG y, LONG x, LONG count, DWORD* out) {
    const size_t r = static_cast<size_t>(y - FNeeded.top);
    const LONG begin = FRowWeights.Offset[r];
    const LONG end = FRowWeights.Offset[r + 1];
    const LONG skip = x - FNeeded.left;
    // With a single tap the weight is 256, so the blend would return the row unchanged and it is
    // copied instead.
    if (end - begin == 1) {
        std::copy_n(HorizontalRow(FRowWeights.Index[static_cast<size_t>(begin)]) + skip, count, out);
        return;
    }
    // Four 16-bit channel sums per pixel: weights sum to 256, so a sum never
    // exceeds 255 * 256.
    FAccumulator.assign(static_cast<size_t>(count) * 4 + 8, 0);
    std::uint16_t* acc = FAccumulator.data();
    for (LONG t = begin; t < end; ++t) {
        const DWORD* row = HorizontalRow(FRowWeights.Index[static_cast<size_t>(t)]) + skip;
        const std::uint16_t w = FRowWeights.Weight[static_cast<size_t>(t)];
        LONG i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i wv = _mm_set1_epi16(static_cast<short>(w));
        for (; i + 4 <= count; i += 4) {
            // Four pixels give sixteen channels: the first two pixels go to a and the last two to
            // a + 1, matching the acc[i * 4 + c] layout of the scalar loop.
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            auto* a = reinterpret_cast<__m128i*>(acc + i * 4);
            _mm_storeu_si128(
                a, _mm_add_epi16(_mm_loadu_si128(a), _mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), wv)));
            _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1),
                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), wv)));
        }
#endif
        for (; i < count; ++i) {
            for (int c = 0; c < 4; ++c) {
                acc[i * 4 + c] =
                    static_cast<std::uint16_t>(acc[i * 4 + c] + ((row[i] >> (8 * c)) & 0xFF) * w);
            }
        }
    }
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi16(128);
    // Each iteration rounds sixteen channel sums and packs them into four output pixels.
    for (; i + 4 <= count; i += 4) {
        const auto* a = reinterpret_cast<const __m128i*>(acc + i * 4);
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_loadu_si128(a), bias), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_loadu_si128(a + 1), bias), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) {
        DWORD v = 0;
        for (int c = 0; c < 4; ++c)
            v |= DWORD((acc[i * 4 + c] + 128u) >> 8) << (8 * c);
        out[i] = v;
    }
}

} // namespace win
