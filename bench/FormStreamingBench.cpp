// Streaming in a form of 500 components against creating and setting up the
// same components in code, in one run: the form reader's own cost (class
// and property lookup, value decoding, fixups, Loaded) over the work both
// share (constructing, naming, inserting, setting, freeing).

#include "platform/rtl/Component.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"

#include <benchmark/benchmark.h>

using namespace rtl;

namespace {

// The alignment values, declared through RTL_ENUM so that TBenchControl can publish Align as an
// enum property.
RTL_ENUM(TBenchAlign, baNone, baTop, baBottom, baLeft, baRight, baClient)

class TBenchFont : public TPersistent {
    RTL_CLASS(TBenchFont, TPersistent)
public:
    int Size = 9;
    String Name = u"Segoe UI";
};
RTL_IMPLEMENT_CLASS(TBenchFont)
RTL_PUBLISHED(TBenchFont) {
    // Default(9) matches the field's initial value; CreateInCode sets Size to 10, so every
    // control's font differs from this default.
    Property(u"Size", &TBenchFont::Size, &TBenchFont::Size).Default(9);
    Property(u"Name", &TBenchFont::Name, &TBenchFont::Name);
}

// A control-like component: bounds, caption, flags, alignment, a colour and a font.
class TBenchControl : public TComponent {
    RTL_CLASS(TBenchControl, TComponent)
public:
    explicit TBenchControl(TComponent* owner) : TComponent(owner) {}
    // Each control allocates its own Font in the field initialiser and frees it here, so the
    // font's lifetime is exactly the control's.
    ~TBenchControl() override { Font->Free(); }

    int Left = 0, Top = 0, Width = 0, Height = 0;
    String Caption;
    bool Visible = true;
    bool Enabled = true;
    TBenchAlign Align = baNone;
    int Color = 0;
    TBenchFont* Font = new TBenchFont;

private:
    // Copies Size and Name into the control's own Font instead of keeping value, so Font always
    // stays the object this control allocated and its destructor frees.
    void SetFont(TBenchFont* value) {
        Font->Size = value->Size;
        Font->Name = value->Name;
    }
};
RTL_IMPLEMENT_CLASS(TBenchControl)
RTL_PUBLISHED(TBenchControl) {
    Property(u"Left", &TBenchControl::Left, &TBenchControl::Left).Default(0);
    Property(u"Top", &TBenchControl::Top, &TBenchControl::Top).Default(0);
    Property(u"Width", &TBenchControl::Width, &TBenchControl::Width).Default(0);
    Property(u"Height", &TBenchControl::Height, &TBenchControl::Height).Default(0);
    Property(u"Caption", &TBenchControl::Caption, &TBenchControl::Caption);
    Property(u"Visible", &TBenchControl::Visible, &TBenchControl::Visible).Default(true);
    Property(u"Enabled", &TBenchControl::Enabled, &TBenchControl::Enabled).Default(true);
    Property(u"Align", &TBenchControl::Align, &TBenchControl::Align).Default(baNone);
    Property(u"Color", &TBenchControl::Color, &TBenchControl::Color).Default(0);
    // Font is read through the field and written through SetFont, so assigning the property never
    // replaces the owned pointer.
    Property(u"Font", &TBenchControl::Font, &TBenchControl::SetFont);
}

class TBenchForm : public TComponent {
    RTL_CLASS(TBenchForm, TComponent)
public:
    using TComponent::TComponent;
    // Hands each owned component to proc in the order it was created; the second argument is not
    // used.
    void GetChildren(const TGetChildProc& proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i)
            proc(Components(i));
    }
};
RTL_IMPLEMENT_CLASS(TBenchForm)

constexpr int ComponentCount = 500;

const std::vector<String>& Names() {
    // Built once on first use and shared, so neither benchmark's loop pays for building the 500
    // name strings.
    static const std::vector<String> names = [] {
        std::vector<String> list;
        for (int i = 0; i < ComponentCount; ++i)
            list.push_back(u"Control" + AsciiToString(std::to_string(i)));
        return list;
    }();
    return names;
}

// The same setup for both: what a form file of the program sets.
TBenchForm* CreateInCode() {
    auto* form = new TBenchForm(nullptr);
    form->SetName(u"Form");
    const auto& names = Names();
    for (int i = 0; i < ComponentCount; ++i) {
        auto* control = new TBenchControl(form);
        control->SetName(names[static_cast<std::size_t>(i)]);
        // Forty controls to a row, 20 pixels apart, with rows 24 pixels apart: i = 45 gives Left 8
        // + 5 * 20 = 108 and Top 8 + 1 * 24 = 32.
        control->Left = 8 + i % 40 * 20;
        control->Top = 8 + i / 40 * 24;
        control->Width = 120;
        control->Height = 21;
        control->Caption = names[static_cast<std::size_t>(i)];
        // Every seventh control (i = 0, 7, 14, ...) is hidden, and every fifth is aligned to the
        // top, so some properties differ from their defaults and some do not.
        control->Visible = i % 7 != 0;
        control->Align = i % 5 == 0 ? baTop : baNone;
        control->Color = 0x00F0F0F0;
        control->Font->Size = 10;
    }
    return form;
}

TMemoryStream& FormStream() {
    static TMemoryStream stream;
    // An empty stream means the form has not been written yet, so registration and writing happen
    // only on the first call.
    if (stream.Size() == 0) {
        RegisterClass(TBenchForm::StaticClass());
        RegisterClass(TBenchControl::StaticClass());
        TBenchForm* form = CreateInCode();
        {
            TWriter writer(&stream);
            writer.WriteRootComponent(form);
        }
        // Only the written bytes are kept; each iteration of FormStreamIn500 rebuilds the form
        // from them.
        form->Free();
    }
    return stream;
}

void FormStreamIn500(benchmark::State& state) {
    TMemoryStream& stream = FormStream();
    for (auto _ : state) {
        // Reading advances the stream's position, so each iteration rewinds to the start.
        stream.SetPosition(0);
        TReader reader(&stream);
        TComponent* form = reader.ReadRootComponent(nullptr);
        benchmark::DoNotOptimize(form);
        form->Free();
    }
    // Reports the size of the written form, for comparing runs.
    state.counters["bytes"] = static_cast<double>(stream.Size());
    // Counts controls rather than forms, so the rate reads as components per second.
    state.SetItemsProcessed(state.iterations() * ComponentCount);
}
BENCHMARK(FormStreamIn500);

void FormCreateInCode500(benchmark::State& state) {
    for (auto _ : state) {
        TBenchForm* form = CreateInCode();
        benchmark::DoNotOptimize(form);
        form->Free();
    }
    state.SetItemsProcessed(state.iterations() * ComponentCount);
}
BENCHMARK(FormCreateInCode500);

} // namespace

BENCHMARK_MAIN();
