/*
 * Builds and inspects PNG byte streams for the codec tests: it reads PngSuite files and numeric
 * reference data, compresses and decompresses with zlib, and walks chunks. It also turns reference
 * pixels into what the codec should store. The chunk walkers start after the 8-byte signature and
 * step by length plus 12, for the length, type and CRC fields. Reference pixels go through the
 * file's gamma table and transparency key before comparison. FirstDifference turns a mismatch into
 * a readable message.
 */
#pragma once

// Helpers shared by the PNG codec tests: files, reference decodings, and
// small hand-made streams (header only: every source file here is a test).

#include "skin/imaging/PngCrc.h"
#include "skin/imaging/PngQuickFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

namespace skin::pngtest {

// The data folder comes from the LUMORA_TESTDATA_DIR macro, which must be defined wherever this
// header is compiled.
inline std::string PngSuiteDir() {
    return std::string(LUMORA_TESTDATA_DIR) + "/pngsuite";
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects every run of digits in the file, in order, and skips all other characters, so brackets,
// commas and minus signs are ignored; "[1, 23]" gives 1 and 23.
inline std::vector<std::uint32_t> ReadJsonNumbers(const std::string& path) {
    std::vector<std::uint32_t> numbers;
    std::ifstream in(path);
    std::uint32_t value = 0;
    bool inNumber = false;
    for (char c; in.get(c);) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            inNumber = true;
        } else if (inNumber) {
            numbers.push_back(value);
            value = 0;
            inNumber = false;
        }
    }
    return numbers;
}

inline std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw, int level = 6) {
    // compressBound gives the largest possible output, and the resize cuts it to the bytes
    // compress2 actually wrote; level follows zlib's 0 to 9 scale.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
    out.resize(size);
    return out;
}

namespace detail {

// Appends v with the most significant byte first: 0x01020304 becomes 01 02 03 04.
inline void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
}

inline std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

} // namespace detail

// Splits compressed into IDAT pieces of pieceSize bytes, but the first piece gets no length or
// type field: its size goes to firstSize, and its bytes and CRC come first in out. For example, 10
// bytes with pieceSize 4 give firstSize 4, then headed chunks of 4 and 2 bytes. Empty input leaves
// firstSize untouched.
inline std::vector<std::uint8_t> SplitIntoIdat(const std::vector<std::uint8_t>& compressed,
                                               std::size_t pieceSize, std::uint32_t& firstSize) {
    std::vector<std::uint8_t> out;
    for (std::size_t pos = 0; pos < compressed.size(); pos += pieceSize) {
        const std::size_t n = std::min(pieceSize, compressed.size() - pos);
        if (pos == 0) {
            firstSize = static_cast<std::uint32_t>(n);
        } else {
            detail::PutBigEndian32(out, static_cast<std::uint32_t>(n));
            out.insert(out.end(), {'I', 'D', 'A', 'T'});
        }
        out.insert(out.end(), compressed.begin() + static_cast<std::ptrdiff_t>(pos),
                   compressed.begin() + static_cast<std::ptrdiff_t>(pos + n));
        // Each CRC runs over the type name and then the piece, as in a real chunk.
        detail::PutBigEndian32(out, PngCrc32(PngCrc32(0, "IDAT", 4), compressed.data() + pos, n));
    }
    return out;
}

// Decompresses in 4096-byte steps and appends each step's output. The loop ends as soon as inflate
// returns anything but Z_OK, such as Z_STREAM_END, and whatever was produced is returned.
inline std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& compressed) {
    z_stream zs{};
    inflateInit(&zs);
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[4096];
    zs.next_in = const_cast<Bytef*>(compressed.data());
    zs.avail_in = static_cast<uInt>(compressed.size());
    int ret = Z_OK;
    while (ret == Z_OK) {
        zs.next_out = buffer;
        zs.avail_out = sizeof buffer;
        ret = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - zs.avail_out));
    }
    inflateEnd(&zs);
    return out;
}

// Concatenates the data of every IDAT chunk in file order and, when lengths is given, records each
// chunk's length. The walk ends when fewer than 12 bytes remain.
inline std::vector<std::uint8_t> CollectIdat(const std::vector<std::uint8_t>& file,
                                             std::vector<std::uint32_t>* lengths) {
    std::vector<std::uint8_t> data;
    for (std::size_t pos = 8; pos + 12 <= file.size();) {
        const std::uint32_t length = detail::BigEndian32(&file[pos]);
        if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                       file.begin() + static_cast<std::ptrdiff_t>(pos + 8), "IDAT")) {
            data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                        file.begin() + static_cast<std::ptrdiff_t>(pos + 8 + length));
            if (lengths)
                lengths->push_back(length);
        }
        pos += 12 + std::size_t{length};
    }
    return data;
}

// --- PngSuite

inline std::vector<std::string> SuiteImages(bool corrupt) {
    // PngSuite marks broken files with a leading 'x', and corrupt selects those files or the rest.
    // The stems are sorted for a stable order, and a missing folder sets ec and gives an empty
    // list.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(PngSuiteDir() + "/png", ec)) {
        const std::string name = entry.path().stem().string();
        if ((name[0] == 'x') == corrupt)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string PngPath(const std::string& name) {
    return PngSuiteDir() + "/png/" + name + ".png";
}

// An RGB key colour is matched against the stored colour, which went through
// the gamma table: two samples that the table maps together both match.
inline bool MatchesStoredKey(const TPngQuickFile& file, const std::uint32_t* rgb) {
    const auto& g = file.Buffers.GammaTable;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t key = file.TransparentSamples[c];
        // For 16-bit samples, the high bytes must agree after the gamma table and the low bytes
        // must be equal. For smaller depths, the key must fit in a byte and both samples must map
        // to the same gamma value; if the table maps 3 and 4 alike, sample 3 matches key 4.
        const bool same = file.Header.BitDepth == 16
                              ? g[rgb[c] >> 8] == g[key >> 8] && (rgb[c] & 0xFF) == (key & 0xFF)
                              : key <= 0xFF && g[rgb[c]] == g[key];
        if (!same)
            return false;
    }
    return true;
}

// The reference is straight RGBA without gamma; the codec stores colour
// through the gamma table and keeps the high byte of 16-bit samples.
inline std::vector<std::uint8_t> ExpectedRgba(const TPngQuickFile& file,
                                              const std::vector<std::uint32_t>& reference) {
    // 16-bit reference samples are shifted right by 8 to keep their high byte, so 0xABCD becomes
    // 0xAB.
    const int shift = file.Header.BitDepth == 16 ? 8 : 0;
    const bool keyed = file.HasTransparency && file.Header.ColorType == COLOR_RGB;
    std::vector<std::uint8_t> expected(reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const auto value = static_cast<std::uint8_t>(reference[i] >> shift);
        // Every fourth value is alpha and passes unchanged, while the colour samples go through
        // the gamma table.
        expected[i] = i % 4 == 3 ? value : file.Buffers.GammaTable[value];
        // Only keyed RGB images get alpha set to zero, and only where this pixel's three colour
        // samples, starting at i - 3, match the key.
        if (i % 4 == 3 && keyed && MatchesStoredKey(file, &reference[i - 3]))
            expected[i] = 0;
    }
    return expected;
}

// First differing pixel, for a readable failure.
inline std::string FirstDifference(const std::vector<std::uint8_t>& actual,
                                   const std::vector<std::uint8_t>& expected, std::uint32_t width) {
    // Compares four bytes per pixel and reports x and y from the pixel index; with width 3, byte
    // 20 is pixel 5, at (2, 1). If every compared pixel agrees, the difference is in length, so
    // the sizes are reported.
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); i += 4)
        if (!std::equal(&actual[i], &actual[i] + 4, &expected[i]))
            return "pixel (" + std::to_string(i / 4 % width) + ", " + std::to_string(i / 4 / width) +
                   "): got " + std::to_string(actual[i]) + "," + std::to_string(actual[i + 1]) + "," +
                   std::to_string(actual[i + 2]) + "," + std::to_string(actual[i + 3]) + " want " +
                   std::to_string(expected[i]) + "," + std::to_string(expected[i + 1]) + "," +
                   std::to_string(expected[i + 2]) + "," + std::to_string(expected[i + 3]);
    return "sizes " + std::to_string(actual.size()) + " / " + std::to_string(expected.size());
}

} // namespace skin::pngtest
