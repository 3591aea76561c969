/*
 * Reads, writes and creates the PNG images rdimg works on. Reading loads a file's bytes into a PNG
 * image and checks its header and pixels, so a bad file fails as ecBadInput. Writing saves a PNG
 * for a .png path, and otherwise a PAM header followed by 8-bit RGBA rows. Blank canvases are
 * premultiplied and filled with a background colour turned into a premultiplied pixel.
 */
#include "RdimgPng.h"

#include "RdimgFiles.h"
#include "pam/Pam.h"
#include "platform/pixel/PixelMath.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Colors.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImageRgba.h"

#include <vector>

namespace rdimg {

// Replaces each CRLF with a single space so a multi-line exception message prints as one line.
std::string MessageOf(const rtl::Exception& e) {
    std::string text = rtl::StringToUtf8(e.Message());
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.replace(at, 2, " ");
    return text;
}

TPngPtr LoadPngFile(rtl::TBytesStream& stream, const std::string& path) {
    TPngPtr image(new skin::TPngImage);
    WithCodec(path, NotPng, ecBadInput, [&] { image->LoadFromStream(&stream); });
    // A stream the codec accepts but that yields no IHDR chunk is still refused, with the same
    // error code.
    if (!image->HeaderOrNull())
        throw TRdimgError(ecBadInput, "'" + path + "' " + NotPng + ": it has no header (IHDR chunk)");
    return image;
}

TPngPtr ReadPngFile(const std::string& path) {
    rtl::TBytesStream stream(ReadWholeFile(path));
    TPngPtr image = LoadPngFile(stream, path);
    // Reaching the first scanline inside WithCodec makes a failure to get at the pixels report as
    // ecBadInput for this path.
    WithCodec(path, NotPng, ecBadInput, [&] { (void)image->Scanline(0); });
    return image;
}

std::span<const std::uint8_t> BytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void SavePngFile(skin::TPngImage* image, const std::string& path) {
    rtl::TMemoryStream stream;
    WithCodec(path, "cannot be written", ecInternal, [&] { image->SaveToStream(&stream); });
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(stream.Memory()),
                                              static_cast<std::size_t>(stream.Size()));
    WriteWholeFile(path, {bytes});
}

namespace {

// 24- and 32-bit stores as held (alpha from the fourth byte or the plane,
// else 255); other stores as the codec converts them.
std::vector<std::uint8_t> StoredRgba(skin::TPngImage* image) {
    const int bits = image->Header()->BitCount();
    // Other bit depths and colour types go through the codec's conversion, so their alpha is
    // whatever that conversion produces.
    if (bits != 24 && bits != 32)
        return skin::ConvertRgba8FromPngImage(image);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(image->Width()) * image->Height() * 4);
    for (int y = 0; y < image->Height(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(image->Scanline(y));
        const std::uint8_t* alpha = image->AlphaScanline(y);
        for (int x = 0; x < image->Width(); ++x) {
            // Rows hold BGR or BGRA bytes, so the bytes are swapped to RGB; for example, 24-bit
            // pixel 3 starts at byte 9.
            const std::uint8_t* p = row + std::size_t(x) * (bits / 8);
            rgba.insert(rgba.end(), {p[2], p[1], p[0],
                                     bits == 32 ? p[3]
                                     : alpha    ? alpha[x]
                                                : std::uint8_t{255}});
        }
    }
    return rgba;
}

// The library's colour value as a premultiplied pixel (clNone: none).
std::uint32_t BackgroundPixel(vcl::TColor colour) {
    if (colour == vcl::clNone)
        return 0;
    const auto rgb = static_cast<std::uint32_t>(vcl::ColorToRGB(colour));
    // ColorToRGB leaves red in the low byte. A top byte of 1 to 254 is kept as alpha, while 0 or
    // 255 mean opaque, so red 0x000000FF becomes ARGB 0xFFFF0000 before premultiplying.
    const std::uint32_t high = rgb >> 24;
    const std::uint32_t alpha = high >= 1 && high <= 254 ? high : 255;
    return pixel::ConvertPrgb32FromArgb32(alpha << 24 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) |
                                          (rgb >> 16 & 0xFF));
}

} // namespace

void WriteImageFile(skin::TPngImage* image, const std::string& path) {
    // The test is case-sensitive, so a '.PNG' path gets the PAM form.
    if (path.ends_with(".png")) {
        SavePngFile(image, path);
        return;
    }
    // The PAM header carries this flag so a reader knows whether the RGBA values are
    // premultiplied.
    const bool premultiplied = image->AlphaMode.load() == skin::pamPremultiplied;
    const std::vector<std::uint8_t> rgba = StoredRgba(image);
    const std::string header =
        pam::PamHeader(image->Width(), image->Height(), pam::pttRgbAlpha, premultiplied);
    WriteWholeFile(path, {BytesOf(header), rgba});
}

TPngPtr BlankPremultiplied(int w, int h, vcl::TColor background) {
    TPngPtr image(skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, w, h, true, false, true));
    image->AlphaMode = skin::pamPremultiplied;
    // With clNone the whole image is filled with pixel 0.
    image->FillRect(vcl::Rect(0, 0, w, h), BackgroundPixel(background));
    return image;
}

} // namespace rdimg
