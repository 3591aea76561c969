#pragma once

// A premultiplied 32-bit image with a DC, filled with one colour: the
// off-screen surface a window paints its skinned controls into, read back
// pixel by pixel. Header-only, so only the programs that use it need the
// skin library.

#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace testsupport {

class TPremulSurface {
public:
    TPremulSurface(int width, int height, std::uint32_t fill)
        : FImage(skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, width, height, true, false, true)) {
        FImage->AlphaMode = skin::pamPremultiplied;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Row(y)[x] = fill;
    }
    ~TPremulSurface() { FImage->Free(); }
    TPremulSurface(const TPremulSurface&) = delete;
    TPremulSurface& operator=(const TPremulSurface&) = delete;

    [[nodiscard]] win::HDC DC() const { return FImage->Canvas()->Handle(); }
    [[nodiscard]] std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    [[nodiscard]] int Width() const { return FImage->Width(); }
    [[nodiscard]] int Height() const { return FImage->Height(); }
    // How many pixels of the area hold exactly argb.
    [[nodiscard]] int Count(std::uint32_t argb) const {
        int count = 0;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                count += At(x, y) == argb ? 1 : 0;
        return count;
    }

private:
    [[nodiscard]] std::uint32_t* Row(int y) const { return static_cast<std::uint32_t*>(FImage->Scanline(y)); }
    skin::TPngImage* FImage;
};

inline std::string Hex(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

} // namespace testsupport
