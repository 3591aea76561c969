// TPngImage::DrawRect against pixman doing the same work on the same
// pixels, measured in the same run (the ratio of each pair is what counts):
//   unscaled premultiplied 1440 x 960 into a 32-bit image - pixman OVER
//   the same at opacity 128                               - OVER with a solid mask
//   unscaled onto a memory DC holding a draw buffer        - pixman OVER
//   psfFastSmooth 720 x 480 -> 1440 x 960                  - OVER, BILINEAR filter
//   psfSmooth 1440 x 960 -> 360 x 240                      - OVER, box convolution
//   nine-slice fill of 1440 x 960 from a 16 x 16 picture   - one unscaled DrawRect of
//                                                            the same area onto the same DC
//   one GaussBlur pass over 1920 x 1080                    - OpenCV's 3 x 3 Gaussian with
//                                                            replicated borders (when the
//                                                            build found OpenCV; else the
//                                                            benchmark says it is absent)

#include "BenchSurface.h"
#include "skin/imaging/DesignGraphic.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

#include <cstdint>
#include <pixman.h>

#include <benchmark/benchmark.h>

#if defined(LUMORA_HAVE_OPENCV)
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace skin;

// The full frame size: unscaled draws cover W * H pixels, and the scaled benchmarks take their
// sizes from it.
constexpr int W = 1440;
constexpr int H = 960;

using benchsupport::TSurface;

// Surfaces shared by every benchmark: half (720 x 480) is the enlarge source, small (360 x 240)
// the shrink target, tile the nine-slice picture, and buffer the one whose DC is drawn on.
struct TFixture {
    TSurface src{W, H, 1};
    TSurface half{W / 2, H / 2, 3};
    TSurface dst{W, H, 2};
    TSurface buffer{W, H, 4, true};
    TSurface small{W / 4, H / 4, 5};
    TSurface tile{16, 16, 6};
};

TFixture& Shared() {
    // Built once, on the first call before any timed loop, and never freed, so the surfaces live
    // for the whole run.
    static auto* fixture = new TFixture();
    return *fixture;
}

void SetPixels(benchmark::State& state, int pixels) {
    // Items are pixels, so the rate reads as pixels per second; the shrinks count their W * H
    // source pixels, not the 360 x 240 they write.
    state.SetItemsProcessed(state.iterations() * pixels);
}

void Draw_Unscaled(benchmark::State& state) {
    TFixture& f = Shared();
    for (auto _ : state) {
        // A null DC with dst.png as the last argument: the two rectangles are destination then
        // source, both W x H, at opacity 255.
        f.src.png->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, W, H, 0, 0, W, H, 255, false, psfDefault,
                            f.dst.png);
        benchmark::ClobberMemory();
    }
    SetPixels(state, W * H);
}

void Pixman_Over(benchmark::State& state) {
    TFixture& f = Shared();
    for (auto _ : state) {
        // All origins are 0 and no mask is given: a plain W x H OVER.
        pixman_image_composite32(PIXMAN_OP_OVER, f.src.image, nullptr, f.dst.image, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    SetPixels(state, W * H);
}

void Draw_Opacity128(benchmark::State& state) {
    TFixture& f = Shared();
    for (auto _ : state) {
        f.src.png->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, W, H, 0, 0, W, H, 128, false, psfDefault,
                            f.dst.png);
        benchmark::ClobberMemory();
    }
    SetPixels(state, W * H);
}

void Pixman_Over_SolidMask(benchmark::State& state) {
    TFixture& f = Shared();
    // Pixman channels are 16-bit, and 0x8080 is 128 * 257, the 16-bit form of the 128 opacity in
    // Draw_Opacity128.
    const pixman_color_t half{0x8080, 0x8080, 0x8080, 0x8080};
    // Created outside the timed loop and released after it.
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, f.src.image, mask, f.dst.image, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    SetPixels(state, W * H);
}

void Draw_OntoDrawBufferDC(benchmark::State& state) {
    TFixture& f = Shared();
    win::HDC dc = f.buffer.png->HeaderOrNull()->ImageDC;
    for (auto _ : state) {
        // Here the DC is the target and the destination PNG is null, the reverse of Draw_Unscaled.
        f.src.png->DrawRect(dc, 0, 0, W, H, 0, 0, W, H, 255, false, psfDefault, nullptr);
        benchmark::ClobberMemory();
    }
    SetPixels(state, W * H);
}

void Draw_FastSmoothEnlarge(benchmark::State& state) {
    TFixture& f = Shared();
    for (auto _ : state) {
        // Source 720 x 480, destination 1440 x 960: each source pixel spreads over 2 x 2
        // destination pixels.
        f.half.png->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, W, H, 0, 0, W / 2, H / 2, 255, false,
                             psfFastSmooth, f.dst.png);
        benchmark::ClobberMemory();
    }
    SetPixels(state, W * H);
}

void Pixman_Over_Bilinear(benchmark::State& state) {
    TFixture& f = Shared();
    pixman_transform_t scale;
    // A pixman transform maps destination to source, so a 0.5 scale reads the 720 x 480 image
    // across the 1440 x 960 destination, enlarging it by 2.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(f.half.image, &scale);
    pixman_image_set_filter(f.half.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, f.half.image, nullptr, f.dst.image, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    // Reset to identity and NEAREST, pixman's defaults, so the shared image leaves this benchmark
    // as it came.
    pixman_image_set_transform(f.half.image, nullptr);
    pixman_image_set_filter(f.half.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    SetPixels(state, W * H);
}

void Draw_SmoothShrink(benchmark::State& state) {
    TFixture& f = Shared();
    for (auto _ : state) {
        // 1440 x 960 into 360 x 240: each destination pixel covers 4 x 4 source pixels.
        f.src.png->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, W / 4, H / 4, 0, 0, W, H, 255, false,
                            psfSmooth, f.small.png);
        benchmark::ClobberMemory();
    }
    SetPixels(state, W * H);
}

void Pixman_Over_BoxConvolution(benchmark::State& state) {
    TFixture& f = Shared();
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(4), pixman_double_to_fixed(4));
    int count = 0;
    // Impulse reconstruction with box sampling at scale 4 is a box filter over each 4 x 4 block;
    // count receives the array's length, and the array is freed with free after the loop.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &count, pixman_double_to_fixed(4), pixman_double_to_fixed(4), PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 0, 0);
    // f.src.image is shared with the other pixman benchmarks, so its transform and filter are
    // restored after the loop.
    pixman_image_set_transform(f.src.image, &scale);
    pixman_image_set_filter(f.src.image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, f.src.image, nullptr, f.small.image, 0, 0, 0, 0, 0, 0, W / 4,
                                 H / 4);
        benchmark::ClobberMemory();
    }
    pixman_image_set_transform(f.src.image, nullptr);
    pixman_image_set_filter(f.src.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    free(params);
    SetPixels(state, W * H);
}

void Draw_NineSliceFill(benchmark::State& state) {
    TFixture& f = Shared();
    win::HDC dc = f.buffer.png->HeaderOrNull()->ImageDC;
    TDesignRect design;
    design.SetValue(4, 4, 4, 4);
    design.SetStretchMode(sdmFill);
    for (auto _ : state) {
        // With sdmFill the 16 x 16 tile covers the whole 1440 x 960 rectangle on the buffer's DC,
        // the same area Draw_OntoDrawBufferDC draws.
        DrawDesignGraphic(nullptr, f.tile.png, vcl::Rect(0, 0, W, H), &design, dc);
        benchmark::ClobberMemory();
    }
    SetPixels(state, W * H);
}

constexpr int BlurW = 1920;
constexpr int BlurH = 1080;

void GaussBlur_OnePass(benchmark::State& state) {
    TSurface image(BlurW, BlurH, 7);
    for (auto _ : state) {
        image.png->GaussBlur(1, 0, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    SetPixels(state, BlurW * BlurH);
}

void OpenCV_GaussianBlur3x3(benchmark::State& state) {
#if defined(LUMORA_HAVE_OPENCV)
    TSurface image(BlurW, BlurH, 7);
    // Wraps the PNG's pixels without copying, with BytesPerRow as the row step, so every row must
    // lie BytesPerRow after the one before it, starting at Scanline(0).
    cv::Mat src(BlurH, BlurW, CV_8UC4, image.png->Scanline(0),
                static_cast<std::size_t>(image.png->BytesPerRow()));
    cv::Mat dst(BlurH, BlurW, CV_8UC4);
    // GaussBlur runs on one thread: so does the reference.
    cv::setNumThreads(1);
    for (auto _ : state) {
        // A sigma of 0 has OpenCV derive it from the 3 x 3 size; BORDER_REPLICATE repeats the edge
        // pixels.
        cv::GaussianBlur(src, dst, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
    SetPixels(state, BlurW * BlurH);
#else
    // Without OpenCV the benchmark still runs and reports this error, so the missing reference
    // shows in the results.
    state.SkipWithError("OpenCV is absent: install libopencv-imgproc-dev for this reference");
#endif
}

// Each benchmark is registered next to its reference, so every ratio reads from adjacent rows.
BENCHMARK(Draw_Unscaled)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman_Over)->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_Opacity128)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman_Over_SolidMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_OntoDrawBufferDC)->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_FastSmoothEnlarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman_Over_Bilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_SmoothShrink)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman_Over_BoxConvolution)->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_NineSliceFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(GaussBlur_OnePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCV_GaussianBlur3x3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
