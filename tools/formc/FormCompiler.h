#pragma once

// The form compiler: a text form file to the binary form the program embeds.
// Before parsing, "@NAME@" placeholders take build-time branding values
// (inside quoted strings; a quote in a value is doubled) and a picture
// written "{@file.png}" becomes picture data: the length byte 9, "TPngImage"
// and the PNG file. The binary is converted back to text and to binary
// again, and must come out identical.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace formc {

// A failure with the place it belongs to: "file:line:col: message".
class TFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCompileOptions {
    std::map<std::string, std::string> Branding; // NAME → value
    std::string PictureDir;                      // where {@file.png} files are found
    std::string ExpectedClass;                   // the root's class, when given
};

// Raises TFormError.
std::vector<std::uint8_t> CompileForm(const std::string& fileName, const std::string& text,
                                      const TCompileOptions& options);

// Any binary form as text, lines ended by LF. Raises TFormError.
std::string BinaryFormToText(const std::string& fileName, const std::vector<std::uint8_t>& binary);

} // namespace formc
