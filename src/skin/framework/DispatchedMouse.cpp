/*
 * Keeps a stack of dispatched-mouse records linked through one file-level pointer. SendDispatched
 * pushes a record that lives in its own frame for as long as the send lasts. DispatchedPointFor
 * trusts only the top record, and only for that record's target.
 */
#include "skin/framework/DispatchedMouse.h"

#include "platform/vcl/Control.h"
#include "platform/vcl/Messages.h"

namespace skin {

namespace {

TDispatchedMouseRec* Innermost = nullptr;

} // namespace

const TDispatchedMouseRec* DispatchedMouse() noexcept {
    return Innermost;
}

TDispatchedPoint DispatchedPointFor(const vcl::TControl* control, const rtl::TMessage& message) noexcept {
    if (Innermost && Innermost->Target == control)
        return {Innermost->X, Innermost->Y};
    return {vcl::LowSigned(message.LParam), vcl::HighSigned(message.LParam)};
}

win::LRESULT SendDispatched(vcl::TControl* target, const rtl::TMessage& message, int x, int y) {
    TDispatchedMouseRec record{x, y, target, Innermost};
    Innermost = &record;
    struct TPop {
        TDispatchedMouseRec* Outer;
        // Pops from a destructor, so an exception thrown by Perform still restores the outer
        // record and Innermost never points at a dead frame.
        ~TPop() { Innermost = Outer; }
    } pop{record.Outer};
    return target->Perform(message.Msg, message.WParam, vcl::PackPoint(x, y));
}

} // namespace skin
