// The mini-HTML renderer against Pango in the same run, on the same text and
// formatting (each written in its own dialect: the label's mini-HTML, Pango's
// markup) and the same font file (Lato Regular at 12 pixels; Pango gets a
// fontconfig configuration that holds that file only):
//
// - measuring: HtmlDrawText in measuring mode on a memory canvas, as the
//   label's auto size runs it, against pango_layout_set_markup followed by
//   pango_layout_get_pixel_size, both wrapping at 300 pixels;
// - painting into a 300 x 100 image: HtmlDrawText through the GDI alpha
//   hooks onto a premultiplied buffer against pango_layout_set_markup and
//   pango_cairo_show_layout onto an ARGB32 cairo surface (both lay out from
//   the markup, as a label repainting its caption does);
// - scaling: the same measuring with ten times the text (ten paragraphs).
//
// Goals: measuring <= 1.5 x Pango, painting <= 2 x Pango, ten times the text
// <= 12 x the time of the single text.

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Font.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/text/FontLibrary.h"
#include "skin/controls/HtmlDrawText.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";
constexpr int WIDTH = 300;
constexpr int HEIGHT = 100;

// One paragraph of a hint: plain, bold, italic, a coloured run, a link.
constexpr const char16_t* HTML_PARAGRAPH =
    u"Generating <B>video</B> from your prompt takes <I>about a minute</I>; "
    u"<FONT COLOR=#C00000>do not close</FONT> the window. <U>Open the gallery</U> to see earlier results.";
constexpr const char* PANGO_PARAGRAPH =
    "Generating <b>video</b> from your prompt takes <i>about a minute</i>; "
    "<span foreground=\"#C00000\">do not close</span> the window. <u>Open the gallery</u> to see earlier "
    "results.";

rtl::String HtmlText(int paragraphs) {
    rtl::String text;
    for (int i = 0; i < paragraphs; ++i)
        text += (i ? u"<BR>" : u"") + rtl::String(HTML_PARAGRAPH);
    return text;
}

std::string PangoText(int paragraphs) {
    std::string text;
    for (int i = 0; i < paragraphs; ++i)
        text += (i ? "\n" : "") + std::string(PANGO_PARAGRAPH);
    return text;
}

// The skin library's side: the imaging unit (alpha hooks) started, the
// font pinned, a premultiplied buffer with a canvas in the label's font.
class THtmlSide {
public:
    THtmlSide() {
        // Once for the program, as the library starts in the application.
        static const bool started = (skin::InitializeImagingUnit(), true);
        static_cast<void>(started);
        win::text::TFontLibrary::Instance().Pin({FONT_FILE, ""});
        FImage = skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, WIDTH, HEIGHT, true, false, true);
        FImage->AlphaMode = skin::pamPremultiplied;
        Canvas.SetHandle(FImage->Header()->ImageDC);
        Canvas.Font()->SetName(u"Segoe UI");
        Canvas.Font()->SetHeight(-12);
    }
    ~THtmlSide() {
        Canvas.SetHandle(nullptr);
        FImage->Free();
        win::text::TFontLibrary::Instance().Pin({});
    }
    THtmlSide(const THtmlSide&) = delete;
    THtmlSide& operator=(const THtmlSide&) = delete;

    skin::THtmlDrawResult Draw(const rtl::String& text, bool calcOnly, int height) {
        skin::THtmlDrawParams params;
        params.CalcOnly = calcOnly;
        skin::THtmlDrawResult result;
        skin::HtmlDrawText(&Canvas, nullptr, text, vcl::Rect(0, 0, WIDTH, height), params, result);
        return result;
    }

    vcl::TCanvas Canvas;

private:
    skin::TPngImage* FImage;
};

// Pango's side: a font map over a fontconfig configuration holding only the
// font file, a layout in Lato at 12 pixels wrapping at the width.
class TPangoSide {
public:
    TPangoSide() {
        FConfig = FcConfigCreate();
        FcConfigAppFontAddFile(FConfig, reinterpret_cast<const FcChar8*>(FONT_FILE));
        FMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(FMap), FConfig);
        FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
        FCairo = cairo_create(FSurface);
        FContext = pango_font_map_create_context(FMap);
        pango_cairo_update_context(FCairo, FContext);
        Layout = pango_layout_new(FContext);
        PangoFontDescription* font = pango_font_description_from_string("Lato");
        pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
        pango_layout_set_font_description(Layout, font);
        pango_font_description_free(font);
        pango_layout_set_width(Layout, WIDTH * PANGO_SCALE);
        pango_layout_set_wrap(Layout, PANGO_WRAP_WORD);
    }
    ~TPangoSide() {
        g_object_unref(Layout);
        g_object_unref(FContext);
        cairo_destroy(FCairo);
        cairo_surface_destroy(FSurface);
        g_object_unref(FMap);
        FcConfigDestroy(FConfig);
    }
    TPangoSide(const TPangoSide&) = delete;
    TPangoSide& operator=(const TPangoSide&) = delete;

    void Show() {
        cairo_move_to(FCairo, 0, 0);
        pango_cairo_show_layout(FCairo, Layout);
    }

    PangoLayout* Layout;

private:
    FcConfig* FConfig;
    PangoFontMap* FMap;
    cairo_surface_t* FSurface;
    cairo_t* FCairo;
    PangoContext* FContext;
};

void BM_HtmlMeasure(benchmark::State& state) {
    THtmlSide html;
    const rtl::String text = HtmlText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(html.Draw(text, true, 1 << 20).YSize);
    state.counters["height"] = html.Draw(text, true, 1 << 20).YSize;
}
BENCHMARK(BM_HtmlMeasure)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_PangoMeasure(benchmark::State& state) {
    TPangoSide pango;
    const std::string text = PangoText(int(state.range(0)));
    int w = 0;
    int h = 0;
    for (auto _ : state) {
        pango_layout_set_markup(pango.Layout, text.c_str(), int(text.size()));
        pango_layout_get_pixel_size(pango.Layout, &w, &h);
        benchmark::DoNotOptimize(h);
    }
    state.counters["height"] = h;
}
BENCHMARK(BM_PangoMeasure)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_HtmlPaint(benchmark::State& state) {
    THtmlSide html;
    const rtl::String text = HtmlText(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(html.Draw(text, false, HEIGHT).Lines);
}
BENCHMARK(BM_HtmlPaint)->Unit(benchmark::kMicrosecond);

void BM_PangoPaint(benchmark::State& state) {
    TPangoSide pango;
    const std::string text = PangoText(1);
    for (auto _ : state) {
        pango_layout_set_markup(pango.Layout, text.c_str(), int(text.size()));
        pango.Show();
    }
}
BENCHMARK(BM_PangoPaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
