#pragma once

// TRdSizeConstraints: size constraints with two more limits, the rightmost
// and the bottommost position the control's edges may reach (0: none).

#include "platform/vcl/SizeConstraints.h"

namespace skin {

class TRdSizeConstraints : public vcl::TSizeConstraints {
    RTL_CLASS(TRdSizeConstraints, vcl::TSizeConstraints)
public:
    explicit TRdSizeConstraints(vcl::TControl* control) : TSizeConstraints(control) {}

    // Copies the limits (and both extra ones from another TRdSizeConstraints)
    // and the change handler from constraints.
    void CopyFrom(vcl::TSizeConstraints* constraints);
    void Assign(rtl::TPersistent* source) override;

    [[nodiscard]] int MaxRight() const noexcept { return FMaxRight; }
    [[nodiscard]] int MaxBottom() const noexcept { return FMaxBottom; }
    [[nodiscard]] int GetByIndex(int index) const noexcept { return index == 0 ? FMaxRight : FMaxBottom; }
    void SetByIndex(int index, int value);
    void SetMaxRight(int value) { SetByIndex(0, value); }
    void SetMaxBottom(int value) { SetByIndex(1, value); }

    // Caps the maximum width at MaxRight - Left and the maximum height at
    // MaxBottom - Top, where those are tighter than the limits given.
    void ApplyEdgeLimits(const vcl::TControl& control, int& maxWidth, int& maxHeight) const noexcept;

private:
    int FMaxRight = 0;
    int FMaxBottom = 0;
};

} // namespace skin
