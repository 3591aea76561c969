/*
 * Implements the rdimg commands that move images between files: info, decode, encode and copy.
 * Each reads its input whole with ReadWholeFile. PNG input goes through LoadPngFile into the skin
 * PNG image class; PAM input goes through ReadPamFile. Output is written with WriteWholeFile or
 * SavePngFile. Failures surface as TRdimgError, carrying ecBadInput for bad input and ecInternal
 * for library faults after checked input. Decode writes straight RGBA behind a PamHeader, while
 * encode maps the PAM tuple type onto a PNG colour type of the same layout in FillPngImage.
 */
#include "RdimgCommands.h"

#include "RdimgError.h"
#include "RdimgFiles.h"
#include "RdimgPng.h"
#include "pam/Pam.h"
#include "platform/rtl/BytesStream.h"
#include "platform/rtl/MemoryStream.h"
#include "skin/imaging/PngChunkIDAT.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngChunktEXt.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageRgba.h"
#include "skin/imaging/PngList.h"
#include "skin/imaging/PngPixelStore.h"

#include <memory>
#include <ostream>

namespace rdimg {

namespace {

using pam::PamHeader;
using pam::pttRgb;
using pam::pttRgbAlpha;
using pam::TPamImage;
using skin::TPngImage;

// Maps the IHDR colour type code to a name for info; any other code prints as "unknown".
const char* ColourTypeName(std::uint8_t colorType) {
    switch (colorType) {
    case skin::COLOR_GRAYSCALE:
        return "greyscale";
    case skin::COLOR_RGB:
        return "RGB";
    case skin::COLOR_PALETTE:
        return "palette";
    case skin::COLOR_GRAYSCALEALPHA:
        return "greyscale with alpha";
    case skin::COLOR_RGBALPHA:
        return "RGB with alpha";
    default:
        return "unknown";
    }
}

// The chunks as they stand in the file, which the image class does not all
// keep (cHRM, a second run of IDAT chunks, anything after a damaged chunk).
void PrintFileChunks(const rtl::TBytes& bytes, std::size_t size, std::ostream& out) {
    // Walks the raw file bytes rather than the parsed chunk list, and stops at the first chunk
    // that runs past the end.
    out << "chunks:\n";
    // Starts after the 8-byte PNG signature. A chunk is a 4-byte length, a 4-byte type, the data
    // and a 4-byte CRC, so the loop needs 8 bytes to read a chunk head. Fewer than 8 trailing
    // bytes end the list without remark.
    for (std::size_t pos = 8; pos + 8 <= size;) {
        const std::uint32_t length = skin::PngLoadBE32(&bytes[pos]);
        std::string type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
        // Non-letters print as '?', so damaged type bytes cannot put control characters into the
        // output.
        for (char& c : type)
            if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z'))
                c = '?';
        out << "  " << type << ' ' << length;
        // The sum is taken in 64 bits so a huge length cannot wrap. Example: at pos 33 in a
        // 40-byte file, length 0 needs 12 bytes but 7 remain, so the chunk is printed as cut
        // short.
        if (std::uint64_t{length} + 12 > size - pos) {
            out << " (cut short)\n";
            return;
        }
        out << '\n';
        // The +12 adds the length, type and CRC fields to the data length.
        pos += std::size_t{length} + 12;
    }
}

// Only the first tEXt chunk that IsRdPng counts. The values printed come from the image's
// properties, not from parsing the chunk here.
void PrintRdPng(TPngImage* image, std::ostream& out) {
    const skin::TPNGList* chunks = image->Chunks();
    for (int i = 0; i < chunks->Count(); ++i) {
        const auto* text = dynamic_cast<const skin::TChunktEXt*>(chunks->GetItem(i));
        if (text && text->IsRdPng()) {
            out << "RDPNG: AlphaBlendValue=" << int(image->AlphaBlendValue())
                << " GrayMode=" << int(image->GrayMode()) << " SmoothFilter=" << int(image->SmoothFilter())
                << '\n';
            return;
        }
    }
    out << "RDPNG: none\n";
}

// Either side of an image is limited to what the codec takes.
TPamImage ReadPamFile(std::span<const std::uint8_t> bytes, const std::string& path) {
    // The codec's side limit bounds the PAM dimensions. A header error becomes ecBadInput naming
    // the path.
    try {
        return pam::ReadPam(bytes, skin::PngMaxImageSide);
    } catch (const pam::EPamError& e) {
        throw TRdimgError(ecBadInput, "'" + path + "' is not a valid PAM image: " + e.what());
    }
}

// The PAM must come from ReadPamFile, so Samples holds Width x Height x Depth bytes.
void FillPngImage(TPngImage* image, const TPamImage& pam) {
    // RGBA goes through the library's RGBA converter; the other three layouts are copied by hand
    // below.
    if (pam.TupleType == pttRgbAlpha) {
        skin::ConvertPngImageFromRgba8(image, pam.Width, pam.Height, pam.Samples.data());
        return;
    }
    // Indexed by TupleType 0 to 2. pttRgbAlpha returned above, so its index is never reached.
    static constexpr std::uint8_t colorTypes[] = {skin::COLOR_GRAYSCALE, skin::COLOR_GRAYSCALEALPHA,
                                                  skin::COLOR_RGB};
    image->MakeBlank(colorTypes[pam.TupleType], 8, pam.Width, pam.Height, false, false);
    const std::size_t depth = static_cast<std::size_t>(pam.Depth());
    for (int y = 0; y < pam.Height; ++y) {
        auto* row = static_cast<std::uint8_t*>(image->Scanline(y));
        // May be null for colour types without an alpha plane, hence the check before writing
        // alpha.
        std::uint8_t* alpha = image->AlphaScanline(y);
        // Each PAM row is Width x depth bytes. Example: row 2 of a 4-wide RGB image starts at 2 *
        // 4 * 3 = 24.
        const std::uint8_t* in = pam.Samples.data() + std::size_t(y) * std::size_t(pam.Width) * depth;
        for (std::size_t x = 0; x < std::size_t(pam.Width); ++x, in += depth) {
            if (pam.TupleType == pttRgb) {
                // The store is BGR.
                row[3 * x] = in[2];
                row[3 * x + 1] = in[1];
                row[3 * x + 2] = in[0];
            } else {
                // Grey and grey-with-alpha store one grey byte per pixel; the PAM's second sample
                // goes to the alpha plane when there is one.
                row[x] = in[0];
                if (alpha)
                    alpha[x] = in[1];
            }
        }
    }
}

} // namespace

void RunInfo(const TRdimgOptions& options, std::ostream& out) {
    const std::string& path = options.Files[0];
    // The stream keeps the whole file, and its bytes are reused below for the raw chunk list.
    rtl::TBytesStream stream(ReadWholeFile(path));
    TPngPtr image = LoadPngFile(stream, path);
    const skin::TChunkIHDR* header = image->Header();
    out << "file: " << path << '\n'
        << "size: " << header->Width() << " x " << header->Height() << '\n'
        << "colour type: " << int(header->ColorType()) << " (" << ColourTypeName(header->ColorType()) << ")\n"
        << "bit depth: " << int(header->BitDepth()) << '\n'
        << "interlace: " << int(header->InterlaceMethod())
        << (header->InterlaceMethod() ? " (Adam7)" : " (none)") << '\n';
    // The chunks are listed after the header fields, so a damaged tail still gets its size and
    // type printed.
    PrintFileChunks(stream.Bytes(), static_cast<std::size_t>(stream.Size()), out);
    PrintRdPng(image.get(), out);
}

void RunDecode(const TRdimgOptions& options) {
    const std::string& path = options.Files[0];
    rtl::TBytesStream stream(ReadWholeFile(path));
    TPngPtr image = LoadPngFile(stream, path);
    // Without image data the class gives a blank image; a tool must say so.
    if (!image->Chunks()->Find<skin::TChunkIDAT>())
        throw TRdimgError(ecBadInput, "'" + path + "' " + NotPng + ": it has no image data (IDAT chunk)");
    // The conversion runs under WithCodec with the path, NotPng and ecBadInput.
    const std::vector<std::uint8_t> rgba =
        WithCodec(path, NotPng, ecBadInput, [&] { return skin::ConvertRgba8FromPngImage(image.get()); });
    // The header says RGB_ALPHA with no premultiplied suffix, matching the straight RGBA from the
    // converter. WriteWholeFile gets the header, then the pixels.
    const std::string pamHeader = PamHeader(image->Width(), image->Height(), pttRgbAlpha);
    WriteWholeFile(options.Files[1], {BytesOf(pamHeader), rgba});
}

void RunEncode(const TRdimgOptions& options) {
    // Kept alive for the whole command, because the PAM's Samples is a view into these bytes.
    const std::vector<std::uint8_t> bytes = ReadWholeFile(options.Files[0]);
    const TPamImage pam = ReadPamFile(bytes, options.Files[0]);
    TPngPtr image(new TPngImage);
    // The PAM has already been checked, so a failure while filling is reported with ecInternal.
    WithCodec(options.Files[0], "cannot be encoded", ecInternal, [&] { FillPngImage(image.get(), pam); });
    // The compression level, filters and interlace apply when the image is saved below.
    image->SetCompressionLevel(options.Level);
    image->SetFilters(options.Filters);
    image->SetInterlaceMethod(options.Interlace ? skin::imAdam7 : skin::imNone);
    SavePngFile(image.get(), options.Files[1]);
}

// Loads and saves with no pixel step between; the help text describes what the save keeps.
void RunCopy(const TRdimgOptions& options) {
    rtl::TBytesStream stream(ReadWholeFile(options.Files[0]));
    TPngPtr image = LoadPngFile(stream, options.Files[0]);
    SavePngFile(image.get(), options.Files[1]);
}

} // namespace rdimg
