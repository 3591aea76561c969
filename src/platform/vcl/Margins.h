#pragma once

// The space alignment keeps around a control (margins, 3 on each side by
// default) and inside a container (padding, 0 by default). A change reaches
// the control through OnChange.

#include "platform/rtl/MethodEvent.h"
#include "platform/rtl/Persistent.h"

namespace vcl {

class TControl;

// Four sides; TMargins default to 3, TPadding to 0.
class TMargins : public rtl::TPersistent {
    RTL_CLASS(TMargins, rtl::TPersistent)
public:
    explicit TMargins(TControl* control) : TMargins(control, 3) {}

    [[nodiscard]] int Left() const noexcept { return FLeft; }
    [[nodiscard]] int Top() const noexcept { return FTop; }
    [[nodiscard]] int Right() const noexcept { return FRight; }
    [[nodiscard]] int Bottom() const noexcept { return FBottom; }
    void SetLeft(int value) { Set(FLeft, value); }
    void SetTop(int value) { Set(FTop, value); }
    void SetRight(int value) { Set(FRight, value); }
    void SetBottom(int value) { Set(FBottom, value); }
    void SetBounds(int left, int top, int right, int bottom);

    [[nodiscard]] TControl* Control() const noexcept { return FControl; }
    rtl::TNotifyEvent OnChange;

    void Assign(rtl::TPersistent* source) override;

protected:
    TMargins(TControl* control, int initial)
        : FControl(control), FLeft(initial), FTop(initial), FRight(initial), FBottom(initial),
          FDefault(initial) {}

private:
    void Set(int& side, int value);
    [[nodiscard]] bool LeftStored() const noexcept { return FLeft != FDefault; }
    [[nodiscard]] bool TopStored() const noexcept { return FTop != FDefault; }
    [[nodiscard]] bool RightStored() const noexcept { return FRight != FDefault; }
    [[nodiscard]] bool BottomStored() const noexcept { return FBottom != FDefault; }

    TControl* FControl;
    int FLeft, FTop, FRight, FBottom;
    int FDefault;
};

class TPadding : public TMargins {
    RTL_CLASS(TPadding, TMargins)
public:
    explicit TPadding(TControl* control) : TMargins(control, 0) {}
};

} // namespace vcl
