#pragma once

// The thread library's synchronisation event: signalled or not, with manual
// or automatic reset, waited for with a time-out, alone or with others.

#include "platform/rtl/Object.h"

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <vector>

namespace rtl {

// Time-outs are in milliseconds; this one never ends.
inline constexpr std::uint32_t WaitInfinite = 0xFFFFFFFF;

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

// A manual-reset event stays signalled until ResetEvent and releases every
// waiter; an auto-reset event releases one waiter and resets itself.
enum TEventReset { erManualReset, erAutoReset };
enum TEventInitialState { esNotSignaled, esSignaled };

class TEvent : public TObject {
    RTL_CLASS(TEvent, TObject)
public:
    explicit TEvent(TEventReset reset = erManualReset, TEventInitialState initial = esNotSignaled);
    ~TEvent() override;

    void SetEvent();
    void ResetEvent();

    // Waits until the event is signalled or `timeout` milliseconds have
    // passed. Under the virtual clock a finite wait that finds the event not
    // signalled moves the clock by the time-out and times out at once.
    TWaitResult WaitFor(std::uint32_t timeout = WaitInfinite);

    // Waits until one of the events is signalled; the first signalled one in
    // the list wins and is stored in `signaled` (an auto-reset one is reset).
    // wrError for an empty list. The virtual clock is treated as by WaitFor.
    static TWaitResult WaitForAny(std::span<TEvent* const> events, std::uint32_t timeout,
                                  TEvent** signaled = nullptr);
    static TWaitResult WaitForAny(std::initializer_list<TEvent*> events, std::uint32_t timeout,
                                  TEvent** signaled = nullptr) {
        return WaitForAny(std::span<TEvent* const>(events.begin(), events.size()), timeout, signaled);
    }

    struct TWaiter;

private:
    [[nodiscard]] static TEvent* FirstSignaled(std::span<TEvent* const> events) noexcept;
    // Waits, registered with every event, until one is signalled; nullptr
    // when the time-out passed first.
    static TEvent* Block(std::unique_lock<std::mutex>& lock, std::span<TEvent* const> events,
                         std::uint32_t timeout);

    const bool FManualReset;
    bool FSignaled;
    // The threads waiting for this event (guarded by the events' lock).
    std::vector<TWaiter*> FWaiters;
};

} // namespace rtl
