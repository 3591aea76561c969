/*
 * Declares the persistent object that holds a skin font's glow switch, its owner and component
 * references, and an OnChanged hook that SetEnabled fires when the flag flips. Empty is true
 * exactly when the glow is off.
 */
#pragma once

// TRdShadowGlow: the glow switch of a skin font, honoured by the alpha-aware
// text output.

#include "platform/rtl/Component.h"
#include "platform/rtl/MethodEvent.h"

namespace skin {

class TRdShadowGlow : public rtl::TPersistent {
    RTL_CLASS(TRdShadowGlow, rtl::TPersistent)
public:
    // Both pointers are stored as passed; no destructor is declared, so nothing here frees them.
    TRdShadowGlow(rtl::TPersistent* owner, rtl::TComponent* component)
        : FOwner(owner), FComponent(component) {}

    void Assign(rtl::TPersistent* source) override;
    [[nodiscard]] bool Equals(const rtl::TObject* obj) const;
    [[nodiscard]] bool Empty() const noexcept { return !FEnabled; }

    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value);
    [[nodiscard]] rtl::TPersistent* Owner() const noexcept { return FOwner; }
    [[nodiscard]] rtl::TComponent* Component() const noexcept { return FComponent; }

    rtl::TNotifyEvent OnChanged;

private:
    rtl::TPersistent* FOwner;
    rtl::TComponent* FComponent;
    bool FEnabled = false;
};

} // namespace skin
