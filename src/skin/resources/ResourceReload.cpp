// TResource::ReloadCache: the skin INI files of the public package and of the
// current style become the skin value registry, the skin colours and the
// image definitions. Everything is built in private structures first and
// then published one shared structure at a time, each under its own lock,
// always in the order registry, colours, definitions and never nested: a
// reader on another thread sees each structure either old or new, and no
// lock of a reader can be held against the reload.

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "skin/imaging/ColorRegistry.h"
#include "skin/imaging/StringValueList.h"
#include "skin/resources/NamedGraphics.h"
#include "skin/resources/Resource.h"
#include "skin/resources/SafeIniFile.h"
#include "skin/resources/SkinValueRegistry.h"
#include "skin/resources/ValueStrings.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

using rtl::String;
using rtl::StringView;

namespace skin {

namespace {

enum class TColorOrder { Rgb, Bgr };

// Loads a resource into ini; a missing resource leaves it empty.
void LoadIni(TSafeIniFile& ini, const String& path) {
    rtl::TMemoryStream stream;
    TResource::LoadStream(&stream, path);
    ini.Clear();
    if (stream.Size() > 0)
        ini.LoadFromStream(&stream);
}

// The value of a section's first "class" line.
String ClassValue(const rtl::TStrings& lines) {
    for (int i = 0; i < lines.Count(); ++i)
        if (rtl::AnsiUpperCase(lines.Names(i)) == u"CLASS")
            return lines.ValueFromIndex(i);
    return {};
}

// Walks the INI's sections in case-insensitive name order (sections is
// filled on first use). With section given only that one is tested. A
// section matches when className is empty or equals its "class" value
// ignoring case; then className, section and values (the INI's own lines,
// read in place) describe it.
bool NextSection(const TSafeIniFile& ini, int& index, const rtl::TStrings*& values, String& section,
                 String& className, TStringValueList& sections) {
    static const rtl::TStringList noLines;
    values = &noLines;
    if (sections.Count() == 0)
        ini.ReadSections(&sections);
    const bool given = !section.empty();
    if (index < 0)
        index = 0;
    for (;;) {
        String name = section;
        if (!given) {
            if (index >= sections.Count())
                return false;
            name = sections.Strings(index++);
        }
        // "class" is found among the lines as the INI's own lookup finds it
        // (the first line whose upper-cased name is CLASS), without building
        // a name index for one lookup.
        const rtl::TStrings* lines = ini.SectionValues(name);
        const String owner = lines ? ClassValue(*lines) : String();
        if (className.empty() || rtl::AnsiSameText(className, owner)) {
            className = owner;
            section = name;
            if (lines)
                values = lines;
            return true;
        }
        if (given)
            return false;
    }
}

// Replaces the line of each named line of lines in existing, or appends it.
// The names are indexed once here: the value list's own index is rebuilt
// after every change, which would make a merge quadratic.
void MergeLines(const rtl::TStrings& lines, TRdValueStrings& existing) {
    std::unordered_map<String, int> index;
    for (int i = existing.Count(); i-- > 0;)
        index[rtl::LowerCase(existing.Names(i))] = i;
    for (int i = 0; i < lines.Count(); ++i) {
        const String name = lines.Names(i);
        if (name.empty())
            continue;
        const auto [at, added] = index.try_emplace(rtl::LowerCase(name), existing.Count());
        if (added)
            existing.Add(lines.Strings(i));
        else
            existing.Put(at->second, lines.Strings(i));
    }
}

// Merges every section of ini into registry: a new skin class is added
// whole, an existing one takes the section's values key by key.
void MergeSections(const TSafeIniFile& ini, TRdSkinValueRegistry& registry) {
    TStringValueList sections;
    sections.SetCaseSensitive(false);
    const rtl::TStrings* lines = nullptr;
    int index = -1;
    for (;;) {
        String section, className;
        if (!NextSection(ini, index, lines, section, className, sections))
            return;
        TRdValueStrings* existing = registry.Find(className, section);
        if (!existing) {
            // AddStrings only reads its source; the class library declares it non-const.
            registry.Add(className, section)->AddStrings(const_cast<rtl::TStrings*>(lines));
            continue;
        }
        MergeLines(*lines, *existing);
    }
}

// Merges every ".ini" of a resource folder but its "main.ini", in listing
// order.
void MergeFolder(TSafeIniFile& ini, const String& folder, TRdSkinValueRegistry& registry) {
    String dirs, files;
    TResource::Enum(folder, dirs, files);
    std::size_t start = 0;
    for (std::size_t bar; (bar = files.find(u'|', start)) != String::npos; start = bar + 1) {
        const String name = files.substr(start, bar - start);
        if (rtl::AnsiSameText(name, u"main.ini") || !rtl::AnsiSameText(rtl::ExtractFileExt(name), u".ini"))
            continue;
        LoadIni(ini, folder + name);
        MergeSections(ini, registry);
    }
}

bool IsBgr(StringView type) {
    return rtl::AnsiSameText(rtl::Trim(type), u"BGR");
}

// A 32-bit number: decimal (signed) or hexadecimal after "$".
std::optional<std::uint32_t> ParseNumber(StringView text) {
    std::int64_t value = 0;
    if (!rtl::TryStrToInt64(text, value) || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> ParseHex(StringView digits) {
    if (digits.empty() || digits[0] == u'-' || digits[0] == u'+' || digits[0] == u'$')
        return std::nullopt;
    return ParseNumber(u"$" + String(digits));
}

// "a,b,c": the low bytes of three decimal numbers, the first the highest.
std::optional<std::uint32_t> ParseTriple(StringView text) {
    std::uint32_t value = 0;
    int parts = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(u',', start);
        const String part =
            rtl::Trim(text.substr(start, comma == StringView::npos ? StringView::npos : comma - start));
        int number = 0;
        if (++parts > 3 || part.empty() || part[0] == u'$' || !rtl::TryStrToInt(part, number))
            return std::nullopt;
        value = (value << 8) | (static_cast<std::uint32_t>(number) & 0xFF);
        if (comma == StringView::npos)
            break;
        start = comma + 1;
    }
    return parts == 3 ? std::optional(value) : std::nullopt;
}

std::uint32_t SwapRedBlue(std::uint32_t c) {
    return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
}

// The value of one colour text in the class library's order (low byte red).
std::optional<std::uint32_t> ColorValue(StringView text, TColorOrder order) {
    if (text[0] == u'#') {
        const auto value = ParseHex(text.substr(1));
        return value ? std::optional(SwapRedBlue(*value)) : std::nullopt;
    }
    if (text[0] == u'$')
        return ParseHex(text.substr(1));
    if (text.find(u',') != StringView::npos) {
        const auto value = ParseTriple(text);
        return value && order == TColorOrder::Rgb ? std::optional(SwapRedBlue(*value)) : value;
    }
    if (order == TColorOrder::Rgb) {
        const auto value = ParseHex(text);
        return value ? std::optional(SwapRedBlue(*value)) : std::nullopt;
    }
    if (const auto value = ParseNumber(text))
        return value;
    return ParseHex(text);
}

// Appends the colours of one table; its own "type" line overrides order,
// and "type" and "class" define no colour.
void ParseColourSection(const rtl::TStrings& values, const String& prefix, TColorOrder order,
                        std::vector<TSkinColor>& colors) {
    for (int i = 0; i < values.Count(); ++i)
        if (rtl::AnsiSameText(values.Names(i), u"type"))
            order = IsBgr(values.ValueFromIndex(i)) ? TColorOrder::Bgr : TColorOrder::Rgb;
    for (int i = 0; i < values.Count(); ++i) {
        const String name = values.Names(i);
        const String text = values.ValueFromIndex(i);
        if (name.empty() || text.empty() || rtl::AnsiSameText(name, u"type") ||
            rtl::AnsiSameText(name, u"class"))
            continue;
        if (text.size() >= 2 && text.front() == u'[' && text.back() == u']') {
            const String target = text.substr(1, text.size() - 2);
            colors.push_back({prefix + name, 0, true, ColorCodeOf(target).Code});
        } else if (const auto value = ColorValue(text, order)) {
            colors.push_back({prefix + name, *value, false, 0});
        }
    }
}

// The colours of the "color" skin classes (always red-green-blue), then of
// the colour tables of "color_setting.ini".
std::vector<TSkinColor> CollectColors(TRdSkinValueRegistry& registry, const TSafeIniFile& colorSettings) {
    std::vector<TSkinColor> colors;
    registry.EachSkinClass(u"color", [&](const String& name, TRdValueStrings& values) {
        ParseColourSection(values, name + u'.', TColorOrder::Rgb, colors);
    });
    const TColorOrder order =
        IsBgr(colorSettings.ReadString(u"validate", u"type", u"RGB")) ? TColorOrder::Bgr : TColorOrder::Rgb;
    TStringValueList sections;
    sections.SetCaseSensitive(false);
    colorSettings.ReadSections(&sections);
    rtl::TStringList lines;
    for (int i = 0; i < sections.Count(); ++i) {
        const String section = sections.Strings(i);
        if (rtl::AnsiSameText(section, u"validate"))
            continue;
        lines.Clear();
        colorSettings.ReadSectionValues(section, &lines);
        ParseColourSection(lines, section + u'.', order, colors);
    }
    return colors;
}

// Every "image" skin class N, flattened with its parents, as "[N]".
std::vector<std::pair<String, std::unique_ptr<TRdValueStrings>>>
CollectDefinitions(TRdSkinValueRegistry& registry) {
    std::vector<std::pair<String, std::unique_ptr<TRdValueStrings>>> definitions;
    registry.EachSkinClass(u"image", [&](const String& name, TRdValueStrings& values) {
        // Flattened into a plain list first: its linear name search is cheap
        // on a few lines, where the value list would rebuild its index after
        // every inherited line.
        rtl::TStringList lines;
        values.AssignTo(&lines);
        auto flat = std::make_unique<TRdValueStrings>();
        flat->Assign(&lines);
        definitions.emplace_back(u"[" + name + u"]", std::move(flat));
    });
    return definitions;
}

void PublishDefinitions(std::vector<std::pair<String, std::unique_ptr<TRdValueStrings>>> definitions) {
    auto lock = TNamedGraphics::DefinitionsLock();
    TStringValueList* list = TNamedGraphics::Definitions();
    if (!list)
        return;
    list->Clear();
    for (auto& [name, values] : definitions)
        list->AddObject(name, values.release());
}

} // namespace

void TResource::ReloadCache() {
    TSafeIniFile skinIni;
    TSafeIniFile colorSettings;
    LoadIni(skinIni, u":/public/main.ini");
    LoadIni(colorSettings, u"color_setting.ini");

    TRdSkinValueRegistry registry;
    MergeSections(skinIni, registry);
    MergeFolder(skinIni, u":/public/", registry);
    LoadIni(skinIni, u"main.ini");
    MergeSections(skinIni, registry);
    const String style = StyleName();
    if (!style.empty())
        MergeFolder(skinIni, u":/" + style + u"/", registry);
    registry.LinkParents();

    std::vector<TSkinColor> colors = CollectColors(registry, colorSettings);
    auto definitions = CollectDefinitions(registry);

    TRdSkinValueRegistry::Instance().Swap(registry);
    if (TColorRegistry* colorRegistry = ColorRegistry())
        colorRegistry->ReplaceSkinColors(colors);
    PublishDefinitions(std::move(definitions));
    RefreshNamedGraphics();
}

} // namespace skin
