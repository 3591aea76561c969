#pragma once

// Controls and registry seeding shared by the skin framework tests.

#include "platform/rtl/Published.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/WinControl.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinValueRegistry.h"
#include "skin/resources/ValueStrings.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace frameworktest {

// A windowless control with a skin class and a skin font, as every skinned
// control has; it logs invalidations.
class TSkinProbe : public vcl::TGraphicControl {
    RTL_CLASS(TSkinProbe, vcl::TGraphicControl)
public:
    explicit TSkinProbe(rtl::TComponent* owner);
    ~TSkinProbe() override;

    void Invalidate() override {
        Log.push_back("Invalidate");
        inherited::Invalidate();
    }

    [[nodiscard]] skin::TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    [[nodiscard]] skin::TRdFont* RdFont() const noexcept { return FRdFont; }

    std::vector<std::string> Log;

private:
    skin::TRdSkinClass* FAllSkin;
    skin::TRdFont* FRdFont;
};

// Fills the registry entry ownerClass / skinClass with lines.
inline skin::TRdValueStrings* Seed(const rtl::String& ownerClass, const rtl::String& skinClass,
                                   std::initializer_list<const char16_t*> lines) {
    skin::TRdValueStrings* values = skin::TRdSkinValueRegistry::Instance().Add(ownerClass, skinClass);
    for (const char16_t* line : lines)
        values->Add(line);
    return values;
}

// Empties the registry when the test ends.
class TSeededRegistry {
public:
    TSeededRegistry() { skin::TRdSkinValueRegistry::Instance().Clear(); }
    ~TSeededRegistry() { skin::TRdSkinValueRegistry::Instance().Clear(); }
    TSeededRegistry(const TSeededRegistry&) = delete;
    TSeededRegistry& operator=(const TSeededRegistry&) = delete;
};

} // namespace frameworktest
