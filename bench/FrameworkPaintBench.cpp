// Painting a windowless skinned control of 400 x 300 at opacity 200 into a
// 1440 x 960 off-screen window surface (its draw buffer stamped, as between
// the steps of an opacity animation) against pixman composing the same
// pixels OVER with a solid mask of 200, in the same run: the ratio is what
// counts.

#include "BenchSurface.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdGraphicControl.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/PngPixelStore.h"

#include <cstdint>
#include <pixman.h>

#include <benchmark/benchmark.h>

namespace {

using namespace skin;

constexpr int WindowW = 1440;
constexpr int WindowH = 960;
constexpr int ControlW = 400;
constexpr int ControlH = 300;
constexpr int Opacity = 200;

using benchsupport::TSurface;

// Paints a picture once; afterwards its stamped draw buffer is recomposed.
class TPictureControl : public TRdGraphicControl {
public:
    TPictureControl(TPngImage* picture) : TRdGraphicControl(nullptr), FPicture(picture) {}

protected:
    void Paint() override {
        FPicture->DrawRect(Canvas()->Handle(), 0, 0, Width(), Height(), 0, 0, Width(), Height(), 255, false,
                           psfDefault, nullptr);
    }

private:
    TPngImage* FPicture;
};

struct TFixture {
    TSurface picture{ControlW, ControlH, 1};
    TSurface window{WindowW, WindowH, 2, true};
    TPictureControl control{picture.png};
    TFixture() {
        control.SetBounds(0, 0, ControlW, ControlH);
        control.AllSkin()->SetDrawAlpha(Opacity);
    }
};

TFixture& Shared() {
    static auto* fixture = new TFixture();
    return *fixture;
}

void Paint_GraphicControlOpacity200(benchmark::State& state) {
    TFixture& f = Shared();
    win::HDC dc = f.window.png->Canvas()->Handle();
    for (auto _ : state) {
        f.control.DrawTo(dc, 300, 200);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ControlW * ControlH);
}

void Pixman_Over_SolidMask200(benchmark::State& state) {
    TFixture& f = Shared();
    const pixman_color_t opacity{Opacity * 257, Opacity * 257, Opacity * 257, Opacity * 257};
    pixman_image_t* mask = pixman_image_create_solid_fill(&opacity);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, f.picture.image, mask, f.window.image, 0, 0, 0, 0, 300, 200,
                                 ControlW, ControlH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    state.SetItemsProcessed(state.iterations() * ControlW * ControlH);
}

} // namespace

BENCHMARK(Paint_GraphicControlOpacity200);
BENCHMARK(Pixman_Over_SolidMask200);

int main(int argc, char** argv) {
    // The control paints as in the program: with the GDI alpha hooks and the
    // framework's patches in place.
    InitializeImagingUnit();
    InitializeSkinFramework();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
