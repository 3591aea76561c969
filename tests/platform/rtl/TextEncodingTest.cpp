/*
 * Tests how a string list reads and writes text in UTF-8 and in both UTF-16 byte orders. A save
 * writes the byte-order preamble only when asked to. On load, a preamble found in the data
 * overrides the requested encoding and is kept for later saves. Malformed input decodes to U+FFFD,
 * and text round trips through each encoding and through a file with a non-ASCII name. The helpers
 * move bytes into and out of a memory stream, and EncodingCases pairs each encoding object with
 * its preamble and expected body, so most tests loop over the same three cases.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "support/StringLines.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using namespace rtl;
using testsupport::LinesOf;

namespace {

using Lines = std::vector<String>;

// Copies the whole buffer whatever the current position is, because Size, not the remaining
// length, bounds the copy.
TBytes ContentOf(TMemoryStream& stream) {
    const auto* p = static_cast<const std::uint8_t*>(stream.Memory());
    return TBytes(p, p + stream.Size());
}

// Replaces the stream's contents with exactly these bytes and rewinds it, so one stream can serve
// several loads; it returns the stream so the call can go straight into LoadFromStream.
TMemoryStream* StreamOf(const TBytes& bytes, TMemoryStream& stream) {
    stream.Clear();
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    return &stream;
}

// "é" and U+1F600 on two lines, in each encoding, without the preamble.
const TBytes kUtf8 = {0xC3, 0xA9, 0x0D, 0x0A, 0xF0, 0x9F, 0x98, 0x80, 0x0D, 0x0A};
// UTF-16 stores U+1F600 as the surrogate pair D83D DE00. That gives the bytes 3D D8 00 DE in
// little-endian order, and D8 3D DE 00 in big-endian order below.
const TBytes kUtf16Le = {0xE9, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x0D, 0x00, 0x0A, 0x00};
const TBytes kUtf16Be = {0x00, 0xE9, 0x00, 0x0D, 0x00, 0x0A, 0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x0D, 0x00, 0x0A};
const Lines kLines = {u"\u00E9", u"\U0001F600"};

struct EncodingCase {
    const char* name;
    TEncoding* encoding;
    TBytes bom;
    // A reference to the namespace-scope byte constants, which outlive every vector of cases.
    const TBytes& body;
};

std::vector<EncodingCase> EncodingCases() {
    return {
        {"UTF-8", TEncoding::UTF8(), {0xEF, 0xBB, 0xBF}, kUtf8},
        {"UTF-16 LE", TEncoding::Unicode(), {0xFF, 0xFE}, kUtf16Le},
        {"UTF-16 BE", TEncoding::BigEndianUnicode(), {0xFE, 0xFF}, kUtf16Be},
    };
}

TBytes Concat(const TBytes& a, const TBytes& b) {
    TBytes out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

} // namespace

TEST(TextEncoding, SavesEachEncodingWithAndWithoutPreamble) {
    for (const auto& c : EncodingCases()) {
        for (bool bom : {true, false}) {
            TStringList list;
            for (const auto& line : kLines)
                list.Add(line);
            // This flag alone decides whether SaveToStream puts the encoding's preamble before the
            // body, so the two runs differ only by that prefix.
            list.SetWriteBOM(bom);
            TMemoryStream stream;
            list.SaveToStream(&stream, c.encoding);
            EXPECT_EQ(ContentOf(stream), bom ? Concat(c.bom, c.body) : c.body) << c.name << " bom=" << bom;
        }
    }
}

TEST(TextEncoding, LoadingDetectsThePreambleAndRemembersTheEncoding) {
    for (const auto& c : EncodingCases()) {
        TMemoryStream stream;
        TStringList list;
        // The preamble wins over the encoding asked for.
        list.LoadFromStream(StreamOf(Concat(c.bom, c.body), stream), TEncoding::Unicode());
        EXPECT_EQ(LinesOf(list), kLines) << c.name;
        // This compares pointers, so it passes only if the list keeps the very encoding object
        // that EncodingCases returns.
        EXPECT_EQ(list.Encoding(), c.encoding) << c.name;

        // Saving without naming an encoding writes the one that was loaded.
        TMemoryStream saved;
        list.SaveToStream(&saved);
        EXPECT_EQ(ContentOf(saved), Concat(c.bom, c.body)) << c.name;
    }
}

TEST(TextEncoding, LoadingWithoutPreambleUsesTheGivenEncodingElseUtf8) {
    for (const auto& c : EncodingCases()) {
        TMemoryStream stream;
        TStringList list;
        list.LoadFromStream(StreamOf(c.body, stream), c.encoding);
        EXPECT_EQ(LinesOf(list), kLines) << c.name;
        EXPECT_EQ(list.Encoding(), c.encoding) << c.name;
    }
    TMemoryStream stream;
    TStringList list;
    list.LoadFromStream(StreamOf(kUtf8, stream));
    EXPECT_EQ(LinesOf(list), kLines);
    // With no preamble and no encoding given, the list records Default, which here decodes these
    // bytes as UTF-8.
    EXPECT_EQ(list.Encoding(), TEncoding::Default());
    TMemoryStream saved;
    list.SaveToStream(&saved); // the default has no preamble: the file stays as it was
    EXPECT_EQ(ContentOf(saved), kUtf8);
}

TEST(TextEncoding, LoadingReadsFromThePositionToTheEnd) {
    TMemoryStream stream;
    // Four filler bytes come before the preamble. A load from offset 0 would read "skip" as text
    // and miss the preamble, so the load must start at the stream's current position.
    TBytes data = Concat({'s', 'k', 'i', 'p'}, Concat({0xEF, 0xBB, 0xBF}, kUtf8));
    StreamOf(data, stream);
    stream.SetPosition(4);
    TStringList list;
    list.LoadFromStream(&stream);
    EXPECT_EQ(LinesOf(list), kLines);
    EXPECT_EQ(list.Encoding(), TEncoding::UTF8());
}

TEST(TextEncoding, MalformedUtf16DecodesWithReplacementCharacters) {
    struct Case {
        const char* name;
        TBytes bytes; // little-endian, after the preamble
        String text;
    } cases[] = {
        {"valid pair", {0x3D, 0xD8, 0x00, 0xDE}, u"\U0001F600"},
        {"lone high at end", {0x41, 0x00, 0x3D, 0xD8}, u"A\uFFFD"},
        {"lone high before letter", {0x3D, 0xD8, 0x41, 0x00}, u"\uFFFDA"},
        {"lone low", {0x00, 0xDE, 0x41, 0x00}, u"\uFFFDA"},
        {"reversed pair", {0x00, 0xDE, 0x3D, 0xD8}, u"\uFFFD\uFFFD"},
        {"odd byte count", {0x41, 0x00, 0x42}, u"A\uFFFD"},
        {"single byte", {0x41}, u"\uFFFD"},
    };
    for (const auto& c : cases) {
        TMemoryStream stream;
        TStringList list;
        // The 0xFF 0xFE prefix is the little-endian preamble, so the load needs no encoding
        // argument.
        list.LoadFromStream(StreamOf(Concat({0xFF, 0xFE}, c.bytes), stream));
        ASSERT_EQ(list.Count(), 1) << c.name;
        EXPECT_EQ(list[0], c.text) << c.name;

        // The same units big-endian.
        TBytes swapped = c.bytes;
        // Swaps each complete byte pair only. The odd last byte of the short cases stays where it
        // is, so those cases still end in a lone byte.
        for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        // Reloading the same list replaces its lines, which the count of 1 confirms.
        list.LoadFromStream(StreamOf(Concat({0xFE, 0xFF}, swapped), stream));
        ASSERT_EQ(list.Count(), 1) << c.name;
        EXPECT_EQ(list[0], c.text) << c.name << " (big-endian)";
    }
}

TEST(TextEncoding, MalformedUtf8DecodesWithReplacementCharacters) {
    TMemoryStream stream;
    TStringList list;
    // 0xFF can never start a UTF-8 sequence, and the final 0xC3 lacks its continuation byte, so
    // each becomes one U+FFFD; the 0x0A between them splits them onto two lines.
    list.LoadFromStream(StreamOf({'a', 0xFF, 0x0A, 0xC3}, stream));
    EXPECT_EQ(LinesOf(list), (Lines{u"a\uFFFD", u"\uFFFD"}));
    list.LoadFromStream(StreamOf({0xEF, 0xBB}, stream)); // a truncated preamble is text
    EXPECT_EQ(LinesOf(list), (Lines{u"\uFFFD"}));
    // An empty stream gives no lines at all rather than one empty line.
    list.LoadFromStream(StreamOf({}, stream));
    EXPECT_EQ(list.Count(), 0);
}

TEST(TextEncoding, EncodingsRoundTripEveryKindOfCodePoint) {
    // Covers the one-, two-, three- and four-byte UTF-8 forms up to the highest code point, so
    // each encoding meets every sequence length and, in UTF-16, surrogate pairs.
    const String text = u"a\u00E9\u0800\uFFFD\U00010000\U0010FFFF";
    for (const auto& c : EncodingCases())
        EXPECT_EQ(c.encoding->GetString(c.encoding->GetBytes(text)), text) << c.name;
    TEncoding* detected = nullptr;
    // The return value is the preamble's length, 0 here; with no preamble, the null passed in is
    // replaced by Default.
    EXPECT_EQ(TEncoding::GetBufferEncoding(TBytes{0x41}, detected), 0u);
    EXPECT_EQ(detected, TEncoding::Default());
    detected = TEncoding::Unicode();
    // An encoding already set is overwritten when a preamble is found, and the 3 returned bytes
    // tell the caller how much to skip.
    EXPECT_EQ(TEncoding::GetBufferEncoding(TBytes{0xEF, 0xBB, 0xBF}, detected), 3u);
    EXPECT_EQ(detected, TEncoding::UTF8());
}

TEST(TextEncoding, FilesRoundTripUnderUnicodeNames) {
    const testsupport::TTempDir dir;
    // A non-ASCII file name, so save and load must both resolve the same path from a UTF-16
    // string.
    const String file = Utf8ToString(dir.Path()) + u"/\u65E5\u672C.ini";
    TStringList list;
    list.Add(u"[Section]");
    list.Add(u"Name=\u00C4\U0001F600");
    list.SaveToFile(file, TEncoding::Unicode());

    TStringList back;
    // Loaded without an encoding: only the preamble written by SaveToFile lets the text come back
    // as UTF-16.
    back.LoadFromFile(file);
    EXPECT_TRUE(back.Equals(&list));
    EXPECT_EQ(back.Encoding(), TEncoding::Unicode());
    // A missing file raises EFOpenError instead of leaving an empty list.
    EXPECT_THROW(back.LoadFromFile(file + u".missing"), EFOpenError);
}
