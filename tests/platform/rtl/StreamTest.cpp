/*
 * Tests the stream classes: memory, file, bytes, string and resource streams.
 * CheckReadWriteSeekSize holds the contract shared by the read-write streams and runs against
 * three of them. File tests work in a scratch folder, using names with non-ASCII letters, and
 * FileBytes reads the files through std::ifstream as a check on the stream classes.
 */
#include "platform/rtl/BytesStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ResourceStream.h"
#include "platform/rtl/StringStream.h"
#include "platform/rtl/StringUtils.h"
#include "support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// A file name in a scratch folder, as the stream classes take it.
String FileIn(const testsupport::TTempDir& dir, StringView name) {
    // An empty name gives the folder path with a trailing slash, which the failure tests use as a
    // name that is not a file.
    return Utf8ToString(dir.Path()) + u"/" + String(name);
}

// Reads Size bytes from position 0, which leaves the position at the end. ReadBuffer raises if
// fewer bytes come back.
TBytes ReadAll(TStream& stream) {
    TBytes bytes(static_cast<std::size_t>(stream.Size()));
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

// Reads the file through std::ifstream, apart from the stream classes, so a stream's bytes are
// checked against the file itself.
TBytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The common contract of every read-write stream.
void CheckReadWriteSeekSize(TStream& s) {
    const char data[] = "0123456789";
    // Read and Write return the count actually moved, while ReadBuffer and WriteBuffer raise on a
    // short count. Seek returns the new position. For example, after 10 bytes, 4 back from the end
    // is 6, one more is 7, and reading 8 yields the 3 bytes "789".
    EXPECT_EQ(s.Write(data, 10), 10);
    EXPECT_EQ(s.Position(), 10);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Seek(-4, soFromEnd), 6);
    EXPECT_EQ(s.Seek(1, soFromCurrent), 7);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 3); // only three bytes left
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(s.Read(buf, 8), 0);
    EXPECT_EQ(s.Seek(2, soFromBeginning), 2);
    // Overwriting at position 2 leaves the size at 10 and gives "01ab4".
    s.WriteBuffer("ab", 2);
    s.SetPosition(0);
    s.ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "01ab4");
    s.SetPosition(8);
    // Only 2 of the 3 requested bytes remain after position 8.
    EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);

    s.SetSize(4); // truncates and moves the position back
    EXPECT_EQ(s.Size(), 4);
    EXPECT_LE(s.Position(), 4);
    // The bytes past 4 come back as zeros, not as the old "45".
    s.SetSize(6); // grows with zeros
    s.SetPosition(0);
    s.ReadBuffer(buf, 6);
    EXPECT_EQ(std::string(buf, 6), std::string("01ab\0\0", 6));
}

} // namespace

TEST(MemoryStream, ReadsWritesSeeksAndSizes) {
    TMemoryStream stream;
    CheckReadWriteSeekSize(stream);
}

TEST(MemoryStream, WritesPastTheEndLeaveZerosAndNegativePositionsMoveNothing) {
    TMemoryStream stream;
    // After the shrink to 2, writing at 5 fills positions 2 to 4 with zeros, not with the old
    // "cde".
    stream.WriteBuffer("abcdef", 6);
    stream.SetSize(2); // the old bytes must not come back
    stream.SetPosition(5);
    stream.WriteBuffer("z", 1);
    EXPECT_EQ(ReadAll(stream), (TBytes{'a', 'b', 0, 0, 0, 'z'}));

    // Before the start, Read and Write return 0 and move nothing, WriteBuffer raises, and the size
    // is unchanged.
    stream.Seek(-10, soFromBeginning);
    char c = 0;
    EXPECT_EQ(stream.Read(&c, 1), 0);
    EXPECT_EQ(stream.Write(&c, 1), 0);
    EXPECT_THROW(stream.WriteBuffer(&c, 1), EWriteError);
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_THROW(stream.SetSize(-1), EOutOfMemory);

    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, GrowsGeometrically) {
    TMemoryStream stream;
    std::set<std::int64_t> capacities;
    // Over 1<<20 one-byte writes the capacity must take at most 40 distinct values. At the end it
    // must stay below twice the size, which bounds both the number of copies and the wasted space.
    for (int i = 0; i < (1 << 20); ++i) {
        stream.WriteBuffer("x", 1);
        capacities.insert(stream.Capacity());
    }
    // A fixed growth step would reallocate (and copy) hundreds of times.
    EXPECT_LE(capacities.size(), 40u);
    EXPECT_LT(stream.Capacity(), 2 * stream.Size());
}

TEST(MemoryStream, CopiesLoadsAndSavesWholeStreams) {
    TMemoryStream source;
    source.WriteBuffer("hello world", 11);
    source.SetPosition(6);

    TMemoryStream part;
    // CopyFrom with a count copies from the source's current position, here 6, so it gets "wor"
    // and leaves two bytes; asking for 5 then raises.
    EXPECT_EQ(part.CopyFrom(&source, 3), 3);
    EXPECT_EQ(ReadAll(part), (TBytes{'w', 'o', 'r'}));
    EXPECT_THROW(part.CopyFrom(&source, 5), EReadError); // only two bytes left

    TMemoryStream whole;
    EXPECT_EQ(whole.CopyFrom(&source, 0), 11); // 0 copies all of it, from the start
    EXPECT_EQ(ReadAll(whole), ReadAll(source));

    TMemoryStream loaded;
    loaded.WriteBuffer("old content", 11);
    // Replaces the old 11 bytes entirely. It reads part from its start, although ReadAll left
    // part's position at the end.
    loaded.LoadFromStream(&part);
    EXPECT_EQ(ReadAll(loaded), (TBytes{'w', 'o', 'r'}));

    testsupport::TTempDir dir;
    const String file = FileIn(dir, u"m\u00E9moire.bin");
    source.SaveToFile(file);
    EXPECT_EQ(FileBytes(StringToUtf8(file)), ReadAll(source));
    TMemoryStream fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(ReadAll(fromFile), ReadAll(source));
}

TEST(FileStream, ReadsWritesSeeksAndSizes) {
    testsupport::TTempDir dir;
    // The same contract against a real file created empty.
    TFileStream stream(FileIn(dir, u"rw.bin"), fmCreate);
    CheckReadWriteSeekSize(stream);
}

TEST(FileStream, OpenModesGiveTheirAccess) {
    testsupport::TTempDir dir;
    const String file = FileIn(dir, u"\u00DCbung.txt");
    {
        // Each block closes its stream before the next one opens the same file.
        TFileStream created(file, fmCreate | fmShareExclusive);
        created.WriteBuffer("abc", 3);
        EXPECT_EQ(created.FileName(), file);
    }
    {
        TFileStream reader(file, fmOpenRead | fmShareDenyWrite);
        // A read-only stream returns 0 from Write instead of raising.
        EXPECT_EQ(reader.Write("x", 1), 0); // read-only
        EXPECT_EQ(ReadAll(reader), (TBytes{'a', 'b', 'c'}));
    }
    {
        TFileStream writer(file, fmOpenWrite | fmShareDenyNone);
        writer.Seek(0, soFromEnd);
        writer.WriteBuffer("d", 1);
        char c;
        writer.SetPosition(0);
        EXPECT_EQ(writer.Read(&c, 1), 0); // write-only
    }
    {
        // An existing file keeps its content. Writing at position 0 overwrites the first byte, and
        // the 'd' appended above is still there.
        TFileStream both(file, fmOpenReadWrite);
        both.WriteBuffer("A", 1);
        EXPECT_EQ(ReadAll(both), (TBytes{'A', 'b', 'c', 'd'}));
    }
    {
        // fmCreate on an existing file truncates it to zero bytes.
        TFileStream truncated(file, fmCreate);
        EXPECT_EQ(truncated.Size(), 0);
    }
}

TEST(FileStream, FailuresRaiseWithTheExpandedNameAndTheReason) {
    testsupport::TTempDir dir;
    const String missing = FileIn(dir, u"missing.txt");
    try {
        TFileStream stream(missing, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        // The message quotes the full name, then gives the system's text for the error number.
        EXPECT_EQ(e.Message(), u"Cannot open file \"" + missing + u"\". " + SysErrorMessage(ENOENT));
    }
    const String inMissingFolder = FileIn(dir, u"no/such/folder.txt");
    try {
        TFileStream stream(inMissingFolder, fmCreate);
        FAIL() << "created a file in a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(),
                  u"Cannot create file \"" + inMissingFolder + u"\". " + SysErrorMessage(ENOENT));
    }
    // The folder path and the empty name both fail to open, and the folder cannot be created as a
    // file.
    EXPECT_THROW(TFileStream(FileIn(dir, u""), fmOpenRead), EFOpenError); // a folder is not a file
    EXPECT_THROW(TFileStream(u"", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(FileIn(dir, u""), fmCreate), EFCreateError);
}

TEST(BytesStream, StartsWithTheGivenBytesAndGrows) {
    TBytesStream stream(TBytes{1, 2, 3});
    EXPECT_EQ(stream.Size(), 3);
    EXPECT_EQ(stream.Position(), 0);
    stream.Seek(0, soFromEnd);
    stream.WriteBuffer("\x04", 1);
    // Bytes() may be longer than the data after growth, so only the first 4 bytes are compared.
    EXPECT_GE(stream.Bytes().size(), 4u);
    EXPECT_EQ(TBytes(stream.Bytes().begin(), stream.Bytes().begin() + 4), (TBytes{1, 2, 3, 4}));
    TBytesStream fresh;
    CheckReadWriteSeekSize(fresh);
}

TEST(StringStream, HoldsTextInItsEncoding) {
    // The default encoding is UTF-8, so "été" takes 5 bytes. ReadString counts bytes: 2 gives one
    // é, 100 gives only what is left, and at the end the result is empty.
    TStringStream utf8(u"\u00E9t\u00E9");
    EXPECT_EQ(utf8.Size(), 5);
    EXPECT_EQ(utf8.DataString(), u"\u00E9t\u00E9");
    EXPECT_EQ(utf8.ReadString(2), u"\u00E9");
    EXPECT_EQ(utf8.ReadString(100), u"t\u00E9");
    EXPECT_EQ(utf8.ReadString(1), u"");

    // UTF-16 with no preamble: "ab" is 4 bytes, and the surrogate pair for U+1F600 adds 4 more.
    TStringStream utf16(u"ab", TEncoding::Unicode());
    EXPECT_EQ(utf16.Size(), 4); // no preamble
    utf16.Seek(0, soFromEnd);
    utf16.WriteString(u"\U0001F600");
    EXPECT_EQ(utf16.Size(), 8);
    EXPECT_EQ(utf16.DataString(), u"ab\U0001F600");
    EXPECT_EQ(utf16.Encoding(), TEncoding::Unicode());

    TStringStream bytes(TBytes{'h', 'i', 0xFF});
    // The invalid byte 0xFF decodes to U+FFFD.
    EXPECT_EQ(bytes.DataString(), u"hi\uFFFD");
}

TEST(ResourceStream, FindsEmbeddedResourcesIgnoringCase) {
    struct Case {
        const char16_t* name;
        TResourceId type;
        std::string file; // under tests/platform/rtl/data
    } cases[] = {
        {u"Greeting", RT_RCDATA, "Greeting.txt"},
        {u"GREETING", RT_RCDATA, "Greeting.txt"},
        {u"loading_gif", RT_RCDATA, "AllBytes.bin"},
        {u"Empty", u"png", "Empty.txt"},
    };
    for (const auto& c : cases) {
        // Resource names match regardless of case, and each resource's bytes must equal its source
        // file on disk.
        TResourceStream stream(HInstance, c.name, c.type);
        EXPECT_EQ(ReadAll(stream),
                  FileBytes(std::string(LUMORA_SOURCE_DIR) + "/tests/platform/rtl/data/" + c.file))
            << StringToUtf8(c.name);
    }
    TResourceStream viaZero(0, u"Greeting", RT_RCDATA); // 0 is the program too
    EXPECT_EQ(viaZero.Size(), 17);
    // Resource streams are read-only; writing raises EStreamError.
    EXPECT_THROW(viaZero.WriteBuffer("x", 1), EStreamError);
}

TEST(ResourceStream, MissingResourcesRaiseResNotFound) {
    struct Case {
        HINST module;
        TResourceId name;
        TResourceId type;
        const char16_t* message;
    } cases[] = {
        {HInstance, u"Nope", RT_RCDATA, u"Resource Nope not found"},
        {HInstance, u"Greeting", RT_BITMAP, u"Resource Greeting not found"},
        {HInstance, 7, RT_RCDATA, u"Resource 7 not found"},
        {0x1234, u"Greeting", RT_RCDATA, u"Resource Greeting not found"},
    };
    // The message names the resource by its name or its number. A wrong type or an unknown module
    // fails just as an unknown name does.
    for (const auto& c : cases) {
        try {
            TResourceStream stream(c.module, c.name, c.type);
            ADD_FAILURE() << "found " << StringToUtf8(c.message);
        } catch (const EResNotFound& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(ResourceStream, RegisteredNumbersAndNamesAreFoundBothWays) {
    static const char data[] = "xyz";
    // Registration under module 0x5000: the number 12 is also found as "#12", type names match
    // regardless of case, and the type passed as a pointer holding 10 is found by RT_RCDATA below.
    RegisterResource(0x5000, 12, u"Custom", data, 3);
    static const char16_t* const typeAsPointer = reinterpret_cast<const char16_t*>(std::uintptr_t{10});
    RegisterResource(0x5000, u"Named", typeAsPointer, data, 2);
    EXPECT_EQ(TResourceStream(0x5000, u"#12", u"CUSTOM").Size(), 3);
    EXPECT_EQ(TResourceStream(0x5000, 12, u"custom").Size(), 3);
    EXPECT_EQ(TResourceStream(0x5000, u"NAMED", RT_RCDATA).Size(), 2);
    // Registrations belong to their module, so the program's own module does not see "Named".
    EXPECT_EQ(FindResource(HInstance, u"Named", RT_RCDATA), nullptr);
}
