#include "platform/vcl/Colors.h"

#include "platform/win/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace vcl {
namespace {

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
    const auto previous = slot->Exchange(&AllRed);
    EXPECT_EQ(ColorToRGB(clBlue), clRed);
    EXPECT_EQ(ColorToColorRef(clBlue), 0x0000FFu);
    slot->Exchange(previous);
    EXPECT_EQ(ColorToRGB(clBlue), clBlue);
}

} // namespace
} // namespace vcl
