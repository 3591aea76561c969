#pragma once

// The pixel arithmetic of the whole tree, written once: every layer that
// divides by 255, premultiplies or composites uses these formulas (or the
// row kernels of RowOps.h, which the tests hold to them). Pixels held in a
// 32-bit value are 0xAARRGGBB, which is B, G, R, A in memory: "Prgb32" has
// colour multiplied by alpha, "Argb32" straight colour.

#include <cstdint>

namespace pixel {

// floor(x / 255) for x in [0, 65534]. The shift form is exact on that range
// (checked exhaustively), and stays inside 16 bits for x up to 255 x 255,
// which is what lets the vector kernels use 16-bit lanes.
[[nodiscard]] constexpr std::uint32_t DivFloor255(std::uint32_t x) noexcept {
    return (x + 1 + (x >> 8)) >> 8;
}

// x / 255 rounded to nearest, for x in [0, 255 x 255]. 255 is odd, so there
// are no ties: this is also MulDiv(x, 1, 255) and (x + 127) div 255.
[[nodiscard]] constexpr std::uint32_t DivRound255(std::uint32_t x) noexcept {
    return DivFloor255(x + 127);
}

// a x b / 255 truncated: scaling by an opacity or an alpha (the multiply
// table of the compositing rule).
[[nodiscard]] constexpr std::uint32_t MulDivFloor255(std::uint32_t a, std::uint32_t b) noexcept {
    return DivFloor255(a * b);
}

// a x b / 255 rounded: premultiplying colour b by alpha a.
[[nodiscard]] constexpr std::uint32_t MulDivRound255(std::uint32_t a, std::uint32_t b) noexcept {
    return DivRound255(a * b);
}

// The alpha of one layer of alpha a over one of alpha b:
// 255 - (255 - a)(255 - b) / 255, the product rounded.
[[nodiscard]] constexpr std::uint32_t AlphaUnion(std::uint32_t a, std::uint32_t b) noexcept {
    return 255 - DivRound255((255 - a) * (255 - b));
}

// Colour c divided by alpha a, rounded half up and capped at 255 (colour
// above alpha happens in buffers GDI drew into); 0 for alpha 0.
[[nodiscard]] constexpr std::uint32_t UnpremultiplyChannel(std::uint32_t a, std::uint32_t c) noexcept {
    if (a == 0)
        return 0;
    const std::uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255 : v;
}

// The grey of a colour, weights summing to 256 so white stays 255.
[[nodiscard]] constexpr std::uint32_t GreyOfRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept {
    return (r * 77 + g * 151 + b * 28) >> 8;
}

[[nodiscard]] constexpr std::uint32_t Channel(std::uint32_t p, int shift) noexcept {
    return (p >> shift) & 0xFF;
}

// p with its colour replaced by its grey value; alpha kept.
[[nodiscard]] constexpr std::uint32_t GreyArgb32(std::uint32_t p) noexcept {
    const std::uint32_t g = GreyOfRgb(Channel(p, 16), Channel(p, 8), Channel(p, 0));
    return (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
}

// All four channels of p scaled by k / 255, rounded.
[[nodiscard]] constexpr std::uint32_t ScaleArgb32(std::uint32_t p, std::uint32_t k) noexcept {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= MulDivRound255(Channel(p, shift), k) << shift;
    return out;
}

// Straight colour to premultiplied: colour x alpha / 255, rounded.
[[nodiscard]] constexpr std::uint32_t ConvertPrgb32FromArgb32(std::uint32_t p) noexcept {
    const std::uint32_t a = p >> 24;
    return (p & 0xFF000000u) | (MulDivRound255(a, Channel(p, 16)) << 16) |
           (MulDivRound255(a, Channel(p, 8)) << 8) | MulDivRound255(a, Channel(p, 0));
}

// Premultiplied colour to straight.
[[nodiscard]] constexpr std::uint32_t ConvertArgb32FromPrgb32(std::uint32_t p) noexcept {
    const std::uint32_t a = p >> 24;
    return (p & 0xFF000000u) | (UnpremultiplyChannel(a, Channel(p, 16)) << 16) |
           (UnpremultiplyChannel(a, Channel(p, 8)) << 8) | UnpremultiplyChannel(a, Channel(p, 0));
}

// Premultiplied s over d, every channel alpha included:
// d = s + d x (255 - sa) / 255, the product rounded and the sum saturated
// (colour above alpha must not wrap).
[[nodiscard]] constexpr std::uint32_t CompositePrgb32OverPrgb32(std::uint32_t d, std::uint32_t s) noexcept {
    const std::uint32_t inv = 255 - (s >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t c = Channel(s, shift) + MulDivRound255(Channel(d, shift), inv);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// Constant-alpha mix of every channel: d = (s x k + d x (255 - k)) / 255, rounded.
[[nodiscard]] constexpr std::uint32_t MixArgb32(std::uint32_t d, std::uint32_t s, std::uint32_t k) noexcept {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= DivRound255(Channel(s, shift) * k + Channel(d, shift) * (255 - k)) << shift;
    return out;
}

// How a drawn picture's colour relates to its alpha.
enum class TSourceAlpha : std::uint8_t { saStraight, saPremultiplied };

// The picture-drawing rule, for source pixel s drawn at an opacity onto d:
//   a = opacity x sa / 255 (truncated); nothing changes when a = 0;
//   colour = f x C / 255 + (255 - a) x D / 255, both truncated, the sum
//   saturated, with f = a for straight and f = opacity for premultiplied
//   colour; alpha = the union of da and a.
// a = 255 needs an opaque source at full opacity and gives s with alpha
// 255, which the general formula already yields.
[[nodiscard]] constexpr std::uint32_t DrawPixelBgra32(std::uint32_t d, std::uint32_t s, std::uint32_t opacity,
                                                      TSourceAlpha mode) noexcept {
    const std::uint32_t a = MulDivFloor255(opacity, s >> 24);
    if (a == 0)
        return d;
    const std::uint32_t f = mode == TSourceAlpha::saPremultiplied ? opacity : a;
    std::uint32_t out = AlphaUnion(d >> 24, a) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c =
            MulDivFloor255(f, Channel(s, shift)) + MulDivFloor255(255 - a, Channel(d, shift));
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// The picture-drawing rule at full opacity for a premultiplied s onto a
// transparent destination, made opaque: s itself where it has alpha, black
// where it has none (a = 0 leaves the transparent destination). What a
// window's paint buffer gets when a draw buffer is composed into it before
// its alpha is set to 255.
[[nodiscard]] constexpr std::uint32_t DrawPrgb32OntoClearOpaque(std::uint32_t s) noexcept {
    return (s >> 24) == 0 ? 0xFF000000u : s | 0xFF000000u;
}

} // namespace pixel
