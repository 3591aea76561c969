#pragma once

// The two steps of the 2 x 2 bilinear filter with 7-bit weights, row at a
// time: the vertical step sums two source rows into 16-bit channels
// (top x (128 - wy) + bottom x wy, at most 255 x 128), the horizontal one
// weighs two columns of those sums and rounds: (l x (128 - wx) + r x wx +
// 2^13) shr 14. Together they give exactly the per-pixel formula. Each has a
// scalar version (the tests' reference) and an SSE2 one, the x86-64 baseline.

#include "platform/pixel/Isa_p.h"

#include <cstddef>
#include <cstdint>

namespace pixel {

inline constexpr std::uint32_t BilinearOne = 128;

// A destination column: the two source columns it lies between and the
// weight of the second.
struct TBilinearTap {
    std::int32_t First, Last, Weight;
};

namespace detail::scalar {

inline void LerpRowsBgra32(std::uint16_t* out, const std::uint32_t* top, const std::uint32_t* bottom,
                           std::size_t n, std::uint32_t wy) {
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            out[i * 4 + c] = static_cast<std::uint16_t>((top[i] >> (8 * c) & 0xFF) * (BilinearOne - wy) +
                                                        (bottom[i] >> (8 * c) & 0xFF) * wy);
}

inline void LerpColumnsBgra32(std::uint32_t* out, const std::uint16_t* sums, const TBilinearTap* taps,
                              std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const TBilinearTap& t = taps[i];
        std::uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t l = sums[std::size_t(t.First) * 4 + c];
            const std::uint32_t r = sums[std::size_t(t.Last) * 4 + c];
            const std::uint32_t w = static_cast<std::uint32_t>(t.Weight);
            pixel |= ((l * (BilinearOne - w) + r * w + (1u << 13)) >> 14) << (8 * c);
        }
        out[i] = pixel;
    }
}

} // namespace detail::scalar

#if defined(LUMORA_PIXEL_X86)

namespace detail::sse2 {

inline void LerpRowsBgra32(std::uint16_t* out, const std::uint32_t* top, const std::uint32_t* bottom,
                           std::size_t n, std::uint32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wt = _mm_set1_epi16(static_cast<short>(BilinearOne - wy));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(wy));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4 + 8), hi);
    }
    scalar::LerpRowsBgra32(out + i * 4, top + i, bottom + i, n - i, wy);
}

// Sums stay below 2^15 and weights at most 128: signed 16-bit pairs are safe.
inline __m128i LerpWeights(const TBilinearTap& t) {
    const auto w = static_cast<std::uint32_t>(t.Weight);
    return _mm_set1_epi32(static_cast<int>(w << 16 | (BilinearOne - w)));
}

inline __m128i LoadSums(const std::uint16_t* sums, std::int32_t column) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + std::size_t(column) * 4));
}

inline void LerpColumnsBgra32(std::uint32_t* out, const std::uint16_t* sums, const TBilinearTap* taps,
                              std::size_t n) {
    const __m128i round = _mm_set1_epi32(1 << 13);
    std::size_t i = 0;
    // Two pixels a turn: their left and right sums side by side.
    for (; i + 2 <= n; i += 2) {
        const TBilinearTap& t0 = taps[i];
        const TBilinearTap& t1 = taps[i + 1];
        const __m128i l = _mm_unpacklo_epi64(LoadSums(sums, t0.First), LoadSums(sums, t1.First));
        const __m128i r = _mm_unpacklo_epi64(LoadSums(sums, t0.Last), LoadSums(sums, t1.Last));
        const __m128i p0 = _mm_madd_epi16(_mm_unpacklo_epi16(l, r), LerpWeights(t0));
        const __m128i p1 = _mm_madd_epi16(_mm_unpackhi_epi16(l, r), LerpWeights(t1));
        const __m128i v = _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(p0, round), 14),
                                          _mm_srli_epi32(_mm_add_epi32(p1, round), 14));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
    scalar::LerpColumnsBgra32(out + i, sums, taps + i, n - i);
}

} // namespace detail::sse2

namespace bilinear = detail::sse2;

#else

namespace bilinear = detail::scalar;

#endif

inline void LerpRowsBgra32(std::uint16_t* out, const std::uint32_t* top, const std::uint32_t* bottom,
                           std::size_t n, std::uint32_t wy) {
    bilinear::LerpRowsBgra32(out, top, bottom, n, wy);
}
inline void LerpColumnsBgra32(std::uint32_t* out, const std::uint16_t* sums, const TBilinearTap* taps,
                              std::size_t n) {
    bilinear::LerpColumnsBgra32(out, sums, taps, n);
}

} // namespace pixel
