// DrawRect and its relatives: the compositing rule on every destination
// kind, the three resamplers on tiny rows, and the faults of the first
// sketch that stay mended.

#include "platform/pixel/PixelMath.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngChunkpHYs.h"
#include "skin/imaging/PngImageCanvas.h"
#include "support/png/PngImageTestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace skin::pngtest {

namespace {

// Four pixels of varied alpha; the last has colour above alpha, as GDI
// leaves in draw buffers.
const TPixels SourcePixels = {0xFF204060u, 0x80402010u, 0x00FFFFFFu, 0x10F0F0F0u};
const TPixels DestPixels = {0xFFFFFFFFu, 0x80808080u, 0x40102030u, 0xFFFFFFFFu};

TEST(PngImageDrawTest, CompositesByTheRuleInBothAlphaModesAndGrey) {
    struct TRow {
        const char* Name;
        TPngAlphaMode Mode;
        bool Gray;
        std::uint8_t Opacity;
    };
    const TRow rows[] = {{"straight", pamDefined, false, 255},
                         {"straight half", pamDefined, false, 128},
                         {"premultiplied", pamPremultiplied, false, 255},
                         {"premultiplied half", pamPremultiplied, false, 128},
                         {"grey straight", pamDefined, true, 200},
                         {"grey premultiplied", pamPremultiplied, true, 77}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TPngPtr src = Bgra(4, 1, SourcePixels, row.Mode);
        TPngPtr dst = Bgra(4, 1, DestPixels, pamPremultiplied);
        src->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, 4, 1, 0, 0, 4, 1, row.Opacity, row.Gray,
                      psfDefault, dst.get());
        const auto mode = row.Mode == pamPremultiplied ? pixel::TSourceAlpha::saPremultiplied
                                                       : pixel::TSourceAlpha::saStraight;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t s = row.Gray ? pixel::GreyArgb32(SourcePixels[i]) : SourcePixels[i];
            EXPECT_EQ(PixelsOf(dst.get())[i], pixel::DrawPixelBgra32(DestPixels[i], s, row.Opacity, mode))
                << "pixel " << i;
        }
    }
}

TEST(PngImageDrawTest, WorkedExamplesOfTheRule) {
    // Premultiplied colour 64 at alpha 128 onto black at full opacity: 64.
    TPngPtr src = Bgra(1, 1, {0x80404040u}, pamPremultiplied);
    TPngPtr dst = Bgra(1, 1, {0xFF000000u}, pamPremultiplied);
    src->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, 1, 1, 0, 0, 1, 1, 255, false, psfDefault, dst.get());
    EXPECT_EQ(PixelsOf(dst.get())[0], 0xFF404040u);
    // Opaque red at opacity 128 onto white: M[128][255] + M[127][255] = 255,
    // M[128][0] + M[127][255] = 127; alpha S[255][128] = 255.
    TPngPtr red = Bgra(1, 1, {0xFFFF0000u});
    TPngPtr white = Bgra(1, 1, {0xFFFFFFFFu}, pamPremultiplied);
    red->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, 1, 1, 0, 0, 1, 1, 128, false, psfDefault,
                  white.get());
    EXPECT_EQ(PixelsOf(white.get())[0], 0xFFFF7F7Fu);
    // Colour above alpha saturates instead of wrapping to dark.
    TPngPtr bright = Bgra(1, 1, {0x40FFFFFFu}, pamPremultiplied);
    TPngPtr grey = Bgra(1, 1, {0xFFC0C0C0u}, pamPremultiplied);
    bright->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, 1, 1, 0, 0, 1, 1, 255, false, psfDefault,
                     grey.get());
    EXPECT_EQ(PixelsOf(grey.get())[0], 0xFFFFFFFFu);
}

// Blue values 0, 100, 200, 255 in two equal rows; opaque, so each drawn
// pixel is the sample itself.
TPngPtr Ramp() {
    const TPixels row = {0xFF000000u, 0xFF000064u, 0xFF0000C8u, 0xFF0000FFu};
    TPixels pixels = row;
    pixels.insert(pixels.end(), row.begin(), row.end());
    return Bgra(4, 2, pixels);
}

std::vector<int> BlueRow(TPngImage* image) {
    std::vector<int> out;
    for (int x = 0; x < image->Width(); ++x)
        out.push_back(static_cast<int>(static_cast<const std::uint32_t*>(image->Scanline(0))[x] & 0xFF));
    return out;
}

TEST(PngImageDrawTest, ResamplersOnTinyRows) {
    struct TRow {
        const char* Name;
        TPngSmoothFilter Filter;
        int SrcW, DstW, DstH;
        std::vector<int> Expected;
    };
    const TRow rows[] = {
        {"nearest shrinks", psfDefault, 4, 2, 2, {0, 200}},
        {"nearest enlarges", psfDefault, 4, 8, 2, {0, 0, 100, 100, 200, 200, 255, 255}},
        // step (1 shl 15) div 4: weights 0, 32, 64, 96 of 128 between 0 and 100;
        // column 2 (200) is outside the source rectangle and never read.
        {"bilinear enlarges within the source rectangle", psfFastSmooth, 2, 4, 2, {0, 25, 50, 75}},
        {"bilinear shrinks", psfFastSmooth, 4, 2, 2, {0, 200}},
        // Both sides smaller: blocks of 2 x 2, (0 + 100 + 0 + 100) / 4 rounded.
        {"area average", psfSmooth, 4, 2, 1, {50, 228}},
        {"area average needs both sides smaller", psfSmooth, 4, 2, 2, {0, 200}},
        {"area average enlarging is bilinear", psfSmooth, 2, 4, 2, {0, 25, 50, 75}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TPngPtr src = Ramp();
        TPngPtr dst = Bgra(row.DstW, row.DstH, TPixels(std::size_t(row.DstW) * row.DstH, 0));
        src->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, row.DstW, row.DstH, 0, 0, row.SrcW, 2, 255, false,
                      row.Filter, dst.get());
        EXPECT_EQ(BlueRow(dst.get()), row.Expected);
    }
}

TEST(PngImageDrawTest, DefaultFilterIsTheImages) {
    TPngPtr src = Ramp();
    src->SetSmoothFilter(psfFastSmooth);
    TPngPtr dst = Bgra(4, 2, TPixels(8, 0));
    src->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, 4, 2, 0, 0, 2, 2, 255, false, psfDefault, dst.get());
    EXPECT_EQ(BlueRow(dst.get()), (std::vector<int>{0, 25, 50, 75}));
}

TEST(PngImageDrawTest, PaletteImagesSampleNearestWithTheRoundedMapWhenSmoothing) {
    // Four columns onto three: column x takes 4 x x div 3 (0, 1, 2), or with
    // psfSmooth, which has no smoothing below 24 bits, MulDiv(4, x, 3) (0, 1, 3).
    for (const auto& [filter, expected] : {std::pair{psfDefault, std::vector<int>{100, 200}},
                                           std::pair{psfSmooth, std::vector<int>{100, 255}}}) {
        TPngPtr src = PaletteRow();
        TPngPtr dst = Bgra(3, 1, TPixels(3, 0xFF000000u), pamPremultiplied);
        src->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, 3, 1, 0, 0, 4, 1, 255, false, filter, dst.get());
        const std::vector<int> blue = BlueRow(dst.get());
        EXPECT_EQ(std::vector<int>(blue.begin() + 1, blue.end()), expected) << "filter " << filter;
    }
}

TEST(PngImageDrawTest, PartlyTransparentPaletteEntriesBlendAtFullOpacity) {
    // Entry 0 (black, alpha 128) onto white: half grey at 255 as at 254, not
    // black copied by an opaque fast path.
    for (std::uint8_t opacity : {std::uint8_t{255}, std::uint8_t{254}}) {
        TPngPtr src = PaletteRow();
        TPngPtr dst = Bgra(1, 1, {0xFFFFFFFFu}, pamPremultiplied);
        src->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, 1, 1, 0, 0, 1, 1, opacity, false, psfDefault,
                      dst.get());
        const std::uint32_t blue = PixelsOf(dst.get())[0] & 0xFF;
        EXPECT_GT(blue, 120u) << int(opacity);
        EXPECT_LT(blue, 130u) << int(opacity);
    }
}

TEST(PngImageDrawTest, OnlyThePartOfTheSourceInsideTheImageIsDrawn) {
    struct TRow {
        const char* Name;
        int SrcX, SrcW, DstW;
        TPixels Expected; // blue, or 7 where nothing was drawn
    };
    const TRow rows[] = {
        {"left of the image", -2, 4, 4, {7, 7, 0, 100}},
        {"right of the image", 2, 4, 4, {200, 255, 7, 7}},
        // Bilinear positions 1.5, 1.875, 2.25, 2.625 of the rectangle: image
        // columns -0.5 (clamped to 0), -0.125, 0.25, 0.625.
        {"scaled, left of the image", -2, 4, 8, {7, 7, 7, 7, 0, 0, 25, 63}},
        {"wholly outside", 5, 2, 4, {7, 7, 7, 7}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TPngPtr src = Ramp();
        TPngPtr dst = Bgra(row.DstW, 1, TPixels(std::size_t(row.DstW), 0xFF000007u));
        src->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, row.DstW, 1, row.SrcX, 0, row.SrcW, 1, 255, false,
                      psfFastSmooth, dst.get());
        std::vector<int> expected(row.Expected.begin(), row.Expected.end());
        EXPECT_EQ(BlueRow(dst.get()), expected);
    }
}

TEST(PngImageDrawTest, BilinearEdgesStayInsideTheImage) {
    // The last source row and column have no neighbour below or right; read
    // past them, ASan reports it and the values leave the source's range.
    TPixels pixels(9);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | (100 + std::uint32_t(i));
    TPngPtr src = Bgra(3, 3, pixels);
    TPngPtr dst = Bgra(11, 13, TPixels(11 * 13, 0));
    src->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, 11, 13, 0, 0, 3, 3, 255, false, psfFastSmooth,
                  dst.get());
    for (std::uint32_t p : PixelsOf(dst.get())) {
        EXPECT_GE(p & 0xFF, 100u);
        EXPECT_LE(p & 0xFF, 108u);
        EXPECT_EQ(p >> 24, 255u);
    }
}

// A premultiplied source drawn scaled and translucent, the same way onto
// every kind of destination.
void DrawSample(win::HDC dc, TPngImage* dstPng, int dx = 0, int dy = 0) {
    TPixels pixels;
    for (std::uint32_t i = 0; i < 16; ++i)
        pixels.push_back(pixel::ConvertPrgb32FromArgb32(((i * 16) << 24) | (i * 0x0F0A05u)));
    TPngPtr src = Bgra(4, 4, pixels, pamPremultiplied);
    src->DrawRect(dc, 1 + dx, 2 + dy, 7, 5, 0, 0, 4, 4, 200, false, psfFastSmooth, dstPng);
}

TPixels Backdrop() {
    TPixels pixels(100);
    for (std::uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | (i * 0x020305u);
    return pixels;
}

TEST(PngImageDrawTest, EveryDestinationKindGetsTheSamePixels) {
    TPngPtr expected = Bgra(10, 10, Backdrop(), pamPremultiplied);
    DrawSample(nullptr, expected.get());
    ASSERT_NE(PixelsOf(expected.get()), Backdrop());

    // A PNG draw buffer's DC: composited straight into its bits.
    TPngPtr buffer = Bgra(10, 10, Backdrop(), pamPremultiplied, true);
    DrawSample(buffer->HeaderOrNull()->ImageDC, nullptr);
    EXPECT_EQ(PixelsOf(buffer.get()), PixelsOf(expected.get())) << "draw buffer";

    // The same DC with its origin moved: the pixels land where the mapping says.
    TPngPtr moved = Bgra(10, 10, Backdrop(), pamPremultiplied, true);
    win::HDC dc = moved->HeaderOrNull()->ImageDC;
    win::SetViewportOrgEx(dc, 2, 1, nullptr);
    DrawSample(dc, nullptr);
    win::SetViewportOrgEx(dc, 0, 0, nullptr);
    TPngPtr movedExpected = Bgra(10, 10, Backdrop(), pamPremultiplied);
    DrawSample(nullptr, movedExpected.get(), 2, 1);
    EXPECT_EQ(PixelsOf(moved.get()), PixelsOf(movedExpected.get())) << "moved origin";

    // A plain 32-bit DIB section: through a scratch copy.
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 10;
    info.bmiHeader.biHeight = -10;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win::HBITMAP dib = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    win::HDC plain = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(plain, dib);
    std::copy_n(Backdrop().begin(), 100, static_cast<std::uint32_t*>(bits));
    DrawSample(plain, nullptr);
    EXPECT_EQ(TPixels(static_cast<std::uint32_t*>(bits), static_cast<std::uint32_t*>(bits) + 100),
              PixelsOf(expected.get()))
        << "DIB section";
    win::SelectObject(plain, old);
    win::DeleteDC(plain);
    win::DeleteObject(dib);
}

TEST(PngImageDrawTest, AComplexClipIsHonoured) {
    TPngPtr expected = Bgra(10, 10, Backdrop(), pamPremultiplied);
    DrawSample(nullptr, expected.get());
    TPngPtr buffer = Bgra(10, 10, Backdrop(), pamPremultiplied, true);
    win::HDC dc = buffer->HeaderOrNull()->ImageDC;
    // Two separate bands: only their pixels change.
    win::HRGN clip = win::CreateRectRgn(0, 0, 10, 4);
    win::HRGN band = win::CreateRectRgn(0, 6, 10, 10);
    win::CombineRgn(clip, clip, band, win::RGN_OR);
    win::SelectClipRgn(dc, clip);
    DrawSample(dc, nullptr);
    win::SelectClipRgn(dc, nullptr);
    win::DeleteObject(clip);
    win::DeleteObject(band);
    const TPixels got = PixelsOf(buffer.get());
    const TPixels want = PixelsOf(expected.get());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const std::size_t i = std::size_t(y) * 10 + x;
            EXPECT_EQ(got[i], (y < 4 || y >= 6) ? want[i] : Backdrop()[i]) << x << "," << y;
        }
}

TEST(PngImageDrawTest, NothingChangesAtOpacityZeroOrFullyClipped) {
    TPngPtr buffer = Bgra(10, 10, Backdrop(), pamPremultiplied, true);
    win::HDC dc = buffer->HeaderOrNull()->ImageDC;
    TPngPtr src = Bgra(2, 2, TPixels(4, 0xFFFFFFFFu));
    src->DrawRect(dc, 0, 0, 10, 10, 0, 0, 2, 2, 0, false, psfDefault, nullptr);
    win::HRGN clip = win::CreateRectRgn(20, 20, 30, 30);
    win::SelectClipRgn(dc, clip);
    src->DrawRect(dc, 0, 0, 10, 10, 0, 0, 2, 2, 255, false, psfDefault, nullptr);
    win::SelectClipRgn(dc, nullptr);
    win::DeleteObject(clip);
    EXPECT_EQ(PixelsOf(buffer.get()), Backdrop());
}

TEST(PngImageDrawTest, PixelInformationScalesOnlyWithAUsableResolution) {
    struct TRow {
        const char* Name;
        std::uint32_t PerUnit;
        TUnitType Unit;
        int Width; // drawn columns of the 4 x 2 ramp
    };
    // 96 pixels per inch is 3,779.5 per metre: twice that halves the image.
    const TRow rows[] = {{"none", 0, utMeter, 4},
                         {"unknown unit", 7559, utUnknown, 4},
                         {"twice the screen", 7559, utMeter, 2}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TPngPtr src = Ramp();
        src->PixelInformation()->SetPPUnitX(row.PerUnit);
        src->PixelInformation()->SetPPUnitY(row.PerUnit);
        src->PixelInformation()->SetUnit(row.Unit);
        TPngPtr dst = Bgra(6, 2, TPixels(12, 0), pamPremultiplied, true);
        src->DrawUsingPixelInformation(dst->Canvas(), vcl::Point(0, 0));
        int drawn = 0;
        for (int x = 0; x < 6; ++x)
            drawn += PixelsOf(dst.get())[x] != 0;
        EXPECT_EQ(drawn, row.Width);
    }
}

} // namespace

} // namespace skin::pngtest
