#pragma once

// The pixels a draw reads: rows of a PNG image as 32-bit BGRA values
// (0xAARRGGBB), limited to one box of the image. 32-bit storage is read in
// place; other storages are converted a row at a time (colour as stored,
// alpha from the alpha plane, the palette's tRNS values or the key colour
// of a bit-transparent image, else 255). Nothing outside the box is read.

#include "platform/vcl/GraphicsTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace skin {

class TChunkIHDR;
class TPngImage;

class TPngDrawSource {
public:
    // Box lies inside the image and is not empty.
    TPngDrawSource(TPngImage* Image, TChunkIHDR* Header, const vcl::TRect& Box);

    // Image row y (inside the box): element i is column Box.left + i. The
    // last two rows asked for stay valid together.
    [[nodiscard]] const std::uint32_t* Row(int y);
    [[nodiscard]] const vcl::TRect& Box() const noexcept { return FBox; }
    // Rows are the stored pixels themselves.
    [[nodiscard]] bool InPlace() const noexcept { return FBitCount == 32; }

private:
    void Convert(int y, std::uint32_t* out) const;

    TChunkIHDR* FHeader;
    vcl::TRect FBox;
    int FBitCount;
    int FBytesPerRow;
    int FImageWidth;
    const std::uint8_t* FPaletteAlpha = nullptr;
    bool FBitKey = false;
    std::uint32_t FKey = 0; // 0x00RRGGBB
    std::array<std::vector<std::uint32_t>, 2> FRows;
    std::array<int, 2> FRowY{-1, -1};
    int FNextSlot = 0;
};

} // namespace skin
