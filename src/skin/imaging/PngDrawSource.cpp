/*
 * Hands a draw the rows of one box of a PNG image as 32-bit 0xAARRGGBB values. For 32-bit storage,
 * Row returns a pointer straight into the stored rows. For every other storage, Convert turns one
 * row into one of two buffers, and the two buffers are filled in turn. The constructor reads the
 * tRNS chunk once. From it, the constructor picks either per-index palette alpha or a key colour
 * that Convert later makes fully transparent.
 */
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngChunktRNS.h"
#include "skin/imaging/PngDrawSource_p.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngList.h"

namespace skin {

namespace {

// Samples are packed most significant first: with bitCount 2 there are 4 per byte, so pixel 5 sits
// in byte 1 at shift 8 - 2 x (1 + 1) = 4.
unsigned PackedSample(const std::uint8_t* row, int x, int bitCount) {
    if (bitCount == 8)
        return row[x];
    const int perByte = 8 / bitCount;
    return (row[x / perByte] >> (8 - bitCount * (x % perByte + 1))) & ((1u << bitCount) - 1);
}

} // namespace

TPngDrawSource::TPngDrawSource(TPngImage* Image, TChunkIHDR* Header, const vcl::TRect& Box)
    : FHeader(Header), FBox(Box), FBitCount(Header->BitCount()), FBytesPerRow(Image->BytesPerRow()),
      FImageWidth(static_cast<int>(Header->Width())) {
    if (const auto* trns = Image->Chunks()->Find<TChunktRNS>()) {
        // Palette images take a per-index alpha from tRNS; other colour types leave it null.
        FPaletteAlpha = Header->ColorType() == COLOR_PALETTE ? trns->PaletteValues.data() : nullptr;
        FBitKey = Image->TransparencyMode() == ptmBit && Header->ColorType() != COLOR_PALETTE;
        const auto key = static_cast<std::uint32_t>(Image->TransparentColor());
        // Swaps the low and high bytes of the transparent colour so it compares with the
        // 0x00RRGGBB values Convert builds.
        FKey = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    }
    // Only converting sources need buffers, each one box width long.
    if (!InPlace())
        for (auto& row : FRows)
            row.resize(static_cast<std::size_t>(Box.right - Box.left));
}

const std::uint32_t* TPngDrawSource::Row(int y) {
    if (InPlace())
        return reinterpret_cast<const std::uint32_t*>(FHeader->ImageData + std::size_t(y) * FBytesPerRow) +
               FBox.left;
    // A row already converted in either slot is returned without converting again.
    for (int slot = 0; slot < 2; ++slot)
        if (FRowY[slot] == y)
            return FRows[slot].data();
    // On a miss, the slots are overwritten alternately, so a miss replaces the row converted two
    // misses ago.
    const int slot = FNextSlot;
    FNextSlot ^= 1;
    Convert(y, FRows[slot].data());
    FRowY[slot] = y;
    return FRows[slot].data();
}

void TPngDrawSource::Convert(int y, std::uint32_t* out) const {
    const std::uint8_t* row = FHeader->ImageData + std::size_t(y) * FBytesPerRow;
    // The alpha plane is unpadded: one byte per image column, Width bytes per row.
    const std::uint8_t* alpha =
        FHeader->ImageAlpha ? FHeader->ImageAlpha + std::size_t(y) * FImageWidth : nullptr;
    const win::RGBQUAD* colors = FHeader->BitmapInfo.bmiColors;
    for (int x = FBox.left; x < FBox.right; ++x) {
        std::uint32_t colour;
        std::uint32_t a;
        // 24-bit pixels are stored B, G, R, which gives colour 0x00RRGGBB.
        if (FBitCount == 24) {
            const std::uint8_t* p = row + std::size_t(x) * 3;
            colour = p[0] | (p[1] << 8) | (std::uint32_t{p[2]} << 16);
            a = alpha ? alpha[x] : 255;
        } else {
            const unsigned index = PackedSample(row, x, FBitCount);
            colour = colors[index].rgbBlue | (colors[index].rgbGreen << 8) |
                     (std::uint32_t{colors[index].rgbRed} << 16);
            // The alpha plane comes first, then the palette's tRNS value for the index, else
            // opaque.
            a = alpha ? alpha[x] : (FPaletteAlpha ? FPaletteAlpha[index] : 255);
        }
        // A pixel matching the key colour keeps its colour but gets alpha 0.
        if (FBitKey && colour == FKey)
            a = 0;
        *out++ = (a << 24) | colour;
    }
}

} // namespace skin
