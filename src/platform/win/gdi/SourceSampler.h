#pragma once

// Source pixels of a stretched transfer, as 32-bit values (B, G, R, A bytes;
// sources of fewer bits get alpha 0), for each pixel of a destination of
// dstWidth x dstHeight:
//   - COLORONCOLOR: the source pixel under the destination pixel's centre;
//   - BLACKONWHITE / WHITEONBLACK: when shrinking, the AND / OR of all source
//     pixels that fall on the destination pixel (else as COLORONCOLOR);
//   - HALFTONE: the area average of the source pixels the destination pixel
//     covers, weighted by coverage (8-bit weights per axis, rows first),
//     alpha included.
// Mirroring reverses the mapping on an axis.

#include "platform/win/gdi/ColorTranslator.h"

#include <vector>

namespace win {

class TSourceSampler {
public:
    // `needed`: the destination pixels that will be asked for (relative to
    // the destination's top-left); only those are prepared.
    TSourceSampler(const TDibView& src, const TTranslateContext& context, const RECT& srcRect, LONG dstWidth,
                   LONG dstHeight, bool mirrorX, bool mirrorY, int stretchMode, const RECT& needed);

    // Destination pixels (relative to the destination's top-left) whose
    // source pixel lies inside the source bitmap.
    const RECT& ValidArea() const { return FValid; }
    // `count` pixels of destination row `y` from column `x`, inside ValidArea.
    void Row(LONG y, LONG x, LONG count, DWORD* out);

private:
    // The source pixels of a shrinking AND/OR transfer that fall on one
    // destination pixel: `count` pixels from `first` (absolute coordinates).
    struct TBlock {
        LONG First = 0;
        LONG Count = 1;
    };
    // HALFTONE weights of one axis, flat: destination pixel i takes source
    // pixels index[offset[i] .. offset[i + 1]) with weights summing to 256.
    struct TWeightTable {
        std::vector<LONG> Offset;
        std::vector<LONG> Index;
        std::vector<std::uint16_t> Weight;
        LONG Lowest = 0;
        LONG Highest = 0;
    };
    struct TAxis {
        LONG SrcStart;
        LONG SrcLength;
        LONG DstLength;
        bool Mirror;
        LONG Limit; // source bitmap size on this axis
        LONG NeedBegin;
        LONG NeedEnd;
    };

    static std::vector<LONG> NearestMap(const TAxis& axis);
    static std::vector<TBlock> BuildBlocks(const TAxis& axis);
    // A destination column's HALFTONE taps as four weights on the source
    // pixels first .. first + 3: a column's pixels are always a run, mirrored
    // or clamped at the edges at most, so the taps fold into it.
    struct TRunTaps {
        LONG First = 0;
        std::uint16_t Weight[4] = {0, 0, 0, 0};
    };
    static TWeightTable BuildWeights(const TAxis& axis);
    static std::vector<TRunTaps> FoldIntoRuns(const TWeightTable& table);
    static void ValidRange(const std::vector<LONG>& map, const TAxis& axis, LONG& begin, LONG& end);
    void SourceRowArgb(LONG sy, LONG x0, LONG x1);
    const DWORD* HorizontalRow(LONG sy);
    void RunTapRow(const DWORD* row, DWORD* out, LONG count) const;
    void CombinedRow(LONG y, LONG x, LONG count, DWORD* out);
    void HalftoneRow(LONG y, LONG x, LONG count, DWORD* out);

    TDibView FSrc;
    TColorTranslator FToArgb;
    int FMode;
    LONG FDstWidth;
    LONG FDstHeight;
    RECT FValid{0, 0, 0, 0};
    bool FShrinkX = false;
    bool FShrinkY = false;
    std::vector<LONG> FColumnMap;
    std::vector<LONG> FRowMap;
    std::vector<TBlock> FColumnBlocks;
    std::vector<TBlock> FRowBlocks;
    TWeightTable FColumnWeights;
    TWeightTable FRowWeights;
    // FColumnWeights as runs of four, when every column fits in one.
    std::vector<TRunTaps> FColumnRuns;
    RECT FNeeded{0, 0, 0, 0};
    std::vector<DWORD> FSourceRow;
    LONG FSourceRowStart = 0;
    // Horizontally resampled source rows for HALFTONE, by source row.
    struct TCachedRow {
        LONG SourceY = -1;
        std::vector<DWORD> Pixels;
    };
    std::vector<TCachedRow> FCache;
    std::vector<std::uint16_t> FAccumulator;
};

} // namespace win
