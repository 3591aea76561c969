/*
 * Size constraints with two extra limits, a furthest right and bottom edge, which Assign copies
 * and ApplyEdgeLimits turns into caps on the maximum width and height from the control's current
 * position.
 */
#include "skin/framework/RdSizeConstraints.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Control.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdSizeConstraints)

void TRdSizeConstraints::CopyFrom(vcl::TSizeConstraints* constraints) {
    if (!constraints)
        return;
    // OnChange is cleared during Assign so the copy fires no handler; afterwards the source's
    // handler is taken if it has one, else the previous one comes back.
    const rtl::TNotifyEvent handler = OnChange;
    OnChange = {};
    Assign(constraints);
    OnChange = constraints->OnChange ? constraints->OnChange : handler;
}

void TRdSizeConstraints::Assign(rtl::TPersistent* source) {
    if (auto* rd = rtl::ObjectCast<TRdSizeConstraints>(source)) {
        FMaxRight = rd->FMaxRight;
        FMaxBottom = rd->FMaxBottom;
    }
    inherited::Assign(source);
}

void TRdSizeConstraints::SetByIndex(int index, int value) {
    (index == 0 ? FMaxRight : FMaxBottom) = value;
    if (OnChange)
        OnChange(this);
}

void TRdSizeConstraints::ApplyEdgeLimits(const vcl::TControl& control, int& maxWidth,
                                         int& maxHeight) const noexcept {
    // An edge of 0 or less sets no limit, and a maximum of 0 counts as unlimited: edge 500 and
    // Left 120 give 380, but a maximum of 300 stays 300.
    if (FMaxRight > 0) {
        const int limit = FMaxRight - control.Left();
        if (maxWidth == 0 || maxWidth > limit)
            maxWidth = limit;
    }
    if (FMaxBottom > 0) {
        const int limit = FMaxBottom - control.Top();
        if (maxHeight == 0 || maxHeight > limit)
            maxHeight = limit;
    }
}

} // namespace skin
