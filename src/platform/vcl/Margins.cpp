/*
 * Holds the four sides of a control's margins or padding and raises OnChange only on a real
 * change. Publishing stores a side only when it differs from the value given at construction.
 */
#include "platform/vcl/Margins.h"

#include "platform/rtl/Published.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TMargins)
RTL_IMPLEMENT_CLASS(TPadding)

RTL_PUBLISHED(TMargins) {
    Property(u"Left", &TMargins::FLeft, &TMargins::SetLeft).Stored(&TMargins::LeftStored);
    Property(u"Top", &TMargins::FTop, &TMargins::SetTop).Stored(&TMargins::TopStored);
    Property(u"Right", &TMargins::FRight, &TMargins::SetRight).Stored(&TMargins::RightStored);
    Property(u"Bottom", &TMargins::FBottom, &TMargins::SetBottom).Stored(&TMargins::BottomStored);
}

// Shared by the four side setters: an equal value leaves the side alone and raises no event.
void TMargins::Set(int& side, int value) {
    if (side == value)
        return;
    side = value;
    if (OnChange)
        OnChange(this);
}

// Sets all four sides with a single OnChange; nothing happens when all four already match.
void TMargins::SetBounds(int left, int top, int right, int bottom) {
    if (left == FLeft && top == FTop && right == FRight && bottom == FBottom)
        return;
    FLeft = left;
    FTop = top;
    FRight = right;
    FBottom = bottom;
    if (OnChange)
        OnChange(this);
}

void TMargins::Assign(rtl::TPersistent* source) {
    // Another TMargins is copied through SetBounds, so at most one event fires; any other source
    // goes to the base class.
    if (auto* other = rtl::ObjectCast<TMargins>(source)) {
        SetBounds(other->FLeft, other->FTop, other->FRight, other->FBottom);
        return;
    }
    inherited::Assign(source);
}

} // namespace vcl
