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
#include <string_view>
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

constexpr int W = 160;
constexpr int H = 80;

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
    if (size < 6 || size > 4096)
        return 0;
    const std::uint8_t layout = data[0];
    const std::uint8_t flags = data[1];
    skin::THtmlDrawParams params;
    params.Alignment = static_cast<vcl::TAlignment>(layout % 3);
    params.Ellipsis = static_cast<skin::THtmlEllipsis>((layout >> 2) % 4);
    params.WordWrap = (flags & 1) == 0;
    params.WrapChar = (flags & 2) != 0;
    params.ShowPrefix = (flags & 4) != 0;
    params.LineSpacing = (flags >> 3 & 3) * 3 - 2;
    params.HoverLink = (flags >> 5 & 3) - 1;
    params.XPos = data[2] % (W + 8) - 4;
    params.YPos = data[3] % (H + 8) - 4;
    if (data[2] == 0xFF)
        params.XPos = params.YPos = -1;
    Target->Links.Count = data[4] % 4;
    for (std::size_t i = 0; i < Target->Links.Items.size(); ++i) {
        Target->Links.Items[i].MaxLine = int(data[4] >> (2 + i) & 3) - 1;
        Target->Links.Items[i].FixedWidth = (data[5] >> i & 1) != 0;
        Target->Links.Items[i].ColorBg = (data[5] >> (3 + i) & 1) ? vcl::clYellow : vcl::clNone;
    }
    const vcl::TRect rect{layout >> 4, 2, W - (data[5] >> 6) * 40, H - 2};
    const rtl::String markup =
        rtl::Utf8ToString(std::string_view(reinterpret_cast<const char*>(data) + 6, size - 6));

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
