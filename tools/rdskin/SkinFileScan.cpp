/*
 * Turns a skin INI resource into its sections and name=value lines, each kept with its line
 * number, and reports lines that cannot be used as problems. ScanSkinFile loads the resource's
 * bytes into a memory stream through the resource layer and decodes them with the safe INI file's
 * text decoder. It then splits the text into lines and feeds each to one TScanner with its 1-based
 * number. The scanner builds sections in file order and appends problems straight into the
 * caller's vector, tagged with the shown name rather than the resource path. At the end its
 * sections are moved out, so Sections is called once, after the last line.
 */
#include "SkinFileScan.h"

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringUtils.h"
#include "skin/resources/Resource.h"
#include "skin/resources/SafeIniFile.h"

#include <set>

namespace rdskin {

namespace {

std::string Utf8(const rtl::String& text) {
    return rtl::StringToUtf8(text);
}

rtl::String FileText(const rtl::String& resource) {
    rtl::TMemoryStream stream;
    skin::TResource::LoadStream(&stream, resource);
    const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
    return skin::TSafeIniFile::DecodeText({bytes, static_cast<std::size_t>(stream.Size())});
}

// A "\r\n" pair, a lone "\r" and a lone "\n" each end one line. Because the loop runs while start
// <= size, empty text gives one empty line and text ending in a break gives a final empty line.
// Example: "a\r\nb\n" gives "a", "b" and "".
std::vector<rtl::String> SplitLines(const rtl::String& text) {
    std::vector<rtl::String> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == rtl::String::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

class TScanner {
public:
    TScanner(std::string file, std::vector<TProblem>& problems)
        : FFile(std::move(file)), FProblems(problems) {}

    void Line(int number, const rtl::String& raw) {
        const rtl::String line = rtl::Trim(raw);
        if (line.empty() || line.front() == u';')
            return;
        // A line counts as a header only when it both starts with "[" and ends with "]". A line
        // like "[x" falls through to the "=" check.
        if (line.front() == u'[' && line.back() == u']') {
            StartSection(number, rtl::Trim(line.substr(1, line.size() - 2)));
            return;
        }
        if (FSections.empty()) {
            Report(number, "text before the first section is ignored");
            return;
        }
        const auto equals = line.find(u'=');
        if (equals == rtl::String::npos) {
            Report(number, "\"" + Utf8(line) + "\" has no \"=\": it sets nothing");
            return;
        }
        TSkinSection& section = FSections.back();
        // Splits at the first "=", so "a=b=c" gives name "a" and value "b=c".
        TSkinLine value{number, rtl::Trim(line.substr(0, equals)), rtl::Trim(line.substr(equals + 1))};
        // Names are compared in upper case, so "Color" repeats "color". The repeated line is still
        // stored after the report.
        if (!FNames.insert(rtl::UpperCase(value.Name)).second)
            Report(number, "\"" + Utf8(value.Name) + "\" repeated in [" + Utf8(section.Name) +
                               "]: only the first is read");
        if (rtl::SameText(value.Name, u"class"))
            section.ClassName = value.Value;
        section.Lines.push_back(std::move(value));
    }

    // Moves the sections out, so a second call returns an empty vector.
    std::vector<TSkinSection> Sections() { return std::move(FSections); }

private:
    void StartSection(int number, const rtl::String& name) {
        // A repeated section is reported but still added as a new section.
        if (!FSectionNames.insert(rtl::UpperCase(name)).second)
            Report(number, "section [" + Utf8(name) + "] repeated: lookups only reach the first");
        FSections.push_back({FFile, number, name, {}, {}});
        // Clears the seen names so that repeated names are only detected within one section.
        FNames.clear();
    }

    void Report(int line, std::string message) { FProblems.push_back({FFile, line, std::move(message)}); }

    std::string FFile;
    std::vector<TProblem>& FProblems;
    std::vector<TSkinSection> FSections;
    std::set<rtl::String> FSectionNames;
    std::set<rtl::String> FNames;
};

} // namespace

std::vector<TSkinSection> ScanSkinFile(const rtl::String& resource, const std::string& shownName,
                                       std::vector<TProblem>& problems) {
    TScanner scanner(shownName, problems);
    const std::vector<rtl::String> lines = SplitLines(FileText(resource));
    for (std::size_t i = 0; i < lines.size(); ++i)
        scanner.Line(static_cast<int>(i) + 1, lines[i]);
    return scanner.Sections();
}

} // namespace rdskin
