#pragma once

// Helpers of the mini-HTML tests: a premultiplied draw buffer with a canvas
// in the label's font (pinned Lato, so sizes are the same everywhere), link
// items as plain fonts, the text layer's own measurements to derive expected
// sizes from, and a shorthand for one renderer call.

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Font.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/text/FontLibrary.h"
#include "skin/controls/HtmlDrawText.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace htmltest {

inline constexpr const char* UI_FONT = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";
inline constexpr const char* SYMBOL_FONT = "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf";

class TPinnedFonts {
public:
    TPinnedFonts() { win::text::TFontLibrary::Instance().Pin({UI_FONT, SYMBOL_FONT}); }
    ~TPinnedFonts() { win::text::TFontLibrary::Instance().Pin({}); }
    TPinnedFonts(const TPinnedFonts&) = delete;
    TPinnedFonts& operator=(const TPinnedFonts&) = delete;
};

// A premultiplied 32-bit buffer, transparent, with a canvas over its DC
// whose font is "Segoe UI" at -12 pixels in black.
class TBuffer {
public:
    TBuffer(int w, int h) : FW(w), FH(h) {
        FImage = skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, w, h, true, false, true);
        FImage->AlphaMode = skin::pamPremultiplied;
        for (int y = 0; y < h; ++y)
            std::fill_n(Row(y), w, 0u);
        Canvas.SetHandle(FImage->Header()->ImageDC);
        Canvas.Font()->SetName(u"Segoe UI");
        Canvas.Font()->SetHeight(-12);
        Canvas.Font()->SetColor(vcl::clBlack);
    }
    ~TBuffer() {
        Canvas.SetHandle(nullptr);
        FImage->Free();
    }
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    [[nodiscard]] std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    [[nodiscard]] std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> p;
        for (int y = 0; y < FH; ++y)
            p.insert(p.end(), Row(y), Row(y) + FW);
        return p;
    }
    [[nodiscard]] int Width() const { return FW; }
    [[nodiscard]] int Height() const { return FH; }
    [[nodiscard]] vcl::TRect Bounds() const { return {0, 0, FW, FH}; }

    vcl::TCanvas Canvas;

private:
    [[nodiscard]] std::uint32_t* Row(int y) const { return static_cast<std::uint32_t*>(FImage->Scanline(y)); }
    int FW;
    int FH;
    skin::TPngImage* FImage;
};

// Link items with fonts of their own, as the label's collection gives them.
class TLinks : public skin::THtmlLinkItems {
public:
    struct TEntry {
        std::unique_ptr<vcl::TFont> Font = std::make_unique<vcl::TFont>();
        std::unique_ptr<vcl::TFont> FontHover = std::make_unique<vcl::TFont>();
        TItem Item;
        rtl::String PlainText;
        bool Ellipsis = false;
    };

    // n items in the test font, underlined; hover fonts bold.
    explicit TLinks(int n) {
        for (int i = 0; i < n; ++i) {
            auto& e = Entries.emplace_back();
            for (vcl::TFont* f : {e.Font.get(), e.FontHover.get()}) {
                f->SetName(u"Segoe UI");
                f->SetHeight(-12);
                f->SetColor(vcl::clBlue);
                f->SetStyle(vcl::TFontStyles{vcl::fsUnderline});
            }
            e.FontHover->SetStyle(vcl::TFontStyles{vcl::fsUnderline, vcl::fsBold});
            e.Item.Font = e.Font.get();
            e.Item.FontHover = e.FontHover.get();
        }
    }
    [[nodiscard]] int LinkCount() const override { return int(Entries.size()); }
    [[nodiscard]] TItem LinkItem(int index) const override { return Entries[std::size_t(index)].Item; }
    void SetLinkPlainText(int index, const rtl::String& text) override {
        Entries[std::size_t(index)].PlainText = text;
    }
    void SetLinkTextEllipsis(int index, bool cut) override { Entries[std::size_t(index)].Ellipsis = cut; }

    std::vector<TEntry> Entries;
};

// The text layer's own numbers for a font description on a scratch DC.
class TMeasure {
public:
    explicit TMeasure(int height = -12, const char16_t* face = u"Segoe UI", int weight = win::FW_NORMAL) {
        win::LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        for (int i = 0; face[i] && i < win::LF_FACESIZE - 1; ++i)
            lf.lfFaceName[i] = face[i];
        FDC = win::CreateCompatibleDC(nullptr);
        FFont = win::CreateFontIndirectW(&lf);
        FOld = win::SelectObject(FDC, FFont);
    }
    ~TMeasure() {
        win::SelectObject(FDC, FOld);
        win::DeleteObject(FFont);
        win::DeleteDC(FDC);
    }
    TMeasure(const TMeasure&) = delete;
    TMeasure& operator=(const TMeasure&) = delete;

    [[nodiscard]] int Width(const rtl::String& text) const {
        win::SIZE s{0, 0};
        win::GetTextExtentPoint32W(FDC, text.c_str(), int(text.size()), &s);
        return s.cx;
    }
    // The renderer's text height: the extent of "`ghj_".
    [[nodiscard]] int TextHeight() const {
        win::SIZE s{0, 0};
        win::GetTextExtentPoint32W(FDC, u"`ghj_", 5, &s);
        return s.cy;
    }

private:
    win::HDC FDC;
    win::HFONT FFont;
    win::HGDIOBJ FOld;
};

} // namespace htmltest
