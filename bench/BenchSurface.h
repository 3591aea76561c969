#pragma once

// The pictures the drawing benchmarks compose: premultiplied 32-bit PNG
// images with varied alpha (about a third opaque, some clear), each with a
// pixman image over the same pixels for the reference operations.

#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngPixelStore.h"

#include <cstdint>
#include <pixman.h>

namespace benchsupport {

inline void FillVariedPrgb32(std::uint32_t* bits, int count, std::uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t a = (seed >> 24) % 3 == 0 ? 255 : (seed >> 16) & 0xFF;
        auto c = [&](int shift) { return (((seed >> shift) & 0xFF) * a / 255) << shift; };
        bits[i] = (a << 24) | c(16) | c(8) | c(0);
    }
}

struct TSurface {
    skin::TPngImage* png = nullptr;
    pixman_image_t* image = nullptr;

    TSurface(int w, int h, std::uint32_t seed, bool needDC = false) {
        png = skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, w, h, needDC, false, true);
        png->AlphaMode = skin::pamPremultiplied;
        auto* bits = static_cast<std::uint32_t*>(png->Scanline(0));
        FillVariedPrgb32(bits, w * h, seed);
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits, png->BytesPerRow());
    }
    ~TSurface() {
        pixman_image_unref(image);
        png->Free();
    }
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;
};

} // namespace benchsupport
