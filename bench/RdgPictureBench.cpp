// RDG pictures and picture streaming, each against the direct work it wraps,
// measured in the same run:
//
//   RdgDrawCachedChain       an RDG picture (a 48 x 48 piece of a 256 x 256
//                            atlas, through one linked RDG picture) drawn onto
//                            a draw buffer's canvas, its chain cached
//   PngDrawRectSameClip      DrawRect of the same clip of the atlas onto the
//                            same canvas; the goal is RDG <= 1.05 x this
//   FormOf100Pictures        reading a form of 100 components, each with a
//                            PNG picture property, through the picture
//                            streaming (the component records included)
//   Load100PngStreams        loading the same 100 PNG streams into PNG images
//                            directly; the goal is the form <= 1.1 x this

#include "platform/rtl/Component.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Picture.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/RdgNameResolver.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace skin;
using Bytes = std::vector<std::uint8_t>;

struct TPngFree {
    void operator()(TPngImage* image) const { image->Free(); }
};
using TPngPtr = std::unique_ptr<TPngImage, TPngFree>;

// A straight-alpha image with soft shapes: what skin atlases and icons hold.
TPngPtr MakePicture(int w, int h, int seed) {
    TPngPtr image(TPngImage::CreateBlank(COLOR_RGBALPHA, 8, w, h, false, false, true));
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(image->Scanline(y));
        for (int x = 0; x < w; ++x) {
            const double wave = std::sin((x + seed) * 0.21) * std::cos((y - seed) * 0.17);
            row[4 * x] = static_cast<std::uint8_t>(128 + 100 * wave);
            row[4 * x + 1] = static_cast<std::uint8_t>((x * 7 + seed) & 0xFF);
            row[4 * x + 2] = static_cast<std::uint8_t>((y * 5 + seed * 3) & 0xFF);
            row[4 * x + 3] = static_cast<std::uint8_t>(std::clamp(160 + 120 * wave, 0.0, 255.0));
        }
    }
    return image;
}

// --- drawing

struct TDrawScene {
    TPngPtr Atlas = MakePicture(256, 256, 1);
    TPngPtr Buffer{TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 64, 64, true, false, true)};
    std::map<rtl::String, TRdGraphic*> Named;
    TRdgImage* Piece = nullptr;
    TRdgImage* Button = nullptr;

    TDrawScene() {
        Buffer->AlphaMode = pamPremultiplied;
        Piece = new TRdgImage;
        rtl::TStringList lines;
        lines.Add(u"imgname=atlas.png");
        lines.Add(u"imgrect!=96,64,144,112");
        Piece->LoadFromStrings(&lines, false, true);
        Button = new TRdgImage;
        Button->SetImgName(u"[piece]");
        Named = {{u"atlas.png", Atlas.get()}, {u"[piece]", Piece}};
    }
    ~TDrawScene() {
        Button->Free();
        Piece->Free();
    }
};

TDrawScene* Scene = nullptr;

TRdGraphic* ResolveScene(const rtl::String& name) {
    const auto it = Scene->Named.find(name);
    return it == Scene->Named.end() ? nullptr : it->second;
}

void RdgDrawCachedChain(benchmark::State& state) {
    TDrawScene scene;
    Scene = &scene;
    const TRdgNameResolver previous = SetRdgNameResolver(&ResolveScene);
    vcl::TCanvas* canvas = scene.Buffer->Canvas();
    const vcl::TRect rect = vcl::Rect(8, 8, 56, 56);
    scene.Button->Draw(canvas, rect); // resolves and caches the chain
    for (auto _ : state)
        scene.Button->Draw(canvas, rect);
    SetRdgNameResolver(previous);
    Scene = nullptr;
    state.SetItemsProcessed(state.iterations() * 48 * 48);
}
BENCHMARK(RdgDrawCachedChain);

void PngDrawRectSameClip(benchmark::State& state) {
    TDrawScene scene;
    vcl::TCanvas* canvas = scene.Buffer->Canvas();
    for (auto _ : state)
        scene.Atlas->DrawRect(canvas, 8, 8, 48, 48, 96, 64, 48, 48, scene.Atlas->AlphaBlendValue(),
                              scene.Atlas->GrayMode(), psfDefault, nullptr);
    state.SetItemsProcessed(state.iterations() * 48 * 48);
}
BENCHMARK(PngDrawRectSameClip);

// --- streaming

class TBenchPicture : public rtl::TComponent {
    RTL_CLASS(TBenchPicture, rtl::TComponent)
public:
    explicit TBenchPicture(rtl::TComponent* owner) : TComponent(owner) {}
    vcl::TPicture* Picture() { return &FPicture; }
    void SetPicture(vcl::TPicture* value) { FPicture.Assign(value); }

private:
    vcl::TPicture FPicture;
};
RTL_IMPLEMENT_CLASS(TBenchPicture)
RTL_PUBLISHED(TBenchPicture) {
    Property(u"Picture", &TBenchPicture::Picture, &TBenchPicture::SetPicture);
}

class TBenchForm : public rtl::TComponent {
    RTL_CLASS(TBenchForm, rtl::TComponent)
public:
    using TComponent::TComponent;
    void GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i)
            proc(Components(i));
    }
};
RTL_IMPLEMENT_CLASS(TBenchForm)

constexpr int FormPictures = 100;

// The PNG streams of the form's pictures: icons and pieces of 16 to 64 pixels.
const std::vector<Bytes>& PictureStreams() {
    static const std::vector<Bytes> streams = [] {
        std::vector<Bytes> list;
        for (int i = 0; i < FormPictures; ++i) {
            const int side = 16 + (i * 48) / (FormPictures - 1);
            TPngPtr image = MakePicture(side, side, i);
            rtl::TMemoryStream stream;
            image->SaveToStream(&stream);
            const auto* p = static_cast<const std::uint8_t*>(stream.Memory());
            list.emplace_back(p, p + stream.Size());
        }
        return list;
    }();
    return streams;
}

rtl::TMemoryStream& FormStream() {
    static rtl::TMemoryStream stream;
    if (stream.Size() == 0) {
        rtl::RegisterClass(TBenchForm::StaticClass());
        rtl::RegisterClass(TBenchPicture::StaticClass());
        auto* form = new TBenchForm(nullptr);
        form->SetName(u"Form");
        for (int i = 0; i < FormPictures; ++i) {
            auto* holder = new TBenchPicture(form);
            holder->SetName(u"Picture" + rtl::AsciiToString(std::to_string(i)));
            TPngPtr png(new TPngImage);
            rtl::TMemoryStream data;
            const Bytes& bytes = PictureStreams()[std::size_t(i)];
            data.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            data.SetPosition(0);
            png->LoadFromStream(&data);
            holder->Picture()->SetGraphic(png.get());
        }
        {
            rtl::TWriter writer(&stream);
            writer.WriteRootComponent(form);
        }
        form->Free();
    }
    return stream;
}

void FormOf100Pictures(benchmark::State& state) {
    rtl::TMemoryStream& stream = FormStream();
    for (auto _ : state) {
        stream.SetPosition(0);
        rtl::TReader reader(&stream);
        rtl::TComponent* form = reader.ReadRootComponent(nullptr);
        benchmark::DoNotOptimize(form);
        form->Free();
    }
    state.counters["bytes"] = static_cast<double>(stream.Size());
    state.SetItemsProcessed(state.iterations() * FormPictures);
}
BENCHMARK(FormOf100Pictures);

void Load100PngStreams(benchmark::State& state) {
    const std::vector<Bytes>& streams = PictureStreams();
    for (auto _ : state) {
        for (const Bytes& bytes : streams) {
            rtl::TMemoryStream stream;
            stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            stream.SetPosition(0);
            TPngPtr png(new TPngImage);
            png->LoadFromStream(&stream);
            benchmark::DoNotOptimize(png.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * FormPictures);
}
BENCHMARK(Load100PngStreams);

} // namespace

int main(int argc, char** argv) {
    // The picture streaming is the imaging unit's, as in the program.
    InitializeImagingUnit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FinalizeImagingUnit();
    return 0;
}
