// libFuzzer target for the mini-HTML markup. The first bytes choose the
// layout (rectangle, alignment, wrapping, prefixes, ellipsis, the mouse
// point, the hovered link, link items and their limits); the rest is the
// markup in UTF-8. Every input is measured, hit-tested and painted through
// the GDI alpha hooks onto a premultiplied buffer. Besides crashes, hangs
// and undefined behaviour it traps when
// - measuring and painting differ in size, lines, out-of-rect flag, anchor
//   count, plain text, the link under the point or its rectangle;
// - a line's second pass did not end where its measure pass did;
// - more lines are laid out than the markup has units (each line consumes
//   one at least), or a size is negative;
// - a link is reported under the point but its rectangle does not hold it.

#include "HtmlMarkupInput.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Font.h"
#include "platform/win/gdi/text/FontLibrary.h"
#include "skin/controls/HtmlDrawText.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Names the failed condition's line before trapping.
void Check(bool condition, int line) {
    if (condition)
        return;
    std::fprintf(stderr, "html_markup_fuzz: the check on line %d failed\n", line);
    std::abort();
}
#define CHECK(condition) Check(condition, __LINE__)

using htmlfuzz::H;
using htmlfuzz::W;

class TFuzzLinks : public skin::THtmlLinkItems {
public:
    TFuzzLinks() {
        for (int i = 0; i < 3; ++i) {
            auto& font = Fonts.emplace_back(std::make_unique<vcl::TFont>());
            font->SetName(u"Segoe UI");
            font->SetHeight(-11 - 3 * i);
            font->SetStyle(vcl::TFontStyles{vcl::fsUnderline});
            Items.emplace_back();
            Items.back().Font = font.get();
            Items.back().FontHover = font.get();
        }
    }
    [[nodiscard]] int LinkCount() const override { return Count; }
    [[nodiscard]] TItem LinkItem(int index) const override { return Items[std::size_t(index)]; }
    void SetLinkPlainText(int, const rtl::String&) override {}
    void SetLinkTextEllipsis(int, bool) override {}

    std::vector<std::unique_ptr<vcl::TFont>> Fonts;
    std::vector<TItem> Items;
    int Count = 0;
};

struct TTarget {
    skin::TPngImage* Image = nullptr;
    vcl::TCanvas Canvas;
    TFuzzLinks Links;
};
TTarget* Target = nullptr;

void Clear() {
    for (int y = 0; y < H; ++y) {
        auto* row = static_cast<std::uint32_t*>(Target->Image->Scanline(y));
        std::fill_n(row, W, 0u);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    skin::InitializeImagingUnit();
    win::text::TFontLibrary::Instance().Pin({"/usr/share/fonts/truetype/lato/Lato-Regular.ttf",
                                             "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf"});
    Target = new TTarget;
    Target->Image = skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, W, H, true, false, true);
    Target->Image->AlphaMode = skin::pamPremultiplied;
    Target->Canvas.SetHandle(Target->Image->Header()->ImageDC);
    Target->Canvas.Font()->SetName(u"Segoe UI");
    Target->Canvas.Font()->SetHeight(-12);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    htmlfuzz::TInput input;
    if (!htmlfuzz::DecodeInput(data, size, input))
        return 0;
    Target->Links.Count = input.LinkCount;
    for (int i = 0; i < htmlfuzz::MaxItems; ++i) {
        Target->Links.Items[std::size_t(i)].MaxLine = input.Items[i].MaxLine;
        Target->Links.Items[std::size_t(i)].FixedWidth = input.Items[i].FixedWidth;
        Target->Links.Items[std::size_t(i)].ColorBg = input.Items[i].Background ? vcl::clYellow : vcl::clNone;
    }
    skin::THtmlDrawParams params = input.Params;
    const vcl::TRect rect = input.Rect;
    const rtl::String& markup = input.Markup;

    skin::THtmlDrawResult measured;
    params.CalcOnly = true;
    skin::HtmlDrawText(&Target->Canvas, &Target->Links, markup, rect, params, measured);
    Clear();
    skin::THtmlDrawResult painted;
    params.CalcOnly = false;
    skin::HtmlDrawText(&Target->Canvas, &Target->Links, markup, rect, params, painted);

    for (const skin::THtmlDrawResult* r : {&measured, &painted}) {
        CHECK(!r->PassesDisagree);
        CHECK(r->Lines <= int(markup.size()));
        CHECK(r->XSize >= 0 && r->YSize >= 0);
        if (r->MouseLink >= 0) {
            const vcl::TRect& box = r->MouseLinkRect;
            CHECK(params.XPos >= box.left && params.XPos < box.right && params.YPos >= box.top &&
                  params.YPos < box.bottom);
        }
    }
    CHECK(measured.XSize == painted.XSize && measured.YSize == painted.YSize);
    CHECK(measured.Lines == painted.Lines && measured.OutOfRect == painted.OutOfRect);
    CHECK(measured.LinkCount == painted.LinkCount && measured.StripVal == painted.StripVal);
    CHECK(measured.MouseLink == painted.MouseLink && measured.AnchorVal == painted.AnchorVal &&
          measured.Title == painted.Title);
    const vcl::TRect& a = measured.MouseLinkRect;
    const vcl::TRect& b = painted.MouseLinkRect;
    CHECK(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom);
    return 0;
}
