// Copying, filling and the transforms: exact pixels on tiny images of every
// storage (32-bit, 24-bit with an alpha plane, RGB, palette, grey).

#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Icon.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/PngChunktRNS.h"
#include "support/png/PngImageTestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace skin::pngtest {

namespace {

// A PNG of colour type 6 (stored 24-bit with an alpha plane) or 2 (alpha
// ignored) holding pixels (0xAARRGGBB).
TPngPtr Png8(int w, int h, const TPixels& pixels, std::uint8_t colourType, const TBytes& trns = {}) {
    // Builds the raw image data a row at a time. Each row is a filter byte followed by R, G, B
    // samples, and for colour type 6 an alpha sample too, taken from the 0xAARRGGBB pixel.
    TBytes raw;
    for (int y = 0; y < h; ++y) {
        // Filter type 0 means no filter, so the samples go into IDAT exactly as written.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * w + x];
            // The bytes are written in PNG's R, G, B order: 0xFF102030 gives 0x10, 0x20, 0x30.
            raw.insert(raw.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
            // Colour type 2 has no alpha sample, so the top byte is dropped and such pixels read
            // back as opaque.
            if (colourType == 6)
                raw.push_back(std::uint8_t(p >> 24));
        }
    }
    TPngBuilder builder;
    builder.Ihdr(std::uint32_t(w), std::uint32_t(h), 8, colourType);
    // For colour type 2, tRNS holds one 16-bit key per channel, six bytes in all. It is added
    // before IDAT.
    if (!trns.empty())
        builder.Chunk("tRNS", trns);
    return LoadPng(builder.Idat(raw).Iend().Bytes());
}

// A is opaque, B has alpha 0x80, and C is fully transparent with non-zero colour. X, Y and Z are
// opaque fillers, so any destination pixel left unwritten stays recognisable.
constexpr std::uint32_t A = 0xFF102030u, B = 0x80405060u, C = 0x00708090u, X = 0xFFAAAAAAu, Y = 0xFFBBBBBBu,
                        Z = 0xFFCCCCCCu;

TEST(PngImageCopyTest, CopyBitBltClipsBothImagesAndKeepsTheMapping) {
    struct TRow {
        const char* Name;
        int CopyW, DstX, SrcX;
        TPixels Expected;
    };
    // Clipping shifts both origins together. A source origin of -1 puts source column 0 at
    // destination column 1, giving {X, A, B}. A destination origin of -1 puts source column 1 at
    // column 0, giving {B, C, Z}. Width 5 at column 2 leaves one pixel (A). Width 2 at -2 leaves
    // none.
    const TRow rows[] = {
        {"whole", 3, 0, 0, {A, B, C}},
        {"negative source origin", 3, 0, -1, {X, A, B}},
        {"negative destination origin", 3, -1, 0, {B, C, Z}},
        {"past the right edge", 5, 2, 0, {X, Y, A}},
        {"nothing left", 2, -2, 0, {X, Y, Z}},
        {"zero width", 0, 0, 0, {X, Y, Z}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TPngPtr src = Bgra(3, 1, {A, B, C});
        // The expected rows hold the source bytes unchanged, C's colour included, even though the
        // destination is labelled premultiplied.
        TPngPtr dst = Bgra(3, 1, {X, Y, Z}, pamPremultiplied);
        dst->CopyBitBlt(src.get(), row.CopyW, 1, row.DstX, 0, row.SrcX, 0);
        EXPECT_EQ(PixelsOf(dst.get()), row.Expected);
    }
}

TEST(PngImageCopyTest, CopyBitBltConvertsBetweenStorages) {
    struct TRow {
        const char* Name;
        TPngPtr Src;
        TPngPtr Dst;
        TPixels Expected;
        TPngAlphaMode Mode;
    };
    const std::uint32_t key = 0xFF708090u;
    // For colour type 2, B's alpha was dropped, so it arrives as 0xFF405060. The tRNS bytes match
    // key's red, green and blue (0x70, 0x80, 0x90), so that pixel becomes fully transparent, 0
    // once premultiplied.
    TRow rows[] = {
        {"alpha plane into 32 bits", Png8(3, 1, {A, B, C}, 6), Bgra(3, 1, {X, Y, Z}), {A, B, C}, pamDefined},
        {"32 bits into an alpha plane",
         Bgra(3, 1, {A, B, C}),
         Png8(3, 1, {X, Y, Z}, 6),
         {A, B, C},
         pamDefined},
        {"RGB into 32 bits: opaque and premultiplied",
         Png8(2, 1, {A, B}, 2),
         Bgra(2, 1, {X, Y}),
         {A, B | 0xFF000000u},
         pamPremultiplied},
        {"key colour into 32 bits: transparent",
         Png8(2, 1, {A, key}, 2, {0, 0x70, 0, 0x80, 0, 0x90}),
         Bgra(2, 1, {X, Y}),
         {A, 0},
         pamPremultiplied},
        {"palette with alpha into 32 bits: premultiplied",
         PaletteRow(),
         Bgra(4, 1, {X, Y, Z, X}),
         {0x80000000u, 0xFF000064u, 0xFF0000C8u, 0xFF0000FFu},
         pamPremultiplied},
        {"palette into an alpha plane",
         PaletteRow(),
         Png8(2, 1, {X, Y}, 6),
         {0x80000000u, 0xFF000064u},
         pamPremultiplied},
    };
    // Each row's storage is converted, so its label is checked too. Copies between the alpha plane
    // and 32 bits stay pamDefined, while every other source here ends pamPremultiplied.
    for (TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Width 4 is at least every image's width here, so it is clipped to each destination.
        row.Dst->CopyBitBlt(row.Src.get(), 4, 1, 0, 0, 0, 0);
        EXPECT_EQ(PixelsOf(row.Dst.get()), row.Expected);
        EXPECT_EQ(row.Dst->AlphaMode.load(), row.Mode);
    }
}

TEST(PngImageCopyTest, CopyBitBltIntoPaletteTakesTheNearestEntry) {
    TPngPtr dst = PaletteRow();
    TPngPtr src = Bgra(3, 1, {0xFF0000C0u, 0xFFF0F0F0u, 0xFF000000u});
    // Three pixels go to columns 1 to 3. Column 0 lies outside the copy and keeps index 0.
    dst->CopyBitBlt(src.get(), 3, 1, 1, 0, 0, 0);
    // The raw palette indices are read through Scanline, since PixelsOf would give colours.
    const auto* row = static_cast<const std::uint8_t*>(dst->Scanline(0));
    // Blue 0xC0 takes index 2, near-white takes 3, and opaque black takes 0.
    EXPECT_EQ(std::vector<int>(row, row + 4), (std::vector<int>{0, 2, 3, 0}));
}

TEST(PngImageCopyTest, CopyBitBltFromRawMemory) {
    // A bottom-up 24-bit DIB of 2 x 2 (rows padded to 8 bytes) and a 4-bit one.
    TMaxBitmapInfo info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Each row is 6 bytes of B, G, R padded to 8. Being bottom-up, the first stored row becomes
    // the image's lower row, so bytes 1, 2, 3 end as pixel 2 (0xFF030201).
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    TPngPtr dst = Bgra(2, 2, TPixels(4, 0));
    dst->CopyBitBlt(rgb, info, 2, 2, 0, 0, 0, 0);
    EXPECT_EQ(PixelsOf(dst.get()), (TPixels{0xFF090807u, 0xFF0C0B0Au, 0xFF030201u, 0xFF060504u}));
    // A 24-bit source has no alpha, so every pixel is opaque and the image is labelled
    // premultiplied.
    EXPECT_EQ(dst->AlphaMode.load(), pamPremultiplied);

    info.bmiHeader.biBitCount = 4;
    // A negative height makes the bitmap top-down. Three 4-bit pixels fill 2 bytes, padded to 4.
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biWidth = 3;
    // RGBQUAD order is blue, green, red, reserved. Entry 1 therefore gives 0xFF1E140A, and it is
    // opaque although the reserved byte is 0.
    info.bmiColors[1] = {10, 20, 30, 0};
    info.bmiColors[2] = {40, 50, 60, 0};
    // The high nibble comes first: 0x12, 0x10 gives indices 1, 2, 1.
    const std::uint8_t nibbles[] = {0x12, 0x10, 0, 0};
    TPngPtr row = Bgra(3, 1, TPixels(3, 0));
    row->CopyBitBlt(nibbles, info, 3, 1, 0, 0, 0, 0);
    EXPECT_EQ(PixelsOf(row.get()), (TPixels{0xFF1E140Au, 0xFF3C3228u, 0xFF1E140Au}));
}

TEST(PngImageCopyTest, CopyStretchBltLeavesThePixelsAndTheirLabelAlike) {
    // A straight source scaled onto transparent black is premultiplied; the
    // straight destination's other pixels are premultiplied to match.
    TPngPtr src = Bgra(2, 1, {0x80FF0000u, 0xFF00FF00u});
    TPngPtr dst = Bgra(5, 1, {X, Y, Z, X, 0x80FF0000u});
    // Two source pixels stretch over four columns, each twice. 0x80FF0000 premultiplies to
    // 0x80800000, since red 0xFF at alpha 0x80 gives 0x80. Column 4 lies outside the stretch, yet
    // its straight value is premultiplied too.
    dst->CopyStretchBlt(src.get(), 0, 0, 4, 1, 0, 0, 2, 1);
    EXPECT_EQ(PixelsOf(dst.get()),
              (TPixels{0x80800000u, 0x80800000u, 0xFF00FF00u, 0xFF00FF00u, 0x80800000u}));
    EXPECT_EQ(dst->AlphaMode.load(), pamPremultiplied);

    // Equal sizes copy, taking the source's label.
    TPngPtr same = Bgra(2, 1, {X, Y}, pamPremultiplied);
    same->CopyStretchBlt(src.get(), 0, 0, 2, 1, 0, 0, 2, 1);
    EXPECT_EQ(PixelsOf(same.get()), (TPixels{0x80FF0000u, 0xFF00FF00u}));
    EXPECT_EQ(same->AlphaMode.load(), pamDefined);

    for (int size : {0, -3}) {
        TPngPtr untouched = Bgra(2, 1, {X, Y});
        // A zero or negative destination width returns without writing any pixel.
        untouched->CopyStretchBlt(src.get(), 0, 0, size, 1, 0, 0, 2, 1);
        EXPECT_EQ(PixelsOf(untouched.get()), (TPixels{X, Y})) << size;
    }
}

TEST(PngImageCopyTest, FillRectClampsAndWritesEachStorage) {
    struct TRow {
        const char* Name;
        TPngPtr Image;
        vcl::TRect Rect;
        TPixels Expected;
    };
    const std::uint32_t dat = 0x80112233u;
    TRow rows[] = {
        {"32 bits, clamped", Bgra(3, 2, TPixels(6, X)), vcl::Rect(-1, -1, 2, 5), {dat, dat, X, dat, dat, X}},
        {"alpha plane takes the top byte", Png8(2, 1, {X, Y}, 6), vcl::Rect(1, 0, 2, 1), {X, dat}},
        {"RGB takes the low three bytes", Png8(2, 1, {X, Y}, 2), vcl::Rect(0, 0, 1, 1), {0xFF112233u, Y}},
        {"empty", Bgra(2, 1, {X, Y}), vcl::Rect(1, 0, 1, 1), {X, Y}},
    };
    for (TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        row.Image->FillRect(row.Rect, dat);
        EXPECT_EQ(PixelsOf(row.Image.get()), row.Expected);
    }
    TPngPtr grey = LoadPng(Grey8Png({{1, 2, 3}}));
    // Columns 1 and 2 are filled, clamped from 9. The grey sample takes the colour's low byte,
    // 0x33.
    grey->FillRect(vcl::Rect(1, 0, 9, 9), dat);
    const auto* bytes = static_cast<const std::uint8_t*>(grey->Scanline(0));
    EXPECT_EQ(std::vector<int>(bytes, bytes + 3), (std::vector<int>{1, 0x33, 0x33}));
}

TEST(PngImageTransformTest, TurnDirectionByEveryAngle) {
    // 3 x 2:  1 2 3
    //         4 5 6
    struct TRow {
        TPngTurnAngle Angle;
        int W, H;
        TPixels Expected;
    };
    const TRow rows[] = {
        {pta90, 2, 3, {4, 1, 5, 2, 6, 3}},       {pta180, 3, 2, {6, 5, 4, 3, 2, 1}},
        {pta270, 2, 3, {3, 6, 2, 5, 1, 4}},      {ptaHorzFlip, 3, 2, {3, 2, 1, 6, 5, 4}},
        {ptaVertFlip, 3, 2, {4, 5, 6, 1, 2, 3}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Angle);
        TPngPtr image = Bgra(3, 2, {1, 2, 3, 4, 5, 6});
        image->TurnDirection(row.Angle);
        ASSERT_EQ(image->Width(), row.W);
        ASSERT_EQ(image->Height(), row.H);
        EXPECT_EQ(PixelsOf(image.get()), row.Expected);
    }
    // Other storages are turned as 32-bit images: A on top of B.
    TPngPtr pair = Png8(2, 1, {A, B}, 6);
    // A 2 x 1 image turned by 90 degrees becomes 1 x 2, and PixelsOf lists A then B, top to
    // bottom.
    pair->TurnDirection(pta90);
    EXPECT_EQ(PixelsOf(pair.get()), (TPixels{A, B}));
    EXPECT_EQ(pair->Width(), 1);
}

TEST(PngImageTransformTest, ConvertTo32BitFromEveryStorage) {
    struct TRow {
        const char* Name;
        TPngPtr Image;
        TPixels Expected;
        TPngAlphaMode Mode;
    };
    TRow rows[] = {
        {"alpha plane stays straight", Png8(2, 1, {A, B}, 6), {A, B}, pamDefined},
        {"RGB", Png8(2, 1, {A, B}, 2), {A, B | 0xFF000000u}, pamPremultiplied},
        {"key colour", Png8(2, 1, {A, B}, 2, {0, 0x40, 0, 0x50, 0, 0x60}), {A, 0}, pamPremultiplied},
        {"palette with alpha",
         PaletteRow(),
         {0x80000000u, 0xFF000064u, 0xFF0000C8u, 0xFF0000FFu},
         pamPremultiplied},
        {"grey", LoadPng(Grey8Png({{0, 128}})), {0xFF000000u, 0xFF808080u}, pamPremultiplied},
    };
    for (TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(row.Image->ConvertTo32Bit());
        EXPECT_EQ(row.Image->Header()->BitCount(), 32);
        EXPECT_EQ(row.Image->Header()->ColorType(), COLOR_RGBALPHA);
        EXPECT_EQ(PixelsOf(row.Image.get()), row.Expected);
        EXPECT_EQ(row.Image->AlphaMode.load(), row.Mode);
        // The converted image saves and loads as what it holds.
        TPngPtr again = LoadPng(SavePng(row.Image.get()));
        ASSERT_TRUE(again->ConvertTo32Bit());
        EXPECT_EQ(PixelsOf(again.get()), row.Expected);
    }
    // An image with no pixels cannot be converted, and the call returns false.
    EXPECT_FALSE(NewPng()->ConvertTo32Bit());
}

TEST(PngImageTransformTest, GrayscaleKeepsAlphaAndTransparency) {
    // The grey byte is repeated into the three colour bytes by multiplying by 0x010101, while the
    // alpha byte is kept.
    const std::uint32_t grey = pixel::GreyOfRgb(0x40, 0x50, 0x60);
    struct TRow {
        const char* Name;
        TPngPtr Image;
        TPixels Expected;
    };
    TRow rows[] = {
        {"32 bits", Bgra(2, 1, {B, 0xFFFF0000u}), {0x80000000u | grey * 0x010101u, 0xFF4C4C4Cu}},
        {"alpha plane", Png8(1, 1, {B}, 6), {0x80000000u | grey * 0x010101u}},
        {"palette with alpha", PaletteRow(), {0x80000000u, 0xFF0A0A0Au, 0xFF151515u, 0xFF1B1B1Bu}},
        {"key colour", Png8(2, 1, {0xFF0000FFu, 0xFF00FF00u}, 2, {0, 0, 0, 0, 0, 0xFF}), {0, 0xFF969696u}},
    };
    for (TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        row.Image->GrayscaleRGB();
        EXPECT_EQ(PixelsOf(row.Image.get()), row.Expected);
    }
}

TEST(PngImageTransformTest, AlphaIsAddedRemovedAndKeyed) {
    // CreateAlpha: every pixel at the new alpha, whatever the storage.
    TPngPtr rgb = Png8(2, 1, {A, B}, 2);
    // 77 is 0x4D in every pixel's top byte. The RGB storage turns into colour type 6.
    rgb->CreateAlpha(77);
    EXPECT_EQ(rgb->Header()->ColorType(), COLOR_RGBALPHA);
    // The saved and reloaded pixels must equal the in-memory ones, so the new alpha is written
    // out.
    EXPECT_EQ(PixelsOf(rgb.get()), (TPixels{0x4D102030u, 0x4D405060u}));
    EXPECT_EQ(PixelsOf(LoadPng(SavePng(rgb.get())).get()), PixelsOf(rgb.get()));

    TPngPtr rgba = Bgra(2, 1, {A, B});
    rgba->CreateAlpha(9);
    EXPECT_EQ(PixelsOf(rgba.get()), (TPixels{0x09102030u, 0x09405060u}));

    TPngPtr grey = LoadPng(Grey8Png({{7, 9}}));
    // Grey storage gains an alpha plane, with 200 in every sample.
    grey->CreateAlpha(200);
    EXPECT_EQ(grey->Header()->ColorType(), COLOR_GRAYSCALEALPHA);
    EXPECT_EQ(std::vector<int>(grey->AlphaScanline(0), grey->AlphaScanline(0) + 2),
              (std::vector<int>{200, 200}));

    TPngPtr palette = PaletteRow();
    // A palette gets a full 256-entry tRNS of 50s, which is not a single-key transparency.
    palette->CreateAlpha(50);
    const auto* trns = palette->Chunks()->Find<TChunktRNS>();
    ASSERT_NE(trns, nullptr);
    EXPECT_EQ(trns->DataSize(), 256u);
    EXPECT_EQ(trns->PaletteValues[0], 50);
    EXPECT_EQ(trns->PaletteValues[255], 50);
    EXPECT_FALSE(trns->BitTransparency());

    // RemoveTransparency: the alpha goes, colours stay as stored.
    TPngPtr opaque = Bgra(2, 1, {A, B});
    // 32-bit storage drops to 24-bit RGB. B keeps its stored colour 0x405060, not a premultiplied
    // one, and reads back opaque.
    opaque->RemoveTransparency();
    EXPECT_EQ(opaque->Header()->ColorType(), COLOR_RGB);
    EXPECT_EQ(opaque->Header()->BitCount(), 24);
    EXPECT_EQ(PixelsOf(opaque.get()), (TPixels{A, B | 0xFF000000u}));
    EXPECT_EQ(PixelsOf(LoadPng(SavePng(opaque.get())).get()), PixelsOf(opaque.get()));
    TPngPtr keyed = PaletteRow();
    keyed->RemoveTransparency();
    EXPECT_EQ(keyed->TransparencyMode(), ptmNone);

    // CreateTransparency: black becomes the key.
    TPngPtr black = Bgra(2, 1, {0x80000000u, A});
    // The first pixel's colour is black, so it becomes the key and reads as 0 after conversion. A
    // is not black and stays opaque.
    black->CreateTransparency();
    EXPECT_EQ(black->TransparencyMode(), ptmBit);
    ASSERT_TRUE(black->ConvertTo32Bit());
    EXPECT_EQ(PixelsOf(black.get()), (TPixels{0, A}));
}

// One channel's values of a row of grey pixels (all four channels alike).
TPngPtr GreyRow(const std::vector<std::uint32_t>& values) {
    // Multiplying by 0x01010101 puts v in all four bytes, alpha included, so each pixel is a grey
    // with alpha equal to its grey level.
    TPixels pixels;
    for (std::uint32_t v : values)
        pixels.push_back(v * 0x01010101u);
    return Bgra(int(values.size()), 1, pixels);
}

// Returns the low byte of each pixel. GreyRow pixels have all channels alike, so this one channel
// stands for all.
std::vector<std::uint32_t> Channel(TPngImage* image) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t p : PixelsOf(image))
        out.push_back(p & 0xFF);
    return out;
}

TEST(PngImageTransformTest, GaussBlurFiltersInPlaceOverTheArea) {
    struct TRow {
        const char* Name;
        int Radius, DstW;
        std::vector<std::uint32_t> Expected;
    };
    // In place: pixel 1 sees pixel 0 already at 20, so it gets (10 + 80 + 10
    // + 80 + 80 + 80 + 20 + 160 + 160) shr 3 = 85, not 80.
    const TRow rows[] = {
        {"one pass", 1, 0, {20, 85, 141}},
        {"area of two columns, clamped at its edge", 1, 2, {20, 65, 160}},
        {"area wider than the image", 1, 1000, {20, 85, 141}},
        {"radius 0", 0, 0, {0, 80, 160}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TPngPtr image = GreyRow({0, 80, 160});
        image->GaussBlur(row.Radius, row.DstW, 0, 0, 0);
        EXPECT_EQ(Channel(image.get()), row.Expected);
    }
    // The alpha plane of 24-bit storage is filtered with the colours.
    TPngPtr plane = Png8(3, 1, {0x00000000u, 0x50505050u, 0xA0A0A0A0u}, 6);
    plane->GaussBlur(1, 0, 0, 0, 0);
    EXPECT_EQ(PixelsOf(plane.get()), (TPixels{0x14141414u, 0x55555555u, 0x8D8D8D8Du}));
}

TEST(PngImageTransformTest, GaussBlurWorkIsBoundedForAnyRadius) {
    TPixels pixels(64 * 64);
    // Multiplying the index by a large odd constant gives each pixel a different value.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint32_t(i * 2654435761u);
    TPngPtr capped = Bgra(64, 64, pixels);
    capped->GaussBlur(TPngImage::MaxBlurRadius, 0, 0, 0, 0);
    TPngPtr huge = Bgra(64, 64, pixels);
    // The radius, and an area both far too wide and of negative height, must give the same pixels
    // as MaxBlurRadius over the whole image. The oversized arguments are therefore clamped before
    // any work is done.
    huge->GaussBlur(1 << 30, 1 << 30, -5, 0, 0);
    EXPECT_EQ(PixelsOf(huge.get()), PixelsOf(capped.get()));
    // Checks that the capped blur changed the pixels, so the equality above does not come from two
    // passes that did nothing.
    EXPECT_NE(PixelsOf(huge.get()), pixels);
}

TEST(PngImageTransformTest, GaussBlurGivesTheSameOnEveryStorageAndArea) {
    // The 32-bit store is filtered four channels at a time, the 24-bit one
    // and its alpha plane channel by channel: both walk the same order.
    // Banded: transparent black in three rows of four; sparse: two specks
    // (one bright, near the right edge) in transparent black. The 32-bit
    // pass walks only what the non-zero pixels can reach.
    enum TPattern { Full, Banded, Sparse };
    struct TRow {
        int W, H, AreaW, AreaH;
        TPattern Pattern;
        // Radius 3 unless a row sets 1 or 2.
        int Radius = 3;
    };
    // One pass for the specks: a later pass can round a small error away.
    const TRow rows[] = {{9, 7, 0, 0, Full},        {1, 5, 0, 0, Full},         {6, 1, 0, 0, Full},
                         {9, 7, 4, 3, Full},        {2, 2, 0, 0, Full},         {5, 16, 0, 0, Banded},
                         {40, 12, 0, 0, Sparse, 1}, {40, 12, 37, 9, Sparse, 1}, {40, 12, 0, 0, Sparse, 2}};
    const auto pixelAt = [](const TRow& row, std::size_t i) -> std::uint32_t {
        const std::size_t x = i % row.W, y = i / row.W;
        // The index times an odd constant gives a varied value in every channel, alpha included.
        const std::uint32_t noise = std::uint32_t(i + 1) * 2654435761u;
        switch (row.Pattern) {
        case Banded:
            return y % 4 != 3 ? 0 : noise;
        case Sparse:
            // The bright speck sits five columns from the right edge of a 40-wide image. The 37 x
            // 9 area still contains it.
            if (x == 35 && y == 4)
                return 0xFFFFFFFFu;
            // A small block of noise covers columns 12 to 16 of rows 5 and 6. Everything else is
            // transparent black.
            return x >= 12 && x < 17 && y >= 5 && y < 7 ? noise : 0;
        case Full:
            break;
        }
        return noise;
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.W) + "x" + std::to_string(row.H));
        TPixels pixels(std::size_t(row.W) * row.H);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = pixelAt(row, i);
        TPngPtr wide = Bgra(row.W, row.H, pixels);
        TPngPtr planar = Png8(row.W, row.H, pixels, 6);
        wide->GaussBlur(row.Radius, row.AreaW, row.AreaH, 0, 0);
        planar->GaussBlur(row.Radius, row.AreaW, row.AreaH, 0, 0);
        // The 32-bit storage and the 24-bit storage with its alpha plane must blur to identical
        // pixels.
        EXPECT_EQ(PixelsOf(wide.get()), PixelsOf(planar.get()));
        EXPECT_NE(PixelsOf(wide.get()), pixels);
    }
}

// An icon of 2 x 2: a 32-bit colour bitmap (alpha as given) and a mask
// whose set bits mark the transparent pixels.
win::HICON MakeIcon(const TPixels& colour, std::uint8_t maskRow0, std::uint8_t maskRow1) {
    // The colour bitmap is 32 bits per pixel, with the alpha taken from the given values.
    win::HBITMAP bits = win::CreateBitmap(2, 2, 1, 32, colour.data());
    // A 1-bit row is padded to a 16-bit word, so each row is one byte of bits and a zero byte. The
    // most significant bit is the left pixel: 0x40 marks the right pixel, 0x80 the left.
    const std::uint8_t maskBits[] = {maskRow0, 0, maskRow1, 0};
    win::HBITMAP mask = win::CreateBitmap(2, 2, 1, 1, maskBits);
    // The first field is true, so this is an icon and not a cursor. The hotspot is 0, 0, followed
    // by the mask and the colour bitmap.
    win::ICONINFO info{true, 0, 0, mask, bits};
    win::HICON icon = win::CreateIconIndirect(&info);
    // CreateIconIndirect keeps its own copies, so both bitmaps are deleted here.
    win::DeleteObject(bits);
    win::DeleteObject(mask);
    return icon;
}

TEST(PngImageTransformTest, AssignIconKeepsAlphaOrTakesTheMask) {
    // With alpha: opaque and clear pixels as drawn.
    win::HICON withAlpha = MakeIcon({0xFFFF0000u, 0, 0, 0xFF00FF00u}, 0x40, 0x80);
    TPngPtr image = NewPng();
    vcl::TPoint size{7, 7};
    // The size starts at 7, 7 so the test can see the call overwrite it with the icon's 2 x 2.
    ASSERT_TRUE(image->AssignIcon(withAlpha, true, &size));
    EXPECT_EQ(size.x, 2);
    EXPECT_EQ(size.y, 2);
    EXPECT_EQ(PixelsOf(image.get()), (TPixels{0xFFFF0000u, 0, 0, 0xFF00FF00u}));
    EXPECT_EQ(image->AlphaMode.load(), pamPremultiplied);

    // Without alpha: the mask's set bits (top-right, bottom-left) are clear.
    win::HICON noAlpha = MakeIcon({0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu}, 0x40, 0x80);
    vcl::TIcon icon;
    icon.SetHandle(noAlpha);
    TPngPtr masked = NewPng();
    masked->Assign(&icon);
    EXPECT_EQ(PixelsOf(masked.get()), (TPixels{0xFFFF0000u, 0, 0, 0xFFFFFFFFu}));

    // Into an existing larger image: only the icon's area changes.
    TPngPtr larger = Bgra(3, 1, {X, Y, Z});
    // With false, the existing 3 x 1 image is kept. Only the icon's top row fits into it, and Z is
    // untouched.
    ASSERT_TRUE(larger->AssignIcon(withAlpha, false, nullptr));
    EXPECT_EQ(PixelsOf(larger.get()), (TPixels{0xFFFF0000u, 0, Z}));

    // A null icon fails and sets the reported width to 0.
    EXPECT_FALSE(image->AssignIcon(nullptr, true, &size));
    EXPECT_EQ(size.x, 0);
    win::DestroyIcon(withAlpha);
}

} // namespace

} // namespace skin::pngtest
