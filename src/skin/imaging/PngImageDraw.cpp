// Drawing a PNG image onto a DC or into another image by the picture-drawing
// rule of PixelMath.h (DrawPixelBgra32), resampling as PngDrawSampler_p.h
// says. The destination is composited in place when it is 32-bit pixels the
// draw can reach: another image's pixels, or a DC whose bitmap is a PNG
// image's 32-bit DIB (the alpha-DC registry knows them) when its clip is one
// rectangle. Any other DC is copied into a 32-bit scratch image, composited
// there and copied back.
//
// The unscaled opaque copies that the design hands to StretchDIBits and
// TransparentBlt are the same rule's result (an opaque source at full
// opacity gives its colour with alpha 255; key-coloured pixels are skipped),
// so they take the composite, whose kernels copy opaque runs and skip
// transparent ones.

#include "platform/pixel/PixelMath.h"
#include "platform/pixel/RowOps.h"
#include "platform/vcl/Canvas.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Rect.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngChunkpHYs.h"
#include "skin/imaging/PngDCRegistry.h"
#include "skin/imaging/PngDrawSampler_p.h"
#include "skin/imaging/PngDrawSource_p.h"
#include "skin/imaging/PngImage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace skin {

namespace {

// 32-bit pixels to composite into: destination pixel (x, y) is at
// Bits + (y - OriginY) x Stride + (x - OriginX) x 4.
struct TDrawTarget {
    std::uint8_t* Bits;
    std::ptrdiff_t Stride;
    int OriginX, OriginY;
};

struct TDrawStyle {
    std::uint8_t Alpha;
    bool Gray;
    pixel::TSourceAlpha Mode;
};

TDrawSampling SamplingFor(TPngSmoothFilter smooth, int bitCount, const TDrawPlacement& p) {
    if (p.SrcW == p.DstW && p.SrcH == p.DstH)
        return TDrawSampling::dsNearest;
    if (bitCount < 24)
        return smooth == psfSmooth ? TDrawSampling::dsNearestRounded : TDrawSampling::dsNearest;
    if (smooth == psfSmooth && p.DstW < p.SrcW && p.DstH < p.SrcH)
        return TDrawSampling::dsAreaAverage;
    return smooth == psfDefault ? TDrawSampling::dsNearest : TDrawSampling::dsBilinear;
}

void Composite(TPngDrawSource& source, const TDrawPlacement& p, TDrawSampling sampling,
               const vcl::TRect& clip, const TDrawTarget& target, const TDrawStyle& style) {
    const std::size_t n = static_cast<std::size_t>(clip.right - clip.left);
    // Unscaled stored pixels are read where they are.
    const bool direct =
        sampling == TDrawSampling::dsNearest && p.SrcW == p.DstW && p.SrcH == p.DstH && source.InPlace();
    std::optional<TPngDrawSampler> sampler;
    if (!direct)
        sampler.emplace(source, p, sampling, clip.left, clip.right);
    std::vector<std::uint32_t> grey(style.Gray ? n : 0);
    const pixel::TRowKernels& kernels = pixel::RowKernels();
    for (int y = clip.top; y < clip.bottom; ++y) {
        const std::uint32_t* src =
            direct ? source.Row(p.SrcY + (y - p.DstY)) + (p.SrcX + (clip.left - p.DstX) - source.Box().left)
                   : sampler->Row(y);
        if (style.Gray) {
            std::transform(src, src + n, grey.begin(), pixel::GreyArgb32);
            src = grey.data();
        }
        auto* dst = reinterpret_cast<std::uint32_t*>(target.Bits + (y - target.OriginY) * target.Stride) +
                    (clip.left - target.OriginX);
        kernels.DrawBgra32(dst, src, n, style.Alpha, style.Mode);
    }
}

TDrawStyle DrawStyleOf(std::uint8_t alpha, bool gray, TPngAlphaMode mode) {
    return {alpha, gray,
            mode == pamPremultiplied ? pixel::TSourceAlpha::saPremultiplied
                                     : pixel::TSourceAlpha::saStraight};
}

bool Intersect(vcl::TRect& out, const vcl::TRect& a, const vcl::TRect& b) {
    return win::IntersectRect(&out, &a, &b) != 0;
}

// The header of the PNG image whose 32-bit DIB is selected into dc, when
// the draw may composite straight into it: a plain mapping and a total clip
// of one rectangle (clipKind, from GetClipBox), so the clip box is exactly
// what may be drawn.
TChunkIHDR* DrawBufferOf(win::HDC dc, int clipKind) {
    if (clipKind != win::SIMPLEREGION)
        return nullptr;
    auto* header = static_cast<TChunkIHDR*>(PngAlphaDCRegistry().Find(dc));
    if (!header || header->BitCount() != 32 || !header->ImageData || win::GetMapMode(dc) != win::MM_TEXT)
        return nullptr;
    return header;
}

} // namespace

void TPngImage::Draw(vcl::TCanvas* ACanvas, const vcl::TRect& Rect) {
    if (Empty())
        return;
    DrawRect(ACanvas, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, 0, 0, Width(),
             Height(), FAlphaBlendValue, FGrayMode, psfDefault, nullptr);
}

void TPngImage::DrawTransparent(vcl::TCanvas* ACanvas, const vcl::TRect& Rect, std::uint8_t Opacity) {
    if (Empty())
        return;
    DrawRect(ACanvas, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, 0, 0, Width(),
             Height(), static_cast<int>(pixel::MulDivFloor255(Opacity, FAlphaBlendValue)), FGrayMode,
             psfDefault, nullptr);
}

void TPngImage::DrawUsingPixelInformation(vcl::TCanvas* Canvas, const vcl::TPoint& Point) {
    if (Empty())
        return;
    int w = Width();
    int h = Height();
    // Without a usable resolution (no pHYs, 0 pixels per unit, or the unknown
    // unit, which gives only an aspect ratio) the image is drawn at its size.
    if (HasPixelInformation()) {
        const TChunkpHYs* phys = PixelInformation();
        if (phys->Unit() == utMeter && phys->PPUnitX() > 0 && phys->PPUnitY() > 0) {
            win::HDC screen = win::CreateCompatibleDC(nullptr);
            const double dpiX = win::GetDeviceCaps(screen, win::LOGPIXELSX);
            const double dpiY = win::GetDeviceCaps(screen, win::LOGPIXELSY);
            win::DeleteDC(screen);
            w = static_cast<int>(std::trunc(w / (phys->PPUnitX() / (dpiX / 0.0254))));
            h = static_cast<int>(std::trunc(h / (phys->PPUnitY() / (dpiY / 0.0254))));
        }
    }
    Draw(Canvas, vcl::Rect(Point.x, Point.y, Point.x + w, Point.y + h));
}

void TPngImage::DrawRect(vcl::TCanvas* DstCanvas, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY,
                         int SrcW, int SrcH, int Alpha, bool Gray, TPngSmoothFilter Smooth,
                         TPngImage* DstPng) {
    // A picture uses none of the canvas's font, pen and brush: only the
    // handle is made valid (Handle would select all three, and the release
    // of the handle would put them back).
    win::HDC dc = nullptr;
    if (DstCanvas) {
        DstCanvas->Changing();
        DstCanvas->RequiredState({vcl::csHandleValid});
        dc = DstCanvas->HandleValue();
    }
    DrawRect(dc, DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH,
             static_cast<std::uint8_t>(std::clamp(Alpha, 0, 255)), Gray, Smooth, DstPng);
    if (DstCanvas)
        DstCanvas->Changed();
}

// What one draw does: the placement, the source box within the image, the
// destination pixels that show it, and how.
struct TPngImage::TDrawPlan {
    TDrawPlacement Placement;
    vcl::TRect Box;
    vcl::TRect Drawn;
    TDrawSampling Sampling;
    TDrawStyle Style;
};

void TPngImage::DrawRect(win::HDC DstDC, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY, int SrcW,
                         int SrcH, std::uint8_t Alpha, bool Gray, TPngSmoothFilter Smooth,
                         TPngImage* DstPng) {
    if (Empty())
        return;
    DrawRectWithin(vcl::Rect(0, 0, Width(), Height()), DstDC, DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH,
                   Alpha, Gray, Smooth, DstPng);
}

void TPngImage::DrawRectWithin(const vcl::TRect& Bound, win::HDC DstDC, int DstX, int DstY, int DstW,
                               int DstH, int SrcX, int SrcY, int SrcW, int SrcH, std::uint8_t Alpha,
                               bool Gray, TPngSmoothFilter Smooth, TPngImage* DstPng) {
    if (Empty() || Alpha == 0 || DstW <= 0 || DstH <= 0 || SrcW <= 0 || SrcH <= 0)
        return;
    FHeader->CheckExpand();
    if (!FHeader->ImageData)
        return;
    // Only the part of the source rectangle inside the image (and the
    // bound) is drawn, to the destination pixels it maps onto.
    vcl::TRect inside{};
    vcl::TRect box{};
    if (!Intersect(inside, Bound, vcl::Rect(0, 0, Width(), Height())) ||
        !Intersect(box, vcl::Rect(SrcX, SrcY, SrcX + SrcW, SrcY + SrcH), inside))
        return;
    const TDrawRange columns = VisibleDrawRange(SrcX, SrcW, DstW, box.left, box.right);
    const TDrawRange rows = VisibleDrawRange(SrcY, SrcH, DstH, box.top, box.bottom);
    const vcl::TRect drawn =
        vcl::Rect(DstX + columns.First, DstY + rows.First, DstX + columns.End, DstY + rows.End);
    if (drawn.left >= drawn.right || drawn.top >= drawn.bottom)
        return;
    const TDrawPlacement placement{DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH};
    const TDrawSampling sampling =
        SamplingFor(Smooth == psfDefault ? FSmoothFilter : Smooth, FHeader->BitCount(), placement);
    DrawPlanned(DstDC,
                {placement, box, drawn, sampling,
                 DrawStyleOf(Alpha, Gray, AlphaMode.load(std::memory_order_acquire))},
                DstPng);
}

void TPngImage::DrawTiled(win::HDC DstDC, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY,
                          int SrcW, int SrcH, std::uint8_t Alpha, bool Gray, TPngImage* DstPng) {
    if (Empty() || Alpha == 0 || DstW <= 0 || DstH <= 0 || SrcW <= 0 || SrcH <= 0)
        return;
    FHeader->CheckExpand();
    vcl::TRect box{};
    if (!FHeader->ImageData ||
        !Intersect(box, vcl::Rect(SrcX, SrcY, SrcX + SrcW, SrcY + SrcH), vcl::Rect(0, 0, Width(), Height())))
        return;
    const TDrawPlacement placement{
        DstX, DstY, DstW, DstH, box.left, box.top, box.right - box.left, box.bottom - box.top};
    const bool unscaled = placement.SrcW == DstW && placement.SrcH == DstH;
    DrawPlanned(DstDC,
                {placement, box, vcl::Rect(DstX, DstY, DstX + DstW, DstY + DstH),
                 unscaled ? TDrawSampling::dsNearest : TDrawSampling::dsTile,
                 DrawStyleOf(Alpha, Gray, AlphaMode.load(std::memory_order_acquire))},
                DstPng);
}

void TPngImage::DrawPlanned(win::HDC DstDC, const TDrawPlan& Plan, TPngImage* DstPng) {
    const TDrawPlacement& placement = Plan.Placement;
    const TDrawSampling sampling = Plan.Sampling;
    const TDrawStyle& style = Plan.Style;
    const vcl::TRect& drawn = Plan.Drawn;
    TPngDrawSource source(this, FHeader, Plan.Box);
    vcl::TRect clip{};
    if (DstPng) {
        DstPng->UniquePng();
        TChunkIHDR* dst = DstPng->FHeader;
        if (!dst || dst->BitCount() != 32 || !dst->ImageData || DstPng == this ||
            !Intersect(clip, drawn, vcl::Rect(0, 0, DstPng->Width(), DstPng->Height())))
            return;
        Composite(source, placement, sampling, clip, {dst->ImageData, DstPng->FBytesPerRow, 0, 0}, style);
        return;
    }
    const vcl::TRect wanted = vcl::Rect(placement.DstX, placement.DstY, placement.DstX + placement.DstW,
                                        placement.DstY + placement.DstH);
    vcl::TRect clipBox{};
    const int clipKind = DstDC ? win::GetClipBox(DstDC, &clipBox) : win::ERROR;
    // Within a one-rectangle clip the box answers what RectVisible would.
    if (clipKind == win::ERROR || clipKind == win::NULLREGION || !Intersect(clip, drawn, clipBox) ||
        (clipKind == win::COMPLEXREGION && !win::RectVisible(DstDC, &wanted)))
        return;
    if (TChunkIHDR* buffer = DrawBufferOf(DstDC, clipKind); buffer && buffer != FHeader) {
        win::POINT origin{0, 0};
        win::LPtoDP(DstDC, &origin, 1);
        const auto size = vcl::Rect(-origin.x, -origin.y, static_cast<int>(buffer->Width()) - origin.x,
                                    static_cast<int>(buffer->Height()) - origin.y);
        if (Intersect(clip, clip, size))
            Composite(source, placement, sampling, clip,
                      {buffer->ImageData, buffer->BytesPerRow(), -origin.x, -origin.y}, style);
        return;
    }
    const int cw = clip.right - clip.left;
    const int ch = clip.bottom - clip.top;
    TPngImage* scratch = CreateBlank(COLOR_RGBALPHA, 8, cw, ch, true, true, true);
    try {
        win::HDC scratchDC = scratch->FHeader->ImageDC;
        win::BitBlt(scratchDC, 0, 0, cw, ch, DstDC, clip.left, clip.top, win::SRCCOPY);
        Composite(source, placement, sampling, clip,
                  {scratch->FHeader->ImageData, scratch->FBytesPerRow, clip.left, clip.top}, style);
        win::BitBlt(DstDC, clip.left, clip.top, cw, ch, scratchDC, 0, 0, win::SRCCOPY);
    } catch (...) {
        scratch->Free();
        throw;
    }
    scratch->Free();
}

} // namespace skin
