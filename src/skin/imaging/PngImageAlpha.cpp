// Premultiplying and unpremultiplying an image's pixels in place, by the
// rounding rules of PixelMath.h.

#include "platform/pixel/PixelMath.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

namespace skin {

namespace {

enum class TAlphaStep { asPremultiply, asUnpremultiply, asUnpremultiplyInvert0 };

// One colour byte of a pixel of alpha a.
std::uint8_t Converted(std::uint8_t c, std::uint32_t a, TAlphaStep step) {
    if (step == TAlphaStep::asPremultiply)
        return static_cast<std::uint8_t>(pixel::MulDivRound255(a, c));
    if (a == 0 && step == TAlphaStep::asUnpremultiplyInvert0)
        return c;
    return static_cast<std::uint8_t>(pixel::UnpremultiplyChannel(a, c));
}

// Every pixel of a colour-type-6 store: three colour bytes (and their low
// bytes) converted by the pixel's alpha, from the fourth byte of 32-bit
// storage or from the alpha plane of 24-bit storage.
void ConvertStore(TChunkIHDR* header, int bytesPerRow, TAlphaStep step) {
    const int bytes = header->BitCount() / 8;
    const auto width = static_cast<std::size_t>(header->Width());
    for (std::uint32_t y = 0; y < header->Height(); ++y) {
        std::uint8_t* row = header->ImageData + std::size_t(y) * bytesPerRow;
        std::uint8_t* extra =
            header->ExtraImageData ? header->ExtraImageData + std::size_t(y) * bytesPerRow : nullptr;
        std::uint8_t* plane = header->ImageAlpha ? header->ImageAlpha + y * width : nullptr;
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = row + x * bytes;
            std::uint8_t& alpha = bytes == 4 ? p[3] : plane[x];
            const std::uint32_t a = alpha;
            for (int c = 0; c < 3; ++c) {
                p[c] = Converted(p[c], a, step);
                if (extra)
                    extra[x * bytes + c] = Converted(extra[x * bytes + c], a, step);
            }
            if (a == 0 && step == TAlphaStep::asUnpremultiplyInvert0)
                alpha = 255;
        }
    }
}

} // namespace

void TPngImage::PreMultiplyAlpha() {
    if (!EnsurePixels() || FHeader->ColorType() != COLOR_RGBALPHA || AlphaMode.load() == pamPremultiplied)
        return;
    UniquePng();
    if (!FHeader->ImageData || (FHeader->BitCount() == 24 && !FHeader->ImageAlpha))
        return;
    ConvertStore(FHeader, FBytesPerRow, TAlphaStep::asPremultiply);
    AlphaMode = pamPremultiplied;
    Changed(this);
}

void TPngImage::UnPreMultiplyAlpha(bool Invert0To255) {
    if (!EnsurePixels() || FHeader->ColorType() != COLOR_RGBALPHA || AlphaMode.load() != pamPremultiplied)
        return;
    UniquePng();
    if (!FHeader->ImageData || (FHeader->BitCount() == 24 && !FHeader->ImageAlpha))
        return;
    ConvertStore(FHeader, FBytesPerRow,
                 Invert0To255 ? TAlphaStep::asUnpremultiplyInvert0 : TAlphaStep::asUnpremultiply);
    AlphaMode = pamDefined;
    Changed(this);
}

} // namespace skin
