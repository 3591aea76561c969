/*
 * Pins down TSafeIniFile: its save format, parser rules, lookups and writes in repeated sections,
 * typed values, encoding detection on load, and how saving protects the file on disk. Files are
 * read and saved by path, by stream, or parsed from a string list, and the destructor saves
 * pending changes unless the load failed. Saves go through a temporary file that replaces the
 * target; the file fault hook makes chosen calls fail so error paths can be checked, and
 * ScopedFault removes the hook however a test ends.
 */
#include "skin/resources/SafeIniFile.h"

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/WinError.h"
#include "platform/win/kernel/FileTesting.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace skin;
using rtl::String;
using testsupport::ReadTextFile;
using testsupport::TTempDir;
using testsupport::WriteTextFile;

namespace {

// Paths are built as UTF-8 strings and converted only where TSafeIniFile takes them.
String W(const std::string& path) {
    return rtl::Utf8ToString(path);
}

// Builds UTF-16LE bytes: the FF FE byte order mark, then each 16-bit unit low byte first, so 12
// characters make 26 bytes.
std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Parses text without touching a file, through SetStrings.
void Parse(TSafeIniFile& ini, const char16_t* text) {
    rtl::TStringList list;
    list.SetText(text);
    ini.SetStrings(&list);
}

// Returns the permission bits, setuid, setgid and sticky included; a failed stat fails the test
// and yields whatever the zeroed struct holds.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Removes the fault hook however the test ends.
struct ScopedFault {
    // The hook receives the name of the file call and a second string, and returns 0 to let the
    // call go on or an error code to make it fail, as the tests below use it.
    explicit ScopedFault(win::TFileFaultHook hook) { win::SetFileFaultHook(std::move(hook)); }
    ~ScopedFault() { win::SetFileFaultHook(nullptr); }
};

} // namespace

TEST(SafeIniFile, SavedBytesAreUtf16WithBomAndCrLf) {
    TTempDir dir;
    const std::string path = dir.Path() + "/a.ini";
    TSafeIniFile ini;
    ini.WriteString(u"a", u"x", u"1");
    ini.SaveToFile(W(path));
    EXPECT_EQ(ini.LoadSaveFile_LastError, 0u);
    const std::string bytes = ReadTextFile(path);
    // 2 bytes of byte order mark plus 12 UTF-16 units of 2 bytes; each section ends with a blank
    // line.
    EXPECT_EQ(bytes.size(), 26u);
    EXPECT_EQ(bytes, Utf16File(u"[a]\r\nx=1\r\n\r\n"));

    rtl::TMemoryStream stream;
    // 36 bytes of prior content must not survive: SaveToStream leaves exactly the 26 saved bytes.
    stream.WriteBuffer("garbage that is longer than the text", 36);
    ini.SaveToStream(&stream);
    ASSERT_EQ(stream.Size(), 26);
    EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), 26), bytes);
}

TEST(SafeIniFile, ParserRules) {
    TSafeIniFile ini;
    // Lines before the first section are dropped, names and values are trimmed, ';' comments
    // vanish, a line without '=' is kept, and only the first '=' splits key from value; reads
    // ignore case.
    Parse(ini, u"x=0\r\n[a]\r\n x = 1 \r\n;c\r\ny\r\n\r\n[ b ]\r\nk=v=w\r\n");
    EXPECT_EQ(ini.Text(), u"[a]\r\nx=1\r\ny\r\n\r\n[b]\r\nk=v=w\r\n\r\n");
    EXPECT_EQ(ini.ReadString(u"A", u"X", {}), u"1");
    EXPECT_EQ(ini.ReadString(u"b", u"k", {}), u"v=w");
}

TEST(SafeIniFile, RepeatedSectionsAndKeys) {
    TSafeIniFile ini;
    // Reads use the first matching section and, within it, the first matching key.
    Parse(ini, u"[a]\nx=1\nx=2\n[a]\nx=3\nz=4\n");
    EXPECT_EQ(ini.ReadString(u"a", u"x", {}), u"1");
    EXPECT_EQ(ini.ReadString(u"a", u"z", u"-"), u"-");
    EXPECT_EQ(ini.Text(), u"[a]\r\nx=1\r\nx=2\r\n\r\n[a]\r\nx=3\r\nz=4\r\n\r\n");
    // The parser remembered the second [a] as the last section it added;
    // writes must nevertheless go where reads look.
    ini.WriteString(u"a", u"z", u"5");
    EXPECT_EQ(ini.ReadString(u"a", u"z", {}), u"5");
    ini.WriteString(u"a", u"x", u"9");
    EXPECT_EQ(ini.ReadString(u"a", u"x", {}), u"9");
    // The write to x replaced only the first x of the first [a], and z, missing there, was
    // appended to that section rather than the later one.
    EXPECT_EQ(ini.Text(), u"[a]\r\nx=9\r\nx=2\r\nz=5\r\n\r\n[a]\r\nx=3\r\nz=4\r\n\r\n");
}

TEST(SafeIniFile, WriteStringReplacesOrAppendsWithAllowSameIdent) {
    TSafeIniFile ini;
    ini.WriteString(u"s", u"k", u"1");
    ini.WriteString(u"S", u"K", u"2"); // other case: the same section and key
    // A match ignoring case replaces the whole line, so the key takes the new spelling.
    EXPECT_EQ(ini.Text(), u"[s]\r\nK=2\r\n\r\n");
    ini.AllowSameIdent = true;
    // With AllowSameIdent set, the write appends a second k line, and reads still return the
    // first.
    ini.WriteString(u"s", u"k", u"3");
    EXPECT_EQ(ini.ReadString(u"s", u"k", {}), u"2");
    ini.AllowSameIdent = false;
    ini.WriteString(u"t", u"a", u"1");
    ini.WriteString(u"s", u"k", u"4"); // back to s after t: found again
    EXPECT_EQ(ini.Text(), u"[s]\r\nk=4\r\nk=3\r\n\r\n[t]\r\na=1\r\n\r\n");
    ini.EraseSection(u"s");
    ini.WriteString(u"t", u"b", u"2"); // the erase forgot the remembered index
    EXPECT_EQ(ini.Text(), u"[t]\r\na=1\r\nb=2\r\n\r\n");
    ini.DeleteKey(u"t", u"a");
    // Deleting from a section that does not exist changes nothing.
    ini.DeleteKey(u"none", u"a");
    EXPECT_EQ(ini.Text(), u"[t]\r\nb=2\r\n\r\n");
}

TEST(SafeIniFile, BooleansAndDates) {
    TSafeIniFile ini;
    ini.WriteBool(u"s", u"t", true);
    ini.WriteBool(u"s", u"f", false);
    // Booleans are stored as "1" and "0".
    EXPECT_EQ(ini.ReadString(u"s", u"t", {}), u"1");
    EXPECT_EQ(ini.ReadString(u"s", u"f", {}), u"0");
    EXPECT_TRUE(ini.ReadBool(u"s", u"t", false));

    const rtl::TDateTime when =
        rtl::ComposeDateTime(rtl::EncodeDate(2023, 12, 31), rtl::EncodeTime(14, 5, 9, 7));
    ini.WriteDateTime(u"s", u"d", when);
    // Month, day and year, then time with a colon before the three-digit milliseconds.
    EXPECT_EQ(ini.ReadString(u"s", u"d", {}), u"12/31/2023 14:05:09:007");
    EXPECT_NEAR(ini.ReadDateTime(u"s", u"d", 0), when, 1e-9);
    // Another date order, text, and trailing characters after the time all fall back to the
    // default.
    for (const char16_t* bad : {u"31.12.2023", u"yesterday", u"12/31/2023 14:05:09.007x"}) {
        ini.WriteString(u"s", u"bad", bad);
        EXPECT_EQ(ini.ReadDateTime(u"s", u"bad", -5), -5) << rtl::StringToUtf8(bad);
    }
    EXPECT_EQ(ini.ReadDateTime(u"s", u"missing", -6), -6);
}

TEST(SafeIniFile, DatesAsIntegersRefuseWhatIsNoDate) {
    TSafeIniFile ini;
    ini.WriteDateTimeAsInt(u"s", u"one", 1.0);
    // The value is stored as the decimal 64-bit integer of the double's bits, the same conversion
    // the bits lambda below performs, and is read back exactly.
    EXPECT_EQ(ini.ReadString(u"s", u"one", {}), u"4607182418800017408");
    EXPECT_EQ(ini.ReadDateTimeFromInt(u"s", u"one", 0), 1.0);
    const double when = 45291.5;
    ini.WriteDateTimeAsInt(u"s", u"when", when);
    EXPECT_EQ(ini.ReadDateTimeFromInt(u"s", u"when", 0), when);
    auto bits = [](double d) { return rtl::IntToStr(std::bit_cast<std::int64_t>(d)); };
    const struct {
        const char* name;
        String text;
    } rows[] = {
        {"NaN", bits(std::numeric_limits<double>::quiet_NaN())},
        {"infinity", bits(std::numeric_limits<double>::infinity())},
        {"after 9999", bits(rtl::MaxDateTime)},
        {"before year 1", bits(rtl::MinDateTime - 1)},
        {"not a number", u"12ab"},
        {"too large", u"99999999999999999999"},
        {"empty", u""},
    };
    // NaN, infinity, values outside MinDateTime to MaxDateTime, non-numeric text, a number too
    // large for 64 bits and empty text all return the default.
    for (const auto& row : rows) {
        ini.WriteString(u"s", u"bad", row.text);
        EXPECT_EQ(ini.ReadDateTimeFromInt(u"s", u"bad", -3), -3) << row.name;
    }
}

TEST(SafeIniFile, ConstructorLoadsOrCreatesAndTracksChanges) {
    TTempDir dir;
    const std::string path = dir.Path() + "/deep/er/new.ini";
    {
        // The missing folders are created, and the new file holds only the byte order mark because
        // nothing changed before destruction.
        TSafeIniFile ini(W(path), rtl::TEncoding::Unicode());
        EXPECT_EQ(ini.LoadSaveFile_LastError, 0u);
        EXPECT_FALSE(ini.IniChanged());
    }
    EXPECT_EQ(ReadTextFile(path), "\xFF\xFE"); // created with the preamble, not saved again
    WriteTextFile(path, Utf16File(u"[s]\r\nk=v\r\n"));
    {
        TSafeIniFile ini(W(path));
        EXPECT_EQ(ini.ReadString(u"s", u"k", {}), u"v");
        EXPECT_FALSE(ini.IniChanged()); // the constructor's load is no change
        ini.LoadFromFile(W(path));
        EXPECT_TRUE(ini.IniChanged()); // a later load is
        ini.UpdateFile();
        EXPECT_FALSE(ini.IniChanged());
        ini.WriteString(u"s", u"k", u"w");
    }
    TSafeIniFile again(W(path));
    EXPECT_EQ(again.ReadString(u"s", u"k", {}), u"w");
}

TEST(SafeIniFile, TextWithoutBomIsUtf8OrElseWindows1252) {
    TTempDir dir;
    const std::string path = dir.Path() + "/legacy.ini";
    const struct {
        std::string bytes;
        String value;
    } rows[] = {
        {"[s]\r\nk=caf\xC3\xA9\r\n", u"caf\u00E9"},
        {"[s]\r\nk=caf\xE9 \x80\r\n", u"caf\u00E9 \u20AC"},
        {"\xEF\xBB\xBF[s]\r\nk=\xE2\x82\xAC\r\n", u"\u20AC"},
        {Utf16File(u"[s]\r\nk=\u4E2D\r\n"), u"\u4E2D"},
    };
    // Each file is loaded, changed and saved, then reloaded to check that the save kept the
    // characters.
    for (const auto& row : rows) {
        WriteTextFile(path, row.bytes);
        {
            TSafeIniFile ini(W(path));
            EXPECT_EQ(ini.ReadString(u"s", u"k", {}), row.value);
            ini.WriteString(u"s", u"other", u"1");
        }
        TSafeIniFile saved(W(path));
        EXPECT_EQ(saved.ReadString(u"s", u"k", {}), row.value) << "after the save";
    }
}

TEST(SafeIniFile, AFileThatCannotBeReadIsNeverWrittenBack) {
    TTempDir dir;
    const std::string fifo = dir.Path() + "/fifo.ini", folder = dir.Path() + "/folder.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (const std::string& path : {fifo, folder}) {
        const auto start = std::chrono::steady_clock::now();
        {
            // Opening a FIFO or a folder fails without blocking and marks the load as failed.
            TSafeIniFile ini(W(path));
            EXPECT_NE(ini.LoadSaveFile_LastError, 0u) << path;
            EXPECT_TRUE(ini.IniLoadFailed());
            ini.WriteString(u"s", u"k", u"v"); // changed, but never saved on destruction
            ini.UpdateFile();                  // and an explicit save is refused
            EXPECT_NE(ini.LoadSaveFile_LastError, 0u);
            EXPECT_TRUE(ini.IniChanged());
        }
        // The 5 second bound catches a read that would wait on the FIFO's writer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
            << "never waits on a FIFO";
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(path == fifo ? S_ISFIFO(status.st_mode) : S_ISDIR(status.st_mode));
    }
    // Only the FIFO and the folder remain, so no temporary file was left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2)
        << "no temporary file left";
}

TEST(SafeIniFile, SavingKeepsReadOnlyAndLinksAndWritesBareNamesHere) {
    TTempDir dir;
    const std::string target = dir.Path() + "/ro.ini", link = dir.Path() + "/link.ini";
    WriteTextFile(target, "[s]\nk=v\n");
    ::chmod(target.c_str(), 0444);
    ASSERT_EQ(::symlink("ro.ini", link.c_str()), 0);
    {
        // Saving through the symlink writes the target; the link stays a link and the target keeps
        // its 0444 mode.
        TSafeIniFile ini(W(link));
        ini.WriteString(u"s", u"k", u"w");
        ini.UpdateFile();
        EXPECT_EQ(ini.LoadSaveFile_LastError, 0u);
    }
    EXPECT_EQ(ModeOf(target), 0444u);
    struct stat status {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadTextFile(target), Utf16File(u"[s]\r\nk=w\r\n\r\n"));

    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // A bare file name is saved in the current folder, here the temporary one; the old folder is
    // restored before the checks.
    TSafeIniFile bare;
    bare.WriteString(u"a", u"x", u"1");
    bare.SaveToFile(u"bare.ini");
    std::filesystem::current_path(previous);
    EXPECT_EQ(bare.LoadSaveFile_LastError, 0u);
    EXPECT_EQ(ReadTextFile(dir.Path() + "/bare.ini").size(), 26u);
}

TEST(SafeIniFile, WriteErrorsLeaveTheOldFileWhole) {
    TTempDir dir;
    const std::string path = dir.Path() + "/keep.ini";
    WriteTextFile(path, Utf16File(u"[s]\r\nk=old\r\n"));
    const std::string before = ReadTextFile(path);
    for (const char16_t* failing : {u"WriteFile", u"FlushFileBuffers", u"ReplaceFileW"}) {
        int calls = 0;
        // Fails only the named call and counts how often it is made.
        ScopedFault fault([&](std::u16string_view call, std::u16string_view) -> win::DWORD {
            if (call != failing)
                return 0;
            ++calls;
            return win::ERROR_DISK_FULL;
        });
        TSafeIniFile ini(W(path));
        ini.WriteString(u"s", u"k", u"new");
        ini.UpdateFile();
        EXPECT_EQ(ini.LoadSaveFile_LastError, win::ERROR_DISK_FULL) << rtl::StringToUtf8(failing);
        // A failing step is retried once; after the second failure the error is reported, the
        // change stays pending, the old bytes are untouched and the temporary file is gone.
        EXPECT_EQ(calls, 2) << "tried once more";
        EXPECT_TRUE(ini.IniChanged());
        EXPECT_EQ(ReadTextFile(path), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
            << "temporary removed";
    }
}

TEST(SafeIniFile, AFolderThatRefusesNewFilesIsWrittenInPlace) {
    TTempDir dir;
    const std::string path = dir.Path() + "/inplace.ini";
    WriteTextFile(path, "[s]\nk=old\n");
    ::chmod(path.c_str(), 0640);
    struct stat original {};
    ASSERT_EQ(::stat(path.c_str(), &original), 0);
    {
        ScopedFault fault([](std::u16string_view call, std::u16string_view) -> win::DWORD {
            // Access denied on creating a temporary name makes the save rewrite the file itself:
            // same inode, same mode, new content.
            return call == u"GetTempFileNameW" ? win::ERROR_ACCESS_DENIED : 0;
        });
        TSafeIniFile ini(W(path));
        ini.WriteString(u"s", u"k", u"new");
        ini.UpdateFile();
        EXPECT_EQ(ini.LoadSaveFile_LastError, 0u);
    }
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_ino, original.st_ino) << "the same file, rewritten";
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadTextFile(path), Utf16File(u"[s]\r\nk=new\r\n\r\n"));

    // Any other reason not to make a temporary file is an error, not a
    // reason to risk the file.
    ScopedFault fault([](std::u16string_view call, std::u16string_view) -> win::DWORD {
        return call == u"GetTempFileNameW" ? win::ERROR_WRITE_PROTECT : 0;
    });
    // Write protection on the temporary name is reported as the error and the file keeps its last
    // content.
    TSafeIniFile ini(W(path));
    ini.WriteString(u"s", u"k", u"newer");
    ini.UpdateFile();
    EXPECT_EQ(ini.LoadSaveFile_LastError, win::ERROR_WRITE_PROTECT);
    EXPECT_EQ(ReadTextFile(path), Utf16File(u"[s]\r\nk=new\r\n\r\n"));
}

// A real full disk: a tmpfs of 64 KiB. Needs the right to mount (root).
TEST(SafeIniFile, AFullDiskLeavesTheOldFileWhole) {
    TTempDir dir;
    const std::string mountPoint = dir.Path() + "/small";
    ::mkdir(mountPoint.c_str(), 0755);
    // Mounting needs the right to do so; without it the test is skipped.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Detaches the mount on every way out, even while files under it are open.
    struct Unmount {
        std::string Path;
        ~Unmount() { ::umount2(Path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    const std::string path = mountPoint + "/full.ini";
    {
        TSafeIniFile ini(W(path));
        ini.WriteString(u"s", u"k", u"old");
    }
    const std::string before = ReadTextFile(path);
    ASSERT_FALSE(before.empty());
    win::DWORD error = 0;
    bool changed = false;
    {
        TSafeIniFile ini(W(path));
        // Each line is at least 43 UTF-16 units, 86 bytes, so 4000 of them exceed 340,000 bytes,
        // far past the 64 KiB mount.
        for (int i = 0; i < 4000; ++i)
            ini.WriteString(u"s", u"key" + rtl::IntToStr(i), u"a value long enough to fill the disk");
        ini.UpdateFile();
        error = ini.LoadSaveFile_LastError;
        changed = ini.IniChanged();
    }
    const std::string after = ReadTextFile(path);
    const auto entries = std::distance(std::filesystem::directory_iterator(mountPoint), {});
    EXPECT_EQ(error, win::ERROR_DISK_FULL);
    EXPECT_TRUE(changed);
    EXPECT_EQ(after, before);
    EXPECT_EQ(entries, 1) << "the temporary file was removed";
}

TEST(SafeIniFile, StreamsLoadFromTheStartAndSwallowErrors) {
    TSafeIniFile ini;
    rtl::TMemoryStream stream;
    const std::string bytes = Utf16File(u"[s]\r\nk=v\r\n");
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Loading starts from position 0 even though writing left the position at the end.
    ini.LoadFromStream(&stream); // the position is at the end: read from 0 anyway
    EXPECT_EQ(ini.ReadString(u"s", u"k", {}), u"v");
    EXPECT_NO_THROW(ini.LoadFromStream(nullptr));
}
