#pragma once

// The skin library's timer component: the class library's timer without a
// hidden window. It runs a thread timer (SetTimer without a window) whose
// procedure carries a link to the instance as its context, so ticks arrive
// through DispatchMessage of the thread that enabled it, which must run a
// message loop.

#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MethodEvent.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace skin {

struct TRdTimerLink;

class TRdTimer : public rtl::TComponent {
    RTL_CLASS(TRdTimer, rtl::TComponent)
public:
    explicit TRdTimer(rtl::TComponent* AOwner);
    ~TRdTimer() override;

    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool Value);
    [[nodiscard]] std::uint32_t Interval() const noexcept { return FInterval; }
    void SetInterval(std::uint32_t Value);
    [[nodiscard]] const rtl::TNotifyEvent& OnTimer() const noexcept { return FOnTimer; }
    // Swapping one handler for another keeps the running system timer and
    // its phase; only assigning or clearing a handler restarts it.
    void SetOnTimer(const rtl::TNotifyEvent& Value);

    // The running system timer's id, 0 when none runs.
    [[nodiscard]] win::UINT_PTR TimerId() const noexcept { return FTimerId; }

    // System timers of all instances that are running now.
    [[nodiscard]] static std::int32_t LiveTimerCount() noexcept;

protected:
    // One tick: calls OnTimer with the timer as the sender.
    virtual void Timer();

private:
    // Kills the system timer and starts a new one when the timer should
    // run; raises EOutOfResources when three attempts fail.
    void UpdateTimer();
    static void TimerProc(void* context, win::UINT msg, win::UINT_PTR idEvent, win::DWORD time);

    std::uint32_t FInterval = 1000;
    win::UINT_PTR FTimerId = 0;
    rtl::TNotifyEvent FOnTimer;
    bool FEnabled = true;
    // What the system timer's context leads to; made on first start, cut
    // at destruction so a late tick finds nobody.
    std::shared_ptr<TRdTimerLink> TimerProcPtr;
    std::recursive_mutex FLock;
};

// How a failing OnTimer is shown: the application's exception display (a
// message box with the exception's message). Returns the previous display.
using TShowExceptionProc = void (*)(rtl::Exception& E);
TShowExceptionProc SetTimerExceptionDisplay(TShowExceptionProc Display);

// The timer unit's start-up and shut-down. After shut-down no timer starts;
// start-up again (tests) lets them start.
void InitializeRdTimerUnit();
void FinalizeRdTimerUnit();

} // namespace skin
