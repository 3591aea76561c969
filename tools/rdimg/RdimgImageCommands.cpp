// The commands that preview what the program draws: each loads its PNG
// images, runs one drawing operation or transform of the image class and
// writes the result (RdimgPng.h says how).

#include "RdimgCommands.h"
#include "RdimgPng.h"
#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Colors.h"
#include "skin/imaging/DesignGraphic.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngChunkIHDR.h"

namespace rdimg {

namespace {

using skin::TPngImage;

// A blank premultiplied 32-bit image, with a DC when asked.
TPngPtr BlankImage(int w, int h, bool needDC) {
    // A 32-bit RGBA image marked premultiplied, as the drawing operations in this file expect of
    // their targets.
    TPngPtr image(TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, w, h, needDC, false, true));
    image->AlphaMode = skin::pamPremultiplied;
    return image;
}

// A colour value as a premultiplied pixel: clNone is transparent, a high
// byte of 1 to 254 the alpha, anything else opaque.
std::uint32_t PixelOf(vcl::TColor colour) {
    // clNone becomes fully transparent black.
    if (colour == vcl::clNone)
        return 0;
    const auto value = static_cast<std::uint32_t>(colour);
    const std::uint32_t high = value >> 24;
    // A high byte of 0 or 255 means an ordinary colour, so the whole value goes to ColorToRGB; any
    // other high byte is taken as alpha and stripped first.
    const bool translucent = high >= 1 && high <= 254;
    const auto rgb = static_cast<std::uint32_t>(vcl::ColorToRGB(translucent ? colour & 0xFFFFFF : colour));
    // The low byte of rgb is red and moves up to bits 16 to 23. Example: 0x80FF0000 gives rgb
    // 0xFF0000 and argb 0x800000FF, which is blue at alpha 128, before conversion to premultiplied
    // form.
    const std::uint32_t argb =
        (translucent ? high : 255) << 24 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    return pixel::ConvertPrgb32FromArgb32(argb);
}

// Runs an in-place change under WithCodec with ecInternal, since the input has already loaded,
// then writes the result.
void Transform(const TRdimgOptions& options, void (*apply)(TPngImage&, const TRdimgOptions&)) {
    TPngPtr image = ReadPngFile(options.Files[0]);
    WithCodec(options.Files[0], "cannot be changed", ecInternal, [&] { apply(*image, options); });
    WriteImageFile(image.get(), options.Files[1]);
}

} // namespace

void RunDraw(const TRdimgOptions& options) {
    TPngPtr dst = ReadPngFile(options.Files[0]);
    TPngPtr src = ReadPngFile(options.Files[1]);
    // Read before the conversion to 32 bits, and decides below whether the pixels must be
    // premultiplied.
    const bool straight = dst->AlphaMode.load() != skin::pamPremultiplied;
    // Drawing needs 32-bit storage; an image that cannot be converted is bad input.
    if (!dst->ConvertTo32Bit())
        throw TRdimgError(ecBadInput, "'" + options.Files[0] + "' cannot be converted to 32 bits");
    // The rule takes the destination as premultiplied.
    if (options.DstPremultiplied)
        dst->SetAlphaPreMultiplied(true);
    else if (straight)
        dst->PreMultiplyAlpha();
    // Only marks the source as premultiplied and leaves its pixels as they are.
    if (options.SrcPremultiplied)
        src->SetAlphaPreMultiplied(true);
    const TIntRect s = options.SrcRect.value_or(TIntRect{0, 0, src->Width(), src->Height()});
    // Example: --src 10,10,20,30 with no --dst gives 0,0,20,30, an unscaled copy to the top-left
    // corner.
    const TIntRect d = options.DstRect.value_or(TIntRect{0, 0, s.W, s.H});
    const auto opacity = static_cast<std::uint8_t>(options.Opacity);
    // The direct path passes a null DC and DST itself as the pixel target, so DST is changed and
    // written.
    if (!options.ViaDC) {
        src->DrawRect(static_cast<win::HDC>(nullptr), d.X, d.Y, d.W, d.H, s.X, s.Y, s.W, s.H, opacity,
                      options.Gray, options.Smooth, dst.get());
        WriteImageFile(dst.get(), options.Files[2]);
        return;
    }
    // The via-DC path draws into a premultiplied copy of DST through its DC. DST stays unchanged,
    // and the copy is written.
    TPngPtr buffer = BlankImage(dst->Width(), dst->Height(), true);
    buffer->CopyBitBlt(dst.get(), dst->Width(), dst->Height(), 0, 0, 0, 0);
    src->DrawRect(buffer->Header()->ImageDC, d.X, d.Y, d.W, d.H, s.X, s.Y, s.W, s.H, opacity, options.Gray,
                  options.Smooth, nullptr);
    WriteImageFile(buffer.get(), options.Files[2]);
}

void RunScale(const TRdimgOptions& options) {
    TPngPtr in = ReadPngFile(options.Files[0]);
    // --size is required for scale, so Size is set. The target starts transparent and
    // premultiplied.
    TPngPtr out = BlankImage(options.Size->A, options.Size->B, false);
    // The whole source is stretched to the full target.
    out->CopyStretchBlt(in.get(), 0, 0, options.Size->A, options.Size->B, 0, 0, in->Width(), in->Height());
    WriteImageFile(out.get(), options.Files[1]);
}

void RunResize(const TRdimgOptions& options) {
    Transform(
        options,
        [](TPngImage& image, const TRdimgOptions& o) {
            // The default Offset and Alpha apply unless --offset or --alpha were given.
            image.Resize(o.Size->A, o.Size->B, static_cast<std::uint8_t>(o.Alpha), false, o.Offset.A,
                         o.Offset.B);
        });
}

void RunNine(const TRdimgOptions& options) {
    TPngPtr in = ReadPngFile(options.Files[0]);
    const int w = options.Size->A;
    const int h = options.Size->B;
    // The DC is needed because DrawGraphicAlpha draws to a DC.
    TPngPtr out = BlankImage(w, h, true);
    // The background is filled before drawing, so --bg shows through the translucent parts of IN.
    out->FillRect(vcl::Rect(0, 0, w, h), PixelOf(options.Background));
    skin::TDesignRect design;
    const std::array<int, 4>& m = *options.Margins;
    design.SetValue(m[0], m[1], m[2], m[3]);
    design.SetStretchMode(options.Mode);
    // SourceConstantAlpha carries --opacity, and AC_SRC_ALPHA uses IN's own per-pixel alpha as
    // well.
    const win::BLENDFUNCTION blend{win::AC_SRC_OVER, 0, static_cast<win::BYTE>(options.Opacity),
                                   win::AC_SRC_ALPHA};
    skin::DrawGraphicAlpha(blend, nullptr, in.get(), vcl::Rect(0, 0, w, h), &design, out->Header()->ImageDC);
    WriteImageFile(out.get(), options.Files[1]);
}

void RunBlur(const TRdimgOptions& options) {
    Transform(
        options,
        [](TPngImage& image, const TRdimgOptions& o) {
            // An absent --area gives 0,0, which the help describes as the full sides.
            const TIntPair area = o.Area.value_or(TIntPair{0, 0});
            image.GaussBlur(*o.Radius, area.A, area.B, 0, 0);
        });
}

void RunGray(const TRdimgOptions& options) {
    Transform(
        options, [](TPngImage& image, const TRdimgOptions&) { image.GrayscaleRGB(); });
}

void RunTurn(const TRdimgOptions& options) {
    Transform(
        options, [](TPngImage& image, const TRdimgOptions& o) { image.TurnDirection(o.Angle); });
}

void RunPremultiply(const TRdimgOptions& options) {
    Transform(
        options, [](TPngImage& image, const TRdimgOptions&) { image.PreMultiplyAlpha(); });
}

void RunUnpremultiply(const TRdimgOptions& options) {
    Transform(
        options,
        [](TPngImage& image, const TRdimgOptions& o) {
            // The pixels are marked premultiplied first, so the division runs on any input.
            image.SetAlphaPreMultiplied(true);
            image.UnPreMultiplyAlpha(o.Invert0);
        });
}

void RunSet(const TRdimgOptions& options) {
    Transform(
        options,
        [](TPngImage& image, const TRdimgOptions& o) {
            // Only the properties given on the command line change; the others keep the values
            // loaded from IN.
            if (o.AlphaBlend)
                image.SetAlphaBlendValue(static_cast<std::uint8_t>(*o.AlphaBlend));
            if (o.GrayMode)
                image.SetGrayMode(*o.GrayMode != 0);
            if (o.SmoothValue)
                image.SetSmoothFilter(static_cast<skin::TPngSmoothFilter>(*o.SmoothValue));
        });
}

} // namespace rdimg
