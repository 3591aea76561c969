/*
 * Reads and writes 8-bit PAM images. ReadPam builds a one-use TPamHeaderReader, which walks the
 * file bytes line by line from FPos: it checks the P7 line, takes KEY VALUE lines until ENDHDR,
 * and checks the values against each other. It then returns a TPamImage whose Samples view points
 * into the caller's bytes just after the header, so those bytes must outlive the image. PamHeader
 * writes the same header form, and the ARGB file helpers convert between 0xAARRGGBB words and RGB
 * or RGBA samples. Throughout, a tuple type's enum value plus one is its DEPTH, and its name is at
 * that index in TupleTypeNames.
 */
#include "Pam.h"

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace pam {

namespace {

// Indexed by TPamTupleType. Read casts a found index to the enum and PamHeader indexes by the
// enum, so the order must match pttGrayscale, pttGrayscaleAlpha, pttRgb, pttRgbAlpha.
constexpr std::array<std::string_view, 4> TupleTypeNames = {"GRAYSCALE", "GRAYSCALE_ALPHA", "RGB",
                                                            "RGB_ALPHA"};
// Reads one header and its sample span from FBytes. FPos only moves forward, so each reader serves
// a single Read.
class TPamHeaderReader {
public:
    // maxSide is the upper bound Number applies to WIDTH and HEIGHT.
    TPamHeaderReader(std::span<const std::uint8_t> bytes, unsigned maxSide)
        : FBytes(bytes), FMaxSide(maxSide) {}

    TPamImage Read();

private:
    // Every header problem ends here as an EPamError carrying the phrase. Read returns only a
    // fully checked image.
    [[noreturn]] static void Fail(const std::string& reason) { throw EPamError(reason); }
    // The next line of the header without its newline; nullopt at the end of the file.
    std::optional<std::string_view> NextLine();
    // Parses a decimal header value and fails unless it lies from min to max.
    unsigned Number(std::string_view key, std::string_view value, unsigned min, unsigned max) const;

    // A view into the caller's bytes, never copied; the returned Samples is a subspan of it.
    std::span<const std::uint8_t> FBytes;
    unsigned FMaxSide;
    // The offset of the next unread byte. After ENDHDR it is the first sample byte.
    std::size_t FPos = 0;
};

// Strips spaces, tabs and carriage returns at both ends, so header lines ending in CRLF compare
// equal to plain ones.
std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    // An all-blank line gives an empty view.
    if (first == std::string_view::npos)
        return {};
    // Example: for "  P7\r", first is 2 and the last non-blank is 3, so the length is 3 - 2 + 1 =
    // 2, giving "P7".
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Returns the text before the next '\n' and moves FPos past that '\n'.
std::optional<std::string_view> TPamHeaderReader::NextLine() {
    if (FPos >= FBytes.size())
        return std::nullopt;
    const auto* begin = reinterpret_cast<const char*>(FBytes.data());
    const std::string_view rest(begin + FPos, FBytes.size() - FPos);
    const std::size_t newline = rest.find('\n');
    // A final line with no '\n' counts as no line, so an ENDHDR with no newline after it fails as
    // "no ENDHDR line".
    if (newline == std::string_view::npos)
        return std::nullopt;
    FPos += newline + 1;
    return rest.substr(0, newline);
}

unsigned TPamHeaderReader::Number(std::string_view key, std::string_view value, unsigned min,
                                  unsigned max) const {
    unsigned n = 0;
    // A limit of 9 digits keeps n below 10^9, which a 32-bit unsigned holds without wrapping.
    bool valid = !value.empty() && value.size() <= 9;
    for (char c : value) {
        // n keeps accumulating past a bad character, but valid stays false and the check below
        // fails. Example: "640" gives 640, while "6a0" fails.
        valid = valid && c >= '0' && c <= '9';
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (!valid || n < min || n > max)
        Fail(std::string(key) + " must be a number from " + std::to_string(min) + " to " +
             std::to_string(max) + ", not '" + std::string(value) + "'");
    return n;
}

TPamImage TPamHeaderReader::Read() {
    // The magic line is trimmed, so "P7 " and "P7\r" are both accepted.
    const std::optional<std::string_view> magic = NextLine();
    if (!magic || Trim(*magic) != "P7")
        Fail("it does not start with P7");
    unsigned width = 0, height = 0, depth = 0, maxval = 0;
    std::optional<TPamTupleType> tupleType;
    for (;;) {
        const std::optional<std::string_view> line = NextLine();
        if (!line)
            Fail("the header has no ENDHDR line");
        const std::string_view text = Trim(*line);
        // Blank lines and '#' comment lines can appear anywhere before ENDHDR.
        if (text.empty() || text[0] == '#')
            continue;
        if (text == "ENDHDR")
            break;
        // The key runs up to the first space or tab, and the rest, trimmed, is the value. "WIDTH"
        // alone gets an empty value, which Number rejects.
        const std::size_t space = text.find_first_of(" \t");
        const std::string_view key = text.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view{} : Trim(text.substr(space));
        // A repeated key is allowed, and its last value wins.
        if (key == "WIDTH")
            width = Number(key, value, 1, FMaxSide);
        else if (key == "HEIGHT")
            height = Number(key, value, 1, FMaxSide);
        else if (key == "DEPTH")
            depth = Number(key, value, 1, 4);
        else if (key == "MAXVAL")
            maxval = Number(key, value, 1, 65535);
        else if (key == "TUPLTYPE") {
            // Only the four exact names match. A suffixed name such as RGB_ALPHA_PREMULTIPLIED
            // fails here.
            std::size_t i = 0;
            while (i < TupleTypeNames.size() && TupleTypeNames[i] != value)
                ++i;
            if (i == TupleTypeNames.size())
                Fail("TUPLTYPE '" + std::string(value) +
                     "' is not one of RGB, RGB_ALPHA, GRAYSCALE, GRAYSCALE_ALPHA");
            tupleType = static_cast<TPamTupleType>(i);
        } else
            Fail("unknown header line '" + std::string(text) + "'");
    }
    // Zero can only mean the key never appeared, since Number requires at least 1 for each of
    // these.
    if (width == 0 || height == 0 || depth == 0 || maxval == 0)
        Fail("the header lacks WIDTH, HEIGHT, DEPTH or MAXVAL");
    // MAXVAL has already passed 1 to 65535; only 255 goes on.
    if (maxval != 255)
        Fail("MAXVAL is " + std::to_string(maxval) + "; only 8-bit samples (MAXVAL 255) are read");
    // Without TUPLTYPE the depth says which of the four it is.
    const TPamTupleType type = tupleType.value_or(static_cast<TPamTupleType>(depth - 1));
    // Example: TUPLTYPE RGB (value 2) with DEPTH 4 gives 3 != 4 and fails. With no TUPLTYPE, DEPTH
    // 2 becomes pttGrayscaleAlpha and passes.
    if (static_cast<unsigned>(type) + 1 != depth)
        Fail("DEPTH " + std::to_string(depth) + " does not fit TUPLTYPE " +
             std::string(TupleTypeNames[static_cast<std::size_t>(type)]));
    // Example: a 2 x 3 RGB image needs 2 * 3 * 3 = 18 bytes. Bytes beyond the size are ignored.
    const std::size_t size = std::size_t{width} * height * depth;
    const std::size_t present = FBytes.size() - FPos;
    if (present < size)
        Fail("the pixel data is cut short (" + std::to_string(size) + " bytes expected, " +
             std::to_string(present) + " present)");
    // Samples borrows from FBytes and is not copied.
    return {static_cast<int>(width), static_cast<int>(height), type, FBytes.subspan(FPos, size)};
}

} // namespace

TPamImage ReadPam(std::span<const std::uint8_t> bytes, unsigned maxSide) {
    return TPamHeaderReader(bytes, maxSide).Read();
}

// The _PREMULTIPLIED suffix is added only for pttRgbAlpha. Example: a 2 x 1 RGB header is
// "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n".
std::string PamHeader(int width, int height, TPamTupleType tupleType, bool premultiplied) {
    return "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) + "\nDEPTH " +
           std::to_string(static_cast<int>(tupleType) + 1) + "\nMAXVAL 255\nTUPLTYPE " +
           std::string(TupleTypeNames[static_cast<std::size_t>(tupleType)]) +
           (premultiplied && tupleType == pttRgbAlpha ? "_PREMULTIPLIED" : "") + "\nENDHDR\n";
}

bool WriteArgbPamFile(const std::string& path, int width, int height, bool alpha,
                      std::span<const std::uint32_t> argb) {
    // The word count must equal width x height, so a short or long span writes nothing.
    if (width <= 0 || height <= 0 || argb.size() != std::size_t(width) * std::size_t(height))
        return false;
    std::string bytes = PamHeader(width, height, alpha ? pttRgbAlpha : pttRgb);
    // Each cast keeps the low byte of the shifted word. Example: 0x80FF2010 gives bytes FF 20 10,
    // then 80 when alpha is set.
    for (const std::uint32_t p : argb) {
        bytes += static_cast<char>(p >> 16);
        bytes += static_cast<char>(p >> 8);
        bytes += static_cast<char>(p);
        if (alpha)
            bytes += static_cast<char>(p >> 24);
    }
    // trunc replaces any earlier contents of the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

bool ReadArgbPamFile(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& argb) {
    // A file that cannot be opened yields no bytes. ReadPam then fails on the P7 line, and the
    // function returns false.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    TPamImage image;
    try {
        image = ReadPam(bytes, 65535);
    } catch (const EPamError&) {
        return false;
    }
    // Grayscale images are refused here even though ReadPam accepts them.
    if (image.TupleType != pttRgb && image.TupleType != pttRgbAlpha)
        return false;
    // The outputs are changed only once the image has been accepted.
    width = image.Width;
    height = image.Height;
    argb.clear();
    const std::uint8_t* s = image.Samples.data();
    // The step is 3 for RGB and 4 for RGB_ALPHA, and samples are read as R, G, B, then A.
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i, s += image.Depth()) {
        // RGB images get opaque alpha 0xFF.
        const std::uint32_t a = image.TupleType == pttRgbAlpha ? s[3] : 0xFF;
        argb.push_back(a << 24 | std::uint32_t{s[0]} << 16 | std::uint32_t{s[1]} << 8 | s[2]);
    }
    return true;
}

} // namespace pam
