// rdimg html: mini-HTML markup as the HTML label renders it, through the GDI
// alpha hooks onto a premultiplied buffer, with the layout's figures.

#include "RdimgCommands.h"
#include "RdimgPng.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Font.h"
#include "skin/controls/HtmlDrawText.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/PngChunkIHDR.h"

#include <ostream>

namespace rdimg {

namespace {

// A value in double quotes, its quotes and backslashes escaped.
std::string Quoted(const rtl::String& value) {
    std::string out = "\"";
    for (const char c : rtl::StringToUtf8(value)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace

void RunHtml(const TRdimgOptions& options, std::ostream& out) {
    skin::InitializeImagingUnit();
    const int w = options.Size->A;
    const int h = options.Size->B;
    TPngPtr image = BlankPremultiplied(w, h, options.Background);
    vcl::TCanvas canvas;
    canvas.SetHandle(image->Header()->ImageDC);
    canvas.Font()->SetName(rtl::Utf8ToString(options.FontName));
    canvas.Font()->SetHeight(options.FontHeight);
    canvas.Font()->SetColor(options.TextColor);

    const rtl::String markup = rtl::Utf8ToString(*options.Markup);
    const vcl::TRect rect{0, 0, w, h};
    skin::THtmlDrawParams params;
    params.WordWrap = !options.NoWrap;
    params.ShowPrefix = options.Prefix;
    params.LineSpacing = options.LineSpacing;
    // The label's hit test: a measuring run at the point, no link hovered;
    // the link found is then painted hovered.
    skin::THtmlDrawResult hit;
    if (options.Hit) {
        params.XPos = options.Hit->A;
        params.YPos = options.Hit->B;
        params.CalcOnly = true;
        skin::HtmlDrawText(&canvas, nullptr, markup, rect, params, hit);
        params.HoverLink = hit.MouseLink;
        params.CalcOnly = false;
    }
    skin::THtmlDrawResult result;
    skin::HtmlDrawText(&canvas, nullptr, markup, rect, params, result);
    canvas.SetHandle(nullptr);

    out << "size " << result.XSize << ' ' << result.YSize << '\n';
    out << "lines " << result.Lines << '\n';
    out << "out-of-rect " << (result.OutOfRect ? 1 : 0) << '\n';
    if (options.Hit) {
        const vcl::TRect& r = hit.MouseLinkRect;
        out << "link " << hit.MouseLink << ' ' << Quoted(hit.AnchorVal) << ' ' << Quoted(hit.Title) << ' '
            << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << '\n';
    }
    WriteImageFile(image.get(), options.Files[0]);
}

} // namespace rdimg
