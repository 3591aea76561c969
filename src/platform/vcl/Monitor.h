#pragma once

// TMonitor: one display as the screen object lists it. It reads the
// system's answer each time, so a work area that moved shows at once; the
// list itself is rebuilt when the monitors change (WM_DISPLAYCHANGE).

#include "platform/rtl/Object.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/win/user/UserTypes.h"

namespace vcl {

// Which monitor stands in when a point, window or rectangle lies on none.
enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

class TMonitor : public rtl::TObject {
    RTL_CLASS(TMonitor, rtl::TObject)
public:
    TMonitor(win::HMONITOR handle, int monitorNum) noexcept : FHandle(handle), FMonitorNum(monitorNum) {}

    [[nodiscard]] win::HMONITOR Handle() const noexcept { return FHandle; }
    [[nodiscard]] int MonitorNum() const noexcept { return FMonitorNum; }
    [[nodiscard]] bool Primary() const;
    [[nodiscard]] TRect BoundsRect() const;
    [[nodiscard]] TRect WorkareaRect() const;
    [[nodiscard]] int Left() const { return BoundsRect().left; }
    [[nodiscard]] int Top() const { return BoundsRect().top; }
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;
    [[nodiscard]] int PixelsPerInch() const noexcept { return 96; }

private:
    win::HMONITOR FHandle;
    int FMonitorNum;
};

} // namespace vcl
