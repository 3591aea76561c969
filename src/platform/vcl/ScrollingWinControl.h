#pragma once

// TScrollingWinControl: a container whose children lie on a scrollable
// area. Here the scroll bars are data only (range and position): the client
// area children align in starts at minus the positions and is as large as
// the ranges, so aligning never needs the window ("TScrollingWinControl.
// AdjustClientRect" patch point).

#include "platform/vcl/WinControl.h"

namespace vcl {

class TControlScrollBar : public rtl::TPersistent {
    RTL_CLASS(TControlScrollBar, rtl::TPersistent)
public:
    [[nodiscard]] int Range() const noexcept { return FRange; }
    void SetRange(int value) noexcept { FRange = value < 0 ? 0 : value; }
    [[nodiscard]] int Position() const noexcept { return FPosition; }
    void SetPosition(int value) noexcept { FPosition = value < 0 ? 0 : value; }

private:
    int FRange = 0;
    int FPosition = 0;
};

class TScrollingWinControl : public TWinControl {
    RTL_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(rtl::TComponent* owner);
    ~TScrollingWinControl() override;

    [[nodiscard]] TControlScrollBar* HorzScrollBar() const noexcept { return FHorzScrollBar; }
    [[nodiscard]] TControlScrollBar* VertScrollBar() const noexcept { return FVertScrollBar; }

    static void OriginalAdjustClientRect(const TScrollingWinControl* self, TRect& rect);
    static rtl::TRoutineSlot<void(const TScrollingWinControl*, TRect&)> AdjustClientRectSlot;

protected:
    void AdjustClientRect(TRect& rect) const override;

private:
    TControlScrollBar* FHorzScrollBar;
    TControlScrollBar* FVertScrollBar;
};

} // namespace vcl
