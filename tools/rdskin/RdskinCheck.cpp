/*
 * Loads a program folder once per requested style and checks the INI skin files it finds. TChecker
 * scans the public folder and then the style folder, and merges their sections by owner class and
 * skin class, with later files replacing values by name. Once every file is merged, it checks each
 * merged class by kind: parents, colour tables, image definitions, or values applied to a real
 * control. All problems collect into one shared vector, which CheckSkinFolder sorts by file and
 * line and strips of repeats. LoadSkin must run before a TChecker, because the checks ask the
 * loaded resources for colours and pictures.
 */
#include "RdskinCheck.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Picture.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinReader.h"
#include "skin/resources/Resource.h"
#include "skin/resources/SkinValueRegistry.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace rdskin {

namespace {

using rtl::String;

std::string Utf8(const String& text) {
    return rtl::StringToUtf8(text);
}

// A skin class as the reload merges it: later files replace values by name.
struct TMergedClass {
    const TSkinSection* First = nullptr;
    // Points into FFiles, whose inner vectors keep their buffers when the outer vector grows, so
    // it stays valid for the checker's life. It supplies the name, class, file and line used in
    // reports.
    std::map<String, TSkinLine> Values;  // by upper-case name
    std::map<String, std::string> Files; // where each value came from
};

using TMerged = std::map<std::pair<String, String>, TMergedClass>;

// Both parts are upper-cased so merging and lookups ignore case; ("TRdPanel", "main") becomes
// ("TRDPANEL", "MAIN").
std::pair<String, String> KeyOf(const String& ownerClass, const String& skinClass) {
    return {rtl::UpperCase(ownerClass), rtl::UpperCase(skinClass)};
}

// Looks the name up in upper case; nullptr when the merged class has no such value.
const TSkinLine* Value(const TMergedClass& merged, const char16_t* name) {
    const auto it = merged.Values.find(rtl::UpperCase(name));
    return it == merged.Values.end() ? nullptr : &it->second;
}

class TChecker {
public:
    explicit TChecker(std::vector<TProblem>& problems) : FProblems(problems) {}

    // The public folder is merged before the style, so style values replace public ones. Checks
    // start only after every file is merged, so a parent or image reference may point to a class
    // from any file.
    void Run(const String& style) {
        ScanFolder(u":/public/", u"main.ini", false);
        if (!style.empty())
            ScanFolder(u":/" + style + u"/", u"main.ini", true);
        for (auto& [key, merged] : FMerged)
            CheckClass(key.first, merged);
        if (!style.empty())
            CheckColourFile(u":/" + style + u"/color_setting.ini");
    }

private:
    void Report(const std::string& file, int line, std::string message) {
        FProblems.push_back({file, line, std::move(message)});
    }

    // The main file is merged first. The resource listing is one '|'-separated string, and the
    // last name has no trailing '|', so end falls back to the string's size. For
    // "a.ini|b.png|main.ini", only a.ini is merged after main.ini.
    void ScanFolder(const String& folder, const String& mainFile, bool colourFileIsSkin) {
        MergeFile(folder + mainFile);
        String dirs, files;
        skin::TResource::Enum(folder, dirs, files);
        for (std::size_t start = 0; start < files.size();) {
            std::size_t end = files.find(u'|', start);
            if (end == String::npos)
                end = files.size();
            const String name = files.substr(start, end - start);
            start = end + 1;
            if (rtl::SameText(name, mainFile) || !rtl::SameText(rtl::ExtractFileExt(name), u".ini"))
                continue;
            // The colour tables are read apart; the reload merges the file
            // as skin classes too, which file no values under a class.
            if (colourFileIsSkin && rtl::SameText(name, u"color_setting.ini"))
                continue;
            MergeFile(folder + name);
        }
    }

    // Dropping the first two characters shows ":/public/main.ini" as "public/main.ini". The
    // scanner's own problems go straight into FProblems. A section with no class is reported but
    // still merged, under an empty owner key that CheckClass only checks for parents.
    void MergeFile(const String& resource) {
        const std::string shown = Utf8(resource.substr(2));
        FFiles.push_back(ScanSkinFile(resource, shown, FProblems));
        for (const TSkinSection& section : FFiles.back()) {
            if (section.ClassName.empty())
                Report(section.File, section.Line,
                       "section [" + Utf8(section.Name) + "] has no \"class\": its values reach no control");
            TMergedClass& merged = FMerged[KeyOf(section.ClassName, section.Name)];
            // The first section to name a class stays its reference, even when later files replace
            // all of its values.
            if (!merged.First)
                merged.First = &section;
            // A later line replaces an earlier one of the same name, and Files records the newer
            // file so reports point where the value now comes from.
            for (const TSkinLine& line : section.Lines) {
                merged.Values[rtl::UpperCase(line.Name)] = line;
                merged.Files[rtl::UpperCase(line.Name)] = section.File;
            }
        }
    }

    // Uses at(), so the line must come from merged.Values; any other name throws
    // std::out_of_range.
    std::string FileOf(const TMergedClass& merged, const TSkinLine& line) const {
        return merged.Files.at(rtl::UpperCase(line.Name));
    }

    // COLOR classes are checked as colour tables and IMAGE classes as image definitions. FONT
    // classes and classes with no owner get only the parent check; every other owner is treated as
    // a control class.
    void CheckClass(const String& ownerKey, const TMergedClass& merged) {
        const TSkinSection& section = *merged.First;
        CheckParent(ownerKey, merged);
        if (ownerKey == u"COLOR")
            CheckColours(merged);
        else if (ownerKey == u"IMAGE")
            CheckImage(merged);
        else if (!ownerKey.empty() && ownerKey != u"FONT")
            CheckControlValues(section, merged);
    }

    // The parent must be another skin class under the same owner key. A parent naming the class
    // itself is reported instead, compared without case.
    void CheckParent(const String& ownerKey, const TMergedClass& merged) {
        const TSkinLine* parent = Value(merged, u"parent");
        if (!parent || parent->Value.empty())
            return;
        const String& name = merged.First->Name;
        if (rtl::SameText(parent->Value, name))
            Report(FileOf(merged, *parent), parent->Line, "[" + Utf8(name) + "] names itself as its parent");
        else if (!FMerged.count({ownerKey, rtl::UpperCase(parent->Value)}))
            Report(FileOf(merged, *parent), parent->Line,
                   "parent \"" + Utf8(parent->Value) + "\" is no skin class of class \"" +
                       Utf8(merged.First->ClassName) + "\"");
    }

    // A colour is defined once the reload registered it; a value that does
    // not parse or a reference that never resolves leaves it undefined.
    void CheckColour(const std::string& file, const String& table, const TSkinLine& line) {
        if (line.Value.empty() || rtl::SameText(line.Name, u"type") || rtl::SameText(line.Name, u"class") ||
            rtl::SameText(line.Name, u"parent"))
            return;
        // A result equal to this value is taken to mean the colour was never registered.
        constexpr std::int32_t kUnset = 0x1FFFFFFE;
        const String colour = table + u"." + line.Name;
        if (skin::TResource::GetColor(colour, kUnset, true) != kUnset)
            return;
        // A value starting with '[' is treated as a reference to another colour, so the report
        // blames the reference rather than the format.
        const bool reference = line.Value.front() == u'[';
        Report(file, line.Line,
               "colour " + Utf8(colour) + " is not defined: " +
                   (reference ? "the reference " + Utf8(line.Value) + " never resolves"
                              : "\"" + Utf8(line.Value) + "\" is no colour value"));
    }

    // The table name is the skin class name, so line Text in [Main] is checked as colour
    // "Main.Text".
    void CheckColours(const TMergedClass& merged) {
        for (const auto& [name, line] : merged.Values)
            CheckColour(FileOf(merged, line), merged.First->Name, line);
    }

    // This file is left out of the merge, so the scanner's complaints about it are dropped here.
    // The [validate] section is skipped.
    void CheckColourFile(const String& resource) {
        std::vector<TProblem> ignored;
        for (const TSkinSection& section : ScanSkinFile(resource, Utf8(resource.substr(2)), ignored)) {
            if (rtl::SameText(section.Name, u"validate"))
                continue;
            for (const TSkinLine& line : section.Lines)
                CheckColour(section.File, section.Name, line);
        }
    }

    // A definition without imgname is fine when it inherits through parent. A bracketed name such
    // as "[btn]" must be another IMAGE class, looked up as ("IMAGE", "BTN"); the size > 2 test
    // rejects "[]". Any other name is checked as a picture.
    void CheckImage(const TMergedClass& merged) {
        const TSkinLine* name = Value(merged, u"imgname");
        if (!name) {
            if (!Value(merged, u"parent"))
                Report(merged.First->File, merged.First->Line,
                       "image definition [" + Utf8(merged.First->Name) + "] names no picture (imgname)");
            return;
        }
        const String& target = name->Value;
        if (target.size() > 2 && target.front() == u'[' && target.back() == u']') {
            if (!FMerged.count({u"IMAGE", rtl::UpperCase(target.substr(1, target.size() - 2))}))
                Report(FileOf(merged, *name), name->Line,
                       "image definition " + Utf8(target) + " does not exist");
            return;
        }
        if (const std::string why = PictureProblem(target); !why.empty())
            Report(FileOf(merged, *name), name->Line, "picture \"" + Utf8(target) + "\" " + why);
    }

    // The raw stream is loaded first to tell a missing picture from an unreadable one; an empty
    // stream, as from a zero-byte file, counts as not found. An empty result means the picture
    // loaded.
    static std::string PictureProblem(const String& path) {
        rtl::TMemoryStream stream;
        skin::TResource::LoadStream(&stream, path);
        if (stream.Size() == 0)
            return "is not found";
        vcl::TPicture picture;
        try {
            skin::TResource::Load(&picture, path);
        } catch (const rtl::Exception& e) {
            return "cannot be read: " + Utf8(e.Message());
        }
        if (!picture.Graphic() || picture.Graphic()->Empty())
            return "cannot be read";
        return {};
    }

    // A function-local flag, because the prompt is a captureless lambda that cannot reach the
    // checker. It is reset before each value and set by the prompt.
    static bool& MissingProperty() {
        static bool missing = false;
        return missing;
    }

    // Every value of a control's skin class applied to a control of that
    // class, as at design time, where a name no property takes is reported.
    void CheckControlValues(const TSkinSection& section, const TMergedClass& merged) {
        // The class is found by its registered name and must descend from TComponent; otherwise
        // the section is reported and skipped.
        const rtl::TClass cls = rtl::GetClass(section.ClassName);
        if (!cls || !cls->InheritsFrom(rtl::TComponent::StaticClass())) {
            Report(section.File, section.Line,
                   "class \"" + Utf8(section.ClassName) + "\" is no control class of the skin library");
            return;
        }
        // A throwaway control with no owner, freed when the check ends, gives the skin class real
        // properties to apply values to.
        std::unique_ptr<rtl::TComponent> control(rtl::TComponent::CreateNamed(cls, nullptr, u"control"));
        auto* skin = rtl::ObjectCast<skin::TRdSkinClass>(rtl::GetObjectProp(control.get(), u"AllSkin"));
        if (!skin) {
            Report(section.File, section.Line,
                   "class \"" + Utf8(section.ClassName) + "\" has no skin (AllSkin)");
            return;
        }
        // Values are applied in design mode, and the prompt is swapped so that an unknown name
        // sets the flag. The previous prompt is put back after the loop.
        control->SetDesigning(true);
        const auto previous = skin::TSkinReader::SetMissingPropertyPrompt(
            [](const String&) { return MissingProperty() = true; });
        for (const auto& [key, line] : merged.Values) {
            // These names are not applied as properties.
            if (key == u"CLASS" || key == u"PARENT" || key == u"SKINRCC")
                continue;
            MissingProperty() = false;
            try {
                skin::TSkinReader::Apply(*skin, line.Name, line.Value);
            } catch (const rtl::Exception& e) {
                Report(FileOf(merged, line), line.Line, Utf8(e.Message()));
            }
            if (MissingProperty())
                Report(FileOf(merged, line), line.Line,
                       "\"" + Utf8(line.Name) + "\" is no property of " + Utf8(section.ClassName));
        }
        skin::TSkinReader::SetMissingPropertyPrompt(previous);
    }

    std::vector<TProblem>& FProblems;
    // Owns every scanned file's sections for the checker's life, since TMergedClass::First points
    // into them.
    std::vector<std::vector<TSkinSection>> FFiles;
    TMerged FMerged;
};

// The program folder and its style, loaded as the program loads them.
void LoadSkin(const std::string& dir, const std::string& style) {
    // With no style, the cache is reloaded from the program folder. With a style,
    // "<dir>/<style>.rcc" is registered; for example, dir "/app" and style "dark" give
    // "/app/dark.rcc".
    skin::TResource::SetProgramFolder(rtl::Utf8ToString(dir));
    if (style.empty())
        skin::TResource::ReloadCache();
    else
        skin::TResource::Register(rtl::Utf8ToString((std::filesystem::path(dir) / style).string() + ".rcc"),
                                  false);
}

} // namespace

std::vector<TProblem> CheckSkinFolder(const std::string& dir, const std::vector<std::string>& styles) {
    std::vector<TProblem> problems;
    for (const std::string& style : styles) {
        LoadSkin(dir, style);
        if (!style.empty() && skin::TResource::StyleName() != rtl::Utf8ToString(style)) {
            problems.push_back({style, 0, "the style folder is not found"});
            continue;
        }
        TChecker(problems).Run(rtl::Utf8ToString(style));
    }
    // A stable sort by file, then line, keeps the report order of messages on the same line.
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const TProblem& a, const TProblem& b) {
            return a.File != b.File ? a.File < b.File : a.Line < b.Line;
        });
    // Removes only adjacent entries that match in file, line and message, such as the
    // public-folder repeats of several styles.
    problems.erase(std::unique(problems.begin(), problems.end(),
                               [](const TProblem& a, const TProblem& b) {
                                   return a.File == b.File && a.Line == b.Line && a.Message == b.Message;
                               }),
                   problems.end());
    return problems;
}

// The skin is loaded the same way as for check, then the registry copies the class's values. false
// when the registry has no such class.
bool PrintSkinValues(const std::string& dir, const std::string& style, const std::string& ownerClass,
                     const std::string& skinClass, std::ostream& out) {
    LoadSkin(dir, style);
    rtl::TStringList values;
    if (!skin::TRdSkinValueRegistry::Instance().CopyValues(rtl::Utf8ToString(ownerClass),
                                                           rtl::Utf8ToString(skinClass), values))
        return false;
    for (int i = 0; i < values.Count(); ++i)
        out << Utf8(values.Strings(i)) << '\n';
    return true;
}

} // namespace rdskin
