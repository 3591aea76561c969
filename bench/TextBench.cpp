// Measuring and drawing a 40-character caption, 10,000 times, through the
// GDI text functions (shaping, glyph cache, blending into a 32-bit DIB),
// against FreeType's own rendering of the same string in the same run: each
// glyph loaded, rendered and blended, as a program without a glyph cache
// would do it. Both use the same font file and pixel size.

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/text/FontLibrary.h"

#include <cstring>
#include <ft2build.h>
#include <vector>

#include <benchmark/benchmark.h>
#include FT_FREETYPE_H

namespace {

// Both cases use this file; BM_FreeTypeRender skips when it cannot open it.
constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";
constexpr char16_t CAPTION[] = u"Cannot connect to server. Please retry.."; // 40 units
constexpr int CAPTION_LENGTH = 40;
constexpr int WIDTH = 400;
constexpr int HEIGHT = 32;
constexpr int ITERATIONS = 10000;

// The array holds the 40 code units plus the terminator; the assert keeps CAPTION_LENGTH in step
// with the literal.
static_assert(sizeof(CAPTION) / sizeof(CAPTION[0]) == CAPTION_LENGTH + 1);

void BM_GdiMeasureAndDraw(benchmark::State& state) {
    using namespace win;
    // Pins the font file before the font is created; the empty pin at the end of the case is
    // paired with it.
    text::TFontLibrary::Instance().Pin({FONT_FILE, ""});
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = WIDTH;
    // A negative height gives a top-down DIB, so row 0 is the top row.
    info.bmiHeader.biHeight = -HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    LOGFONTW lf{};
    // A negative lfHeight asks for a 16-pixel character height, the size FT_Set_Pixel_Sizes gives
    // FreeType.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = ANTIALIASED_QUALITY;
    // sizeof includes the terminator, so the face name is copied with it.
    std::memcpy(lf.lfFaceName, u"Segoe UI", sizeof(u"Segoe UI"));
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // Filled white once, outside the loop; glyphs land on what earlier iterations drew, as in the
    // FreeType case.
    std::memset(bits, 0xFF, static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (auto _ : state) {
        SIZE size{};
        GetTextExtentPoint32W(dc, CAPTION, CAPTION_LENGTH, &size);
        // Centres the caption on the measured width; y 4 keeps it inside the 32-pixel height.
        TextOutW(dc, (WIDTH - size.cx) / 2, 4, CAPTION, CAPTION_LENGTH);
        benchmark::DoNotOptimize(bits);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteDC(dc);
    DeleteObject(bitmap);
    text::TFontLibrary::Instance().Pin({});
}
// A fixed 10,000 iterations, so both cases run the same count.
BENCHMARK(BM_GdiMeasureAndDraw)->Iterations(ITERATIONS)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeRender(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, FONT_FILE, 0, &face) != 0) {
        state.SkipWithError("cannot open the font");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 16);
    std::vector<std::uint32_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT, 0xFFFFFFFFu);
    for (auto _ : state) {
        // Measure, then render and blend each glyph.
        long width = 0;
        for (int i = 0; i < CAPTION_LENGTH; ++i) {
            // Measuring pass: glyphs are loaded without rendering, only to sum their advances.
            FT_Load_Char(face, CAPTION[i], FT_LOAD_TARGET_LIGHT);
            width += face->glyph->advance.x;
        }
        // Advances are 26.6 fixed point, so WIDTH is shifted by 6 to match; a 300-pixel caption
        // gives (25600 - 19200) / 2 = 3200, a pen at pixel 50.
        long pen = ((WIDTH << 6) - width) / 2;
        const int baseline = 20;
        for (int i = 0; i < CAPTION_LENGTH; ++i) {
            FT_Load_Char(face, CAPTION[i], FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            const int left = static_cast<int>(pen >> 6) + slot->bitmap_left;
            // bitmap_top is the glyph's height above the baseline, so the bitmap's first row
            // starts that far above y 20.
            const int top = baseline - slot->bitmap_top;
            for (unsigned int y = 0; y < b.rows; ++y) {
                const int py = top + static_cast<int>(y);
                // Rows and columns outside the 400 x 32 buffer are skipped.
                if (py < 0 || py >= HEIGHT)
                    continue;
                for (unsigned int x = 0; x < b.width; ++x) {
                    const int px = left + static_cast<int>(x);
                    const unsigned c = b.buffer[y * b.pitch + x];
                    if (c != 0 && px >= 0 && px < WIDTH) {
                        std::uint32_t& d = pixels[static_cast<size_t>(py) * WIDTH + px];
                        // Darkens the destination's low byte by coverage c with rounding: at c 128
                        // over 255, g is (255 * 127 + 127) / 255 = 127; at c 255 it is 0.
                        const std::uint32_t g = ((d & 0xFF) * (255 - c) + 127) / 255;
                        d = (g << 16) | (g << 8) | g;
                    }
                }
            }
            // Moves the pen by the glyph's advance, still in 26.6 units.
            pen += slot->advance.x;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRender)->Iterations(ITERATIONS)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
