/*
 * Links a control to the TRdSkinHint its hints use, through a companion component the control owns
 * under a fixed name. The static lookups go from control to companion by that name, then check its
 * class, then read its hint. They give nullptr at any missing step, and also when the hint is not
 * Active. SetUseSkinHint and Notification share the stored pointer: the setter registers for the
 * hint's free notification, and the override clears the pointer when that hint goes.
 */
#include "skin/controls/UseSkinHint.h"

#include "platform/vcl/Control.h"
#include "skin/controls/RdSkinHint.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TUseSkinHint)

namespace {

const rtl::String CompanionName = u"RdUseSkinHint";

} // namespace

// Takes the fixed name at construction, which is the name FindNamed searches the owning control
// for.
TUseSkinHint::TUseSkinHint(rtl::TComponent* owner) : TComponent(owner, CompanionName) {
    IncludeStyle(rtl::csSubComponent);
    IncludeStyle(rtl::csTransient);
}

rtl::TComponent* TUseSkinHint::FindNamed(const vcl::TControl* control) {
    return control ? control->FindComponent(CompanionName) : nullptr;
}

TUseSkinHint* TUseSkinHint::Find(const vcl::TControl* control) {
    return rtl::ObjectCast<TUseSkinHint>(FindNamed(control));
}

TRdSkinHint* TUseSkinHint::ActiveHintOf(const vcl::TControl* control) {
    const TUseSkinHint* companion = Find(control);
    TRdSkinHint* hint = companion ? companion->UseSkinHint() : nullptr;
    return hint && hint->Active ? hint : nullptr;
}

void TUseSkinHint::SetUseSkinHint(TRdSkinHint* value) {
    if (FUseSkinHint == value)
        return;
    // Unregisters from the previous hint so that its destruction no longer calls back into this
    // companion.
    if (FUseSkinHint)
        FUseSkinHint->RemoveFreeNotification(this);
    FUseSkinHint = value;
    if (value)
        value->FreeNotification(this);
}

void TUseSkinHint::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    // Clears the pointer when the named hint is destroyed, so UseSkinHint and ActiveHintOf never
    // hand back a freed hint.
    if (operation == rtl::opRemove && component == FUseSkinHint)
        FUseSkinHint = nullptr;
}

} // namespace skin
