#pragma once

// The dispatched mouse point: mouse messages carry their point in two 16-bit
// halves, which cannot reach the far parts of a control wider or taller than
// 32,768 pixels. Whoever hands a mouse message on to a child pushes a record
// with the full point in the child's coordinates and the child as target;
// the child's handlers take the point from the innermost record that names
// them. The records form a stack on the GUI thread.

#include "platform/rtl/Message.h"
#include "platform/win/WinTypes.h"

namespace vcl {
class TControl;
} // namespace vcl

namespace skin {

struct TDispatchedMouseRec {
    int X = 0;
    int Y = 0;
    vcl::TControl* Target = nullptr;
    TDispatchedMouseRec* Outer = nullptr;
};

struct TDispatchedPoint {
    int X = 0;
    int Y = 0;
};

// The innermost record, or nullptr.
[[nodiscard]] const TDispatchedMouseRec* DispatchedMouse() noexcept;
// The point for control: the innermost record's when it targets control,
// else the message's 16-bit coordinates.
[[nodiscard]] TDispatchedPoint DispatchedPointFor(const vcl::TControl* control,
                                                  const rtl::TMessage& message) noexcept;
// Sends message to target's window procedure with (x, y) packed into lParam
// while a record with the full point is pushed; pops it on every way out.
win::LRESULT SendDispatched(vcl::TControl* target, const rtl::TMessage& message, int x, int y);

} // namespace skin
