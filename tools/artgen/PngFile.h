#pragma once

// PNG files as straight (not premultiplied) RGBA pixels, through libpng's
// simplified interface: the art's renders are read with a decoder of its own,
// independent of the program's codec.

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct TRgbaImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // R, G, B, A; rows top-down, no padding
};

// Raises std::runtime_error naming the file and libpng's reason.
[[nodiscard]] TRgbaImage ReadPng(const std::string& path);

// The file's bytes as they are; std::runtime_error when it cannot be read.
[[nodiscard]] std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace artgen
