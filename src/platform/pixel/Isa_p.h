#pragma once

// The vector operations the row kernels are written in, once per instruction
// set: 16-bit lanes holding one 8-bit channel each, unpacked from and packed
// back to 32-bit pixels. Sse2 is the x86-64 baseline; Avx2 is only ever
// called after the processor was asked (RowOps.h), so its functions carry the
// target attribute instead of the whole build being compiled for AVX2.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define LUMORA_PIXEL_X86 1
#include <immintrin.h>
#endif

namespace pixel::detail {

#if defined(LUMORA_PIXEL_X86)

#define LUMORA_PIXEL_INLINE inline __attribute__((always_inline))

struct Sse2 {
    using V = __m128i;
    static constexpr std::size_t N = 4; // pixels per register

    static LUMORA_PIXEL_INLINE V Load(const std::uint32_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static LUMORA_PIXEL_INLINE void Store(std::uint32_t* p, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    static LUMORA_PIXEL_INLINE V Set16(std::uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static LUMORA_PIXEL_INLINE V Set32(std::uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
    static LUMORA_PIXEL_INLINE V Set64(std::uint64_t x) { return _mm_set1_epi64x(static_cast<long long>(x)); }
    static LUMORA_PIXEL_INLINE V Lo(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static LUMORA_PIXEL_INLINE V Hi(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    static LUMORA_PIXEL_INLINE V Pack(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    static LUMORA_PIXEL_INLINE V PackMask(V lo, V hi) { return _mm_packs_epi16(lo, hi); }
    static LUMORA_PIXEL_INLINE V Add(V a, V b) { return _mm_add_epi16(a, b); }
    static LUMORA_PIXEL_INLINE V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static LUMORA_PIXEL_INLINE V Mul(V a, V b) { return _mm_mullo_epi16(a, b); }
    static LUMORA_PIXEL_INLINE V Srl7(V a) { return _mm_srli_epi16(a, 7); }
    static LUMORA_PIXEL_INLINE V MulHi(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static LUMORA_PIXEL_INLINE V And(V a, V b) { return _mm_and_si128(a, b); }
    static LUMORA_PIXEL_INLINE V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static LUMORA_PIXEL_INLINE V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
    static LUMORA_PIXEL_INLINE V CmpEq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    // mask ? a : b, bytewise.
    static LUMORA_PIXEL_INLINE V Select(V mask, V a, V b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // Every lane of a pixel takes the pixel's alpha lane.
    static LUMORA_PIXEL_INLINE V SplatAlpha(V v) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
    }
    static LUMORA_PIXEL_INLINE bool AllEqual32(V a, V b) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF;
    }
};

#define LUMORA_PIXEL_AVX2 inline __attribute__((always_inline, target("avx2")))

struct Avx2 {
    using V = __m256i;
    static constexpr std::size_t N = 8;

    static LUMORA_PIXEL_AVX2 V Load(const std::uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static LUMORA_PIXEL_AVX2 void Store(std::uint32_t* p, V v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static LUMORA_PIXEL_AVX2 V Set16(std::uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static LUMORA_PIXEL_AVX2 V Set32(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    static LUMORA_PIXEL_AVX2 V Set64(std::uint64_t x) {
        return _mm256_set1_epi64x(static_cast<long long>(x));
    }
    // Unpacking and packing work within each 128-bit half; used in pairs
    // they undo each other, so pixel order is kept.
    static LUMORA_PIXEL_AVX2 V Lo(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static LUMORA_PIXEL_AVX2 V Hi(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static LUMORA_PIXEL_AVX2 V Pack(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static LUMORA_PIXEL_AVX2 V PackMask(V lo, V hi) { return _mm256_packs_epi16(lo, hi); }
    static LUMORA_PIXEL_AVX2 V Add(V a, V b) { return _mm256_add_epi16(a, b); }
    static LUMORA_PIXEL_AVX2 V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static LUMORA_PIXEL_AVX2 V Mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static LUMORA_PIXEL_AVX2 V Srl7(V a) { return _mm256_srli_epi16(a, 7); }
    static LUMORA_PIXEL_AVX2 V MulHi(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static LUMORA_PIXEL_AVX2 V And(V a, V b) { return _mm256_and_si256(a, b); }
    static LUMORA_PIXEL_AVX2 V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static LUMORA_PIXEL_AVX2 V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
    static LUMORA_PIXEL_AVX2 V CmpEq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static LUMORA_PIXEL_AVX2 V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    static LUMORA_PIXEL_AVX2 V SplatAlpha(V v) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF);
    }
    static LUMORA_PIXEL_AVX2 bool AllEqual32(V a, V b) {
        return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1;
    }
};

#endif

} // namespace pixel::detail
