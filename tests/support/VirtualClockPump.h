#pragma once

// Runs the message loop for ms milliseconds of the virtual clock: every
// message that is due is dispatched, then the clock moves one millisecond,
// so timers fire in order and nothing waits on real time.

#include "platform/win/kernel/Time.h"
#include "platform/win/user/WinUser.h"

namespace testsupport {

inline void PumpVirtualClock(unsigned ms = 0) {
    const win::ULONGLONG until = win::GetTickCount64() + ms;
    win::MSG msg{};
    for (;;) {
        while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
            win::DispatchMessageW(&msg);
        if (win::GetTickCount64() >= until)
            break;
        win::AdvanceVirtualClock(1);
    }
}

} // namespace testsupport
