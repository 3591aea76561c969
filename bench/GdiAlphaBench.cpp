// The GDI alpha hooks against the drawing they stand in for, measured in
// the same run (the ratio of each pair is what counts):
//   opaque FillRect 1440 x 960 on a draw buffer      - the export's FillRect
//   translucent FillRect 1440 x 960 on a draw buffer - pixman OVER of a solid
//   FillRect 100 x 100 on a plain DC, hooks in place - the export's FillRect
//   a 300 x 40 caption by TextOutW on a draw buffer  - the export's TextOutW
//   the same caption with the glow (DrawTextW)       - the export's DrawTextW

#include "skin/imaging/AlphaTextOut.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

#include <cstdint>
#include <pixman.h>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using namespace skin;

constexpr int W = 1440;
constexpr int H = 960;

// A premultiplied draw buffer (alpha-managed) with a pixman image over its pixels.
struct TBuffer {
    TPngImage* png;
    pixman_image_t* image;
    win::HDC dc;

    TBuffer(int w, int h) {
        png = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, w, h, true, false, true);
        png->AlphaMode = pamPremultiplied;
        auto* bits = static_cast<std::uint32_t*>(png->Scanline(0));
        for (int i = 0; i < w * h; ++i)
            bits[i] = i % 3 == 0 ? 0xFF406080u : 0x80203040u;
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits, png->BytesPerRow());
        dc = png->Header()->ImageDC;
    }
    ~TBuffer() {
        pixman_image_unref(image);
        png->Free();
    }
};

// A plain 32-bit DIB in a memory DC.
struct TPlain {
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HBITMAP bitmap;
    TPlain(int w, int h) {
        win::BITMAPINFO info{};
        info.bmiHeader = {sizeof(win::BITMAPINFOHEADER), w, -h, 1, 32, 0, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = win::CreateDIBSection(dc, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        win::SelectObject(dc, bitmap);
    }
};

TBuffer& Big() {
    static auto* buffer = new TBuffer(W, H);
    return *buffer;
}

void Started() {
    static const bool started = [] {
        InitializeImagingUnit();
        return true;
    }();
    (void)started;
}

// Fills rect of dc with a solid brush of colour through fill, as often as
// the state asks.
template <typename Fill>
void FillLoop(benchmark::State& state, win::HDC dc, const win::RECT& rect, win::COLORREF colour, Fill fill) {
    Started();
    win::HBRUSH brush = win::CreateSolidBrush(colour);
    for (auto _ : state)
        benchmark::DoNotOptimize(fill(dc, &rect, brush));
    win::DeleteObject(brush);
    state.SetItemsProcessed(state.iterations() * (rect.right - rect.left) * (rect.bottom - rect.top));
}

constexpr win::RECT Whole{0, 0, W, H};
constexpr win::RECT Small{0, 0, 100, 100};
constexpr win::COLORREF Opaque = 0x00336699;
constexpr win::COLORREF HalfBlue = 0x80FF0000;

win::HDC PlainDC() {
    static TPlain plain(100, 100);
    return plain.dc;
}

void FillRect_Opaque_AlphaDC(benchmark::State& state) {
    FillLoop(state, Big().dc, Whole, Opaque, win::FillRect.Typed());
}
BENCHMARK(FillRect_Opaque_AlphaDC)->Unit(benchmark::kMicrosecond);

void FillRect_Opaque_Export(benchmark::State& state) {
    FillLoop(state, Big().dc, Whole, Opaque, &win::direct::FillRect);
}
BENCHMARK(FillRect_Opaque_Export)->Unit(benchmark::kMicrosecond);

void FillRect_Translucent_AlphaDC(benchmark::State& state) {
    FillLoop(state, Big().dc, Whole, HalfBlue, win::FillRect.Typed());
}
BENCHMARK(FillRect_Translucent_AlphaDC)->Unit(benchmark::kMicrosecond);

void FillRect_Translucent_PixmanOver(benchmark::State& state) {
    TBuffer& b = Big();
    const pixman_color_t blue{0, 0, 0x8080, 0x8080};
    pixman_image_t* solid = pixman_image_create_solid_fill(&blue);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, b.image, 0, 0, 0, 0, 0, 0, W, H);
    pixman_image_unref(solid);
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(FillRect_Translucent_PixmanOver)->Unit(benchmark::kMicrosecond);

void FillRect_Small_PlainDC_Hooked(benchmark::State& state) {
    FillLoop(state, PlainDC(), Small, Opaque, win::FillRect.Typed());
}
BENCHMARK(FillRect_Small_PlainDC_Hooked);

void FillRect_Small_PlainDC_Export(benchmark::State& state) {
    FillLoop(state, PlainDC(), Small, Opaque, &win::direct::FillRect);
}
BENCHMARK(FillRect_Small_PlainDC_Export);

// A 300 x 40 caption, as a button draws it: translucent backdrop, so the
// general case (coverage read back and composed) runs.
struct TCaption {
    TBuffer buffer{300, 40};
    win::HFONT font = win::CreateFontW(-16, 0, 0, 0, win::FW_NORMAL, 0, 0, 0, win::DEFAULT_CHARSET, 0, 0,
                                       win::ANTIALIASED_QUALITY, 0, u"Segoe UI");
    std::u16string text = u"Generate a video from this prompt";
    TCaption() {
        win::SelectObject(buffer.dc, font);
        win::SetBkMode(buffer.dc, win::TRANSPARENT);
        win::SetTextColor(buffer.dc, 0x00FFFFFF);
    }
};

TCaption& Caption() {
    static auto* caption = new TCaption();
    return *caption;
}

void Caption_TextOut_AlphaDC(benchmark::State& state) {
    Started();
    TCaption& c = Caption();
    for (auto _ : state)
        benchmark::DoNotOptimize(win::TextOutW(c.buffer.dc, 8, 10, c.text.c_str(), int(c.text.size())));
}
BENCHMARK(Caption_TextOut_AlphaDC)->Unit(benchmark::kMicrosecond);

void Caption_TextOut_Export(benchmark::State& state) {
    Started();
    TCaption& c = Caption();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            win::direct::TextOutW(c.buffer.dc, 8, 10, c.text.c_str(), int(c.text.size())));
}
BENCHMARK(Caption_TextOut_Export)->Unit(benchmark::kMicrosecond);

void Caption_Glow_AlphaDC(benchmark::State& state) {
    Started();
    TCaption& c = Caption();
    for (auto _ : state) {
        win::RECT r{0, 0, 300, 40};
        benchmark::DoNotOptimize(
            win::DrawTextW(c.buffer.dc, c.text.c_str(), int(c.text.size()), &r,
                           win::DT_SINGLELINE | win::DT_CENTER | win::DT_VCENTER | DT_ALPHAGLOW));
    }
}
BENCHMARK(Caption_Glow_AlphaDC)->Unit(benchmark::kMicrosecond);

void Caption_DrawText_Export(benchmark::State& state) {
    Started();
    TCaption& c = Caption();
    for (auto _ : state) {
        win::RECT r{0, 0, 300, 40};
        benchmark::DoNotOptimize(
            win::direct::DrawTextW(c.buffer.dc, c.text.c_str(), int(c.text.size()), &r,
                                   win::DT_SINGLELINE | win::DT_CENTER | win::DT_VCENTER));
    }
}
BENCHMARK(Caption_DrawText_Export)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
