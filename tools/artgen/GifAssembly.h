#pragma once

// Assembles an animation from frames of one size: one palette for all frames
// (so that colours do not shift from frame to frame), the first frame whole,
// every later one as the rectangle that changed since the frame before it.

#include "PngFile.h"

#include <cstdint>
#include <vector>

namespace artgen {

struct TGifOptions {
    int DelayCs = 10;  // per frame, in hundredths of a second
    int LoopCount = 0; // 0: without end
};

// Raises std::runtime_error on frames of different sizes or an encoder error.
[[nodiscard]] std::vector<std::uint8_t> AssembleGif(const std::vector<TRgbaImage>& frames,
                                                    const TGifOptions& options);

} // namespace artgen
