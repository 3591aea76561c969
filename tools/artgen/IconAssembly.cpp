/*
 * Builds icon files and icon-group directories whose entries are whole PNG files. IconEntryFromPng
 * reads a PNG and takes its width and height from the IHDR header. AssembleIco writes a 6-byte
 * header, a 16-byte description per entry ending in the absolute offset of its data, then the PNG
 * bytes in the same order. AssembleIconGroup writes the same header and descriptions, but each
 * ends in a 16-bit resource number instead of an offset. All multibyte fields are written
 * little-endian, while the PNG header is read big-endian.
 */
#include "IconAssembly.h"

#include "PngFile.h"

#include <cstring>
#include <stdexcept>

namespace artgen {

namespace {

// Low byte first; bits above 16 are dropped.
void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// PNG stores its header integers most significant byte first.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Reserved 0, type 1 (icon), entry count.
void PutDirectoryHeader(std::vector<std::uint8_t>& out, std::size_t count) {
    PutU16(out, 0);
    PutU16(out, 1);
    PutU16(out, static_cast<unsigned>(count));
}

// Width and height (0 means 256), no palette, reserved, one plane, 32 bits,
// the entry's size; the caller adds where the entry is.
void PutEntryDescription(std::vector<std::uint8_t>& out, const TIconEntry& e) {
    // Entries from IconEntryFromPng are 1 to 256 pixels, so only 256 wraps, to 0, which the format
    // reads as 256.
    out.push_back(static_cast<std::uint8_t>(e.Width & 0xFF));
    out.push_back(static_cast<std::uint8_t>(e.Height & 0xFF));
    out.push_back(0);
    out.push_back(0);
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, static_cast<std::uint32_t>(e.Png.size()));
}

} // namespace

TIconEntry IconEntryFromPng(const std::string& path) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    TIconEntry entry;
    entry.Png = ReadBytes(path);
    // Twenty-four bytes are the least that hold both sizes: 8 signature bytes, a 4-byte chunk
    // length, "IHDR" at 12, width at 16, height at 20.
    if (entry.Png.size() < 24 || std::memcmp(entry.Png.data(), kSignature, 8) != 0 ||
        std::memcmp(&entry.Png[12], "IHDR", 4) != 0)
        throw std::runtime_error(path + ": not a PNG file");
    entry.Width = static_cast<int>(BigEndian32(&entry.Png[16]));
    entry.Height = static_cast<int>(BigEndian32(&entry.Png[20]));
    if (entry.Width < 1 || entry.Width > 256 || entry.Height < 1 || entry.Height > 256)
        throw std::runtime_error(path + ": an icon entry is 1 to 256 pixels on a side");
    return entry;
}

std::vector<std::uint8_t> AssembleIco(const std::vector<TIconEntry>& entries) {
    constexpr std::size_t kHeaderSize = 6;
    constexpr std::size_t kEntrySize = 16;
    std::vector<std::uint8_t> out;
    PutDirectoryHeader(out, entries.size());
    // Data starts after the header and every description; for two entries the first PNG sits at 6
    // + 16 * 2 = 38, the second at 38 plus the first's size.
    std::size_t offset = kHeaderSize + kEntrySize * entries.size();
    for (const TIconEntry& e : entries) {
        PutEntryDescription(out, e);
        PutU32(out, static_cast<std::uint32_t>(offset));
        offset += e.Png.size();
    }
    // Data follows in the same order as the descriptions, so the offsets computed above match.
    for (const TIconEntry& e : entries)
        out.insert(out.end(), e.Png.begin(), e.Png.end());
    return out;
}

std::vector<std::uint8_t> AssembleIconGroup(const std::vector<TIconEntry>& entries, int firstId) {
    std::vector<std::uint8_t> out;
    PutDirectoryHeader(out, entries.size());
    int id = firstId;
    for (const TIconEntry& e : entries) {
        PutEntryDescription(out, e);
        // Each group entry is 12 bytes of description plus this 2-byte number, 14 in all; firstId
        // 1 with three entries gives 1, 2, 3.
        PutU16(out, static_cast<unsigned>(id++));
    }
    return out;
}

} // namespace artgen
