// The in-place 3 x 3 blur. Each pass walks rows top to bottom and pixels
// left to right, replacing every channel where it stands, so the neighbours
// above and to the left are already filtered: the look skins were made
// with. Corner weights are halved by integer division before summing.

#include "platform/pixel/Blur.h"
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

// 32-bit pixels: pixel/Blur.h sums everything but the left neighbour for a
// whole row (and, on the first and last rows, where the row stands in for
// the missing one above or below, its halved corner); the recurrence left
// to right is what stays serial.
struct TBlurRows {
    std::vector<pixel::TBlurLanes> Cur, Next, Done, Up, Down, Sums;
};

// The serial part: each pixel adds its filtered left neighbour (Halves
// times more, halved, where the row stands in for a missing one).
template <unsigned Halves>
void Recur(std::uint32_t* row, TBlurRows& rows) {
    pixel::TBlurLanes left = rows.Cur[0];
    for (std::size_t x = 0; x < rows.Cur.size(); ++x) {
        const pixel::TBlurLanes total = rows.Sums[x] + left + Halves * pixel::HalfBlurLanes(left);
        left = (total >> 3) & pixel::BlurLaneLow8;
        rows.Done[x] = left;
        row[x] = pixel::CompressBlurLanes(left);
    }
}

// Stops at the first lane that is not zero: most rows that are not
// transparent have a pixel early.
bool AllZero(const std::vector<pixel::TBlurLanes>& lanes) {
    return std::none_of(
        lanes.begin(), lanes.end(), [](pixel::TBlurLanes v) { return v != 0; });
}

void BlurPass32(const TBlurArea& a, TBlurRows& rows) {
    const auto w = static_cast<std::size_t>(a.W);
    for (auto* v : {&rows.Cur, &rows.Next, &rows.Done, &rows.Up, &rows.Down, &rows.Sums})
        v->resize(w);
    const auto rowAt = [&a](int y) { return reinterpret_cast<std::uint32_t*>(a.Bits + y * a.Stride); };
    pixel::ExpandBlurRow(rows.Cur.data(), rowAt(0), w);
    for (int y = 0; y < a.H; ++y) {
        const bool top = y == 0;
        const bool bottom = y == a.H - 1;
        if (!bottom)
            pixel::ExpandBlurRow(rows.Next.data(), rowAt(y + 1), w);
        // Transparent black with transparent black above (filtered) and
        // below stays so: such rows (a glow's margins) cost a look only.
        if (AllZero(rows.Cur) && (top || AllZero(rows.Done)) && (bottom || AllZero(rows.Next))) {
            rows.Done.swap(rows.Cur);
            rows.Cur.swap(rows.Next);
            continue;
        }
        if (!bottom)
            pixel::BlurSideSums(rows.Down.data(), rows.Next.data(), w);
        if (!top)
            pixel::BlurSideSums(rows.Up.data(), rows.Done.data(), w);
        pixel::BlurRowSums(rows.Sums.data(), rows.Cur.data(), top ? nullptr : rows.Up.data(),
                           bottom ? nullptr : rows.Down.data(), w);
        const unsigned halves = unsigned(top) + unsigned(bottom);
        if (halves == 0)
            Recur<0>(rowAt(y), rows);
        else
            halves == 1 ? Recur<1>(rowAt(y), rows) : Recur<2>(rowAt(y), rows);
        rows.Cur.swap(rows.Next);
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
    TBlurRows rows;
    for (int pass = 0; pass < passes; ++pass) {
        if (bytes == 4) {
            BlurPass32(pixels, rows);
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
