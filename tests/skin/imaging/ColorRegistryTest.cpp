/*
 * Tests the skin colour registry: how names and numeric strings become colour codes, how codes
 * resolve to RGB, and how names are kept alongside codes. Unknown names get placeholder codes that
 * start resolving once the skin defines them. Merging the standard VCL colours again keeps every
 * handed-out code valid. The fixture merges the standard colours before each test. TWarnings
 * switches the registry's warning flag on and captures debugger output while it lives, so tests
 * create it after any calls whose warnings they mean to leave out. The last test reads from
 * several threads while the main thread merges and re-adds a colour.
 */
#include "skin/imaging/ColorRegistry.h"

#include "platform/rtl/StringUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Debug.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using vcl::TColor;
using vcl::TColorOf;

namespace {

// Collects what the registry writes to the debugger output, with the
// warnings switched on.
class TWarnings {
public:
    // The flag and the output hook are process-wide; the previous hook is kept so the destructor
    // can put it back, which ends the capture when the object goes out of scope.
    TWarnings() {
        RccColorWarnings = true;
        // The lambda captures this, so the object must stay where it was built for as long as the
        // hook is installed; the destructor removes the hook before Texts goes away.
        FPrevious = win::SetDebugOutputHook([this](rtl::StringView text) { Texts.emplace_back(text); });
    }
    ~TWarnings() {
        win::SetDebugOutputHook(FPrevious);
        RccColorWarnings = false;
    }
    // One entry per debugger output call, in the order written.
    std::vector<rtl::String> Texts;

private:
    win::TDebugOutputHook FPrevious;
};

class ColorRegistryTest : public ::testing::Test {
protected:
    // Each test starts with the clX names and values registered (clBtnFace, clRed, clNone and the
    // rest) without further setup.
    ColorRegistryTest() { Registry.MergeVclColor(); }
    TColorRegistry Registry;
};

} // namespace

// The expected codes are CRC-32 values of the lower-cased UTF-16LE names,
// computed outside this code base (Python's zlib.crc32).
TEST(ColorCodeOf, NamesHashAndIntegersCount) {
    // A row whose Code is 0 checks no exact code; it only requires that the result is not a system
    // colour code.
    const struct {
        const char16_t* Text;
        std::uint32_t Code;
        bool IsNumber;
    } rows[] = {
        {u"Red", 0xFF41A4FB, false},
        {u"RED", 0xFF41A4FB, false},
        {u"red", 0xFF41A4FB, false},
        {u"clBtnFace", 0xFFD1F330, false},
        // CRC low bits 0x000094: would read as system colour 148.
        {u"skin77768", 0xFF800094, false},
        {u"255", 255, true},
        {u"-1", 0xFFFFFFFF, true},
        {u"$FF00000F", 0xFF00000F, true},
        {u"0x10", 16, true},
        {u"12a", 0, false},
        {u"$100000000", 0, false},
    };
    for (const auto& row : rows) {
        const TColorCode code = ColorCodeOf(row.Text);
        EXPECT_EQ(code.IsNumber, row.IsNumber) << rtl::StringToUtf8(row.Text);
        // "12a" has a trailing letter and "$100000000" needs more than 32 bits, so neither parses
        // as a number; both are hashed as names and must stay out of the system colour range.
        if (row.Code)
            EXPECT_EQ(static_cast<std::uint32_t>(code.Code), row.Code) << rtl::StringToUtf8(row.Text);
        else
            EXPECT_FALSE(IsSystemColorCode(code.Code)) << rtl::StringToUtf8(row.Text);
    }
}

TEST_F(ColorRegistryTest, ColorToRGBKeepsPlainAndTranslucentColoursAndResolvesSystemOnes) {
    // A plain RGB value with a zero top byte is returned unchanged.
    EXPECT_EQ(Registry.ColorToRGB(0x00123456), 0x00123456);
    // A negative value that is not $FFxxxxxx is a colour with alpha 128.
    EXPECT_EQ(Registry.ColorToRGB(TColorOf(0x80FF0000)), TColorOf(0x80FF0000));
    EXPECT_EQ(Registry.ColorToRGB(vcl::clNone), vcl::clNone);
    // System colours are looked up when resolved, so the expectation follows the current system
    // settings.
    EXPECT_EQ(Registry.ColorToRGB(vcl::clBtnFace), static_cast<TColor>(win::GetSysColor(win::COLOR_BTNFACE)));
}

TEST_F(ColorRegistryTest, AnUnknownCodeIsRedAndWarnsOnlyWhenAsked) {
    // 230 sets only the low (red) byte. This first call happens before TWarnings exists, so its
    // warning is not captured; the second call then yields exactly one text, with the code as
    // eight upper-case hex digits.
    EXPECT_EQ(Registry.ColorToRGB(TColorOf(0xFF123456)), 230);
    TWarnings warnings;
    EXPECT_EQ(Registry.ColorToRGB(TColorOf(0xFF123456)), 230);
    ASSERT_EQ(warnings.Texts.size(), 1u);
    EXPECT_EQ(warnings.Texts[0], u"warning non-color: [FF123456]");
}

TEST_F(ColorRegistryTest, IdentToColorHandsOutPlaceholdersForUnknownNames) {
    TWarnings warnings;
    std::int32_t color = 0;
    // An unknown name still succeeds: it gets a code with top byte $FF, the range used for name
    // codes.
    ASSERT_TRUE(Registry.IdentToColor(u"PanelBorder", color));
    EXPECT_EQ(static_cast<std::uint32_t>(color) >> 24, 0xFFu);
    // Until the skin defines the name, its code resolves to the red 230.
    EXPECT_EQ(Registry.ColorToRGB(color), 230);
    rtl::String ident;
    ASSERT_TRUE(Registry.ColorToIdent(color, ident));
    EXPECT_EQ(ident, u"PanelBorder");
    ASSERT_FALSE(warnings.Texts.empty());
    EXPECT_EQ(warnings.Texts[0], u"warning non-color: PanelBorder [" +
                                     rtl::IntToHex(static_cast<std::uint32_t>(color), 8) + u"]");
    // The name's value arrives with the skin; the code handed out resolves.
    EXPECT_EQ(Registry.AddSkinColor(u"panelborder", 0x00336699), color);
    EXPECT_EQ(Registry.ColorToRGB(color), 0x00336699);
    // For a skin name, ColorOfName gives the code, not the RGB value.
    EXPECT_EQ(Registry.ColorOfName(u"PANELBORDER", vcl::clNone), color);
}

TEST_F(ColorRegistryTest, NumbersAndStandardNamesNeedNoPlaceholder) {
    // Numbers and standard names resolve directly, so the entry count must not grow.
    const std::int32_t before = Registry.Count();
    std::int32_t color = 0;
    ASSERT_TRUE(Registry.IdentToColor(u"$00FF8000", color));
    EXPECT_EQ(color, 0x00FF8000);
    ASSERT_TRUE(Registry.IdentToColor(u"clBtnFace", color));
    EXPECT_EQ(color, vcl::clBtnFace);
    ASSERT_TRUE(Registry.IdentToColor(u"CLRED", color));
    EXPECT_EQ(color, vcl::clRed);
    EXPECT_EQ(Registry.Count(), before);

    rtl::String ident;
    ASSERT_TRUE(Registry.ColorToIdent(vcl::clBtnFace, ident));
    EXPECT_EQ(ident, u"clBtnFace");
    ASSERT_TRUE(Registry.ColorToIdent(vcl::clNone, ident));
    EXPECT_EQ(ident, u"clNone");
    // A plain RGB value has no name, so the lookup fails.
    EXPECT_FALSE(Registry.ColorToIdent(0x00123456, ident));
    // A standard name gives its value, which resolves (its name's code
    // would resolve to black).
    EXPECT_EQ(Registry.ColorOfName(u"clRed", vcl::clNone), vcl::clRed);
    // An unknown name returns the default passed in.
    EXPECT_EQ(Registry.ColorOfName(u"Unknown", vcl::clNone), vcl::clNone);
}

TEST_F(ColorRegistryTest, ANameInTheSystemColourRangeKeepsItsOwnValue) {
    // "skin77768" hashes to low bits 0x000094, yet its code is kept out of the system range, while
    // the real code $FF000094 still resolves through GetSysColor(0x94).
    const TColor code = Registry.AddSkinColor(u"skin77768", 0x00ABCDEF);
    EXPECT_FALSE(IsSystemColorCode(code));
    EXPECT_EQ(Registry.ColorToRGB(code), 0x00ABCDEF);
    EXPECT_EQ(Registry.ColorToRGB(TColorOf(0xFF000094)), static_cast<TColor>(win::GetSysColor(0x94)));
}

TEST_F(ColorRegistryTest, MergeKeepsCodesValidAsPlaceholders) {
    std::int32_t pending = 0;
    ASSERT_TRUE(Registry.IdentToColor(u"NotYetDefined", pending));
    const TColor defined = Registry.AddSkinColor(u"Accent", 0x00102030);
    TWarnings warnings;
    // The first merge warns once, for the pending name only. Afterwards both codes still name
    // their names but resolve to 230, and ColorOfName no longer finds Accent: the merge dropped
    // the skin value and kept the code as a placeholder.
    Registry.MergeVclColor();
    ASSERT_EQ(warnings.Texts.size(), 1u);
    EXPECT_EQ(warnings.Texts[0], u"MergeVclColor, non-color[1]: NotYetDefined");

    rtl::String ident;
    ASSERT_TRUE(Registry.ColorToIdent(pending, ident));
    EXPECT_EQ(ident, u"NotYetDefined");
    ASSERT_TRUE(Registry.ColorToIdent(defined, ident));
    EXPECT_EQ(ident, u"Accent");
    EXPECT_EQ(Registry.ColorToRGB(pending), 230);
    EXPECT_EQ(Registry.ColorToRGB(defined), 230);
    EXPECT_EQ(Registry.ColorOfName(u"Accent", vcl::clNone), vcl::clNone);

    // Merging again: both are placeholders now, and still the same codes.
    warnings.Texts.clear();
    // Both entries are placeholders now, so this merge warns twice; re-adding Accent returns the
    // same code and makes it resolve again.
    Registry.MergeVclColor();
    EXPECT_EQ(warnings.Texts.size(), 2u);
    ASSERT_TRUE(Registry.ColorToIdent(defined, ident));
    EXPECT_EQ(ident, u"Accent");
    EXPECT_EQ(Registry.AddSkinColor(u"Accent", 0x00102030), defined);
    EXPECT_EQ(Registry.ColorToRGB(defined), 0x00102030);
    // The standard colours came back under their names and values.
    ASSERT_TRUE(Registry.ColorToIdent(vcl::clWindowText, ident));
    EXPECT_EQ(ident, u"clWindowText");
}

TEST_F(ColorRegistryTest, GetColorValuesListsSkinNamesThenTheStandardOnes) {
    Registry.AddSkinColor(u"Zeta", 1);
    Registry.AddSkinColor(u"Alpha", 2);
    std::vector<rtl::String> names;
    // Skin names come sorted (Alpha before Zeta, against insertion order), then the 52 standard
    // names, 54 in all.
    Registry.GetColorValues([&](const rtl::String& name) {
        names.push_back(name);
        // Receivers convert names back; that must not deadlock.
        std::int32_t color = 0;
        EXPECT_TRUE(Registry.IdentToColor(name, color));
    });
    ASSERT_EQ(names.size(), 54u);
    EXPECT_EQ(names[0], u"Alpha");
    EXPECT_EQ(names[1], u"Zeta");
    EXPECT_EQ(names[2], u"clBlack");
    EXPECT_EQ(names[53], u"clWindowText");
}

TEST_F(ColorRegistryTest, LookupsFromDrawingThreadsSeeWholeItemsWhileTheSkinReloads) {
    const TColor code = Registry.AddSkinColor(u"Busy", 0x00445566);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const TColor rgb = Registry.ColorToRGB(code);
                // Between MergeVclColor and AddSkinColor the code is a placeholder, so 230 is a
                // valid answer; any other value would mean a reader saw half an item.
                if (rgb != 0x00445566 && rgb != 230)
                    ++wrong;
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        Registry.MergeVclColor();
        Registry.AddSkinColor(u"Busy", 0x00445566);
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // After the last AddSkinColor the value is defined again.
    EXPECT_EQ(Registry.ColorToRGB(code), 0x00445566);
}
