// rdimg text: a caption as the program draws it, through the GDI alpha
// hooks onto a premultiplied buffer.

#include "RdimgCommands.h"
#include "RdimgPng.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Colors.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/AlphaTextOut.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngChunkIHDR.h"

#include <algorithm>

namespace rdimg {

namespace {

// The face name is converted to UTF-16 and cut to LF_FACESIZE - 1 characters, so the
// zero-initialised array keeps its terminating null. For example, a 40-character name keeps its
// first 31.
win::HFONT CreateCaptionFont(const TRdimgOptions& options) {
    win::LOGFONTW lf{};
    lf.lfHeight = options.FontHeight;
    lf.lfWeight = win::FW_NORMAL;
    lf.lfCharSet = win::DEFAULT_CHARSET;
    lf.lfQuality = static_cast<win::BYTE>(options.Quality);
    const rtl::String face = rtl::Utf8ToString(options.FontName);
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), win::LF_FACESIZE - 1), lf.lfFaceName);
    return win::CreateFontIndirectW(&lf);
}

} // namespace

// Options Size and Text are dereferenced unchecked, so both must be set. The font is selected into
// the image's own DC with a transparent background. Glow adds DT_ALPHAGLOW to the caller's format
// flags.
void RunText(const TRdimgOptions& options) {
    // The hooks are what is previewed.
    skin::InitializeImagingUnit();
    const int w = options.Size->A;
    const int h = options.Size->B;
    TPngPtr image = BlankPremultiplied(w, h, options.Background);
    win::HDC dc = image->Header()->ImageDC;
    win::HFONT font = CreateCaptionFont(options);
    if (!font)
        throw TRdimgError(ecInternal, "the font '" + options.FontName + "' cannot be made");
    win::HGDIOBJ old = win::SelectObject(dc, font);
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, vcl::ColorToColorRef(options.TextColor));
    const TIntRect r = options.TextRect.value_or(TIntRect{0, 0, w, h});
    // Turns X, Y, W, H into left, top, right, bottom; {10, 5, 100, 20} becomes {10, 5, 110, 25}.
    win::RECT rect{r.X, r.Y, r.X + r.W, r.Y + r.H};
    const rtl::String text = rtl::Utf8ToString(*options.Text);
    win::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                   options.Format | (options.Glow ? skin::DT_ALPHAGLOW : 0u));
    // The old font goes back into the DC before the new one is deleted, since a GDI object must
    // not be deleted while it is selected.
    win::SelectObject(dc, old);
    win::DeleteObject(font);
    WriteImageFile(image.get(), options.Files[0]);
}

} // namespace rdimg
