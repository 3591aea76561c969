// libFuzzer target for the safe INI file's text: the input is loaded as a
// file's bytes would be (byte-order mark, UTF-8 or Windows-1252), saved,
// and loaded again. Besides crashes, leaks and undefined behaviour it traps
// when the saved text does not load back to the same INI, when a hashed
// lookup disagrees with a scan of the lines (the first section and the
// first line of a name win), and when a write is not read back.

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "skin/resources/SafeIniFile.h"

#include <cstddef>
#include <cstdint>

namespace {

using rtl::String;
using skin::TSafeIniFile;

[[noreturn]] void Fail() {
    __builtin_trap();
}

// The key rule of the hashes, spelled out without them.
bool SameKey(const String& a, const String& b) {
    return rtl::AnsiUpperCase(a) == rtl::AnsiUpperCase(b);
}

// What ReadString must give, from the lines alone.
String ScanValue(const rtl::TStrings& text, const String& section, const String& ident, bool& found) {
    found = false;
    bool inSection = false, sectionSeen = false;
    for (int i = 0; i < text.Count(); ++i) {
        const String line = text.Strings(i);
        if (!line.empty() && line[0] == u'[' && line.back() == u']') {
            if (sectionSeen)
                return {};
            inSection = SameKey(line.substr(1, line.size() - 2), section);
            sectionSeen = inSection;
            continue;
        }
        const std::size_t sep = line.find(u'=');
        if (inSection && sep != String::npos && SameKey(line.substr(0, sep), ident)) {
            found = true;
            return line.substr(sep + 1);
        }
    }
    return {};
}

void CheckLookups(const TSafeIniFile& ini) {
    rtl::TStringList text;
    ini.GetStrings(&text);
    String section;
    for (int i = 0; i < text.Count() && i < 200; ++i) {
        const String line = text.Strings(i);
        if (!line.empty() && line[0] == u'[' && line.back() == u']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t sep = line.find(u'=');
        if (sep == String::npos)
            continue;
        const String ident = line.substr(0, sep);
        bool found;
        const String expected = ScanValue(text, section, ident, found);
        if (ini.ReadString(section, ident, found ? String() : String(u"\uFFFF")) !=
            (found ? expected : u"\uFFFF"))
            Fail();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rtl::TMemoryStream input;
    input.WriteBuffer(data, static_cast<std::int64_t>(size));
    TSafeIniFile ini;
    ini.LoadFromStream(&input);
    CheckLookups(ini);

    rtl::TMemoryStream saved;
    ini.SaveToStream(&saved);
    TSafeIniFile again;
    again.LoadFromStream(&saved);
    if (again.Text() != ini.Text())
        Fail();

    // Writes into existing and new sections and keys read back, and the
    // lookups stay right around them.
    rtl::TStringList sections;
    ini.ReadSections(&sections);
    for (int i = 0; i < sections.Count() && i < 8; ++i) {
        const String value = u"v" + rtl::IntToStr(i);
        again.WriteString(sections.Strings(i), u"k" + rtl::IntToStr(i % 3), value);
        if (again.ReadString(sections.Strings(i), u"K" + rtl::IntToStr(i % 3), {}) != value)
            Fail();
    }
    again.WriteString(u"new", u"x", u"1");
    if (again.ReadString(u"NEW", u"X", {}) != u"1")
        Fail();
    CheckLookups(again);
    return 0;
}
