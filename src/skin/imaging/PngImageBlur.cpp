// The in-place 3 x 3 blur. Each pass walks rows top to bottom and pixels
// left to right, replacing every channel where it stands, so the neighbours
// above and to the left are already filtered: the look skins were made
// with. Corner weights are halved by integer division before summing.

#include "platform/pixel/Blur.h"
#include "skin/imaging/GaussBlurPlane.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

#include <algorithm>
#include <cstring>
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

// The vectorised passes, over 32-bit pixels (four channels in the lanes of
// one 64-bit word) or over an alpha plane (one 16-bit lane per pixel):
// pixel/Blur.h sums everything but the left neighbour for a whole row (and,
// on the first and last rows, where the row stands in for the missing one
// above or below, its halved corner); the recurrence left to right is what
// stays serial.
struct TQuadLanes {
    using TPixel = std::uint32_t;
    using TLanes = pixel::TBlurLanes;
    static void Expand(TLanes* out, const TPixel* row, std::size_t n) { pixel::ExpandBlurRow(out, row, n); }
    static void SideSums(TLanes* out, const TLanes* e, std::size_t n) { pixel::BlurSideSums(out, e, n); }
    static void RowSums(TLanes* out, const TLanes* cur, const TLanes* up, const TLanes* down, std::size_t n) {
        pixel::BlurRowSums(out, cur, up, down, n);
    }
    template <unsigned Halves>
    static TLanes Recurrence(const TLanes* sums, TLanes left, TLanes* done, TPixel* row, std::size_t from,
                             std::size_t to) {
        return pixel::BlurRecurrence<Halves>(sums, left, done, row, from, to);
    }
};

struct TPlaneLanes {
    using TPixel = std::uint8_t;
    using TLanes = std::uint16_t;
    static void Expand(TLanes* out, const TPixel* row, std::size_t n) { pixel::ExpandPlaneRow(out, row, n); }
    static void SideSums(TLanes* out, const TLanes* e, std::size_t n) { pixel::PlaneSideSums(out, e, n); }
    static void RowSums(TLanes* out, const TLanes* cur, const TLanes* up, const TLanes* down, std::size_t n) {
        pixel::PlaneRowSums(out, cur, up, down, n);
    }
    template <unsigned Halves>
    static TLanes Recurrence(const TLanes* sums, TLanes left, TLanes* done, TPixel* row, std::size_t from,
                             std::size_t to) {
        return pixel::PlaneRecurrence<Halves>(sums, left, done, row, from, to);
    }
};

template <class TTraits>
struct TBlurRows {
    std::vector<typename TTraits::TLanes> Cur, Next, Done, Up, Down, Sums;
};

// Columns [Lo, Hi) of a row that may hold non-zero pixels; empty when
// Lo >= Hi.
struct TSpan {
    std::size_t Lo = 0, Hi = 0;
    [[nodiscard]] bool Empty() const { return Lo >= Hi; }
};

TSpan Union(TSpan a, TSpan b) {
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.Lo, b.Lo), std::max(a.Hi, b.Hi)};
}

// Scanned eight bytes at a time from both ends: most rows of a glow are
// empty or start and end with a margin.
template <class TPixel>
TSpan NonZeroSpan(const TPixel* row, std::size_t w) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
    const auto word = [bytes](std::size_t at) {
        std::uint64_t v;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    };
    std::size_t lo = 0;
    std::size_t hi = w * sizeof(TPixel);
    while (lo + 8 <= hi && word(lo) == 0)
        lo += 8;
    while (lo < hi && bytes[lo] == 0)
        ++lo;
    while (hi >= lo + 8 && word(hi - 8) == 0)
        hi -= 8;
    while (hi > lo && bytes[hi - 1] == 0)
        --hi;
    return {lo / sizeof(TPixel), (hi + sizeof(TPixel) - 1) / sizeof(TPixel)};
}

// The serial part. Outside the window every input is zero, so the row is
// walked only from the window's start, and past its end only while the
// left neighbour still carries something. Returns the end of what it wrote.
template <class TTraits, unsigned Halves>
std::size_t Recur(typename TTraits::TPixel* row, TBlurRows<TTraits>& rows, TSpan window) {
    auto left = window.Lo == 0 ? rows.Cur[0] : typename TTraits::TLanes{0};
    left = TTraits::template Recurrence<Halves>(rows.Sums.data(), left, rows.Done.data(), row, window.Lo,
                                                window.Hi);
    std::size_t x = window.Hi;
    for (; x < rows.Cur.size() && left != 0; ++x)
        left = TTraits::template Recurrence<Halves>(nullptr, left, rows.Done.data(), row, x, x + 1);
    return x;
}

// Transparent black away from anything else stays so: a glow's margins,
// above, below and beside the text, cost a look only. A pixel changes only
// when one of its eight neighbours or itself is not zero, so the sums are
// taken over the union of the three rows' spans widened by one pixel each
// side (clamped neighbours inside that window are zero, as the real ones
// are). The filtered row keeps zeros outside its span: it is written only
// inside the window, which always covers the previous filtered span.
template <class TTraits>
void BlurPassLanes(const TBlurArea& a, TBlurRows<TTraits>& rows) {
    using TPixel = typename TTraits::TPixel;
    const auto w = static_cast<std::size_t>(a.W);
    for (auto* v : {&rows.Cur, &rows.Next, &rows.Done, &rows.Up, &rows.Down, &rows.Sums})
        v->assign(w, 0);
    const auto rowAt = [&a](int y) { return reinterpret_cast<TPixel*>(a.Bits + y * a.Stride); };
    TTraits::Expand(rows.Cur.data(), rowAt(0), w);
    TSpan cur = NonZeroSpan(rowAt(0), w);
    TSpan done;
    for (int y = 0; y < a.H; ++y) {
        const bool top = y == 0;
        const bool bottom = y == a.H - 1;
        TSpan next;
        if (!bottom) {
            TTraits::Expand(rows.Next.data(), rowAt(y + 1), w);
            next = NonZeroSpan(rowAt(y + 1), w);
        }
        TSpan window = Union(Union(cur, done), next);
        if (window.Empty()) {
            rows.Cur.swap(rows.Next);
            cur = next;
            continue;
        }
        window = {window.Lo == 0 ? 0 : window.Lo - 1, std::min(window.Hi + 1, w)};
        const std::size_t lo = window.Lo;
        const std::size_t n = window.Hi - lo;
        if (!bottom)
            TTraits::SideSums(rows.Down.data() + lo, rows.Next.data() + lo, n);
        if (!top)
            TTraits::SideSums(rows.Up.data() + lo, rows.Done.data() + lo, n);
        TTraits::RowSums(rows.Sums.data() + lo, rows.Cur.data() + lo, top ? nullptr : rows.Up.data() + lo,
                         bottom ? nullptr : rows.Down.data() + lo, n);
        const unsigned halves = unsigned(top) + unsigned(bottom);
        std::size_t end = 0;
        if (halves == 0)
            end = Recur<TTraits, 0>(rowAt(y), rows, window);
        else
            end = halves == 1 ? Recur<TTraits, 1>(rowAt(y), rows, window)
                              : Recur<TTraits, 2>(rowAt(y), rows, window);
        done = {lo, end};
        rows.Cur.swap(rows.Next);
        cur = next;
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
    TBlurRows<TQuadLanes> quads;
    TBlurRows<TPlaneLanes> planes;
    for (int pass = 0; pass < passes; ++pass) {
        if (bytes == 4) {
            BlurPassLanes(pixels, quads);
            continue;
        }
        BlurPass(pixels);
        if (plane.Bits)
            BlurPassLanes(plane, planes);
    }
    Changed(this);
}

void GaussBlurPlane(std::uint8_t* Bits, std::ptrdiff_t Stride, int W, int H, int Radius) {
    if (!Bits || W <= 0 || H <= 0)
        return;
    const TBlurArea plane{Bits, Stride, 1, 1, W, H};
    TBlurRows<TPlaneLanes> rows;
    for (int pass = 0; pass < std::min(Radius, TPngImage::MaxBlurRadius); ++pass)
        BlurPassLanes(plane, rows);
}

void TPngImage::UsmSharpen(int /*Amount*/, int /*Radius*/, int /*Threshold*/) {}

} // namespace skin
