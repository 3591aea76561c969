#include "platform/rtl/Event.h"

#include "platform/rtl/Clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace rtl {

RTL_IMPLEMENT_CLASS(TEvent)

// One waiting thread, registered with every event it waits for, so that a
// wait for several events needs no polling.
struct TEvent::TWaiter {
    std::condition_variable Woken;
};

namespace {

// One lock for all events: a wait for several events must see their states
// at one moment, and taking it is never more than a few instructions long.
std::mutex& EventLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

TEvent::TEvent(TEventReset reset, TEventInitialState initial)
    : FManualReset(reset == erManualReset), FSignaled(initial == esSignaled) {}

TEvent::~TEvent() = default;

void TEvent::SetEvent() {
    std::lock_guard lock(EventLock());
    FSignaled = true;
    for (TWaiter* waiter : FWaiters)
        waiter->Woken.notify_one();
}

void TEvent::ResetEvent() {
    std::lock_guard lock(EventLock());
    FSignaled = false;
}

TWaitResult TEvent::WaitFor(std::uint32_t timeout) {
    TEvent* self = this;
    return WaitForAny(std::span<TEvent* const>(&self, 1), timeout);
}

TWaitResult TEvent::WaitForAny(std::span<TEvent* const> events, std::uint32_t timeout, TEvent** signaled) {
    if (events.empty() || std::find(events.begin(), events.end(), nullptr) != events.end())
        return wrError;
    std::unique_lock lock(EventLock());
    TEvent* winner = FirstSignaled(events);
    if (!winner && timeout != 0) {
        if (timeout != WaitInfinite && TClock::IsVirtual())
            TClock::Advance(timeout);
        else
            winner = Block(lock, events, timeout);
    }
    if (!winner)
        return wrTimeout;
    if (!winner->FManualReset)
        winner->FSignaled = false;
    if (signaled)
        *signaled = winner;
    return wrSignaled;
}

TEvent* TEvent::FirstSignaled(std::span<TEvent* const> events) noexcept {
    auto found = std::find_if(events.begin(), events.end(), [](const TEvent* e) { return e->FSignaled; });
    return found == events.end() ? nullptr : *found;
}

TEvent* TEvent::Block(std::unique_lock<std::mutex>& lock, std::span<TEvent* const> events,
                      std::uint32_t timeout) {
    TWaiter waiter;
    for (TEvent* e : events)
        e->FWaiters.push_back(&waiter);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    TEvent* winner = nullptr;
    while (!(winner = FirstSignaled(events))) {
        if (timeout == WaitInfinite) {
            waiter.Woken.wait(lock);
        } else if (waiter.Woken.wait_until(lock, deadline) == std::cv_status::timeout) {
            winner = FirstSignaled(events);
            break;
        }
    }
    for (TEvent* e : events)
        std::erase(e->FWaiters, &waiter);
    return winner;
}

} // namespace rtl
