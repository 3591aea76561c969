// Drawing an RDG image: the clip of its PNG image, whole or by its
// nine-slice option, at the chain's opacity.

#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Canvas.h"
#include "skin/imaging/DesignGraphic.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/RdgImage.h"

#include <algorithm>

namespace skin {

namespace {

// Margins of zero with a stretch mode other than tiling draw as the plain
// clip; the nine-slice routine would hand such an option back to Draw.
bool SlicesNothing(const TDesignRect& option) noexcept {
    return option.Empty() || (option.Left() == 0 && option.Top() == 0 && option.Right() == 0 &&
                              option.Bottom() == 0 && option.StretchMode() != sdmFill);
}

} // namespace

void TRdgImage::Draw(vcl::TCanvas* ACanvas, const vcl::TRect& Rect) {
    PrepareDraw();
    DrawOption(ACanvas, Rect, -1);
}

void TRdgImage::DrawTransparent(vcl::TCanvas* ACanvas, const vcl::TRect& Rect, std::uint8_t Opacity) {
    PrepareDraw();
    DrawOption(ACanvas, Rect, static_cast<int>(pixel::MulDivFloor255(Opacity, ChainAlpha())));
}

void TRdgImage::DrawOption(vcl::TCanvas* Canvas, const vcl::TRect& Rect, int Alpha) {
    vcl::TRect clip{};
    int chainAlpha = 0;
    TPngImage* png = RootPngLnk(clip, chainAlpha);
    if (!png || !Canvas || clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    const int alpha = Alpha < 0 ? chainAlpha : Alpha;
    if (SlicesNothing(FImgOpt)) {
        png->DrawRect(Canvas, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, clip.left,
                      clip.top, clip.right - clip.left, clip.bottom - clip.top, alpha, png->GrayMode(),
                      FSmoothFilter, nullptr);
        return;
    }
    // The pieces draw at the chain's opacity, which is Alpha for this draw.
    const int saved = FAlphaOverride;
    FAlphaOverride = Alpha;
    try {
        DrawDesignGraphic(Canvas, this, Rect, &FImgOpt, nullptr);
    } catch (...) {
        FAlphaOverride = saved;
        throw;
    }
    FAlphaOverride = saved;
}

void TRdgImage::DrawRect(vcl::TCanvas* DstCanvas, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY,
                         int SrcW, int SrcH, int Alpha, bool Gray, TPngSmoothFilter Smooth,
                         TPngImage* DstPng) {
    DrawRect(DstCanvas ? DstCanvas->Handle() : nullptr, DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH, Alpha,
             Gray, Smooth, DstPng);
    if (DstCanvas)
        DstCanvas->Changed();
}

void TRdgImage::DrawRect(win::HDC DstDC, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY, int SrcW,
                         int SrcH, int Alpha, bool Gray, TPngSmoothFilter Smooth, TPngImage* DstPng) {
    vcl::TRect clip{};
    int chainAlpha = 0;
    TPngImage* png = RootPngLnk(clip, chainAlpha);
    if (!png)
        return;
    const int alpha = std::clamp(Alpha < 0 ? ChainAlpha() : Alpha, 0, 255);
    // The clip bounds what is read: a source rectangle larger than the clip
    // never shows the neighbouring pieces of an atlas.
    png->DrawRectWithin(clip, DstDC, DstX, DstY, DstW, DstH, clip.left + SrcX, clip.top + SrcY, SrcW, SrcH,
                        static_cast<std::uint8_t>(alpha), Gray, Smooth == psfDefault ? FSmoothFilter : Smooth,
                        DstPng);
}

} // namespace skin
