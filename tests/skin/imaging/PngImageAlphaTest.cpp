// Premultiplying and unpremultiplying in place, in both storages of colour
// type 6 (32-bit BGRA, and 24-bit BGR with an alpha plane).

#include "skin/imaging/PngChunkIHDR.h"
#include "support/png/PngImageTestSupport.h"

#include <gtest/gtest.h>

namespace skin::pngtest {

namespace {

// Pixels (R, G, B, A): half-transparent orange, clear with colour, opaque blue.
const TBytes Straight = {255, 100, 0, 128, 10, 20, 30, 0, 0, 0, 255, 255};

TPngPtr RgbaPng() {
    TBytes raw{0};
    raw.insert(raw.end(), Straight.begin(), Straight.end());
    return LoadPng(TPngBuilder().Ihdr(3, 1, 8, 6).Idat(raw).Iend().Bytes());
}

TPngPtr Rgba32() {
    TPngPtr image(TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 3, 1, false, false, true));
    auto* p = static_cast<std::uint8_t*>(image->Scanline(0));
    for (int x = 0; x < 3; ++x) {
        p[4 * x] = Straight[4 * x + 2];
        p[4 * x + 1] = Straight[4 * x + 1];
        p[4 * x + 2] = Straight[4 * x];
        p[4 * x + 3] = Straight[4 * x + 3];
    }
    return image;
}

// (R, G, B, A) of every pixel as stored.
TBytes Stored(TPngImage* image) {
    TBytes out;
    TChunkIHDR* h = image->HeaderOrNull();
    const int bytes = h->BitCount() / 8;
    const auto* row = static_cast<const std::uint8_t*>(image->Scanline(0));
    for (int x = 0; x < image->Width(); ++x) {
        const std::uint8_t* p = row + x * bytes;
        out.insert(out.end(), {p[2], p[1], p[0], bytes == 4 ? p[3] : image->AlphaScanline(0)[x]});
    }
    return out;
}

TEST(PngImageAlphaTest, PremultiplyAndBackInBothStorages) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "32-bit" : "24-bit with alpha plane");
        TPngPtr image = wide ? Rgba32() : RgbaPng();
        ASSERT_EQ(image->HeaderOrNull()->BitCount(), wide ? 32 : 24);
        image->PreMultiplyAlpha();
        EXPECT_EQ(image->AlphaMode.load(), pamPremultiplied);
        // 100 x 128 / 255 = 50.2 rounds to 50; alpha 0 clears the colour.
        EXPECT_EQ(Stored(image.get()), (TBytes{128, 50, 0, 128, 0, 0, 0, 0, 0, 0, 255, 255}));
        image->PreMultiplyAlpha(); // already premultiplied: nothing
        EXPECT_EQ(Stored(image.get())[0], 128);
        image->UnPreMultiplyAlpha(false);
        EXPECT_EQ(image->AlphaMode.load(), pamDefined);
        // 50 x 255 / 128 = 99.6 rounds to 100.
        EXPECT_EQ(Stored(image.get()), (TBytes{255, 100, 0, 128, 0, 0, 0, 0, 0, 0, 255, 255}));
        image->UnPreMultiplyAlpha(false); // not premultiplied: nothing
        EXPECT_EQ(Stored(image.get())[1], 100);
    }
}

TEST(PngImageAlphaTest, InvertZeroMakesPixelsGdiDrewOpaque) {
    TPngPtr image = Rgba32();
    image->AlphaMode = pamPremultiplied;
    image->UnPreMultiplyAlpha(true);
    // The clear pixel keeps its colour and becomes opaque; the others divide.
    EXPECT_EQ(Stored(image.get()), (TBytes{255, 199, 0, 128, 10, 20, 30, 255, 0, 0, 255, 255}));
}

TEST(PngImageAlphaTest, OnlyColourTypeSixIsConverted) {
    TPngPtr grey = LoadPng(Grey8Png({{10, 20}}));
    grey->PreMultiplyAlpha();
    EXPECT_EQ(grey->AlphaMode.load(), pamDefined);
    EXPECT_EQ(static_cast<const std::uint8_t*>(grey->Scanline(0))[1], 20);
}

} // namespace

} // namespace skin::pngtest
