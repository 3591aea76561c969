#pragma once

// The row steps of the in-place 3 x 3 blur over 32-bit pixels, four
// channels at once in 16-bit lanes of 64 bits (TBlurLanes: channel c in bits
// 16c to 16c + 7). Everything but the left neighbour is summed for a whole
// row here, vectorised where the processor allows; the caller walks the
// short recurrence that remains. Scalar versions are the tests' reference.

#include "platform/pixel/Isa_p.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pixel {

using TBlurLanes = std::uint64_t;
inline constexpr TBlurLanes BlurLaneLow7 = 0x007F007F007F007Fu;
inline constexpr TBlurLanes BlurLaneLow8 = 0x00FF00FF00FF00FFu;

[[nodiscard]] constexpr TBlurLanes ExpandBlurLanes(std::uint32_t p) noexcept {
    TBlurLanes v = p;
    v = (v | v << 16) & 0x0000FFFF0000FFFFu;
    return (v | v << 8) & BlurLaneLow8;
}

[[nodiscard]] constexpr std::uint32_t CompressBlurLanes(TBlurLanes v) noexcept {
    v = (v | v >> 8) & 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>(v | v >> 16);
}

// Every lane halved, rounding down.
[[nodiscard]] constexpr TBlurLanes HalfBlurLanes(TBlurLanes v) noexcept {
    return (v >> 1) & BlurLaneLow7;
}

namespace detail::scalar {

inline void ExpandBlurRow(TBlurLanes* out, const std::uint32_t* row, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x)
        out[x] = ExpandBlurLanes(row[x]);
}

// What a row adds to the row above or below it: its left and right
// neighbours halved (the corners) and the pixel itself (the edge); the
// neighbours are clamped to the row.
inline void BlurSideSums(TBlurLanes* out, const TBlurLanes* e, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x)
        out[x] = HalfBlurLanes(e[x == 0 ? 0 : x - 1]) + HalfBlurLanes(e[std::min(x + 1, n - 1)]) + e[x];
}

// 2 x centre + right neighbour + the sums of the rows above and below, or,
// where a row stands in for itself (up or down null), its right
// neighbour halved and its centre.
inline void BlurRowSums(TBlurLanes* out, const TBlurLanes* cur, const TBlurLanes* up, const TBlurLanes* down,
                        std::size_t n) {
    for (std::size_t x = 0; x < n; ++x) {
        const TBlurLanes c = cur[x];
        const TBlurLanes cr = cur[std::min(x + 1, n - 1)];
        const TBlurLanes self = HalfBlurLanes(cr) + c;
        out[x] = 2 * c + cr + (up ? up[x] : self) + (down ? down[x] : self);
    }
}

// The serial step over [from, to): each pixel adds its filtered left
// neighbour (Halves times more, halved, where the row stands in for a
// missing one) to its sum; with no sums (past the last non-zero input) the
// left neighbour alone. Writes the filtered lanes and pixels and returns
// the last filtered lanes.
template <unsigned Halves>
TBlurLanes BlurRecurrence(const TBlurLanes* sums, TBlurLanes left, TBlurLanes* done, std::uint32_t* row,
                          std::size_t from, std::size_t to) {
    for (std::size_t x = from; x < to; ++x) {
        const TBlurLanes total = (sums ? sums[x] : 0) + left + Halves * HalfBlurLanes(left);
        left = (total >> 3) & BlurLaneLow8;
        done[x] = left;
        row[x] = CompressBlurLanes(left);
    }
    return left;
}

// The same steps over one 8-bit channel (an alpha plane), one 16-bit lane
// per pixel.
inline void ExpandPlaneRow(std::uint16_t* out, const std::uint8_t* row, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x)
        out[x] = row[x];
}

inline void PlaneSideSums(std::uint16_t* out, const std::uint16_t* e, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x)
        out[x] = static_cast<std::uint16_t>(e[x == 0 ? 0 : x - 1] / 2 + e[std::min(x + 1, n - 1)] / 2 + e[x]);
}

inline void PlaneRowSums(std::uint16_t* out, const std::uint16_t* cur, const std::uint16_t* up,
                         const std::uint16_t* down, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x) {
        const unsigned c = cur[x];
        const unsigned cr = cur[std::min(x + 1, n - 1)];
        const unsigned self = cr / 2 + c;
        out[x] = static_cast<std::uint16_t>(2 * c + cr + (up ? up[x] : self) + (down ? down[x] : self));
    }
}

// A total never exceeds 8 x 255, so a lane holds it and the shift needs no
// mask.
template <unsigned Halves>
std::uint16_t PlaneRecurrence(const std::uint16_t* sums, std::uint16_t left, std::uint16_t* done,
                              std::uint8_t* row, std::size_t from, std::size_t to) {
    unsigned l = left;
    for (std::size_t x = from; x < to; ++x) {
        l = ((sums ? sums[x] : 0u) + l + Halves * (l / 2)) >> 3;
        done[x] = static_cast<std::uint16_t>(l);
        row[x] = static_cast<std::uint8_t>(l);
    }
    return static_cast<std::uint16_t>(l);
}

} // namespace detail::scalar

#if defined(LUMORA_PIXEL_X86)

namespace detail::sse2 {

// Two pixels' lanes per register; the last pixel (clamped neighbour) is
// left to the scalar step.
inline __m128i LoadLanes(const TBlurLanes* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void ExpandBlurRow(TBlurLanes* out, const std::uint32_t* row, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi8(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 2), _mm_unpackhi_epi8(p, zero));
    }
    scalar::ExpandBlurRow(out + x, row + x, n - x);
}

inline void BlurSideSums(TBlurLanes* out, const TBlurLanes* e, std::size_t n) {
    if (n < 4) {
        scalar::BlurSideSums(out, e, n);
        return;
    }
    out[0] = HalfBlurLanes(e[0]) + HalfBlurLanes(e[1]) + e[0];
    std::size_t x = 1;
    for (; x + 2 < n; x += 2) {
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(_mm_srli_epi16(LoadLanes(e + x - 1), 1), _mm_srli_epi16(LoadLanes(e + x + 1), 1)),
            LoadLanes(e + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sum);
    }
    for (; x < n; ++x)
        out[x] = HalfBlurLanes(e[x - 1]) + HalfBlurLanes(e[std::min(x + 1, n - 1)]) + e[x];
}

inline void BlurRowSums(TBlurLanes* out, const TBlurLanes* cur, const TBlurLanes* up, const TBlurLanes* down,
                        std::size_t n) {
    std::size_t x = 0;
    for (; x + 2 < n; x += 2) {
        const __m128i c = LoadLanes(cur + x);
        const __m128i cr = LoadLanes(cur + x + 1);
        const __m128i self = _mm_add_epi16(_mm_srli_epi16(cr, 1), c);
        __m128i sum = _mm_add_epi16(_mm_add_epi16(c, c), cr);
        sum = _mm_add_epi16(sum, up ? LoadLanes(up + x) : self);
        sum = _mm_add_epi16(sum, down ? LoadLanes(down + x) : self);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sum);
    }
    for (; x < n; ++x) {
        const TBlurLanes c = cur[x];
        const TBlurLanes cr = cur[std::min(x + 1, n - 1)];
        const TBlurLanes self = HalfBlurLanes(cr) + c;
        out[x] = 2 * c + cr + (up ? up[x] : self) + (down ? down[x] : self);
    }
}

// Eight pixels of a plane per register; the clamped first and last pixels
// are left to the scalar step.
inline __m128i LoadPlane(const std::uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void ExpandPlaneRow(std::uint16_t* out, const std::uint8_t* row, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi8(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), _mm_unpackhi_epi8(p, zero));
    }
    scalar::ExpandPlaneRow(out + x, row + x, n - x);
}

inline void PlaneSideSums(std::uint16_t* out, const std::uint16_t* e, std::size_t n) {
    if (n < 3) {
        scalar::PlaneSideSums(out, e, n);
        return;
    }
    out[0] = static_cast<std::uint16_t>(e[0] / 2 + e[1] / 2 + e[0]);
    std::size_t x = 1;
    for (; x + 9 <= n; x += 8) {
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(_mm_srli_epi16(LoadPlane(e + x - 1), 1), _mm_srli_epi16(LoadPlane(e + x + 1), 1)),
            LoadPlane(e + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sum);
    }
    for (; x < n; ++x)
        out[x] = static_cast<std::uint16_t>(e[x - 1] / 2 + e[std::min(x + 1, n - 1)] / 2 + e[x]);
}

inline void PlaneRowSums(std::uint16_t* out, const std::uint16_t* cur, const std::uint16_t* up,
                         const std::uint16_t* down, std::size_t n) {
    std::size_t x = 0;
    for (; x + 9 <= n; x += 8) {
        const __m128i c = LoadPlane(cur + x);
        const __m128i cr = LoadPlane(cur + x + 1);
        const __m128i self = _mm_add_epi16(_mm_srli_epi16(cr, 1), c);
        __m128i sum = _mm_add_epi16(_mm_add_epi16(c, c), cr);
        sum = _mm_add_epi16(sum, up ? LoadPlane(up + x) : self);
        sum = _mm_add_epi16(sum, down ? LoadPlane(down + x) : self);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sum);
    }
    scalar::PlaneRowSums(out + x, cur + x, up ? up + x : nullptr, down ? down + x : nullptr, n - x);
}

using scalar::PlaneRecurrence;

// Lanes shifted within themselves need no mask: one add and one shift
// per pixel on the serial path instead of three operations.
template <unsigned Halves>
TBlurLanes BlurRecurrence(const TBlurLanes* sums, TBlurLanes left, TBlurLanes* done, std::uint32_t* row,
                          std::size_t from, std::size_t to) {
    __m128i l = _mm_cvtsi64_si128(static_cast<long long>(left));
    for (std::size_t x = from; x < to; ++x) {
        __m128i total =
            sums ? _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + x)), l) : l;
        if constexpr (Halves == 1)
            total = _mm_add_epi16(total, _mm_srli_epi16(l, 1));
        if constexpr (Halves == 2)
            total = _mm_add_epi16(total, _mm_slli_epi16(_mm_srli_epi16(l, 1), 1));
        l = _mm_srli_epi16(total, 3);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(done + x), l);
        row[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(l, l)));
    }
    return static_cast<TBlurLanes>(_mm_cvtsi128_si64(l));
}

} // namespace detail::sse2

namespace blur = detail::sse2;

#else

namespace blur = detail::scalar;

#endif

inline void ExpandBlurRow(TBlurLanes* out, const std::uint32_t* row, std::size_t n) {
    blur::ExpandBlurRow(out, row, n);
}
inline void BlurSideSums(TBlurLanes* out, const TBlurLanes* e, std::size_t n) {
    blur::BlurSideSums(out, e, n);
}
inline void BlurRowSums(TBlurLanes* out, const TBlurLanes* cur, const TBlurLanes* up, const TBlurLanes* down,
                        std::size_t n) {
    blur::BlurRowSums(out, cur, up, down, n);
}
template <unsigned Halves>
TBlurLanes BlurRecurrence(const TBlurLanes* sums, TBlurLanes left, TBlurLanes* done, std::uint32_t* row,
                          std::size_t from, std::size_t to) {
    return blur::BlurRecurrence<Halves>(sums, left, done, row, from, to);
}

inline void ExpandPlaneRow(std::uint16_t* out, const std::uint8_t* row, std::size_t n) {
    blur::ExpandPlaneRow(out, row, n);
}
inline void PlaneSideSums(std::uint16_t* out, const std::uint16_t* e, std::size_t n) {
    blur::PlaneSideSums(out, e, n);
}
inline void PlaneRowSums(std::uint16_t* out, const std::uint16_t* cur, const std::uint16_t* up,
                         const std::uint16_t* down, std::size_t n) {
    blur::PlaneRowSums(out, cur, up, down, n);
}
template <unsigned Halves>
std::uint16_t PlaneRecurrence(const std::uint16_t* sums, std::uint16_t left, std::uint16_t* done,
                              std::uint8_t* row, std::size_t from, std::size_t to) {
    return blur::PlaneRecurrence<Halves>(sums, left, done, row, from, to);
}

} // namespace pixel
