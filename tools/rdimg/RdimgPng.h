#pragma once

// PNG images for rdimg's commands: loading and saving them with the codec's
// failures turned into rdimg's errors, and writing a command's result as PNG
// or as PAM.

#include "RdimgError.h"
#include "platform/rtl/BytesStream.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/GraphicsTypes.h"
#include "skin/imaging/PngImage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace rdimg {

struct TPngFree {
    void operator()(skin::TPngImage* image) const { image->Free(); }
};
using TPngPtr = std::unique_ptr<skin::TPngImage, TPngFree>;

// The codec's message on one line.
[[nodiscard]] std::string MessageOf(const rtl::Exception& e);

// Runs work on the image of file path, turning the codec's exceptions into
// rdimg's errors: a fault of the image itself (reported as problem, with
// code) or an image too large for memory.
template <typename F>
auto WithCodec(const std::string& path, const std::string& problem, TExitCode code, F&& work)
    -> decltype(work()) {
    try {
        return work();
    } catch (const rtl::EOutOfMemory& e) {
        throw TRdimgError(ecInternal,
                          "'" + path + "': the image is too large to hold in memory: " + MessageOf(e));
    } catch (const rtl::Exception& e) {
        throw TRdimgError(code, "'" + path + "' " + problem + ": " + MessageOf(e));
    }
}

inline constexpr const char* NotPng = "is not a valid PNG image";

// Loads the file; the pixels stay undecoded until first needed.
[[nodiscard]] TPngPtr LoadPngFile(rtl::TBytesStream& stream, const std::string& path);
// Reads and loads the file with its pixels decoded.
[[nodiscard]] TPngPtr ReadPngFile(const std::string& path);

[[nodiscard]] std::span<const std::uint8_t> BytesOf(const std::string& s);

// A blank premultiplied 32-bit image of w x h filled with the library's
// colour value (clNone: transparent), as the text previews draw on.
[[nodiscard]] TPngPtr BlankPremultiplied(int w, int h, vcl::TColor background);

void SavePngFile(skin::TPngImage* image, const std::string& path);
// OUT.png as PNG; OUT.pam as the stored pixels in RGBA order, exactly as
// held (TUPLTYPE RGB_ALPHA_PREMULTIPLIED when the image is premultiplied).
void WriteImageFile(skin::TPngImage* image, const std::string& path);

} // namespace rdimg
