#include "skin/resources/RdTimer.h"

#include "platform/rtl/Published.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Application.h"
#include "platform/win/kernel/LastError.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/WinUser.h"

#include <atomic>
#include <unordered_map>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdTimer)

RTL_PUBLISHED(TRdTimer) {
    Property(u"Enabled", &TRdTimer::Enabled, &TRdTimer::SetEnabled).Default(true);
    Property(u"Interval", &TRdTimer::Interval, &TRdTimer::SetInterval).Default(1000);
    Property(u"OnTimer", &TRdTimer::OnTimer, &TRdTimer::SetOnTimer);
}

// What a system timer's context names. The context itself is only a key:
// a tick looks the link up, so a tick for a timer destroyed meanwhile (on
// another thread, whose KillTimer cannot reach this thread's timers) finds
// nothing instead of freed memory.
struct TRdTimerLink {
    std::recursive_mutex Lock; // held while a tick runs, and to cut Owner
    TRdTimer* Owner = nullptr;
    std::uintptr_t Key = 0;
};

namespace {

// The process-wide state of the unit: the links of live instances (the
// counterpart of the executable heap the thunks came from), the live-timer
// count and the per-thread reporting flag.
struct TTimerLinks {
    std::mutex Lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<TRdTimerLink>> Links;
    std::uintptr_t NextKey = 1;
    bool Running = true;
};

TTimerLinks& Links() {
    static auto* links = new TTimerLinks;
    return *links;
}

std::atomic<std::int32_t> LiveTimers{0};
thread_local bool ReportingError = false;

void ShowWithApplication(rtl::Exception& e) {
    vcl::Application->ShowException(e);
}

std::atomic<TShowExceptionProc> ExceptionDisplay{&ShowWithApplication};

std::shared_ptr<TRdTimerLink> MakeTimerLink(TRdTimer* owner) {
    TTimerLinks& links = Links();
    std::lock_guard lock(links.Lock);
    if (!links.Running)
        return nullptr;
    auto link = std::make_shared<TRdTimerLink>();
    link->Owner = owner;
    link->Key = links.NextKey++;
    links.Links.emplace(link->Key, link);
    return link;
}

std::shared_ptr<TRdTimerLink> FindTimerLink(std::uintptr_t key) {
    TTimerLinks& links = Links();
    std::lock_guard lock(links.Lock);
    const auto it = links.Links.find(key);
    return it == links.Links.end() ? nullptr : it->second;
}

void FreeTimerLink(std::shared_ptr<TRdTimerLink> link) {
    if (!link)
        return;
    {
        TTimerLinks& links = Links();
        std::lock_guard lock(links.Lock);
        links.Links.erase(link->Key);
    }
    // Waits for a tick running on another thread.
    std::lock_guard lock(link->Lock);
    link->Owner = nullptr;
}

bool UnitRunning() {
    TTimerLinks& links = Links();
    std::lock_guard lock(links.Lock);
    return links.Running;
}

bool KillThreadTimer(win::UINT_PTR id) {
    if (!win::KillTimer(nullptr, id))
        return false;
    LiveTimers.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

} // namespace

TShowExceptionProc SetTimerExceptionDisplay(TShowExceptionProc Display) {
    return ExceptionDisplay.exchange(Display ? Display : &ShowWithApplication);
}

void InitializeRdTimerUnit() {
    TTimerLinks& links = Links();
    std::lock_guard lock(links.Lock);
    links.Running = true;
}

void FinalizeRdTimerUnit() {
    TTimerLinks& links = Links();
    std::lock_guard lock(links.Lock);
    links.Running = false;
}

TRdTimer::TRdTimer(rtl::TComponent* AOwner) : TComponent(AOwner) {}

TRdTimer::~TRdTimer() {
    FEnabled = false;
    if (FTimerId != 0)
        UpdateTimer();
    FreeTimerLink(std::exchange(TimerProcPtr, nullptr));
}

std::int32_t TRdTimer::LiveTimerCount() noexcept {
    return LiveTimers.load(std::memory_order_acquire);
}

void TRdTimer::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TRdTimer::SetInterval(std::uint32_t Value) {
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TRdTimer::SetOnTimer(const rtl::TNotifyEvent& Value) {
    if (Value == FOnTimer)
        return;
    const bool restart = !FOnTimer.Assigned() || !Value.Assigned();
    FOnTimer = Value;
    if (restart)
        UpdateTimer();
}

void TRdTimer::Timer() {
    if (FOnTimer.Assigned())
        FOnTimer(this);
}

void TRdTimer::UpdateTimer() {
    std::unique_lock lock(FLock);
    if (FTimerId != 0)
        KillThreadTimer(FTimerId);
    FTimerId = 0;
    if (FInterval == 0 || !FEnabled || !FOnTimer.Assigned())
        return;
    if (!UnitRunning())
        return;
    if (!TimerProcPtr)
        TimerProcPtr = MakeTimerLink(this);
    if (!TimerProcPtr)
        return;
    const auto context = reinterpret_cast<void*>(TimerProcPtr->Key);
    for (int attempt = 0; attempt < 3 && FTimerId == 0; ++attempt) {
        if (attempt > 0)
            win::Sleep(100);
        FTimerId = win::SetTimerWithContext(nullptr, 0, FInterval, &TRdTimer::TimerProc, context);
    }
    if (FTimerId == 0) {
        const auto error = static_cast<int>(win::GetLastError());
        lock.unlock();
        throw rtl::EOutOfResources(rtl::SysErrorMessage(error) + u":" + rtl::IntToStr(LiveTimerCount()));
    }
    LiveTimers.fetch_add(1, std::memory_order_acq_rel);
}

void TRdTimer::TimerProc(void* context, win::UINT, win::UINT_PTR idEvent, win::DWORD) {
    // Ticks are dropped while an error of a timer is shown on this thread.
    if (ReportingError)
        return;
    const std::shared_ptr<TRdTimerLink> link = FindTimerLink(reinterpret_cast<std::uintptr_t>(context));
    if (!link) {
        // The instance is gone; its system timer could not be killed from
        // the thread that destroyed it, so it goes now.
        KillThreadTimer(idEvent);
        return;
    }
    std::lock_guard lock(link->Lock);
    if (!link->Owner)
        return;
    try {
        link->Owner->Timer();
    } catch (rtl::Exception& e) {
        ReportingError = true;
        try {
            ExceptionDisplay.load()(e);
        } catch (...) {
            ReportingError = false;
            throw;
        }
        ReportingError = false;
    }
}

} // namespace skin
