#pragma once

// The three ways a draw maps a source rectangle onto a destination
// rectangle, each giving, for a destination row, the source values of the
// columns being drawn:
//   nearest - column x takes SrcX + SrcW x x div DstW (rows likewise), or
//             the rounded map in the fallback of the area average;
//   bilinear - the 2 x 2 neighbourhood at a 15-bit fixed-point position
//             (step = ((SrcW - 1 when enlarging, else SrcW) shl 15) div
//             DstW), weighted by the top 7 bits of the fraction;
//   area average - the mean of the source block that maps onto the pixel;
//   tile     - unscaled, the source repeated from the destination's
//             top-left corner: column x takes SrcX + (x - DstX) mod SrcW.
// Every source read is clamped to the source box (the source rectangle
// within the image), so pieces of a nine-slice never bleed into their
// neighbours and nothing outside the image is read.

#include "platform/pixel/Bilinear.h"
#include "platform/vcl/GraphicsTypes.h"
#include "skin/imaging/PngDrawSource_p.h"

#include <cstdint>
#include <vector>

namespace skin {

// A destination rectangle and the source rectangle it shows.
struct TDrawPlacement {
    int DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH;
};

enum class TDrawSampling { dsNearest, dsNearestRounded, dsBilinear, dsAreaAverage, dsTile };

class TPngDrawSampler {
public:
    // Columns [Left, Right) of the destination are drawn.
    TPngDrawSampler(TPngDrawSource& Source, const TDrawPlacement& Placement, TDrawSampling Sampling, int Left,
                    int Right);

    // The source values of destination row y, one per drawn column.
    [[nodiscard]] const std::uint32_t* Row(int y);

private:
    void NearestRow(int y);
    void BilinearRow(int y);
    void AreaAverageRow(int y);
    [[nodiscard]] const std::uint32_t* TileRow(int y);
    // The source row or rows for destination row y: [First, Last].
    using TSpan = pixel::TBilinearTap;
    [[nodiscard]] TSpan RowSpan(int y) const;

    TPngDrawSource& FSource;
    TDrawPlacement FPlacement;
    TDrawSampling FSampling;
    int FLeft;
    // Per drawn column, relative to the source box: the nearest column, or
    // the bilinear pair and weight, or the area block [first, last].
    std::vector<TSpan> FColumns;
    std::int64_t FStepY = 0;
    std::vector<std::uint32_t> FOut;
    std::vector<std::uint64_t> FSums;
    // The bilinear filter's vertical step over the source box's columns.
    std::vector<std::uint16_t> FLerp;
    // Tiling repeats rows: each source row is gathered once (when the rows
    // of one tile fit in a few megabytes).
    std::vector<std::uint32_t> FTileRows;
    std::vector<bool> FTileRowReady;
};

// The columns (or rows) of a destination span of length dstLength whose
// nearest source column falls inside [boxFirst, boxEnd): [first, end) in
// destination offsets, for a source starting at srcStart of length srcLength.
struct TDrawRange {
    int First, End;
};
[[nodiscard]] TDrawRange VisibleDrawRange(int srcStart, int srcLength, int dstLength, int boxFirst,
                                          int boxEnd);

} // namespace skin
