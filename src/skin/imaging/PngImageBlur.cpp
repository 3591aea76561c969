// The in-place 3 x 3 blur. Each pass walks rows top to bottom and pixels
// left to right, replacing every channel where it stands, so the neighbours
// above and to the left are already filtered: the look skins were made
// with. Corner weights are halved by integer division before summing.

#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

#include <algorithm>

namespace skin {

namespace {

// A w x h area of channels: channel c of pixel (x, y) at
// Bits + y x Stride + x x Step + c.
struct TBlurArea {
    std::uint8_t* Bits;
    std::ptrdiff_t Stride;
    int Step, Channels, W, H;
};

void BlurPass(const TBlurArea& a) {
    for (int y = 0; y < a.H; ++y) {
        const std::uint8_t* up = a.Bits + std::max(y - 1, 0) * a.Stride;
        std::uint8_t* row = a.Bits + y * a.Stride;
        const std::uint8_t* down = a.Bits + std::min(y + 1, a.H - 1) * a.Stride;
        for (int x = 0; x < a.W; ++x) {
            const std::ptrdiff_t l = std::ptrdiff_t(std::max(x - 1, 0)) * a.Step;
            const std::ptrdiff_t m = std::ptrdiff_t(x) * a.Step;
            const std::ptrdiff_t r = std::ptrdiff_t(std::min(x + 1, a.W - 1)) * a.Step;
            for (int c = 0; c < a.Channels; ++c) {
                const unsigned corners = up[l + c] / 2 + up[r + c] / 2 + down[l + c] / 2 + down[r + c] / 2;
                const unsigned edges = up[m + c] + down[m + c] + row[l + c] + row[r + c];
                row[m + c] = static_cast<std::uint8_t>((corners + edges + 2u * row[m + c]) >> 3);
            }
        }
    }
}

} // namespace

void TPngImage::GaussBlur(int Radius, int DstW, int DstH, int /*DstX*/, int /*DstY*/) {
    if (Radius < 1 || !EnsurePixels() || Empty())
        return;
    if (FHeader->BitCount() != 24 && FHeader->BitCount() != 32 && !ConvertTo32Bit())
        return;
    UniquePng();
    if (!FHeader->ImageData)
        return;
    // A radius or area from a skin value must not buy unbounded work.
    const int passes = std::min(Radius, MaxBlurRadius);
    const int w = DstW > 0 ? std::min(DstW, Width()) : Width();
    const int h = DstH > 0 ? std::min(DstH, Height()) : Height();
    const int bytes = FHeader->BitCount() / 8;
    const TBlurArea pixels{FHeader->ImageData, FBytesPerRow, bytes, bytes, w, h};
    const TBlurArea plane{FHeader->ImageAlpha, Width(), 1, 1, w, h};
    for (int pass = 0; pass < passes; ++pass) {
        BlurPass(pixels);
        if (bytes == 3 && plane.Bits)
            BlurPass(plane);
    }
    Changed(this);
}

void TPngImage::UsmSharpen(int /*Amount*/, int /*Radius*/, int /*Threshold*/) {}

} // namespace skin
