// The skinned controls' hot paths against what a cairo/Pango program would
// do for the same pixels, in the same run (the ratios are what count):
// - a 32 x 32 title button repainted on a hover change (its draw buffer
//   stale, the over and normal pictures alternating) against cairo painting
//   the same premultiplied picture with cairo_paint_with_alpha;
// - the main window's error label (600 x 41, centred, word wrap, end
//   ellipsis) measured and painted, against a Pango layout of the same text
//   with width 600, word wrap and end ellipsis, measured and shown with cairo.

#include "BenchSurface.h"
#include "platform/vcl/Picture.h"
#include "skin/controls/RdImageButton.h"
#include "skin/controls/RdLabel.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngImageCanvas.h"

#include <cairo.h>
#include <cstdint>
#include <pango/pangocairo.h>

#include <benchmark/benchmark.h>

namespace {

using namespace skin;
using benchsupport::TSurface;

constexpr int WindowW = 1440;
constexpr int WindowH = 960;
constexpr int ButtonX = 1200;
constexpr int ButtonY = 7;
constexpr int LabelX = 420;
constexpr int LabelY = 500;
constexpr const char16_t* ErrorMessage =
    u"Cannot connect to server. Please check your internet connection and try again.";
constexpr const char* ErrorMessageUtf8 =
    "Cannot connect to server. Please check your internet connection and try again.";

cairo_surface_t* CairoSurfaceOf(const TSurface& surface) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(surface.png->Scanline(0)),
                                               CAIRO_FORMAT_ARGB32, surface.png->Width(),
                                               surface.png->Height(), surface.png->BytesPerRow());
}

// A picture property holding a copy of a premultiplied PNG.
void AssignPicture(vcl::TPicture* picture, TPngImage* png) {
    picture->Assign(png);
    if (auto* copy = rtl::ObjectCast<TPngImage>(picture->Graphic()))
        copy->AlphaMode = pamPremultiplied;
}

struct TFixture {
    TSurface window{WindowW, WindowH, 3, true};
    TSurface normal{32, 32, 4};
    TSurface over{32, 32, 5};
    TRdImageButton button{nullptr};
    TRdLabel label{nullptr};
    TFixture() {
        button.SetBounds(0, 0, 32, 32);
        AssignPicture(button.ImageNormal(), normal.png);
        AssignPicture(button.ImageOver(), over.png);
        label.SetAutoSize(false);
        label.Font()->SetName(u"Segoe UI");
        label.Font()->SetHeight(-16);
        label.Font()->SetColor(vcl::clWhite);
        label.SetBounds(0, 0, 600, 41);
        label.SetAlignment(vcl::taCenter);
        label.SetWordWrap(true);
        label.SetEllipsisPosition(vcl::epEndEllipsis);
        label.SetAutoShowHint(true);
        label.SetCaption(ErrorMessage);
    }
    [[nodiscard]] win::HDC DC() const { return window.png->Canvas()->Handle(); }
};

TFixture& Shared() {
    static auto* fixture = new TFixture();
    return *fixture;
}

void Button_RepaintOnHoverChange(benchmark::State& state) {
    TFixture& f = Shared();
    // The over picture must be what a hovered button shows.
    f.button.SetIsMouseOver(true);
    f.button.DrawTo(f.DC(), ButtonX, ButtonY);
    const auto* shown = static_cast<const std::uint32_t*>(f.window.png->Scanline(ButtonY + 16));
    const auto* picture = static_cast<const std::uint32_t*>(f.over.png->Scanline(16));
    if (picture[16] >> 24 == 255 && shown[ButtonX + 16] != picture[16])
        state.SkipWithError("the hovered button does not show its over picture");
    bool over = false;
    for (auto _ : state) {
        f.button.SetIsMouseOver(over);
        over = !over;
        f.button.DrawTo(f.DC(), ButtonX, ButtonY);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 32 * 32);
}

void Cairo_PaintWithAlpha32x32(benchmark::State& state) {
    TFixture& f = Shared();
    cairo_surface_t* target = CairoSurfaceOf(f.window);
    cairo_surface_t* normal = CairoSurfaceOf(f.normal);
    cairo_surface_t* over = CairoSurfaceOf(f.over);
    cairo_t* cr = cairo_create(target);
    bool hovered = false;
    for (auto _ : state) {
        cairo_save(cr);
        cairo_rectangle(cr, ButtonX, ButtonY, 32, 32);
        cairo_clip(cr);
        cairo_set_source_surface(cr, hovered ? over : normal, ButtonX, ButtonY);
        cairo_paint_with_alpha(cr, 1.0);
        cairo_restore(cr);
        hovered = !hovered;
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(over);
    cairo_surface_destroy(normal);
    cairo_surface_destroy(target);
    state.SetItemsProcessed(state.iterations() * 32 * 32);
}

void Label_ErrorMessageMeasureAndPaint(benchmark::State& state) {
    TFixture& f = Shared();
    for (auto _ : state) {
        f.label.AdjustBounds();
        f.label.Invalidate();
        f.label.DrawTo(f.DC(), LabelX, LabelY);
        benchmark::ClobberMemory();
    }
    if (f.label.FoundTextEllipsis() || f.label.FoundTextDrawLine() != 1)
        state.SkipWithError("the error message must fit its label on one line");
}

void Pango_ErrorMessageLayoutAndShow(benchmark::State& state) {
    TFixture& f = Shared();
    cairo_surface_t* target = CairoSurfaceOf(f.window);
    cairo_t* cr = cairo_create(target);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Lato");
    pango_font_description_set_absolute_size(font, 16 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, 600 * PANGO_SCALE);
    pango_layout_set_height(layout, -2);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (auto _ : state) {
        // Setting the text drops the layout, as a caption change does.
        pango_layout_set_text(layout, ErrorMessageUtf8, -1);
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        benchmark::DoNotOptimize(width);
        cairo_move_to(cr, LabelX, LabelY);
        pango_cairo_show_layout(cr, layout);
        benchmark::ClobberMemory();
    }
    if (pango_layout_get_line_count(layout) != 1)
        state.SkipWithError("Pango should lay the message out on one line");
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}

} // namespace

BENCHMARK(Button_RepaintOnHoverChange);
BENCHMARK(Cairo_PaintWithAlpha32x32);
BENCHMARK(Label_ErrorMessageMeasureAndPaint);
BENCHMARK(Pango_ErrorMessageLayoutAndShow);

int main(int argc, char** argv) {
    // The controls paint as in the program: with the GDI alpha hooks and the
    // framework's patches in place.
    InitializeImagingUnit();
    InitializeSkinFramework();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
