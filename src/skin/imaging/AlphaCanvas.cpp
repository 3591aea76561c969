/*
 * Fills canvas rectangles with colours or two-colour gradients that carry alpha, and turns bitmaps
 * grey. FillGradientAlpha reads the alpha of each colour with ColorAlpha and chooses one of three
 * paths: a plain or blended fill when both colours are equal, a GDI gradient adjusted for
 * alpha-aware DCs when both are opaque, or a scratch image that gets a gradient, then an alpha
 * ramp, and is then drawn onto the canvas. The ramp helpers replace only the top byte of each
 * 32-bit pixel and keep its colour bytes.
 */
#include "skin/imaging/AlphaCanvas.h"

#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/GraphUtil.h"
#include "skin/imaging/GdiAlphaDraw_p.h"
#include "skin/imaging/PngImage.h"

#include <algorithm>
#include <array>

namespace skin {

namespace {

constexpr int MaxRampColumns = 65536;

// Position i of n + 1 along a ramp from a to b, as integers divide.
std::uint8_t RampValue(int a, int b, int i, int n) {
    if (n == 0)
        return static_cast<std::uint8_t>(a);
    // A falling ramp is computed from the b end so that it mirrors the rising one: with a 255, b
    // 0, n 4 and i 1 it gives 0 + 255 × 3 / 4 = 191, while a 0, b 255 gives 63 at i 1.
    if (b < a)
        return static_cast<std::uint8_t>(b + (a - b) * (n - i) / n);
    return static_cast<std::uint8_t>(a + (b - a) * i / n);
}

win::COLORREF ResolvedRgb(vcl::TColor color) {
    return static_cast<win::COLORREF>(vcl::ColorToRGB(color));
}

void FillSolid(vcl::TCanvas* canvas, const vcl::TRect& rect, vcl::TColor color, std::uint8_t alpha) {
    // Partial alpha blends the colour over what is already there; full alpha uses the canvas brush
    // and puts its colour back afterwards.
    if (alpha < 255) {
        BlendColorOver(canvas->Handle(), rect, ResolvedRgb(color), alpha);
        return;
    }
    const vcl::TColor old = canvas->Brush()->Color();
    canvas->Brush()->SetColor(color);
    canvas->FillRect(rect);
    canvas->Brush()->SetColor(old);
}

void FillOpaqueGradient(vcl::TCanvas* canvas, const vcl::TRect& rect, vcl::TColor start, vcl::TColor end,
                        bool horizontal) {
    win::HDC dc = canvas->Handle();
    // GDI's gradient leaves alpha 0; inverted colours between two
    // inversions come out as the colours, opaque.
    const bool managed = IsAlphaDC(dc);
    const auto invert = [&] {
        GdiDirect().BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                           0, 0, win::DSTINVERT);
    };
    if (managed) {
        invert();
        // The colours are inverted as well, so that the second inversion turns the painted
        // gradient back into start and end.
        start = static_cast<vcl::TColor>(InvertedRgb(ResolvedRgb(start)));
        end = static_cast<vcl::TColor>(InvertedRgb(ResolvedRgb(end)));
    }
    vcl::GradientFillCanvas(canvas, start, end, rect, horizontal ? vcl::gdHorizontal : vcl::gdVertical);
    if (managed)
        invert();
}

// The horizontal ramp, computed once per call into one row of bytes.
void SetHorizontalRamp(const TScratch& image, std::uint8_t a, std::uint8_t b) {
    const int columns = std::min(image.Width(), MaxRampColumns);
    // The ramp spans at most 65536 columns, and n is the index of the last ramp column, so a
    // 1-pixel-wide image gets a 0 and its alpha is a.
    const int n = std::min(image.Width() - 1, MaxRampColumns - 1);
    std::vector<std::uint8_t> ramp(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i)
        ramp[static_cast<std::size_t>(i)] = RampValue(a, b, i, n);
    for (int y = 0; y < image.Height(); ++y) {
        std::uint32_t* row = image.Row(y);
        for (int x = 0; x < columns; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | std::uint32_t{ramp[static_cast<std::size_t>(x)]} << 24;
    }
}

void SetVerticalRamp(const TScratch& image, std::uint8_t a, std::uint8_t b) {
    // A height of 1 gives n 0, so the single row takes alpha a.
    const int n = image.Height() - 1;
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint32_t alpha = std::uint32_t{RampValue(a, b, y, n)} << 24;
        std::uint32_t* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | alpha;
    }
}

void FillTranslucentGradient(vcl::TCanvas* canvas, const vcl::TRect& rect, vcl::TColor start, vcl::TColor end,
                             std::uint8_t startAlpha, std::uint8_t endAlpha, bool horizontal) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    TScratch image(w, h);
    // A scratch image that could not be created leaves the canvas as it was.
    if (!image)
        return;
    {
        vcl::TCanvas scratch;
        scratch.SetHandle(image.DC());
        vcl::GradientFillCanvas(&scratch, start, end, vcl::Rect(0, 0, w, h),
                                horizontal ? vcl::gdHorizontal : vcl::gdVertical);
        // The canvas is detached before it goes out of scope so that it no longer refers to the
        // scratch image's DC.
        scratch.SetHandle(nullptr);
    }
    if (horizontal)
        SetHorizontalRamp(image, startAlpha, endAlpha);
    else
        SetVerticalRamp(image, startAlpha, endAlpha);
    // After the ramp has set every alpha, the image is drawn with the alpha it holds, at opacity
    // 255.
    image.Image()->AlphaMode = pamDefined;
    image.Image()->DrawRect(canvas->Handle(), rect.left, rect.top, w, h, 0, 0, w, h, 255, false, psfDefault,
                            nullptr);
}

} // namespace

std::uint8_t ColorAlpha(vcl::TColor color) {
    if (color == vcl::clNone)
        return 0;
    if (color == vcl::clDefault)
        return 255;
    const auto high = static_cast<std::uint8_t>(static_cast<std::uint32_t>(vcl::ColorToRGB(color)) >> 24);
    // A high byte of 0 is read as opaque, so plain colours give 255, while a high byte of 0x80
    // gives 128.
    return high == 0 ? 255 : high;
}

void FillGradientAlpha(vcl::TCanvas* canvas, const vcl::TRect& rect, vcl::TColor startColor,
                       vcl::TColor endColor, bool horizontal) {
    if (!canvas || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // One clDefault end takes the other colour; when both are clDefault they stay equal and go to
    // FillSolid at alpha 255.
    if (startColor == vcl::clDefault)
        startColor = endColor;
    if (endColor == vcl::clDefault)
        endColor = startColor;
    const std::uint8_t startAlpha = ColorAlpha(startColor);
    const std::uint8_t endAlpha = ColorAlpha(endColor);
    if (startAlpha == 0 && endAlpha == 0)
        return;
    // clNone to an opaque colour gives alphas 0 and 255, so the translucent path fades the
    // gradient in.
    if (startColor == endColor)
        FillSolid(canvas, rect, startColor, startAlpha);
    else if (startAlpha == 255 && endAlpha == 255)
        FillOpaqueGradient(canvas, rect, startColor, endColor, horizontal);
    else
        FillTranslucentGradient(canvas, rect, startColor, endColor, startAlpha, endAlpha, horizontal);
}

int GrayBitmap(vcl::TBitmap* bitmap, bool force) {
    if (!bitmap)
        return 0;
    const vcl::TPixelFormat format = bitmap->PixelFormat();
    // Without force, a device-dependent bitmap that is neither 24- nor 32-bit is left alone;
    // otherwise such formats are converted to 24-bit first.
    if (!force && bitmap->HandleType() == vcl::bmDDB && format != vcl::pf24bit && format != vcl::pf32bit)
        return 0;
    if (format != vcl::pf32bit && format != vcl::pf24bit)
        bitmap->SetPixelFormat(vcl::pf24bit);
    const int step = bitmap->PixelFormat() == vcl::pf32bit ? 4 : 3;
    const int width = bitmap->Width();
    for (int y = 0; y < bitmap->Height(); ++y) {
        auto* p = static_cast<std::uint8_t*>(bitmap->ScanLine(y));
        for (int x = 0; x < width; ++x, p += step) {
            // Rows are stored blue, green, red, so p[2] is red; the alpha byte of a 32-bit pixel
            // is not changed.
            const auto grey = static_cast<std::uint8_t>(pixel::GreyOfRgb(p[2], p[1], p[0]));
            p[0] = p[1] = p[2] = grey;
        }
    }
    return 0;
}

} // namespace skin
