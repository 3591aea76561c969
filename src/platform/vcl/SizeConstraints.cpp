/*
 * Keeps a control's four size limits, where 0 means no limit, and calls OnChange only when a value
 * actually changes. Setting a maximum lowers the same axis's minimum to match it. Setting a
 * minimum raises a nonzero maximum to match it. As a result, after any setter a nonzero maximum is
 * never below its minimum. Assign copies all four values at once with a single notification.
 */
#include "platform/vcl/SizeConstraints.h"

#include "platform/rtl/Published.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TSizeConstraints)

RTL_PUBLISHED(TSizeConstraints) {
    Property(u"MaxHeight", &TSizeConstraints::FMaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    Property(u"MaxWidth", &TSizeConstraints::FMaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    Property(u"MinHeight", &TSizeConstraints::FMinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    Property(u"MinWidth", &TSizeConstraints::FMinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

void TSizeConstraints::SetMaxHeight(int value) {
    if (value == FMaxHeight)
        return;
    FMaxHeight = value;
    // A nonzero maximum below the minimum pulls the minimum down. For example, with min 100,
    // setting max 80 makes min 80. Setting max 0 removes the limit and leaves min untouched.
    if (value > 0 && value < FMinHeight)
        FMinHeight = value;
    Change();
}

void TSizeConstraints::SetMaxWidth(int value) {
    if (value == FMaxWidth)
        return;
    FMaxWidth = value;
    if (value > 0 && value < FMinWidth)
        FMinWidth = value;
    Change();
}

void TSizeConstraints::SetMinHeight(int value) {
    if (value == FMinHeight)
        return;
    FMinHeight = value;
    // A maximum of 0 means unlimited, so it stays 0. For example, with max 80, setting min 100
    // makes max 100.
    if (FMaxHeight > 0 && value > FMaxHeight)
        FMaxHeight = value;
    Change();
}

void TSizeConstraints::SetMinWidth(int value) {
    if (value == FMinWidth)
        return;
    FMinWidth = value;
    if (FMaxWidth > 0 && value > FMaxWidth)
        FMaxWidth = value;
    Change();
}

void TSizeConstraints::Change() {
    if (OnChange)
        OnChange(this);
}

// A source that is not a TSizeConstraints goes to the base class's Assign.
void TSizeConstraints::Assign(rtl::TPersistent* source) {
    auto* other = rtl::ObjectCast<TSizeConstraints>(source);
    if (!other) {
        inherited::Assign(source);
        return;
    }
    // The four values are copied as they are, without the clamping the setters apply.
    FMinHeight = other->FMinHeight;
    FMaxHeight = other->FMaxHeight;
    FMinWidth = other->FMinWidth;
    FMaxWidth = other->FMaxWidth;
    Change();
}

} // namespace vcl
