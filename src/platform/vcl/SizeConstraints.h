#pragma once

// The size limits of a control (0 = no limit); a change reaches the control
// through OnChange.

#include "platform/rtl/MethodEvent.h"
#include "platform/rtl/Persistent.h"

namespace vcl {

class TControl;

class TSizeConstraints : public rtl::TPersistent {
    RTL_CLASS(TSizeConstraints, rtl::TPersistent)
public:
    explicit TSizeConstraints(TControl* control) : FControl(control) {}

    [[nodiscard]] int MaxHeight() const noexcept { return FMaxHeight; }
    [[nodiscard]] int MaxWidth() const noexcept { return FMaxWidth; }
    [[nodiscard]] int MinHeight() const noexcept { return FMinHeight; }
    [[nodiscard]] int MinWidth() const noexcept { return FMinWidth; }
    // A maximum below the minimum raises the minimum, and the other way round.
    void SetMaxHeight(int value);
    void SetMaxWidth(int value);
    void SetMinHeight(int value);
    void SetMinWidth(int value);

    [[nodiscard]] TControl* Control() const noexcept { return FControl; }
    rtl::TNotifyEvent OnChange;

    void Assign(rtl::TPersistent* source) override;

private:
    void Change();

    TControl* FControl;
    int FMaxHeight = 0;
    int FMaxWidth = 0;
    int FMinHeight = 0;
    int FMinWidth = 0;
};

} // namespace vcl
