#pragma once

// Premultiplied test pixels with varied alpha (about a third opaque, some
// clear), the same for every benchmark that composes pictures.

#include <cstdint>

namespace benchsupport {

inline void FillVariedPrgb32(std::uint32_t* bits, int count, std::uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t a = (seed >> 24) % 3 == 0 ? 255 : (seed >> 16) & 0xFF;
        auto c = [&](int shift) { return (((seed >> shift) & 0xFF) * a / 255) << shift; };
        bits[i] = (a << 24) | c(16) | c(8) | c(0);
    }
}

} // namespace benchsupport
