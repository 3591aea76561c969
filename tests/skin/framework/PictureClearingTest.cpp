/*
 * Checks that ClearPictures and the skin's clear-owner-picture switch empty a control's picture
 * properties, and that loading a skin class at design time drops the pictures the skin put there.
 * A probe control publishes two pictures: a PNG image of its own, and an RDG image whose values
 * carry a SkinRcc entry. Each test reads which of the two still holds a graphic after the call.
 */
#include "FrameworkTestSupport.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Picture.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/StringValueList.h"

#include <gtest/gtest.h>

using namespace skin;
using frameworktest::Seed;
using frameworktest::TSeededRegistry;

namespace {

// A skinned control with two pictures: one a skin put there (an RDG image
// marked "SkinRcc"), one of its own (a PNG image).
class TRdPictureProbe : public vcl::TGraphicControl {
    RTL_CLASS(TRdPictureProbe, vcl::TGraphicControl)
public:
    explicit TRdPictureProbe(rtl::TComponent* owner)
        : TGraphicControl(owner), FAllSkin(new TRdSkinClass(this, nullptr, nullptr)) {
        FOwn.InstallGraphic(new TPngImage);
        auto* rdg = new TRdgImage;
        // The SkinRcc value is what marks this picture as the skin's. The PNG picture carries no
        // such entry, so a skins-only clearing leaves it alone.
        rdg->Values()->Add(u"SkinRcc=pack");
        FSkinned.InstallGraphic(rdg);
    }
    // The probe owns the skin object made in its constructor and frees it here.
    ~TRdPictureProbe() override { delete FAllSkin; }

    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    [[nodiscard]] vcl::TPicture* Own() noexcept { return &FOwn; }
    [[nodiscard]] vcl::TPicture* Skinned() noexcept { return &FSkinned; }
    void SetOwn(vcl::TPicture* value) { FOwn.Assign(value); }
    void SetSkinned(vcl::TPicture* value) { FSkinned.Assign(value); }

private:
    TRdSkinClass* FAllSkin;
    vcl::TPicture FOwn;
    vcl::TPicture FSkinned;
};

RTL_IMPLEMENT_CLASS(TRdPictureProbe)

// clang-format off
RTL_PUBLISHED(TRdPictureProbe) {
    Property(u"Own", &TRdPictureProbe::Own, &TRdPictureProbe::SetOwn);
    Property(u"Skinned", &TRdPictureProbe::Skinned, &TRdPictureProbe::SetSkinned);
}
// clang-format on

} // namespace

TEST(PictureClearing, SkinPicturesOnlyOrAll) {
    TRdPictureProbe probe(nullptr);
    // Only the picture marked by the skin is emptied. The PNG keeps its graphic.
    ClearPictures(&probe, rcpSkinPicturesOnly);
    EXPECT_NE(probe.Own()->Graphic(), nullptr);
    EXPECT_EQ(probe.Skinned()->Graphic(), nullptr);
    TRdPictureProbe other(nullptr);
    // Turning on clear-owner-pic empties both pictures at once, with no ClearPictures call.
    other.AllSkin()->SetClearOwnerPic(true);
    EXPECT_EQ(other.Own()->Graphic(), nullptr);
    EXPECT_EQ(other.Skinned()->Graphic(), nullptr);
}

TEST(PictureClearing, LoadingASkinAtDesignTimeDropsTheSkinsPictures) {
    TSeededRegistry registry;
    Seed(u"TRdPictureProbe", u"Card", {u"Hint=card"});
    // The loop runs once at run time and once with csDesigning on the probe. Only the design-time
    // pass loses the skinned picture, and the own PNG survives both passes.
    for (bool designing : {false, true}) {
        TRdPictureProbe probe(nullptr);
        if (designing)
            vcl::TControlInternals::ComponentState(&probe).Include(rtl::csDesigning);
        probe.AllSkin()->SetSkinClass(u"Card");
        // The seeded Hint shows that the skin class was found and loaded in both passes.
        EXPECT_EQ(probe.Hint(), u"card");
        EXPECT_EQ(probe.Skinned()->Graphic() == nullptr, designing);
        EXPECT_NE(probe.Own()->Graphic(), nullptr);
    }
}
