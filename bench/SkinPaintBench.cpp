// The main window's scene painted through the windowed skinned pipeline on
// the headless desktop, with the GDI alpha hooks installed and composition
// on: a 1440 x 960 form with its rounded border, pnl_Main, pnl_Top with a
// logo and six 32 x 32 icons, and a page with a 128 x 128 picture and a
// line of text. Measured in the same run against the work a plain
// compositor would do: pixman OVER then SRC of one visible full-size layer,
// and cairo drawing a scene of the same structure (three pushed groups, the
// icons, one line of text). One golden pixel per layer is checked before
// any timing; a case fails when it is wrong.

#include "BenchSurface.h"
#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Picture.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdClassTests.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdImage.h"
#include "skin/framework/RdPanel.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngImage.h"

#include <algorithm>
#include <cairo.h>
#include <cstdint>
#include <pixman.h>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace skin;

// Form size in pixels; the full-repaint, compose-only and reference cases each report FormW *
// FormH items per iteration, 1,382,400 for 1440 x 960.
constexpr int FormW = 1440;
constexpr int FormH = 960;
// Kept in TColor byte order; Golden swaps its low and high bytes to get the order the composed
// screen uses.
constexpr vcl::TColor TopColor = 15987698; // pnl_Top's grey
// The same opacity goes to the glass panel's SetDrawAlpha and to DrawPixelBgra32 when GlassRepaint
// computes the expected pixel, so both sides blend with one value.
constexpr int GlassOpacity = 200;

// One line of text, drawn through the alpha hooks.
class TTextControl : public TRdGraphicControl {
public:
    using TRdGraphicControl::TRdGraphicControl;
    // Points at TScene::Paints so text paints are counted with the panels' and images' OnPaint
    // calls; Paint dereferences it unchecked, so it must be set before the first paint.
    long long* Paints = nullptr;

protected:
    void Paint() override {
        ++*Paints;
        // The rectangle is control-local, the 200 x 20 bounds the scene gives this control.
        win::RECT r{0, 0, Width(), Height()};
        // Transparent mode keeps DrawTextW from filling the rectangle, so the page shows behind
        // the glyphs.
        win::SetBkMode(Canvas()->Handle(), win::TRANSPARENT);
        win::DrawTextW(Canvas()->Handle(), u"Loading...", -1, &r, win::DT_LEFT | win::DT_SINGLELINE);
    }
};

// A picture of one colour with a soft round edge, premultiplied.
TPngImage* Picture(int w, int h, std::uint32_t colour) {
    TPngImage* png = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, w, h, false, false, true);
    // Marks the pixels written below as premultiplied for whoever draws this picture.
    png->AlphaMode = pamPremultiplied;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint32_t*>(png->Scanline(y));
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Border pixels get alpha 0x80 and each channel halved, which keeps them
            // premultiplied; the mask drops the bit each shift carries into the next channel. For
            // 0xFF2060C0 the edge is 0x80103060, while the interior keeps the colour as given.
            row[x] = edge ? 0x80000000u | ((colour >> 1) & 0x7F7F7F) : colour;
        }
    }
    return png;
}

// Builds the control tree once and keeps handles to what the cases change: Glass's visibility and
// scale, Loading's frame and the paint counter.
class TScene : public rtl::TObject {
public:
    TScene() {
        // The window manager is reset and composition turned on before any window exists, so the
        // form is created on a composited desktop.
        win::ResetWindowManager();
        win::SetCompositionEnabled(true);
        Form = new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{});
        Form->SetBorderStyle(vcl::form_enums::bsNone);
        Form->SetBounds(0, 0, FormW, FormH);
        Form->SetColor(vcl::clGray);
        // pnl_Main is inset by one pixel on each side, so the form's grey shows as a one-pixel
        // border; that is why every golden x and y starts with 1.
        Main = Panel(Form, vcl::clWhite, 1, 1, FormW - 2, FormH - 2);
        // pnl_Top is 46 high and the page starts at y 46 in Main, so page content appears at
        // screen y 1 + 46 + its top.
        Top = Panel(Main, TopColor, 0, 0, FormW - 2, 46);
        // emplace_back returns the stored pointer, so each picture is both kept in Pictures and
        // shown by the new image.
        Image(Top, Pictures.emplace_back(Picture(114, 32, 0xFF2060C0u)), 7, 7);
        // Six icons 40 pixels apart from x 1209, their colour word rising by 0x100000 per icon;
        // icon 0 keeps 0xFF404040, the value the golden check expects.
        for (int i = 0; i < 6; ++i)
            Image(Top, Pictures.emplace_back(Picture(32, 32, 0xFF404040u + 0x100000u * i)), 1209 + 40 * i, 8);
        Page = Panel(Main, vcl::clWhite, 0, 46, FormW - 2, FormH - 48);
        // Two frames that Skin_AnimationFrame128 swaps on Loading; Frame holds the index of the
        // one shown.
        Frames = {Picture(128, 128, 0xFFE06020u), Picture(128, 128, 0xFF20A0E0u)};
        Loading = Image(Page, Frames[0], 655, 330);
        Text = new TTextControl(Page);
        Text->SetBounds(660, 470, 200, 20);
        Text->SetParent(Page);
        Text->Paints = &Paints;
        // Glass covers 420,250 to 1020,650 of the page, over the picture and the text line.
        Glass = Panel(Page, vcl::clNavy, 420, 250, 600, 400);
        Glass->AllSkin()->SetDrawAlpha(GlassOpacity);
        Glass->AllSkin()->SetDrawBkgBlur(4);
        // Hidden until GlassRepaint shows it, so the golden pixels and the other cases see the
        // page without it.
        Glass->SetVisible(false);
        Form->Show();
        // Clips the form to a rectangle with 12 x 12 rounded corners; every golden point lies far
        // from the corners.
        win::SetWindowRgn(Form->Handle(), win::CreateRoundRectRgn(0, 0, FormW + 1, FormH + 1, 12, 12), 0);
        // Delivers the paint messages that follow Show, so the scene is on the screen when the
        // constructor returns.
        Pump();
    }

    // Shared OnPaint handler of every panel and image; with TTextControl it makes Paints count
    // every paint handler run.
    void Painted(rtl::TObject*) { ++Paints; }

    // Dispatches queued messages until none is left; every change is followed by a Pump before
    // pixels are read.
    static void Pump() {
        win::MSG msg{};
        while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
            win::DispatchMessageW(&msg);
    }

    // Invalidates and erases the form and all its children and paints them at once with
    // RDW_UPDATENOW; the Pump then handles whatever is still queued.
    void Redraw() const {
        win::RedrawWindow(Form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        Pump();
    }

    // Every cache of every skinned control stale.
    void StaleAll(vcl::TControl* control) const {
        // Zero stamps and an empty buffer rectangle make the next paint rebuild this control's
        // buffers instead of reusing them; controls without a skin class are only walked.
        if (TRdSkinClass* skin = SkinClassOf(control)) {
            skin->SetDrawBufferTk(0);
            skin->SetDrawBufferBkgTk(0);
            skin->DrawBufferRect() = {};
        }
        // Only windowed controls have children, so the images and the text control end the
        // recursion.
        if (auto* window = rtl::ObjectCast<vcl::TWinControl>(control))
            for (int i = 0; i < window->ControlCount(); ++i)
                StaleAll(window->Controls(i));
    }

    [[nodiscard]] std::uint32_t At(int x, int y) const {
        // Composes the whole screen to read one pixel, so each call costs a full composition.
        return win::HeadlessDisplay().ComposeScreen().PixelAt(x, y);
    }

    // One pixel of each layer, as the scene must show it; empty when right.
    [[nodiscard]] std::string Golden() const {
        // Composes once and reads all five points from that one image.
        const display::TScreenImage screen = win::HeadlessDisplay().ComposeScreen();
        // Each point lies inside its layer and off any picture's half-transparent edge: the logo
        // point 1 + 7 + 50, 1 + 7 + 16 is the border, the image's offset in pnl_Top and a point
        // inside the 114 x 32 logo. The pnl_Top value swaps TopColor's low and high bytes and sets
        // alpha to 0xFF.
        const struct {
            const char* layer;
            int x, y;
            std::uint32_t expected;
        } checks[] = {
            {"pnl_Main", 700, 900, 0xFFFFFFFFu},
            {"pnl_Top", 600, 20,
             0xFF000000u | static_cast<std::uint32_t>(TopColor & 0xFF) << 16 |
                 (static_cast<std::uint32_t>(TopColor) & 0xFF00) |
                 static_cast<std::uint32_t>(TopColor) >> 16},
            {"logo", 1 + 7 + 50, 1 + 7 + 16, 0xFF2060C0u},
            {"icon", 1 + 1209 + 16, 1 + 8 + 16, 0xFF404040u},
            {"picture", 1 + 655 + 64, 1 + 46 + 330 + 64, Frame == 0 ? 0xFFE06020u : 0xFF20A0E0u},
        };
        // Stops at the first wrong layer and names it; later layers go unchecked.
        for (const auto& c : checks)
            if (screen.PixelAt(c.x, c.y) != c.expected)
                return std::string("wrong pixel in ") + c.layer;
        return {};
    }

    vcl::TForm* Form = nullptr;
    TRdPanel* Main = nullptr;
    TRdPanel* Top = nullptr;
    TRdPanel* Page = nullptr;
    TRdPanel* Glass = nullptr;
    TRdImage* Loading = nullptr;
    TTextControl* Text = nullptr;
    std::vector<TPngImage*> Pictures;
    std::vector<TPngImage*> Frames;
    // Counts paint handler runs; Skin_ComposeOnly resets it and expects it to stay zero.
    long long Paints = 0;
    // Persists between cases along with the scene, and Golden uses it to pick the expected picture
    // colour.
    int Frame = 0;

private:
    TRdPanel* Panel(vcl::TWinControl* parent, vcl::TColor color, int l, int t, int w, int h) {
        auto* panel = new TRdPanel(parent);
        panel->SetColor(color);
        panel->SetBounds(l, t, w, h);
        panel->SetParent(parent);
        panel->OnPaint = rtl::TNotifyEvent(this, &TScene::Painted);
        return panel;
    }
    TRdImage* Image(vcl::TWinControl* parent, TPngImage* picture, int l, int t) {
        auto* image = new TRdImage(parent);
        // Bounds come from the picture, so each image is drawn at the picture's own size.
        image->SetBounds(l, t, picture->Width(), picture->Height());
        image->Picture()->SetGraphic(picture);
        image->SetParent(parent);
        image->OnPaint = rtl::TNotifyEvent(this, &TScene::Painted);
        return image;
    }
};

TScene& Scene() {
    // Built on first use and never destroyed, so every Skin_ case shares one scene and whatever
    // state the previous case left.
    static auto* scene = new TScene();
    return *scene;
}

// Brings the shared scene to a known state (glass hidden, all caches stale, a full redraw), then
// checks the golden pixels; a wrong pixel skips the case before any timing.
bool GoldenOrSkip(benchmark::State& state) {
    TScene& s = Scene();
    s.Glass->SetVisible(false);
    s.StaleAll(s.Form);
    s.Redraw();
    const std::string wrong = s.Golden();
    if (!wrong.empty())
        state.SkipWithError(wrong.c_str());
    return wrong.empty();
}

void Skin_FullRepaint(benchmark::State& state) {
    if (!GoldenOrSkip(state))
        return;
    TScene& s = Scene();
    for (auto _ : state) {
        // Every cache is made stale each iteration, so each redraw runs every paint handler and
        // rebuilds every buffer.
        s.StaleAll(s.Form);
        s.Redraw();
    }
    state.SetItemsProcessed(state.iterations() * FormW * FormH);
}

void Skin_ComposeOnly(benchmark::State& state) {
    if (!GoldenOrSkip(state))
        return;
    TScene& s = Scene();
    // GoldenOrSkip has just rebuilt every cache, so these redraws should only compose; any paint
    // handler run means a cache was not reused.
    s.Paints = 0;
    for (auto _ : state)
        s.Redraw();
    if (s.Paints != 0)
        state.SkipWithError("a paint handler ran although every cache was stamped");
    state.SetItemsProcessed(state.iterations() * FormW * FormH);
}

void Skin_AnimationFrame128(benchmark::State& state) {
    if (!GoldenOrSkip(state))
        return;
    TScene& s = Scene();
    for (auto _ : state) {
        // Toggles between frames 0 and 1, so every iteration changes the picture.
        s.Frame ^= 1;
        s.Loading->Picture()->SetGraphic(s.Frames[s.Frame]);
        // Only a Pump, no Redraw, so the SetGraphic change alone has to get the image repainted;
        // the final Golden check catches a frame that never reached the screen.
        TScene::Pump();
    }
    if (!s.Golden().empty())
        state.SkipWithError("the last frame is not on the screen");
}

void GlassRepaint(benchmark::State& state, int scale) {
    if (!GoldenOrSkip(state))
        return;
    TScene& s = Scene();
    s.Glass->AllSkin()->SetDrawScale(scale);
    s.Glass->SetVisible(true);
    TScene::Pump();
    // Navy at 200 over the page's white, blurred as the pipeline blurs it.
    const int gx = scale == 100 ? 560 : 80;
    const int gy = scale == 100 ? 370 : 50;
    TPngImage* white = Picture(600, 400, 0xFFFFFFFFu);
    // Blurs with the panel's radius 4 over its size scaled by the draw scale, capped at 100
    // percent: 600 x 400 at scale 100, 300 x 200 at scale 50.
    white->GaussBlur(4, 600 * std::min(scale, 100) / 100, 400 * std::min(scale, 100) / 100, 0, 0);
    const std::uint32_t under = static_cast<std::uint32_t*>(white->Scanline(gy))[gx];
    white->Free();
    // Navy is blended over the blurred white at GlassOpacity, then alpha is forced to 0xFF as on
    // the composed screen.
    const std::uint32_t expected =
        pixel::DrawPixelBgra32(under, 0xFF000080u, GlassOpacity, pixel::TSourceAlpha::saPremultiplied) |
        0xFF000000u;
    // The screen point is the 1-pixel border plus Glass left 420 plus gx across, and 1 + 46 page
    // top plus Glass top 250 plus gy down; at scale 100 that is 981, 667.
    if (s.At(1 + 420 + gx, 47 + 250 + gy) != expected) {
        state.SkipWithError("wrong pixel in the translucent panel");
        // Leaves the panel hidden, as the other paths do.
        s.Glass->SetVisible(false);
        return;
    }
    for (auto _ : state) {
        // Repaints the glass alone; the items counted are its 600 x 400 pixels.
        s.Glass->Repaint();
        TScene::Pump();
    }
    // Restores hidden glass and scale 100 so the next case starts from the scene's defaults.
    s.Glass->SetVisible(false);
    s.Glass->AllSkin()->SetDrawScale(100);
    TScene::Pump();
    state.SetItemsProcessed(state.iterations() * 600 * 400);
}

void Skin_Panel600x400Opacity200Blur4(benchmark::State& state) {
    GlassRepaint(state, 100);
}

void Skin_Panel600x400Opacity200Blur4Scale50(benchmark::State& state) {
    GlassRepaint(state, 50);
}

// --- references

struct TReferenceLayers {
    benchsupport::TSurface layer{FormW, FormH, 3};
    benchsupport::TSurface window{FormW, FormH, 4};
    benchsupport::TSurface screen{FormW, FormH, 5};
};

TReferenceLayers& Layers() {
    // Allocated once and kept, so the surfaces are created outside any timed loop.
    static auto* layers = new TReferenceLayers();
    return *layers;
}

void Pixman_OverThenSrc_FullLayer(benchmark::State& state) {
    TReferenceLayers& l = Layers();
    for (auto _ : state) {
        // OVER of the layer onto the window, then SRC of the window onto the screen: one visible
        // layer composed and presented at full size.
        pixman_image_composite32(PIXMAN_OP_OVER, l.layer.image, nullptr, l.window.image, 0, 0, 0, 0, 0, 0,
                                 FormW, FormH);
        pixman_image_composite32(PIXMAN_OP_SRC, l.window.image, nullptr, l.screen.image, 0, 0, 0, 0, 0, 0,
                                 FormW, FormH);
        // Keeps the compositing writes from being treated as unused and optimized away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FormW * FormH);
}

cairo_surface_t* CairoPicture(int w, int h, std::uint32_t colour) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Flushing before writing the data directly and marking it dirty afterwards is what cairo
    // requires for direct pixel access.
    cairo_surface_flush(s);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    // Stride is in bytes; dividing by 4 turns it into 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(s) / 4;
    // Same pixels as Picture: a premultiplied half-alpha border around the plain colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data[y * stride + x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                                       ? 0x80000000u | ((colour >> 1) & 0x7F7F7F)
                                       : colour;
    cairo_surface_mark_dirty(s);
    return s;
}

void Cairo_SceneOfTheSameStructure(benchmark::State& state) {
    // Surfaces are made before the loop and destroyed after it, so only drawing is timed.
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FormW, FormH);
    cairo_surface_t* logo = CairoPicture(114, 32, 0xFF2060C0u);
    // The six icons are this one surface painted six times.
    cairo_surface_t* icon = CairoPicture(32, 32, 0xFF404040u);
    cairo_surface_t* picture = CairoPicture(128, 128, 0xFFE06020u);
    const double top = 0xF3 / 255.0; // pnl_Top's grey, about
    for (auto _ : state) {
        // A new context per iteration, so creating it is part of the measured work.
        cairo_t* cr = cairo_create(target);
        cairo_rectangle(cr, 0, 0, FormW, FormH);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_fill(cr);
        // Main's group encloses the Top and page groups as the panels nest; each pop composites a
        // group onto the one below it.
        cairo_push_group(cr); // pnl_Main
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 1, 1, FormW - 2, FormH - 2);
        cairo_fill(cr);
        cairo_push_group(cr); // pnl_Top with the logo and the icons
        cairo_set_source_rgb(cr, top, top, top);
        cairo_rectangle(cr, 1, 1, FormW - 2, 46);
        cairo_fill(cr);
        // Positions add the one-pixel border to the skin scene's offsets: logo at 1 + 7, icons at
        // 1 + 1209 + 40 i and 1 + 8.
        cairo_set_source_surface(cr, logo, 8, 8);
        cairo_paint(cr);
        for (int i = 0; i < 6; ++i) {
            cairo_set_source_surface(cr, icon, 1210 + 40 * i, 9);
            cairo_paint(cr);
        }
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        cairo_push_group(cr); // the page with its picture and text
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 1, 47, FormW - 2, FormH - 48);
        cairo_fill(cr);
        // 1 + 655 and 1 + 46 + 330, where Loading appears on the screen.
        cairo_set_source_surface(cr, picture, 656, 377);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // cairo_show_text starts at the current point as its baseline, so y is the baseline, not
        // the top of the text.
        cairo_move_to(cr, 661, 530);
        cairo_show_text(cr, "Loading...");
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        // Main's group is popped last and painted over the grey background.
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Flushes so all drawing has reached the target before ClobberMemory.
        cairo_surface_flush(target);
        benchmark::ClobberMemory();
    }
    for (cairo_surface_t* s : {target, logo, icon, picture})
        cairo_surface_destroy(s);
    state.SetItemsProcessed(state.iterations() * FormW * FormH);
}

} // namespace

BENCHMARK(Skin_FullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(Skin_ComposeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(Skin_AnimationFrame128)->Unit(benchmark::kMillisecond);
BENCHMARK(Skin_Panel600x400Opacity200Blur4)->Unit(benchmark::kMillisecond);
BENCHMARK(Skin_Panel600x400Opacity200Blur4Scale50)->Unit(benchmark::kMillisecond);
BENCHMARK(Pixman_OverThenSrc_FullLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo_SceneOfTheSameStructure)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The scene paints as in the program: with the GDI alpha hooks and the
    // framework's patches in place.
    InitializeImagingUnit();
    // Both units are set up before any case runs, because the first Skin_ case to run builds the
    // scene.
    InitializeSkinFramework();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
