/*
 * Decodes PNG files to 8-bit RGBA through libpng's simplified interface, and reads and writes
 * whole files as raw bytes, turning every failure into std::runtime_error.
 */
#include "PngFile.h"

#include <fstream>
#include <iterator>
#include <png.h>
#include <stdexcept>

namespace artgen {

TRgbaImage ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error(path + ": " + image.message);
    // Set after the header is read and before sizing, so PNG_IMAGE_SIZE counts four bytes per
    // pixel whatever the file's own format.
    image.format = PNG_FORMAT_RGBA;
    TRgbaImage out;
    out.Width = static_cast<int>(image.width);
    out.Height = static_cast<int>(image.height);
    out.Pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed stride, giving rows without padding.
    if (!png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr)) {
        // The reason is copied out before the image's state is freed.
        const std::string reason = image.message;
        png_image_free(&image);
        throw std::runtime_error(path + ": " + reason);
    }
    return out;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot be opened");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes, so a failed flush shows in the stream state checked next.
    out.close();
    if (!out)
        throw std::runtime_error(path + ": cannot be written");
}

} // namespace artgen
