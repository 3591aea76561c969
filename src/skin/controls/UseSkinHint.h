#pragma once

// TUseSkinHint: the invisible companion, always named "RdUseSkinHint", that
// a control owns to say which TRdSkinHint its hints use. It is never
// streamed (sub-component, transient).

#include "platform/rtl/Component.h"

namespace vcl {
class TControl;
} // namespace vcl

namespace skin {

class TRdSkinHint;

class TUseSkinHint : public rtl::TComponent {
    RTL_CLASS(TUseSkinHint, rtl::TComponent)
public:
    explicit TUseSkinHint(rtl::TComponent* owner);

    // The component of that name the control owns, whatever its class.
    [[nodiscard]] static rtl::TComponent* FindNamed(const vcl::TControl* control);
    // The control's companion; nullptr when it has none or the name is
    // taken by another class.
    [[nodiscard]] static TUseSkinHint* Find(const vcl::TControl* control);
    // The hint the control's companion names, when it is Active.
    [[nodiscard]] static TRdSkinHint* ActiveHintOf(const vcl::TControl* control);

    [[nodiscard]] TRdSkinHint* UseSkinHint() const noexcept { return FUseSkinHint; }
    void SetUseSkinHint(TRdSkinHint* value);

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    TRdSkinHint* FUseSkinHint = nullptr;
};

} // namespace skin
