#include "FrameworkTestSupport.h"

#include "skin/framework/SkinClassDraw.h"

namespace frameworktest {

RTL_IMPLEMENT_CLASS(TSkinProbe)

// clang-format off
RTL_PUBLISHED(TSkinProbe) {
    Property(u"AllSkin", &TSkinProbe::FAllSkin);
    Property(u"RdFont", &TSkinProbe::FRdFont);
}
// clang-format on

TSkinProbe::TSkinProbe(rtl::TComponent* owner)
    : TGraphicControl(owner), FAllSkin(new skin::TRdSkinClass(this, nullptr, nullptr)),
      FRdFont(new skin::TRdFont(this, FAllSkin)) {}

TSkinProbe::~TSkinProbe() {
    delete FRdFont;
    delete FAllSkin;
}

} // namespace frameworktest
