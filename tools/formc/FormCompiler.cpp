/*
 * Compiles a text form into its binary form in stages: branding placeholders are replaced, picture
 * references are inlined as hex data, the text is parsed to binary, the root class name is checked
 * against the expected one, and the binary must come out byte-identical after a trip through text
 * and back. Each failure becomes a TFormError prefixed with "file:line:col: "; positions are
 * worked out from byte offsets in the text being processed.
 */
#include "FormCompiler.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Reader.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace formc {

namespace {

using TBytes8 = std::vector<std::uint8_t>;

std::string Place(const std::string& fileName, int line, int column) {
    return fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// Line and column (from 1, in characters) of a byte offset.
std::pair<int, int> PositionOf(const std::string& text, std::size_t offset) {
    // Columns count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so a
    // two-byte "é" moves the column by one.
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

[[noreturn]] void FailAt(const std::string& fileName, const std::string& text, std::size_t offset,
                         const std::string& message) {
    auto [line, column] = PositionOf(text, offset);
    throw TFormError(Place(fileName, line, column) + message);
}

bool IsPlaceholderChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string SubstituteBranding(const std::string& fileName, const std::string& text,
                               const TCompileOptions& options) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i + 1;
        // Extends end over the name after an '@'; for any other character end stays at i + 1.
        while (text[i] == '@' && end < text.size() && IsPlaceholderChar(text[end]))
            ++end;
        // Anything other than '@', one or more name characters and a closing '@' is copied as is:
        // "a@b", "@@" and "@lower@" pass through unchanged.
        if (text[i] != '@' || end == i + 1 || end >= text.size() || text[end] != '@') {
            out.push_back(text[i++]);
            continue;
        }
        std::string name = text.substr(i + 1, end - i - 1);
        auto value = options.Branding.find(name);
        if (value == options.Branding.end())
            FailAt(fileName, text, i, "unknown branding value @" + name + "@");
        // Values land inside quoted strings, where a quote is written twice, so O'Neil becomes
        // O''Neil.
        for (char c : value->second) {
            out.push_back(c);
            if (c == '\'')
                out.push_back('\'');
        }
        // Scanning resumes after the closing '@', so "@A@@B@" makes two substitutions.
        i = end + 1;
    }
    return out;
}

TBytes8 ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return TBytes8(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "{@name.png}" → "{" hex of: 9, "TPngImage", the PNG file "}".
std::string InlinePictures(const std::string& fileName, const std::string& text,
                           const TCompileOptions& options) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::string out;
    std::size_t i = 0;
    // Each "{@" up to the next '}' is a file name; text between references is copied unchanged.
    for (std::size_t at; (at = text.find("{@", i)) != std::string::npos;) {
        std::size_t close = text.find('}', at);
        if (close == std::string::npos)
            FailAt(fileName, text, at, "picture reference without '}'");
        std::string name = text.substr(at + 2, close - at - 2);
        TBytes8 png;
        try {
            // A name is relative to PictureDir when one is given, otherwise used as written.
            png = ReadFile(options.PictureDir.empty() ? name : options.PictureDir + "/" + name);
        } catch (const std::runtime_error& e) {
            FailAt(fileName, text, at, e.what());
        }
        if (png.size() < 8 || std::memcmp(png.data(), PngSignature, 8) != 0)
            FailAt(fileName, text, at, name + " is not a PNG file");
        // 9 is the length of "TPngImage", written before the name and followed by the file.
        TBytes8 data = {9, 'T', 'P', 'n', 'g', 'I', 'm', 'a', 'g', 'e'};
        data.insert(data.end(), png.begin(), png.end());
        out.append(text, i, at - i);
        out.push_back('{');
        // Two uppercase hex digits per byte, high nibble first: 9 becomes "09".
        for (std::uint8_t b : data) {
            out.push_back(Hex[b >> 4]);
            out.push_back(Hex[b & 15]);
        }
        out.push_back('}');
        i = close + 1;
    }
    out.append(text, i, std::string::npos);
    return out;
}

TBytes8 BytesOf(rtl::TMemoryStream& stream) {
    const auto* data = static_cast<const std::uint8_t*>(stream.Memory());
    return TBytes8(data, data + stream.Size());
}

TBytes8 TextToBinary(const std::string& text) {
    rtl::TMemoryStream input, output;
    input.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    input.SetPosition(0);
    // A syntax error surfaces as rtl::EParserError, which CompileForm turns into a positioned
    // TFormError.
    rtl::ObjectTextToBinary(&input, &output);
    return BytesOf(output);
}

std::string BinaryToText(const TBytes8& binary) {
    rtl::TMemoryStream input, output;
    input.WriteBuffer(binary.data(), static_cast<std::int64_t>(binary.size()));
    input.SetPosition(0);
    // Lines are ended by LF.
    rtl::ObjectBinaryToText(&input, &output, u"\n");
    return std::string(static_cast<const char*>(output.Memory()), static_cast<std::size_t>(output.Size()));
}

// After the signature and the prefix (filer flags and position), the root object's class name
// comes first.
std::string RootClassName(const TBytes8& binary) {
    rtl::TMemoryStream input;
    input.WriteBuffer(binary.data(), static_cast<std::int64_t>(binary.size()));
    input.SetPosition(0);
    rtl::TReader reader(&input);
    reader.ReadSignature();
    rtl::TFilerFlags flags;
    int position = 0;
    reader.ReadPrefix(flags, position);
    return rtl::StringToUtf8(reader.ReadStr());
}

// Case is ignored only for ASCII letters, and lengths must match.
bool SameAsciiText(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::vector<std::uint8_t> CompileForm(const std::string& fileName, const std::string& text,
                                      const TCompileOptions& options) {
    // Branding runs first, so a picture name may itself be written with a placeholder.
    std::string source = InlinePictures(fileName, SubstituteBranding(fileName, text, options), options);
    TBytes8 binary;
    try {
        binary = TextToBinary(source);
    } catch (const rtl::EParserError& e) {
        throw TFormError(Place(fileName, e.Line(), e.Column()) + rtl::StringToUtf8(e.Message()));
    }
    std::string className = RootClassName(binary);
    if (!options.ExpectedClass.empty() && !SameAsciiText(className, options.ExpectedClass))
        throw TFormError(Place(fileName, 1, 1) + "the form's class is " + className + ", the file names " +
                         options.ExpectedClass);
    try {
        // Any difference after text and back means the text form cannot reproduce this binary.
        if (TextToBinary(BinaryToText(binary)) != binary)
            throw TFormError(Place(fileName, 1, 1) + "the form changes on its way through text and back");
    } catch (const rtl::Exception& e) {
        throw TFormError(Place(fileName, 1, 1) +
                         "the form does not convert back: " + rtl::StringToUtf8(e.Message()));
    }
    return binary;
}

// Errors carry only the file name, as a binary form has no line or column.
std::string BinaryFormToText(const std::string& fileName, const std::vector<std::uint8_t>& binary) {
    try {
        return BinaryToText(binary);
    } catch (const rtl::Exception& e) {
        throw TFormError(fileName + ": " + rtl::StringToUtf8(e.Message()));
    }
}

} // namespace formc
