// libFuzzer target for skin sets: the input, split at form feeds, is the
// text of up to four skin files of a program folder — the public "main.ini",
// one more public file, the style's "main.ini" and its "color_setting.ini" —
// and a style registration reloads them (parents, merges, colours with their
// references, image definitions). Besides crashes, hangs, leaks and
// undefined behaviour it traps when
// - a skin class is its own parent;
// - a second reload of the same files gives other skin values or colours
//   (the reload must depend on the files only, not on what it replaced).

#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "skin/imaging/ColorRegistry.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/resources/Resource.h"
#include "skin/resources/ResourceUnit.h"
#include "skin/resources/SkinValueRegistry.h"
#include "skin/resources/ValueStrings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

const char* const kFiles[] = {"public/main.ini", "public/more.ini", "dark/main.ini",
                              "dark/color_setting.ini"};

std::string ProgramFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/skin-set-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        Check(made != nullptr);
        std::filesystem::create_directories(std::string(made) + "/public");
        std::filesystem::create_directories(std::string(made) + "/dark");
        return std::string(made);
    }();
    return folder;
}

// The owner class names the input may file skin classes under.
std::set<rtl::String> Owners(const std::string& text) {
    std::set<rtl::String> owners{u"", u"color", u"image"};
    std::size_t at = 0;
    while ((at = text.find("class=", at)) != std::string::npos) {
        at += 6;
        owners.insert(rtl::Trim(rtl::Utf8ToString(text.substr(at, text.find('\n', at) - at))));
    }
    return owners;
}

// Every skin class of the given owners with its flattened values, and the
// value of every colour name the input could define.
std::string Dump(const std::set<rtl::String>& owners, const std::string& text) {
    rtl::String dump;
    for (const rtl::String& owner : owners) {
        skin::TRdSkinValueRegistry::Instance().EachSkinClass(
            owner,
            [&](const rtl::String& name, skin::TRdValueStrings& values) {
                Check(values.Parent != &values);
                rtl::TStringList flat;
                values.AssignTo(&flat);
                dump += owner + u'/' + name + u':' + flat.Text();
            });
    }
    rtl::TStringList lines;
    lines.SetText(rtl::Utf8ToString(text));
    for (int i = 0; i < lines.Count(); ++i) {
        std::uint32_t value = 0;
        const vcl::TColor code = skin::ColorCodeOf(lines.Names(i)).Code;
        if (skin::ColorRegistry()->RegisteredValue(code, value))
            dump += lines.Names(i) + u'=' + rtl::IntToStr(value);
    }
    return rtl::StringToUtf8(dump);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    skin::InitializeImagingUnit();
    skin::InitializeResourceUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string folder = ProgramFolder();
    std::size_t start = 0;
    for (const char* file : kFiles) {
        const std::size_t end = std::min(text.find('\f', start), text.size());
        std::ofstream(folder + "/" + file, std::ios::binary | std::ios::trunc)
            << (start < text.size() ? text.substr(start, end - start) : std::string());
        start = end + 1;
    }
    skin::TResource::SetProgramFolder(rtl::Utf8ToString(folder + "/"));
    skin::TResource::Register(rtl::Utf8ToString(folder + "/dark.rcc"), false);
    const std::set<rtl::String> owners = Owners(text);
    const std::string first = Dump(owners, text);
    skin::TResource::ReloadCache();
    Check(Dump(owners, text) == first);
    return 0;
}
