/*
 * Checks the colour routines of Colors.h. ColorToRGB resolves system colours to their current GDI
 * value and passes every other colour through, high byte included. It is reached through a named
 * routine slot, and ColorToColorRef follows whatever that slot is given. The standard colour table
 * maps names to values and back, and its lookups are also registered as slots.
 */
#include "platform/vcl/Colors.h"

#include "platform/win/gdi/Gdi.h"

#include <vector>

#include <gtest/gtest.h>

namespace vcl {
namespace {

// Replacement for the ColorToRGB slot that turns every colour into clRed.
TColor AllRed(TColor) {
    return clRed;
}

TEST(ColorToRGB, SystemColoursResolveAndOthersPassThrough) {
    EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(win::GetSysColor(win::COLOR_BTNFACE)));
    EXPECT_EQ(ColorToRGB(clTeal), clTeal);
    EXPECT_EQ(ColorToRGB(TColorOf(0x7F102030)), TColorOf(0x7F102030)) << "a high byte is kept";
}

TEST(ColorToRGB, IsAPatchPointFoundByName) {
    auto* slot = rtl::FindRoutineSlot<TColor(TColor)>("ColorToRGB");
    ASSERT_EQ(slot, &ColorToRGBSlot);
    // Exchange returns the routine it displaced, and that routine is put back at the end so later
    // tests see the original.
    const auto previous = slot->Exchange(&AllRed);
    EXPECT_EQ(ColorToRGB(clBlue), clRed);
    // ColorToColorRef goes through the slot, so blue comes out as red's COLORREF, 0x0000FF.
    EXPECT_EQ(ColorToColorRef(clBlue), 0x0000FFu);
    slot->Exchange(previous);
    EXPECT_EQ(ColorToRGB(clBlue), clBlue);
}

TEST(ColorNames, TheStandardTableConvertsBothWays) {
    std::int32_t color = 0;
    // Names are matched without regard to case, so "CLBTNFACE" finds clBtnFace.
    ASSERT_TRUE(IdentToColor(u"CLBTNFACE", color));
    EXPECT_EQ(color, clBtnFace);
    EXPECT_FALSE(IdentToColor(u"clNoSuchColour", color));
    String ident;
    ASSERT_TRUE(ColorToIdent(clMoneyGreen, ident));
    EXPECT_EQ(ident, u"clMoneyGreen");
    // A value that is not in the table has no name.
    EXPECT_FALSE(ColorToIdent(0x123456, ident));
    std::vector<String> names;
    GetColorValues([&](const String& name) { names.push_back(name); });
    // GetColorValues calls back once per entry in table order, from clBlack through to
    // clWindowText.
    ASSERT_EQ(names.size(), 52u);
    EXPECT_EQ(names.front(), u"clBlack");
    EXPECT_EQ(names.back(), u"clWindowText");
    // Every name finds its own value and back.
    for (const TColorIdent& entry : StandardColors()) {
        ASSERT_TRUE(IdentToColor(entry.Name, color));
        ASSERT_TRUE(ColorToIdent(color, ident));
        EXPECT_EQ(ident, entry.Name);
    }
    // The name lookups are patch points too, each registered under its own name.
    for (const char* name : {"IdentToColor", "ColorToIdent", "GetColorValues"})
        EXPECT_NE(rtl::FindRoutineSlot(name), nullptr) << name;
}

} // namespace
} // namespace vcl
