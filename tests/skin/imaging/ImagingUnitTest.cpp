#include "skin/imaging/ImagingUnit.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Picture.h"
#include "skin/imaging/ColorRegistry.h"

#include <vector>

#include <gtest/gtest.h>

using namespace skin;

namespace {

// The imaging tests run with the unit started, once for the whole program,
// as the library's code runs in the application.
class TImagingUnitEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitializeImagingUnit(); }
    void TearDown() override { FinalizeImagingUnit(); }
};

[[maybe_unused]] auto* const Environment = ::testing::AddGlobalTestEnvironment(new TImagingUnitEnvironment);

bool ColorRoutinesRedirected() {
    return vcl::ColorToRGBSlot.IsRedirected() && vcl::IdentToColorSlot.IsRedirected() &&
           vcl::ColorToIdentSlot.IsRedirected() && vcl::GetColorValuesSlot.IsRedirected();
}

bool ColorRoutinesOriginal() {
    return !vcl::ColorToRGBSlot.IsRedirected() && !vcl::IdentToColorSlot.IsRedirected() &&
           !vcl::ColorToIdentSlot.IsRedirected() && !vcl::GetColorValuesSlot.IsRedirected();
}

// The picture streaming is restored and both picture formats are gone.
bool PicturesOriginal() {
    return !vcl::TPicture::DefinePropertiesSlot.IsRedirected() &&
           !vcl::TPicture::LoadFromFileSlot.IsRedirected() && !vcl::TPicture::FileFormats().FindExt(u"rdg") &&
           !vcl::TPicture::FileFormats().FindExt(u"png");
}

bool AlwaysFalse(rtl::StringView, std::int32_t&) {
    return false;
}

} // namespace

TEST(ImagingUnit, TheClassLibrarysColourRoutinesKnowNamedColours) {
    ASSERT_TRUE(ImagingUnitStarted());
    EXPECT_TRUE(ColorRoutinesRedirected());
    std::int32_t code = 0;
    ASSERT_TRUE(vcl::IdentToColor(u"ImagingUnitTest.Frame", code));
    EXPECT_EQ(vcl::ColorToRGB(code), 230);
    ASSERT_NE(ColorRegistry(), nullptr);
    ColorRegistry()->AddSkinColor(u"ImagingUnitTest.Frame", 0x00204060);
    EXPECT_EQ(vcl::ColorToRGB(code), 0x00204060);
    // A translucent colour is a colour, not a system colour.
    EXPECT_EQ(vcl::ColorToRGB(vcl::TColorOf(0x80102030)), vcl::TColorOf(0x80102030));
    rtl::String ident;
    ASSERT_TRUE(vcl::ColorToIdent(vcl::clBtnFace, ident));
    EXPECT_EQ(ident, u"clBtnFace");
    std::vector<rtl::String> names;
    vcl::GetColorValues([&](const rtl::String& name) { names.push_back(name); });
    EXPECT_EQ(names.front(), u"ImagingUnitTest.Frame");
    EXPECT_EQ(names.back(), u"clWindowText");

    // Starting again changes nothing (a second hook would raise).
    InitializeImagingUnit();
    EXPECT_EQ(vcl::ColorToRGB(code), 0x00204060);
}

TEST(ImagingUnit, ShutDownRestoresEverythingAndAFailedStartLeavesNothingBehind) {
    FinalizeImagingUnit();
    EXPECT_FALSE(ImagingUnitStarted());
    EXPECT_TRUE(ColorRoutinesOriginal());
    EXPECT_TRUE(PicturesOriginal());
    EXPECT_EQ(ColorRegistry(), nullptr);
    EXPECT_EQ(vcl::ColorToRGB(vcl::clRed), vcl::clRed);

    // Someone else redirected one of the routines: the start fails whole.
    const auto previous = vcl::IdentToColorSlot.Exchange(&AlwaysFalse);
    EXPECT_THROW(InitializeImagingUnit(), rtl::EAssertionFailed);
    vcl::IdentToColorSlot.Exchange(previous);
    EXPECT_FALSE(ImagingUnitStarted());
    EXPECT_TRUE(ColorRoutinesOriginal());
    EXPECT_TRUE(PicturesOriginal());
    EXPECT_EQ(ColorRegistry(), nullptr);

    InitializeImagingUnit();
    EXPECT_TRUE(ImagingUnitStarted());
    EXPECT_TRUE(ColorRoutinesRedirected());
}
