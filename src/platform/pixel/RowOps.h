#pragma once

// Row kernels over 32-bit pixels (0xAARRGGBB), destination first. Each has a
// scalar version, the reference the tests compare with and the fallback
// away from x86, and vector versions for SSE2 (the x86-64 baseline) and
// AVX2; RowKernels() picks the best the processor has, once. The build is
// never compiled for a newer processor than the baseline: AVX2 code is
// compiled under a target attribute and only reached after asking.

#include "platform/pixel/Isa_p.h"
#include "platform/pixel/PixelMath.h"

#include <cstddef>
#include <cstdint>

namespace pixel {

struct TRowKernels {
    // Premultiplied s over d, every channel alpha included, saturated.
    void (*CompositePrgb32OverPrgb32)(std::uint32_t* d, const std::uint32_t* s, std::size_t n);
    // The same with every channel of s first scaled by k / 255.
    void (*CompositePrgb32OverPrgb32Scaled)(std::uint32_t* d, const std::uint32_t* s, std::size_t n,
                                            std::uint32_t k);
    // Constant-alpha mix of every channel (MixArgb32).
    void (*MixArgb32)(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t k);
    // The picture-drawing rule (DrawPixelBgra32).
    void (*DrawBgra32)(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opacity,
                       TSourceAlpha mode);
};

enum class TIsa : std::uint8_t { isaScalar, isaSse2, isaAvx2 };

namespace detail::scalar {

inline void OverRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = CompositePrgb32OverPrgb32(d[i], s[i]);
}

inline void OverScaledRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t k) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = CompositePrgb32OverPrgb32(d[i], ScaleArgb32(s[i], k));
}

inline void MixRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t k) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = MixArgb32(d[i], s[i], k);
}

inline void DrawRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opacity,
                    TSourceAlpha mode) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = DrawPixelBgra32(d[i], s[i], opacity, mode);
}

} // namespace detail::scalar

#if defined(LUMORA_PIXEL_X86)

// clang-format off
namespace detail::sse2 {
using I = Sse2;
#include "platform/pixel/RowKernels_p.h"
} // namespace detail::sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace detail::avx2 {
using I = Avx2;
#include "platform/pixel/RowKernels_p.h"
} // namespace detail::avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
// clang-format on

#endif

namespace detail {

#define LUMORA_PIXEL_KERNELS(ns)                                                                             \
    TRowKernels {                                                                                            \
        &ns::OverRun, &ns::OverScaledRun, &ns::MixRun, &ns::DrawRun                                          \
    }

[[nodiscard]] inline bool Supports(TIsa isa) noexcept {
#if defined(LUMORA_PIXEL_X86)
    if (isa == TIsa::isaAvx2)
        return __builtin_cpu_supports("avx2");
    return true;
#else
    return isa == TIsa::isaScalar;
#endif
}

} // namespace detail

// Whether this processor runs the kernels of isa.
[[nodiscard]] inline bool IsaSupported(TIsa isa) noexcept {
    return detail::Supports(isa);
}

// The kernels of one instruction set, for tests and benchmarks; only call
// them when IsaSupported(isa).
[[nodiscard]] inline const TRowKernels& RowKernelsFor(TIsa isa) noexcept {
    static constexpr TRowKernels scalar = LUMORA_PIXEL_KERNELS(detail::scalar);
#if defined(LUMORA_PIXEL_X86)
    static constexpr TRowKernels sse2 = LUMORA_PIXEL_KERNELS(detail::sse2);
    static constexpr TRowKernels avx2 = LUMORA_PIXEL_KERNELS(detail::avx2);
    if (isa == TIsa::isaAvx2)
        return avx2;
    if (isa == TIsa::isaSse2)
        return sse2;
#endif
    return scalar;
}

[[nodiscard]] inline TIsa BestIsa() noexcept {
    if (IsaSupported(TIsa::isaAvx2))
        return TIsa::isaAvx2;
    if (IsaSupported(TIsa::isaSse2))
        return TIsa::isaSse2;
    return TIsa::isaScalar;
}

// The best kernels this processor runs, chosen on first use.
[[nodiscard]] inline const TRowKernels& RowKernels() noexcept {
    static const TRowKernels& best = RowKernelsFor(BestIsa());
    return best;
}

#undef LUMORA_PIXEL_KERNELS

// Sets the alpha byte of n pixels, colour bytes untouched: what making a
// painted area opaque costs, at memory speed (SSE2 is the x86-64 baseline).
inline void SetAlphaRun(std::uint32_t* d, std::size_t n, std::uint8_t alpha) noexcept {
    const std::uint32_t a = static_cast<std::uint32_t>(alpha) << 24;
    std::size_t i = 0;
#if defined(LUMORA_PIXEL_X86)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    const __m128i top = _mm_set1_epi32(static_cast<int>(a));
    for (; i + 4 <= n; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), keep), top));
    }
#endif
    for (; i < n; ++i)
        d[i] = (d[i] & 0x00FFFFFFu) | a;
}

// DrawPrgb32OntoClearOpaque over n pixels: composing an opaque control's
// image into a buffer nobody cleared, in one pass at memory speed.
inline void DrawPrgb32OntoClearOpaqueRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n) noexcept {
    std::size_t i = 0;
#if defined(LUMORA_PIXEL_X86)
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(v, top), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_andnot_si128(clear, v), top));
    }
#endif
    for (; i < n; ++i)
        d[i] = DrawPrgb32OntoClearOpaque(s[i]);
}

} // namespace pixel
