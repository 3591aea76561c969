/*
 * Implements streaming, copying and comparison for TRdShadowGlow's single Enabled flag. Changes go
 * through SetEnabled, so OnChanged fires only when the flag actually flips.
 */
#include "skin/framework/ShadowGlow.h"

#include "platform/rtl/Published.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdShadowGlow)

RTL_PUBLISHED(TRdShadowGlow) {
    Property(u"Enabled", &TRdShadowGlow::FEnabled, &TRdShadowGlow::SetEnabled).Default(false);
}

void TRdShadowGlow::Assign(rtl::TPersistent* source) {
    // Assigning from another glow goes through SetEnabled and notifies only on a real change; any
    // other source falls to the base class.
    if (auto* glow = rtl::ObjectCast<TRdShadowGlow>(source)) {
        SetEnabled(glow->FEnabled);
        return;
    }
    inherited::Assign(source);
}

bool TRdShadowGlow::Equals(const rtl::TObject* obj) const {
    const auto* glow = rtl::ObjectCast<TRdShadowGlow>(obj);
    return glow && glow->FEnabled == FEnabled;
}

void TRdShadowGlow::SetEnabled(bool value) {
    if (value == FEnabled)
        return;
    FEnabled = value;
    if (OnChanged)
        OnChanged(this);
}

} // namespace skin
