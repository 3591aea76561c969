/*
 * Exercises TMemIniFile through text parsed from a string list and written back out with
 * GetStrings, through section and key lookups, typed reads and writes, and date values. It also
 * loads and writes a real temporary file. The expected lines set the parsing rules: surrounding
 * spaces are trimmed, ';' comments are dropped, lines before the first section are left out, and a
 * blank line follows each section. Lookups ignore case unless SetCaseSensitive(true) is called,
 * and a repeated section is kept but only its first copy is read. Writes stay in memory until
 * UpdateFile.
 */
#include "platform/rtl/MemIniFile.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

using rtl::String;
using rtl::TMemIniFile;
using rtl::TStringList;

namespace {

// Copies the lines in order into a vector, so a whole list can be compared in one EXPECT_EQ.
std::vector<String> Lines(const rtl::TStrings& list) {
    std::vector<String> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Strings(i));
    return out;
}

// The test relies on SetStrings replacing the ini's contents with the parsed lines.
void Parse(TMemIniFile& ini, const char16_t* text) {
    TStringList list;
    list.SetText(text);
    ini.SetStrings(&list);
}

} // namespace

TEST(MemIniFile, ParserRules) {
    // The file name is empty, so the ini starts with no contents.
    TMemIniFile ini(u"");
    Parse(ini, u"orphan=1\r\n [ a ] \r\n x = 1 \r\n;c\r\n\r\n y\r\n  ;also\r\nk= v = "
               u"w\r\n[b]\r\n=\r\n[]\r\nz=3\r\n[open\r\n");
    // The expected lines show the parsing rules. "orphan=1" before any section is gone, and " [ a
    // ] " becomes "[a]". In "k= v = w" the key and value are trimmed but the inner '=' is kept.
    // "[]" is a section with an empty name, and the unclosed "[open" stays as a plain line.
    std::vector<String> expected = {u"[a]", u"x=1", u"y",  u"k=v = w", u"",      u"[b]",
                                    u"=",   u"",    u"[]", u"z=3",     u"[open", u""};
    TStringList out;
    ini.GetStrings(&out);
    EXPECT_EQ(Lines(out), expected);
    EXPECT_EQ(ini.ReadString(u"A", u"X", u"-"), u"1");
    EXPECT_EQ(ini.ReadString(u"a", u"y", u"-"), u"-"); // a line without "=" has no value
    // The empty section name finds z under "[]".
    EXPECT_EQ(ini.ReadString(u"", u"z", u"-"), u"3");
    EXPECT_EQ(ini.ReadString(u"none", u"x", u"-"), u"-");
}

TEST(MemIniFile, RepeatedSectionsAreKeptButOnlyTheFirstIsRead) {
    TMemIniFile ini(u"");
    // Both [a] sections hold x; y exists only in the second copy.
    Parse(ini, u"[a]\nx=1\n[a]\nx=2\ny=3\n");
    EXPECT_EQ(ini.ReadString(u"a", u"x", {}), u"1");
    EXPECT_EQ(ini.ReadString(u"a", u"y", u"-"), u"-");
    TStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(Lines(sections), (std::vector<String>{u"a", u"a"}));
    // Erasing "A" removes only the first [a], ignoring case, so the second copy becomes the one
    // that is read.
    ini.EraseSection(u"A");
    EXPECT_EQ(ini.ReadString(u"a", u"y", u"-"), u"3");
}

TEST(MemIniFile, TypedValuesAndSectionQueries) {
    TMemIniFile ini(u"");
    ini.WriteInteger(u"s", u"i", -42);
    ini.WriteBool(u"s", u"b", true);
    ini.WriteString(u"s", u"hex", u"0x1F");
    ini.WriteString(u"s", u"junk", u"12abc");
    ini.WriteString(u"s", u"I", u"7"); // same ident, other case: replaced
    // Writing "I" replaced the value of "i", since idents match without regard to case.
    EXPECT_EQ(ini.ReadInteger(u"s", u"i", 0), 7);
    // The "0x1F" prefix is read as hexadecimal, giving 31.
    EXPECT_EQ(ini.ReadInteger(u"s", u"hex", 0), 31);
    // "12abc" is not a whole integer, so the default is returned instead of 12.
    EXPECT_EQ(ini.ReadInteger(u"s", u"junk", 5), 5);
    EXPECT_TRUE(ini.ReadBool(u"s", u"b", false));
    EXPECT_TRUE(ini.ReadBool(u"s", u"junk", true));
    // WriteBool stored true as the text "1".
    EXPECT_EQ(ini.ReadString(u"s", u"b", {}), u"1");
    EXPECT_TRUE(ini.SectionExists(u"S"));
    EXPECT_TRUE(ini.ValueExists(u"s", u"HEX"));
    ini.DeleteKey(u"s", u"hex");
    EXPECT_FALSE(ini.ValueExists(u"s", u"hex"));
    TStringList values;
    ini.ReadSectionValues(u"s", &values);
    // The replaced key keeps its position but takes the new spelling "I". "hex" is gone after
    // DeleteKey.
    EXPECT_EQ(Lines(values), (std::vector<String>{u"I=7", u"b=1", u"junk=12abc"}));
    // From here on, sections and idents must match exactly: "S" misses, and "i" misses the stored
    // "I".
    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString(u"S", u"i", u"-"), u"-");
    EXPECT_EQ(ini.ReadString(u"s", u"i", u"-"), u"-");
    EXPECT_EQ(ini.ReadString(u"s", u"I", u"-"), u"7");
}

TEST(MemIniFile, DatesUseTheFilesOwnSettings) {
    TMemIniFile ini(u"");
    const rtl::TDateTime value =
        rtl::ComposeDateTime(rtl::EncodeDate(2023, 12, 31), rtl::EncodeTime(14, 5, 9, 0));
    ini.WriteDateTime(u"s", u"d", value);
    // WriteDateTime writes month/day/year with a 24-hour time, taken from the ini's own settings.
    EXPECT_EQ(ini.ReadString(u"s", u"d", {}), u"12/31/2023 14:05:09");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(u"s", u"d", 0), value);
    ini.WriteString(u"s", u"bad", u"31.12.2023");
    // "31.12.2023" does not fit that pattern, so ReadDateTime returns the default instead of
    // throwing.
    EXPECT_EQ(ini.ReadDateTime(u"s", u"bad", -7), -7);
}

TEST(MemIniFile, LoadsOnCreationAndWritesOnlyOnUpdate) {
    char path[] = "/tmp/memini-XXXXXX";
    // mkstemp replaces the X's and opens the file. It is closed at once so ofstream can write the
    // starting contents.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::ofstream(path) << "[s]\nk=v\n";
    const String name = rtl::Utf8ToString(path);
    {
        TMemIniFile ini(name);
        EXPECT_EQ(ini.ReadString(u"s", u"k", {}), u"v");
        ini.WriteString(u"s", u"k", u"w");
        // A second instance loads from disk, so it sees "v": the write above exists only in the
        // memory of ini.
        TMemIniFile again(name);
        EXPECT_EQ(again.ReadString(u"s", u"k", {}), u"v");
        ini.UpdateFile();
        // After UpdateFile has written "w", Rename with true makes again read the file, and it now
        // sees "w".
        again.Rename(name, true);
        EXPECT_EQ(again.ReadString(u"s", u"k", {}), u"w");
    }
    // Runs after the inner block, so both instances are already destroyed when the file is
    // removed.
    std::remove(path);
}
