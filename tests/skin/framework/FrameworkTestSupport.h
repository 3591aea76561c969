#pragma once

// Controls and registry seeding shared by the skin framework tests.

#include "platform/rtl/Published.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/WinControl.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdGraphicControl.h"
#include "skin/framework/RdPanel.h"
#include "skin/framework/SkinClass.h"
#include "skin/resources/SkinValueRegistry.h"
#include "skin/resources/ValueStrings.h"

#include <cstdint>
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

// A windowless skinned control that logs what reaches it and paints a fill.
class TRdProbeGraphic : public skin::TRdGraphicControl {
    RTL_CLASS(TRdProbeGraphic, skin::TRdGraphicControl)
public:
    TRdProbeGraphic(rtl::TComponent* owner, const char* name, std::vector<std::string>* log);
    TRdProbeGraphic(rtl::TComponent* owner) : TRdProbeGraphic(owner, "", nullptr) {}

    // The colour Paint fills the control with (clNone: nothing).
    vcl::TColor Fill = vcl::clNone;
    int PaintCount = 0;
    bool HandleWheel = false;

protected:
    void Paint() override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    bool DoMouseWheel(vcl::TShiftState shift, int wheelDelta, const vcl::TPoint& mousePos) override;
    void Dispatch(rtl::TMessage& message) override;

private:
    void Note(const std::string& text);
    std::string FName;
    std::vector<std::string>* FLog;
};

// A headless top-level window hosting a 200 x 100 panel at (0, 0).
class THostedTree {
public:
    THostedTree();
    ~THostedTree();
    THostedTree(const THostedTree&) = delete;
    THostedTree& operator=(const THostedTree&) = delete;

    [[nodiscard]] vcl::TPanel* Root() const noexcept { return FRoot; }

private:
    win::HWND FHost = nullptr;
    vcl::TPanel* FRoot = nullptr;
};

void PumpMessages();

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
