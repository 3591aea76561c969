// RDG pictures and picture streaming, each against the direct work it wraps,
// measured in the same run:
//
//   RdgDrawCachedChain       an RDG picture (a 48 x 48 piece of a 256 x 256
//                            atlas, through one linked RDG picture) drawn onto
//                            a draw buffer's canvas, its chain cached
//   PngDrawRectSameClip      DrawRect of the same clip of the atlas onto the
//                            same canvas; the goal is RDG <= 1.05 x this
//   FormOf100Pictures        reading a form whose 100 PNG pictures are items
//                            of one collection, through the picture streaming
//   FormOf100PictureControls the same pictures, one control-like component
//                            each: the reader's work for the components
//                            (making, naming, inserting, freeing) added
//   Load100PngStreams        loading the same 100 PNG streams into PNG images
//                            directly; the goal is the form <= 1.1 x this

#include "platform/rtl/Collection.h"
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

// A form whose 100 pictures are items of one collection, as an image list
// holds them: the picture streaming with the least of the reader around it.
class TBenchPictureItem : public rtl::TCollectionItem {
    RTL_CLASS(TBenchPictureItem, rtl::TCollectionItem)
public:
    explicit TBenchPictureItem(rtl::TCollection* collection) : TCollectionItem(collection) {}
    vcl::TPicture* Picture() { return &FPicture; }
    void SetPicture(vcl::TPicture* value) { FPicture.Assign(value); }

private:
    vcl::TPicture FPicture;
};
RTL_IMPLEMENT_CLASS(TBenchPictureItem)
RTL_PUBLISHED(TBenchPictureItem) {
    Property(u"Picture", &TBenchPictureItem::Picture, &TBenchPictureItem::SetPicture);
}

class TBenchPictureForm : public rtl::TComponent {
    RTL_CLASS(TBenchPictureForm, rtl::TComponent)
public:
    explicit TBenchPictureForm(rtl::TComponent* owner)
        : TComponent(owner), FPictures(this, TBenchPictureItem::StaticClass()) {}
    rtl::TOwnedCollection* Pictures() { return &FPictures; }
    void SetPictures(rtl::TOwnedCollection* value) { FPictures.Assign(value); }
    // Owned components are written as children: one per picture in the
    // form of controls.
    void GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i)
            proc(Components(i));
    }

private:
    rtl::TOwnedCollection FPictures;
};
RTL_IMPLEMENT_CLASS(TBenchPictureForm)
RTL_PUBLISHED(TBenchPictureForm) {
    Property(u"Pictures", &TBenchPictureForm::Pictures, &TBenchPictureForm::SetPictures);
}

// A control-like component with one picture.
class TBenchPictureControl : public rtl::TComponent {
    RTL_CLASS(TBenchPictureControl, rtl::TComponent)
public:
    explicit TBenchPictureControl(rtl::TComponent* owner) : TComponent(owner) {}
    vcl::TPicture* Picture() { return &FPicture; }
    void SetPicture(vcl::TPicture* value) { FPicture.Assign(value); }

private:
    vcl::TPicture FPicture;
};
RTL_IMPLEMENT_CLASS(TBenchPictureControl)
RTL_PUBLISHED(TBenchPictureControl) {
    Property(u"Picture", &TBenchPictureControl::Picture, &TBenchPictureControl::SetPicture);
}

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

TPngPtr LoadPicture(int index) {
    const Bytes& bytes = PictureStreams()[std::size_t(index)];
    rtl::TMemoryStream data;
    data.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    data.SetPosition(0);
    TPngPtr png(new TPngImage);
    png->LoadFromStream(&data);
    return png;
}

enum TFormShape { fsCollection, fsControls };

// The form written once: the pictures as collection items, or one control
// each.
rtl::TMemoryStream& FormStream(TFormShape shape) {
    static rtl::TMemoryStream streams[2];
    rtl::TMemoryStream& stream = streams[shape];
    if (stream.Size() != 0)
        return stream;
    rtl::RegisterClass(TBenchPictureForm::StaticClass());
    rtl::RegisterClass(TBenchPictureControl::StaticClass());
    auto* form = new TBenchPictureForm(nullptr);
    form->SetName(u"Form");
    for (int i = 0; i < FormPictures; ++i) {
        TPngPtr png = LoadPicture(i);
        if (shape == fsCollection) {
            static_cast<TBenchPictureItem*>(form->Pictures()->Add())->Picture()->SetGraphic(png.get());
            continue;
        }
        auto* control = new TBenchPictureControl(form);
        control->SetName(u"Picture" + rtl::AsciiToString(std::to_string(i)));
        control->Picture()->SetGraphic(png.get());
    }
    {
        rtl::TWriter writer(&stream);
        writer.WriteRootComponent(form);
    }
    form->Free();
    return stream;
}

void ReadForm(benchmark::State& state, TFormShape shape) {
    rtl::TMemoryStream& stream = FormStream(shape);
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

void FormOf100Pictures(benchmark::State& state) {
    ReadForm(state, fsCollection);
}
BENCHMARK(FormOf100Pictures);

void FormOf100PictureControls(benchmark::State& state) {
    ReadForm(state, fsControls);
}
BENCHMARK(FormOf100PictureControls);

// The pictures stay loaded until all are, as a form holds them (equal
// image data is looked up among the images alive).
void Load100PngStreams(benchmark::State& state) {
    std::vector<TPngPtr> loaded(FormPictures);
    for (auto _ : state) {
        for (int i = 0; i < FormPictures; ++i)
            loaded[std::size_t(i)] = LoadPicture(i);
        benchmark::DoNotOptimize(loaded.data());
        for (TPngPtr& png : loaded)
            png.reset();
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
