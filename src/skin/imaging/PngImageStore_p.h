#pragma once

// Helpers of the operations that rewrite an image's pixel store: copying
// packed samples, reading any storage as 32-bit BGRA, and laying the store
// out anew for another colour type.

#include "platform/vcl/GraphicsTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace skin {

class TChunkIHDR;
class TPngImage;

// Drops one reference of a scratch or temporary image.
struct TPngRelease {
    void operator()(TPngImage* image) const;
};
using TPngHolder = std::unique_ptr<TPngImage, TPngRelease>;

// Copies width samples of bitCount bits from column sx of src to column dx
// of dst (sub-byte samples packed high bits first, as DIBs hold them).
void CopyPackedPixels(std::uint8_t* dst, int dx, const std::uint8_t* src, int sx, int width, int bitCount);

// The pixels of box (inside the image, not empty) as 0xAARRGGBB values, row
// by row, exactly as a draw reads them (colour as stored, alpha from the
// plane, the palette's tRNS values or the key colour, else 255).
[[nodiscard]] std::vector<std::uint32_t> BgraPixelsOf(TPngImage* image, const vcl::TRect& box);

// Releases the store (shared data included) and lays it out anew as
// colourType and bitDepth in memory, zero-filled; need32 stores colour type
// 6 as BGRA. tRNS and PLTE chunks that the new type cannot carry go.
void RebuildStore(TPngImage* image, std::uint8_t colourType, std::uint8_t bitDepth, bool need32);

} // namespace skin
