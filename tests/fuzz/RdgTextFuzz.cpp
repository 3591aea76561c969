// libFuzzer target for RDG picture text and animation scripts. The input is
// the text of an RDG picture; names in square brackets resolve to RDG
// pictures made from the same text (so chains and circles of names arise),
// any other name to a small PNG image. The picture is saved, loaded back,
// drawn and its animation stepped; the raw input is also compiled as a play
// script and used as a frame-name pattern. Besides crashes, hangs and
// undefined behaviour it traps when
// - saving what was loaded from a saved text does not give the same bytes;
// - a compiled script is longer than its cap, or has a loop-back outside the
//   list or a per-frame interval below 1 ms;
// - a picture reports a negative size.

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Canvas.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/RdgNameResolver.h"
#include "skin/resources/RdTimer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::string Saved(skin::TRdgImage& image) {
    rtl::TMemoryStream stream;
    image.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

void LoadText(skin::TRdgImage& image, const void* data, std::size_t size) {
    rtl::TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    image.LoadFromStream(&stream);
}

struct TInput {
    const std::uint8_t* Data;
    std::size_t Size;
    std::map<rtl::String, skin::TRdgImage*> Rdgs;
    skin::TPngImage* Png;
};
TInput* Current = nullptr;

skin::TRdGraphic* Resolve(const rtl::String& name) {
    if (name.size() < 2 || name.front() != u'[' || name.back() != u']')
        return Current->Png;
    if (const auto it = Current->Rdgs.find(name); it != Current->Rdgs.end())
        return it->second;
    if (Current->Rdgs.size() >= 4)
        return nullptr;
    auto* image = new skin::TRdgImage;
    Current->Rdgs[name] = image;
    LoadText(*image, Current->Data, Current->Size);
    return image;
}

void CheckScript(const rtl::String& script, bool durationOnImage) {
    const skin::TRdgPlaySteps steps = skin::CompileRdgPlayScript(script, durationOnImage);
    Check(steps.size() <= std::size_t(skin::MaxRdgPlaySteps));
    for (const skin::TRdgPlayStep& step : steps) {
        Check(step.Kind != skin::rskLoop || (step.Value >= 0 && std::size_t(step.Value) < steps.size()));
        Check(step.Kind != skin::rskDuration || step.Interval >= 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No system timer is started; the animation is stepped by hand.
    skin::FinalizeRdTimerUnit();
    skin::SetRdgNameResolver(&Resolve);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    TInput input{
        data, size, {}, skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, 5, 3, false, false, true)};
    Current = &input;
    {
        skin::TRdgImage image;
        LoadText(image, data, size);
        const std::string once = Saved(image);
        skin::TRdgImage again;
        LoadText(again, once.data(), once.size());
        Check(Saved(again) == once);

        Check(image.Width() >= 0 && image.Height() >= 0);
        skin::TPngImage* target =
            skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, 8, 8, true, false, true);
        image.Draw(target->Canvas(), vcl::Rect(0, 0, 8, 8));
        image.DrawTransparent(target->Canvas(), vcl::Rect(-2, 1, 9, 6), 100);
        image.DrawRect(target->Canvas(), 0, 0, 8, 8, -3, -1, 11, 9, -1, false, skin::psfSmooth, nullptr);
        for (int tick = 0; tick < 8; ++tick) {
            image.PlayTimer(nullptr);
            image.Draw(target->Canvas(), vcl::Rect(0, 0, 8, 8));
        }
        (void)image.GetScanline(0);
        (void)image.GetAlphaScanline(1);
        (void)image.GetPixels(1, 1);
        target->Free();
    }
    for (auto& [name, rdg] : input.Rdgs)
        rdg->Free();
    input.Png->Free();
    Current = nullptr;

    const rtl::String raw = rtl::Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckScript(raw, false);
    CheckScript(raw, true);
    rtl::String name;
    (void)skin::FormatRdgFrameName(raw, -12, name);
    return 0;
}
