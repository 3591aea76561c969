/*
 * Tests TEvent in both reset modes. An auto-reset event gives each signal to one successful wait
 * and clears itself, while a manual-reset event stays signalled until ResetEvent. The tests cover
 * zero-timeout polling, timed waits measured on the real steady clock and on a virtual clock, the
 * release of blocked threads, and WaitForAny over a list of events. StartWaiters launches threads
 * that block with WaitInfinite and count their releases in a shared atomic; both tests that use it
 * join every thread, so a signal that never arrives hangs the test.
 */
#include "platform/rtl/Event.h"

#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// Threads that each wait once for the event and count a release.
std::vector<std::thread> StartWaiters(TEvent& event, std::atomic<int>& released, int count) {
    std::vector<std::thread> waiters;
    for (int i = 0; i < count; ++i)
        waiters.emplace_back([&] {
            if (event.WaitFor(WaitInfinite) == wrSignaled)
                ++released;
        });
    return waiters;
}

} // namespace

TEST(Event, ResetModes) {
    struct TRow {
        const char* Name;
        TEventReset Reset;
        TWaitResult SecondWait; // after one successful wait, without SetEvent
    };
    const TRow rows[] = {
        {"manual reset stays signalled", erManualReset, wrSignaled},
        {"auto reset releases one wait", erAutoReset, wrTimeout},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TEvent event(row.Reset, esNotSignaled);
        // WaitFor(0) only polls: it returns wrTimeout at once when the event is not signalled.
        EXPECT_EQ(event.WaitFor(0), wrTimeout);
        event.SetEvent();
        EXPECT_EQ(event.WaitFor(0), wrSignaled);
        EXPECT_EQ(event.WaitFor(0), row.SecondWait);
        event.SetEvent();
        // Clearing after a set works in both modes, including manual reset, which would otherwise
        // stay signalled.
        event.ResetEvent();
        EXPECT_EQ(event.WaitFor(0), wrTimeout) << "ResetEvent clears it";
    }
    // An auto-reset event created signalled allows exactly one successful wait.
    TEvent initiallySet(erAutoReset, esSignaled);
    EXPECT_EQ(initiallySet.WaitFor(0), wrSignaled);
    EXPECT_EQ(initiallySet.WaitFor(0), wrTimeout);
}

TEST(Event, TimedOutWaitLastsItsTimeOnTheRealClock) {
    TEvent event;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(event.WaitFor(60), wrTimeout);
    // A timed-out wait must not return early: at least 60 ms of steady-clock time pass.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(60));
}

TEST(Event, TimedOutWaitMovesTheVirtualClock) {
    // Inside this scope a timed-out wait advances TClock by its timeout instead of sleeping:
    // starting at 500, 500 + 10000 gives 10500, and the following 2 ms wait brings it to 10502.
    TVirtualClockScope clock(500);
    TEvent event(erAutoReset);
    TEvent other;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(event.WaitFor(10000), wrTimeout);
    EXPECT_EQ(TClock::Now(), 10500u);
    EXPECT_EQ(TEvent::WaitForAny({&event, &other}, 2), wrTimeout);
    EXPECT_EQ(TClock::Now(), 10502u);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5)) << "no real sleep";
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(10000), wrSignaled);
    EXPECT_EQ(TClock::Now(), 10502u) << "a wait that succeeds leaves the clock";
}

TEST(Event, SetEventReleasesAWaitingThread) {
    TEvent event(erAutoReset);
    std::atomic<TWaitResult> result{wrError};
    std::thread waiter([&] { result = event.WaitFor(WaitInfinite); });
    // The sleep only makes it likely that the waiter is already blocked. If SetEvent ran first,
    // the auto-reset signal would wait for the thread, so the outcome is the same either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.SetEvent();
    waiter.join();
    EXPECT_EQ(result.load(), wrSignaled);
    EXPECT_EQ(event.WaitFor(0), wrTimeout) << "the waiter consumed the auto-reset signal";
}

TEST(Event, AutoResetReleasesOneWaiterPerSignal) {
    TEvent event(erAutoReset);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters = StartWaiters(event, released, 3);
    for (int signal = 1; signal <= 3; ++signal) {
        event.SetEvent();
        // The loop spins until this signal's waiter has counted itself, then pauses 10 ms so that
        // a second waiter wrongly released by the same signal has time to show up in the count.
        while (released.load() < signal)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(released.load(), signal) << "one signal released more than one waiter";
    }
    for (auto& waiter : waiters)
        waiter.join();
}

TEST(Event, ManualResetReleasesEveryWaiter) {
    TEvent event(erManualReset);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters = StartWaiters(event, released, 3);
    // One SetEvent on a manual-reset event must release all three threads; the joins finish only
    // if every one of them returned.
    event.SetEvent();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(Event, WaitForOneOfTwo) {
    // The fade thread's pattern: an auto-reset "work" event and a
    // manual-reset "exit" event.
    TEvent work(erAutoReset);
    TEvent exit(erManualReset);
    TEvent* signaled = nullptr;
    // On a timeout the signalled-event pointer is left null.
    EXPECT_EQ(TEvent::WaitForAny({&work, &exit}, 0, &signaled), wrTimeout);
    EXPECT_EQ(signaled, nullptr);

    work.SetEvent();
    EXPECT_EQ(TEvent::WaitForAny({&work, &exit}, 0, &signaled), wrSignaled);
    EXPECT_EQ(signaled, &work);
    // WaitForAny consumes the auto-reset event it reports, just as WaitFor does.
    EXPECT_EQ(work.WaitFor(0), wrTimeout) << "the auto-reset event was consumed";

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        exit.SetEvent();
    });
    signaled = nullptr;
    // WaitInfinite blocks until the other thread sets exit about 20 ms later.
    EXPECT_EQ(TEvent::WaitForAny({&work, &exit}, WaitInfinite, &signaled), wrSignaled);
    setter.join();
    EXPECT_EQ(signaled, &exit);

    work.SetEvent();
    EXPECT_EQ(TEvent::WaitForAny({&work, &exit}, 0, &signaled), wrSignaled);
    EXPECT_EQ(signaled, &work) << "with both signalled the first in the list wins";
    EXPECT_EQ(exit.WaitFor(0), wrSignaled) << "the manual-reset event stays signalled";

    // An empty list or a null entry gives wrError at once instead of a wait.
    EXPECT_EQ(TEvent::WaitForAny({}, 0), wrError);
    EXPECT_EQ(TEvent::WaitForAny({&work, nullptr}, 0), wrError);
}
