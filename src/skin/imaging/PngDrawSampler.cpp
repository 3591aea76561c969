/*
 * Maps the destination pixels of a scaled or tiled draw back to source pixels inside the source's
 * box. The constructor precomputes, for each destination column from Left to Right, a source
 * column span and blend weight relative to box.left. RowSpan computes the same for a destination
 * row on demand, in absolute source rows. Row builds one destination row of 32-bit pixels from
 * FSource.Row by nearest, bilinear, area-average or tiled sampling. It returns a buffer that the
 * next call overwrites, or a cached row for tiles.
 */
#include "skin/imaging/PngDrawSampler_p.h"

#include <algorithm>

namespace skin {

namespace {

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    // Meant for non-negative a and positive b; VisibleDrawRange calls it only with a positive
    // numerator.
    return (a + b - 1) / b;
}

// Windows' MulDiv for the non-negative values a draw maps: rounded to nearest.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
    // For example, a=1, b=3, c=2 gives (6 + 2) / 4 = 2, so 1.5 rounds up.
    return static_cast<int>((a * b * 2 + c) / (c * 2));
}

// The 15-bit fixed-point step of the bilinear filter.
std::int64_t BilinearStep(int srcLength, int dstLength) {
    // When upscaling, srcLength-1 intervals are spread over the output: src 2 and dst 4 give 8192,
    // a quarter pixel, so sx+1 stays near the source. Downscaling src 8 to dst 4 gives 65536, two
    // pixels.
    const std::int64_t span = srcLength < dstLength ? srcLength - 1 : srcLength;
    return (span << 15) / dstLength;
}

constexpr int WeightOne = static_cast<int>(pixel::BilinearOne);

} // namespace

TDrawRange VisibleDrawRange(int srcStart, int srcLength, int dstLength, int boxFirst, int boxEnd) {
    const std::int64_t below = std::int64_t{boxFirst} - srcStart;
    const std::int64_t upTo = std::int64_t{boxEnd} - srcStart;
    // first and end are the destination pixels whose mapped source position reaches boxFirst and
    // boxEnd. For example, srcStart 0, srcLength 10, dstLength 20 and box 3..7 give first
    // ceil(60/10)=6 and end ceil(140/10)=14, so pixels 6 to 13.
    const std::int64_t first = below <= 0 ? 0 : CeilDiv(below * dstLength, srcLength);
    const std::int64_t end = upTo >= srcLength ? dstLength
                             : upTo <= 0       ? 0
                                               : CeilDiv(upTo * dstLength, srcLength);
    return {static_cast<int>(std::clamp<std::int64_t>(first, 0, dstLength)),
            static_cast<int>(std::clamp<std::int64_t>(end, 0, dstLength))};
}

TPngDrawSampler::TPngDrawSampler(TPngDrawSource& Source, const TDrawPlacement& Placement,
                                 TDrawSampling Sampling, int Left, int Right)
    : FSource(Source), FPlacement(Placement), FSampling(Sampling), FLeft(Left) {
    const TDrawPlacement& p = Placement;
    const vcl::TRect& box = Source.Box();
    auto clamp = [&box](std::int64_t x) {
        // Column indices are made relative to box.left, which is how each row from FSource.Row is
        // indexed here.
        return static_cast<int>(std::clamp<std::int64_t>(x, box.left, box.right - 1) - box.left);
    };
    const std::int64_t stepX = BilinearStep(p.SrcW, p.DstW);
    FStepY = BilinearStep(p.SrcH, p.DstH);
    for (int x = Left; x < Right; ++x) {
        const std::int64_t off = x - p.DstX;
        switch (Sampling) {
        case TDrawSampling::dsNearest: {
            const int sx = clamp(p.SrcX + off * p.SrcW / p.DstW);
            FColumns.push_back({sx, sx, 0});
            break;
        }
        case TDrawSampling::dsNearestRounded: {
            const int sx = clamp(p.SrcX + MulDivRound(p.SrcW, off, p.DstW));
            FColumns.push_back({sx, sx, 0});
            break;
        }
        case TDrawSampling::dsBilinear: {
            const std::int64_t pos = off * stepX;
            const std::int64_t sx = p.SrcX + (pos >> 15);
            // The integer part picks the left source column, and the fraction's upper bits, masked
            // below WeightOne, give the blend weight.
            FColumns.push_back({clamp(sx), clamp(sx + 1), static_cast<int>((pos >> 8) & (WeightOne - 1))});
            break;
        }
        case TDrawSampling::dsTile: {
            // The remainder repeats the source span across the destination.
            const int sx = clamp(p.SrcX + off % p.SrcW);
            FColumns.push_back({sx, sx, 0});
            break;
        }
        case TDrawSampling::dsAreaAverage: {
            // Each destination column covers at least one source column. For example, SrcW 10,
            // DstW 4 and off 1 give first 3 and end 5, so columns 3 and 4 are averaged.
            const std::int64_t first = p.SrcX + MulDivRound(off, p.SrcW, p.DstW);
            const std::int64_t end =
                std::max(first + 1, p.SrcX + std::int64_t{MulDivRound(off + 1, p.SrcW, p.DstW)});
            const int f = clamp(first);
            FColumns.push_back({f, std::max(f, clamp(end - 1)), 0});
            break;
        }
        }
    }
    FOut.resize(FColumns.size());
    if (Sampling == TDrawSampling::dsAreaAverage)
        FSums.resize(FColumns.size() * 4);
    // Tiled draws revisit the same source rows, so each sampled row is cached as long as the cache
    // would hold at most 2^20 pixels; otherwise TileRow falls back to sampling on every call.
    constexpr std::size_t TileCacheLimit = std::size_t{1} << 20; // pixels
    const auto tileRows = static_cast<std::size_t>(box.bottom - box.top);
    if (Sampling == TDrawSampling::dsTile && tileRows * FColumns.size() <= TileCacheLimit) {
        FTileRows.resize(tileRows * FColumns.size());
        FTileRowReady.assign(tileRows, false);
    }
}

TPngDrawSampler::TSpan TPngDrawSampler::RowSpan(int y) const {
    const TDrawPlacement& p = FPlacement;
    const vcl::TRect& box = FSource.Box();
    // Rows stay absolute; only the columns are box-relative.
    auto clamp = [&box](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, box.top, box.bottom - 1));
    };
    const std::int64_t off = y - p.DstY;
    switch (FSampling) {
    case TDrawSampling::dsNearest:
    case TDrawSampling::dsNearestRounded: {
        const int sy = clamp(p.SrcY + off * p.SrcH / p.DstH);
        return {sy, sy, 0};
    }
    case TDrawSampling::dsTile: {
        const int sy = clamp(p.SrcY + off % p.SrcH);
        return {sy, sy, 0};
    }
    case TDrawSampling::dsBilinear: {
        const std::int64_t pos = off * FStepY;
        const std::int64_t sy = p.SrcY + (pos >> 15);
        return {clamp(sy), clamp(sy + 1), static_cast<int>((pos >> 8) & (WeightOne - 1))};
    }
    case TDrawSampling::dsAreaAverage:
        break;
    }
    const std::int64_t first = p.SrcY + MulDivRound(off, p.SrcH, p.DstH);
    const std::int64_t end = std::max(first + 1, p.SrcY + std::int64_t{MulDivRound(off + 1, p.SrcH, p.DstH)});
    const int f = clamp(first);
    return {f, std::max(f, clamp(end - 1)), 0};
}

const std::uint32_t* TPngDrawSampler::Row(int y) {
    switch (FSampling) {
    case TDrawSampling::dsNearest:
    case TDrawSampling::dsNearestRounded:
        NearestRow(y);
        break;
    case TDrawSampling::dsBilinear:
        BilinearRow(y);
        break;
    case TDrawSampling::dsAreaAverage:
        AreaAverageRow(y);
        break;
    case TDrawSampling::dsTile:
        return TileRow(y);
    }
    return FOut.data();
}

const std::uint32_t* TPngDrawSampler::TileRow(int y) {
    if (FTileRows.empty()) {
        NearestRow(y);
        return FOut.data();
    }
    const int sy = RowSpan(y).First;
    // Slots are indexed from box.top, and RowSpan's clamp keeps sy inside the box.
    const auto slot = static_cast<std::size_t>(sy - FSource.Box().top);
    std::uint32_t* row = FTileRows.data() + slot * FColumns.size();
    if (!FTileRowReady[slot]) {
        const std::uint32_t* src = FSource.Row(sy);
        for (std::size_t i = 0; i < FColumns.size(); ++i)
            row[i] = src[FColumns[i].First];
        FTileRowReady[slot] = true;
    }
    return row;
}

void TPngDrawSampler::NearestRow(int y) {
    const std::uint32_t* src = FSource.Row(RowSpan(y).First);
    for (std::size_t i = 0; i < FColumns.size(); ++i)
        FOut[i] = src[FColumns[i].First];
}

void TPngDrawSampler::BilinearRow(int y) {
    const TSpan rows = RowSpan(y);
    const std::uint32_t* top = FSource.Row(rows.First);
    const std::uint32_t* bottom = FSource.Row(rows.Last);
    const auto width = static_cast<std::size_t>(FSource.Box().right - FSource.Box().left);
    // The two source rows are first blended across the whole box width, and then each destination
    // column blends its pair of columns from that result.
    FLerp.resize(width * 4);
    pixel::LerpRowsBgra32(FLerp.data(), top, bottom, width, static_cast<std::uint32_t>(rows.Weight));
    pixel::LerpColumnsBgra32(FOut.data(), FLerp.data(), FColumns.data(), FColumns.size());
}

void TPngDrawSampler::AreaAverageRow(int y) {
    const TSpan rows = RowSpan(y);
    // The sums hold four counters per column, one for each byte of the pixel.
    std::fill(FSums.begin(), FSums.end(), 0);
    for (int sy = rows.First; sy <= rows.Last; ++sy) {
        const std::uint32_t* src = FSource.Row(sy);
        std::uint64_t* sum = FSums.data();
        for (const TSpan& c : FColumns) {
            for (int sx = c.First; sx <= c.Last; ++sx) {
                const std::uint32_t p = src[sx];
                sum[0] += p & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += (p >> 16) & 0xFF;
                sum[3] += p >> 24;
            }
            sum += 4;
        }
    }
    const std::uint64_t height = static_cast<std::uint64_t>(rows.Last - rows.First + 1);
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        const std::uint64_t count =
            height * static_cast<std::uint64_t>(FColumns[i].Last - FColumns[i].First + 1);
        const std::uint64_t* sum = &FSums[i * 4];
        std::uint32_t out = 0;
        // This is a rounded average per channel: a sum of 3 over a count of 2 gives (3 + 1) / 2 =
        // 2.
        for (int k = 0; k < 4; ++k)
            out |= static_cast<std::uint32_t>((sum[k] + count / 2) / count) << (8 * k);
        FOut[i] = out;
    }
}

} // namespace skin
