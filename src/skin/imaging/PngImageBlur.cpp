// The in-place 3 x 3 blur. Each pass walks rows top to bottom and pixels
// left to right, replacing every channel where it stands, so the neighbours
// above and to the left are already filtered: the look skins were made
// with. Corner weights are halved by integer division before summing.

#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

#include <algorithm>
#include <vector>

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

// 32-bit pixels, four channels at once in 16-bit lanes of 64 bits. Within a
// row the only term that waits for the pixel before is the left neighbour
// (and, on the first and last rows, where the row stands in for the
// missing one above or below, its halved corner): everything else is summed
// for the whole row first, then one short recurrence walks left to right.
using TLanes = std::uint64_t;
constexpr TLanes LaneLow7 = 0x007F007F007F007Fu;
constexpr TLanes LaneLow8 = 0x00FF00FF00FF00FFu;

TLanes Expand(std::uint32_t p) {
    TLanes v = p;
    v = (v | v << 16) & 0x0000FFFF0000FFFFu;
    return (v | v << 8) & LaneLow8;
}

std::uint32_t Compress(TLanes v) {
    v = (v | v >> 8) & 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>(v | v >> 16);
}

TLanes Half(TLanes v) {
    return (v >> 1) & LaneLow7;
}

void BlurRow32(std::uint32_t* row, const std::uint32_t* up, const std::uint32_t* down, int w,
               std::vector<TLanes>& sums) {
    const bool upIsRow = up == row;
    const bool downIsRow = down == row;
    sums.resize(std::size_t(w));
    for (int x = 0; x < w; ++x) {
        const int l = std::max(x - 1, 0);
        const int r = std::min(x + 1, w - 1);
        const TLanes c = Expand(row[x]);
        const TLanes cr = Expand(row[r]);
        TLanes sum = 2 * c + cr;
        sum += upIsRow ? Half(cr) + c : Half(Expand(up[l])) + Half(Expand(up[r])) + Expand(up[x]);
        sum += downIsRow ? Half(cr) + c : Half(Expand(down[l])) + Half(Expand(down[r])) + Expand(down[x]);
        sums[std::size_t(x)] = sum;
    }
    TLanes left = Expand(row[0]);
    for (int x = 0; x < w; ++x) {
        TLanes total = sums[std::size_t(x)] + left;
        if (upIsRow)
            total += Half(left);
        if (downIsRow)
            total += Half(left);
        left = (total >> 3) & LaneLow8;
        row[x] = Compress(left);
    }
}

void BlurPass32(const TBlurArea& a, std::vector<TLanes>& sums) {
    for (int y = 0; y < a.H; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(a.Bits + y * a.Stride);
        const auto* up = reinterpret_cast<const std::uint32_t*>(a.Bits + std::max(y - 1, 0) * a.Stride);
        const auto* down =
            reinterpret_cast<const std::uint32_t*>(a.Bits + std::min(y + 1, a.H - 1) * a.Stride);
        BlurRow32(row, up, down, a.W, sums);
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
    std::vector<TLanes> sums;
    for (int pass = 0; pass < passes; ++pass) {
        if (bytes == 4) {
            BlurPass32(pixels, sums);
            continue;
        }
        BlurPass(pixels);
        if (plane.Bits)
            BlurPass(plane);
    }
    Changed(this);
}

void TPngImage::UsmSharpen(int /*Amount*/, int /*Radius*/, int /*Threshold*/) {}

} // namespace skin
