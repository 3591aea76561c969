/*
 * Helpers for rewriting an image's pixel store. TPngRelease is the deleter of TPngHolder and calls
 * Free on the image. CopyPackedPixels copies samples of any bit depth between rows. BgraPixelsOf
 * reads a box through the same draw source a draw uses. RebuildStore unlinks shared data, drops
 * chunks the new colour type cannot carry, then has the header reset and allocate its store.
 */
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngChunkPLTE.h"
#include "skin/imaging/PngChunktRNS.h"
#include "skin/imaging/PngDrawSource_p.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageDataList.h"
#include "skin/imaging/PngImageStore_p.h"
#include "skin/imaging/PngList.h"

#include <algorithm>

namespace skin {

void TPngRelease::operator()(TPngImage* image) const {
    image->Free();
}

void CopyPackedPixels(std::uint8_t* dst, int dx, const std::uint8_t* src, int sx, int width, int bitCount) {
    if (bitCount >= 8) {
        const int bytes = bitCount / 8;
        std::copy_n(src + std::size_t(sx) * bytes, std::size_t(width) * bytes, dst + std::size_t(dx) * bytes);
        return;
    }
    // For bitCount 2, perByte is 4 and mask is 3, so column 5 lies in byte 1 at shift 8 - 2 x 2 =
    // 4; only that sample's bits of the destination byte change.
    const int perByte = 8 / bitCount;
    const unsigned mask = (1u << bitCount) - 1;
    for (int i = 0; i < width; ++i) {
        const int from = sx + i;
        const int to = dx + i;
        const unsigned v = (src[from / perByte] >> (8 - bitCount * (from % perByte + 1))) & mask;
        const int shift = 8 - bitCount * (to % perByte + 1);
        std::uint8_t& b = dst[to / perByte];
        b = static_cast<std::uint8_t>((b & ~(mask << shift)) | (v << shift));
    }
}

std::vector<std::uint32_t> BgraPixelsOf(TPngImage* image, const vcl::TRect& box) {
    TPngDrawSource source(image, image->Header(), box);
    const auto width = static_cast<std::size_t>(box.right - box.left);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(width * static_cast<std::size_t>(box.bottom - box.top));
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint32_t* row = source.Row(y);
        pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
}

void RebuildStore(TPngImage* image, std::uint8_t colourType, std::uint8_t bitDepth, bool need32) {
    TChunkIHDR* header = image->Header();
    (void)TPngImageDataList::Instance().TryUnLink(header);
    TPNGList* chunks = image->Chunks();
    const bool ownAlpha = colourType == COLOR_GRAYSCALEALPHA || colourType == COLOR_RGBALPHA;
    // A tRNS chunk is removed only when the new type carries its own alpha, while PLTE is removed
    // for every non-palette type.
    if (auto* trns = chunks->Find<TChunktRNS>(); trns && ownAlpha)
        chunks->RemoveChunk(trns);
    if (auto* plte = chunks->Find<TChunkPLTE>(); plte && colourType != COLOR_PALETTE)
        chunks->RemoveChunk(plte);
    header->IHDRData.ColorType = colourType;
    header->IHDRData.BitDepth = bitDepth;
    TPngPrepareFlags flags{ppfReset, ppfAllocate};
    if (need32)
        flags.Include(ppfNeed32Bit);
    header->PrepareImageData(flags);
}

} // namespace skin
