/*
 * Tests what registering a style loads. INI files from the public folder and the style folder are
 * merged into the skin value registry with parent inheritance. Colour tables and references in
 * color_setting.ini go into the colour registry, image-class sections are flattened into the
 * named-graphics definitions, and cached pictures take their content from the new style folder.
 * UseStyle registers "<style>.rcc" and asserts the style name, and the helpers then read the
 * registries back. The last test checks that a reader running alongside never sees two styles
 * mixed.
 */
#include "ProgramFolder.h"
#include "platform/rtl/StringList.h"
#include "skin/imaging/ColorRegistry.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/RdgNameResolver.h"
#include "skin/imaging/StringValueList.h"
#include "skin/resources/NamedGraphics.h"
#include "skin/resources/Resource.h"
#include "skin/resources/SkinValueRegistry.h"
#include "skin/resources/ValueStrings.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

using resourcetest::ProgramFolder;
using resourcetest::W;
using rtl::String;
using skin::TRdSkinValueRegistry;
using skin::TResource;

namespace {

// The values of a skin class with everything it inherits, "<none>" when the
// registry lacks it.
String Values(const String& owner, const String& skinClass) {
    // Every line gets a trailing ';', so a class holding only k=v reads "k=v;".
    rtl::TStringList lines;
    if (!TRdSkinValueRegistry::Instance().CopyValues(owner, skinClass, lines))
        return u"<none>";
    String text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines.Strings(i) + u';';
    return text;
}

String Value(const String& owner, const String& skinClass, const String& key) {
    rtl::TStringList lines;
    // The result is ignored: a missing class leaves the list empty, so it reads the same as a
    // missing key.
    TRdSkinValueRegistry::Instance().CopyValues(owner, skinClass, lines);
    return lines.Values(key);
}

// The registered value of a colour name, -1 when none.
std::int64_t ColorValue(const String& name) {
    // Returning -1 in a 64-bit result keeps "not registered" apart from every 32-bit value, 0
    // included.
    std::uint32_t value = 0;
    if (!skin::ColorRegistry()->RegisteredValue(skin::ColorCodeOf(name).Code, value))
        return -1;
    return value;
}

void UseStyle(const ProgramFolder& folder, const std::string& style) {
    // Registering "<style>.rcc" with false must make <style> the current style, and the assert
    // checks this before any reads.
    TResource::Register(W(folder / (style + ".rcc")), false);
    ASSERT_EQ(TResource::StyleName(), W(style));
}

} // namespace

TEST(ResourceReload, MergesFilesInOrderKeyByKeyWithInheritance) {
    ProgramFolder folder(false);
    // btn is defined in three public files and two style files; base, self and the loop pair test
    // parent links, and loose has no class.
    folder.Write("public/main.ini", "[btn]\nclass=TRdButton\nfont=Arial\nsize=9\n"
                                    "[base]\nclass=TRdButton\ncolor=red\nsize=1\n"
                                    "[self]\nclass=TRdButton\nparent=self\nown=1\n"
                                    "[loop1]\nclass=TRdButton\nparent=loop2\none=1\n"
                                    "[loop2]\nclass=TRdButton\nparent=loop1\ntwo=2\n"
                                    "[loose]\nk=v\n");
    folder.Write("public/b.ini", "[btn]\nclass=TRdButton\nsize=10\n");
    folder.Write("public/z.ini", "[btn]\nclass=trdbutton\nsize=11\n[fresh]\nclass=TRdLabel\nx=1\n");
    // Not merged: another "main.ini" (case ignored), and not an ".ini".
    folder.Write("public/MAIN.INI", "[btn]\nclass=TRdButton\nsize=99\n");
    folder.Write("public/notes.txt", "[btn]\nclass=TRdButton\nsize=98\n");
    folder.Write("dark/main.ini", "[btn]\nclass=TRdButton\nfont=Sans\nparent=base\n");
    folder.Write("dark/later.ini", "[BTN]\nclass=TRdButton\nhover=1\n");
    // Expected btn: public main.ini gives font=Arial and size=9, b.ini gives size=10, and z.ini
    // gives size=11 (its lower-case class still matches). dark gives font=Sans and parent=base,
    // and later.ini's [BTN] adds hover=1. base then adds only color=red, placed first.
    UseStyle(folder, "dark");

    // Public keys the style does not repeat stay; the style's win; later
    // files of a folder win over earlier ones; the parent fills the rest
    // (inherited lines come first).
    EXPECT_EQ(Values(u"TRdButton", u"btn"),
              u"color=red;class=TRdButton;font=Sans;size=11;parent=base;hover=1;");
    // A class first seen in a later public file is registered under its own owner.
    EXPECT_EQ(Values(u"TRdLabel", u"fresh"), u"class=TRdLabel;x=1;");
    EXPECT_EQ(Values(u"", u"loose"), u"k=v;");
    EXPECT_EQ(Values(u"TRdButton", u"self"), u"class=TRdButton;parent=self;own=1;");
    // A parent that names its own section leaves no parent link.
    EXPECT_EQ(TRdSkinValueRegistry::Instance().Find(u"TRdButton", u"self")->Parent, nullptr);
    // A cycle of parents ends: each sees the other's values once.
    EXPECT_EQ(Value(u"TRdButton", u"loop1", u"two"), u"2");
    EXPECT_EQ(Value(u"TRdButton", u"loop2", u"one"), u"1");

    // The whole registry is replaced: a skin class of the old style goes.
    folder.Write("light/main.ini", "[other]\nclass=TRdButton\n");
    // Only the public files and the light files remain, so btn's font is Arial again and dark's
    // hover is gone.
    UseStyle(folder, "light");
    EXPECT_EQ(Value(u"TRdButton", u"btn", u"font"), u"Arial");
    EXPECT_EQ(Value(u"TRdButton", u"btn", u"hover"), u"");
    EXPECT_EQ(Values(u"TRdButton", u"other"), u"class=TRdButton;");
}

TEST(ResourceReload, OnlyANewStyleReloads) {
    ProgramFolder folder(false);
    folder.Write("public/main.ini", "[btn]\nclass=TRdButton\nsize=1\n");
    folder.Write("dark/main.ini", "");
    UseStyle(folder, "dark");
    ASSERT_EQ(Value(u"TRdButton", u"btn", u"size"), u"1");

    folder.Write("public/main.ini", "[btn]\nclass=TRdButton\nsize=2\n");
    // The public file now says size=2, but after these registrations the style ends as dark, the
    // one already loaded, so size must stay 1.
    TResource::Register(W(folder / "public.rcc"), false);
    TResource::Register(W(folder / "extra.rcc"), true);
    UseStyle(folder, "dark");
    EXPECT_EQ(Value(u"TRdButton", u"btn", u"size"), u"1");
}

namespace {

// One colour entry: Key in section Table with the text Text. Rows whose Key is "type" write no
// line and only check that the type setting registers no colour.
struct TColorRow {
    const char* Key;
    const char* Table;
    const char* Text;
    std::int64_t Expected; // low byte red; -1: no colour
};

// Every row expecting 0x0080FF means red 255, green 128, blue 0.
constexpr TColorRow kColorRows[] = {
    {"hash", "Rgb", "#FF8000", 0x0080FF},
    {"plain", "Rgb", "FF8000", 0x0080FF},
    {"triple", "Rgb", "255,128,0", 0x0080FF},
    {"spaced", "Rgb", "255, 128, 0", 0x0080FF},
    {"dollar", "Rgb", "$0080FF", 0x0080FF},
    {"lowBytes", "Rgb", "511,384,256", 0x0080FF},
    {"twoNumbers", "Rgb", "255,128", -1},
    {"fourNumbers", "Rgb", "1,2,3,4", -1},
    {"notHex", "Rgb", "zz9", -1},
    {"empty", "Rgb", "", -1},
    {"type", "Rgb", "", -1},
    {"triple", "Bgr", "0,128,255", 0x0080FF},
    {"hash", "Bgr", "#FF8000", 0x0080FF},
    {"dollar", "Bgr", "$0080FF", 0x0080FF},
    {"decimal", "Bgr", "33023", 0x0080FF},
    {"hexWithoutDollar", "Bgr", "80FF", 0x0080FF},
    {"notANumber", "Bgr", "xyz", -1},
    // The file's "validate" order applies to a table without its own type.
    {"triple", "Plain", "255,128,0", 0xFF8000},
    {"type", "validate", "", -1},
    {"type", "Validate", "", -1},
};

} // namespace

TEST(ResourceReload, ColourFormsAndOrders) {
    ProgramFolder folder(false);
    // "validate" makes blue-green-red the file's order; Rgb overrides it.
    std::map<std::string, std::string> tables = {
        {"Rgb", "[Rgb]\ntype=RGB\n"}, {"Bgr", "[Bgr]\ntype=bgr\n"}, {"Plain", "[Plain]\n"}};
    // Appends key=text lines to each table in the map. Tables not in the map, such as validate,
    // are skipped, and so are type rows, whose setting is already in the section text.
    for (const TColorRow& row : kColorRows)
        if (tables.count(row.Table) && std::string(row.Key) != "type")
            tables[row.Table] += std::string(row.Key) + "=" + row.Text + "\n";
    // [validate] comes first so that its BGR order becomes the file's default. Plain, which has no
    // type, reads 255,128,0 blue first and gives 0xFF8000.
    folder.Write("dark/color_setting.ini",
                 "[validate]\ntype=BGR\n" + tables["Rgb"] + tables["Bgr"] + tables["Plain"]);
    // A "color" skin class is read in red-green-blue order whatever the file says.
    folder.Write("public/main.ini", "[Skin]\nclass=color\naccent=#102030\nclass2=1,2,3\n");
    UseStyle(folder, "dark");

    // Each number of a triple keeps only its low byte: 511,384,256 gives 255,128,0. Under Bgr, the
    // decimal 33023 is 0x80FF and so matches Rgb's #FF8000.
    for (const TColorRow& row : kColorRows) {
        SCOPED_TRACE(std::string(row.Table) + "." + row.Key);
        EXPECT_EQ(ColorValue(W(std::string(row.Table) + "." + row.Key)), row.Expected);
    }
    // The hash form puts red in the low byte: #102030 gives 0x302010, and class2 1,2,3 gives
    // 0x030201. The class key itself is no colour.
    EXPECT_EQ(ColorValue(u"Skin.accent"), 0x302010);
    EXPECT_EQ(ColorValue(u"Skin.class"), -1);
    EXPECT_EQ(ColorValue(u"Skin.class2"), 0x030201);
    EXPECT_EQ(TResource::GetColor(u"Rgb.hash", 0, true), 0x0080FF);
}

TEST(ResourceReload, ReferencesResolveInPassesAndCyclesEnd) {
    ProgramFolder folder(false);
    // Asked for before any skin defines it: a placeholder, never a value.
    std::int32_t ghost = 0;
    // This returns true for a name nothing defines yet; the reload must not turn G, which points
    // at it, into a value.
    ASSERT_TRUE(skin::RccIdentToColor(u"Main.Ghost", ghost));
    folder.Write("dark/color_setting.ini", "[Main]\n"
                                           "A=[Main.B]\n"
                                           "B=#000080\n"
                                           "Q=[Main.P]\n"
                                           "P=[Main.A]\n"
                                           "Red=[clRed]\n"
                                           "C1=[Main.C2]\n"
                                           "C2=[Main.C1]\n"
                                           "Lost=[Main.Nowhere]\n"
                                           "G=[Main.Ghost]\n"
                                           "Self=[Main.Self]\n"
                                           "[Other]\n"
                                           "X=[main.q]\n");
    // Q leads through P and A to B=#000080. Other.X reaches Q despite the lower-case reference,
    // and Red takes clRed's value.
    UseStyle(folder, "dark");

    EXPECT_EQ(ColorValue(u"Main.B"), 0x800000);
    EXPECT_EQ(ColorValue(u"Main.A"), 0x800000);
    EXPECT_EQ(ColorValue(u"Main.P"), 0x800000);
    EXPECT_EQ(ColorValue(u"Main.Q"), 0x800000);
    EXPECT_EQ(ColorValue(u"Other.X"), 0x800000);
    EXPECT_EQ(ColorValue(u"Main.Red"), 0x0000FF);
    // The two-name cycle, the self cycle, the reference to nothing and the reference to the
    // placeholder all stay unregistered.
    for (const char16_t* unresolved : {u"Main.C1", u"Main.C2", u"Main.Lost", u"Main.G", u"Main.Self"})
        EXPECT_EQ(ColorValue(unresolved), -1) << rtl::StringToUtf8(unresolved);

    // The next reload drops colours the new skin lacks.
    folder.Write("light/color_setting.ini", "[Main]\nB=#010203\n");
    // light registers only B, so A, which came from dark, must be dropped rather than kept.
    UseStyle(folder, "light");
    EXPECT_EQ(ColorValue(u"Main.B"), 0x030201);
    EXPECT_EQ(ColorValue(u"Main.A"), -1);
}

TEST(ResourceReload, ImageDefinitionsAreFlattenedWithTheirParents) {
    ProgramFolder folder(false);
    folder.Write("public/main.ini", "[base]\nclass=image\nsrc=a.png\nopacity=50\n"
                                    "[btn]\nclass=image\nparent=base\nopacity=80\n"
                                    "[notAnImage]\nclass=TRdButton\nsrc=b.png\n");
    folder.Write("dark/main.ini", "");
    UseStyle(folder, "dark");

    // The definitions lock is held for every read of the shared list below.
    auto lock = skin::TNamedGraphics::DefinitionsLock();
    skin::TStringValueList* definitions = skin::TNamedGraphics::Definitions();
    ASSERT_NE(definitions, nullptr);
    // Only the two class=image sections become definitions, named with their brackets.
    ASSERT_EQ(definitions->Count(), 2);
    const int btn = definitions->IndexOf(u"[btn]");
    ASSERT_GE(btn, 0);
    auto* values = static_cast<skin::TRdValueStrings*>(definitions->Objects(btn));
    EXPECT_EQ(values->Parent, nullptr);
    // btn's class, parent and opacity=80 plus base's src make 4 lines, and base's opacity=50 is
    // hidden.
    EXPECT_EQ(values->Count(), 4);
    EXPECT_EQ(values->Values(u"opacity"), u"80");
    EXPECT_EQ(values->Values(u"src"), u"a.png");
    EXPECT_EQ(values->Values(u"class"), u"image");
}

TEST(ResourceReload, ANewStyleGivesCachedPicturesNewContent) {
    ProgramFolder folder(false);
    const auto writePng = [&](const std::string& leaf, int w) {
        std::filesystem::create_directories(std::filesystem::path(folder / leaf).parent_path());
        std::unique_ptr<skin::TPngImage> image(skin::TPngImage::CreateBlank(6, 8, w, 2, false, false, false));
        image->SaveToFile(W(folder / leaf));
    };
    writePng("dark/img/a.png", 3);
    writePng("light/img/a.png", 7);
    UseStyle(folder, "dark");
    skin::TRdGraphic* picture = skin::TNamedGraphics::Resolve(u"img/a.png");
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Width(), 3);

    UseStyle(folder, "light");
    // The light style's picture is loaded into the object already handed out, so its width goes
    // from 3 to 7.
    EXPECT_EQ(skin::TNamedGraphics::Resolve(u"img/a.png"), picture);
    EXPECT_EQ(picture->Width(), 7);
}

TEST(ResourceReload, ReadersSeeTheOldOrTheNewSkinNeverAMix) {
    ProgramFolder folder(false);
    // Both styles set forty keys to their own name, so a copy taken partway through a swap would
    // show differing values.
    std::string dark = "[btn]\nclass=TRdButton\n", light = dark;
    for (int i = 0; i < 40; ++i) {
        dark += "k" + std::to_string(i) + "=dark\n";
        light += "k" + std::to_string(i) + "=light\n";
    }
    folder.Write("dark/main.ini", dark);
    folder.Write("light/main.ini", light);
    UseStyle(folder, "dark");

    std::atomic<bool> done{false};
    std::atomic<int> mixed{0}, reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            rtl::TStringList lines;
            TRdSkinValueRegistry::Instance().CopyValues(u"TRdButton", u"btn", lines);
            const String first = lines.Values(u"k0");
            for (int i = 0; i < 40; ++i)
                if (lines.Values(u"k" + rtl::IntToStr(i)) != first || first.empty())
                    ++mixed;
            ++reads;
        }
    });
    for (int round = 0; round < 20; ++round)
        UseStyle(folder, round % 2 ? "dark" : "light");
    // Waits for at least ten complete reads, so the test cannot pass without checking anything.
    while (reads.load() < 10)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}
