#pragma once

// PAM (the netpbm "P7" format) with 8-bit samples, the one reader and writer
// that rdimg and the golden-picture tests share: a header of plain text
// lines, then the samples row by row, top-down.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pam {

enum TPamTupleType { pttGrayscale, pttGrayscaleAlpha, pttRgb, pttRgbAlpha };

struct TPamImage {
    int Width = 0;
    int Height = 0;
    TPamTupleType TupleType = pttRgbAlpha;
    // Width x height x depth samples, rows top-down; a view into the bytes
    // the image was read from.
    std::span<const std::uint8_t> Samples;

    [[nodiscard]] int Depth() const noexcept { return static_cast<int>(TupleType) + 1; }
};

// What is wrong with a PAM image, as a phrase ("it does not start with P7").
class EPamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a PAM image from file bytes; either side is at most maxSide.
// Raises EPamError; nothing is allocated from the header's values.
[[nodiscard]] TPamImage ReadPam(std::span<const std::uint8_t> bytes, unsigned maxSide);

// The header of a PAM image; the samples follow it directly. Premultiplied
// RGBA samples are typed RGB_ALPHA_PREMULTIPLIED.
[[nodiscard]] std::string PamHeader(int width, int height, TPamTupleType tupleType,
                                    bool premultiplied = false);

// Pixels as 0xAARRGGBB words, row by row, written as RGB_ALPHA (or RGB,
// dropping the alpha) and read back from an RGB_ALPHA or RGB image (alpha
// 255). False when the file cannot be written or read as such.
bool WriteArgbPamFile(const std::string& path, int width, int height, bool alpha,
                      std::span<const std::uint32_t> argb);
bool ReadArgbPamFile(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& argb);

} // namespace pam
