/*
 * Tests TRdTimer, which keeps a system timer only while it has a handler, a nonzero interval and
 * is enabled, using a virtual clock and a test window manager. RunFor advances the clock, and Pump
 * then dispatches every queued message, which is how ticks reach handlers. TTicks counts the calls
 * to each handler. The fixture resets the window manager and records LiveTimerCount before each
 * test, so counts are checked against that baseline, and the real clock is restored afterwards.
 */
#include "skin/resources/RdTimer.h"

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Application.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;

namespace {

class TTicks : public rtl::TObject {
public:
    void First(rtl::TObject*) { ++FirstCount; }
    void Second(rtl::TObject*) { ++SecondCount; }
    // Counts like First, but throws on the first call only, so later ticks succeed.
    void RaiseOnce(rtl::TObject*) {
        if (++FirstCount == 1)
            throw rtl::Exception(u"handler failed");
    }
    rtl::TNotifyEvent FirstEvent() { return {this, &TTicks::First}; }
    rtl::TNotifyEvent SecondEvent() { return {this, &TTicks::Second}; }
    int FirstCount = 0;
    int SecondCount = 0;
};

void Pump() {
    win::MSG msg{};
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
        win::DispatchMessageW(&msg);
}

void RunFor(win::ULONGLONG milliseconds) {
    win::AdvanceVirtualClock(milliseconds);
    Pump();
}

class RdTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::ResetWindowManager();
        win::UseVirtualClock(1000000);
        // Timers held by other code may already be live, so tests compare counts against this
        // baseline.
        LiveBefore = TRdTimer::LiveTimerCount();
    }
    void TearDown() override {
        win::ResetWindowManager();
        win::UseRealClock();
    }
    std::int32_t LiveBefore = 0;
    TTicks Ticks;
};

} // namespace

TEST_F(RdTimerTest, RunsOnlyWithAHandlerAnIntervalAndEnabled) {
    TRdTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_EQ(timer.TimerId(), 0u);
    // With no handler there is no system timer, so a full default interval passes with no effect.
    RunFor(1000);

    timer.SetOnTimer(Ticks.FirstEvent());
    EXPECT_NE(timer.TimerId(), 0u);
    EXPECT_EQ(TRdTimer::LiveTimerCount(), LiveBefore + 1);
    // The 1000 ms default fires exactly at 1000: nothing after 999, and one tick after the next
    // millisecond.
    RunFor(999);
    EXPECT_EQ(Ticks.FirstCount, 0);
    RunFor(1);
    EXPECT_EQ(Ticks.FirstCount, 1);

    // An interval of 0 kills the system timer, and a new nonzero interval starts it again.
    timer.SetInterval(0);
    EXPECT_EQ(timer.TimerId(), 0u);
    EXPECT_EQ(TRdTimer::LiveTimerCount(), LiveBefore);
    RunFor(5000);
    EXPECT_EQ(Ticks.FirstCount, 1);
    timer.SetInterval(50);
    RunFor(50);
    EXPECT_EQ(Ticks.FirstCount, 2);

    timer.SetOnTimer({});
    EXPECT_EQ(timer.TimerId(), 0u);
    RunFor(500);
    EXPECT_EQ(Ticks.FirstCount, 2);
}

TEST_F(RdTimerTest, EqualValuesAndHandlerSwapsKeepThePhase) {
    TRdTimer timer(nullptr);
    timer.SetInterval(100);
    timer.SetOnTimer(Ticks.FirstEvent());
    const win::UINT_PTR id = timer.TimerId();
    RunFor(60);
    // Setting the same flag and interval and swapping the handler keeps the timer id and the
    // phase. So 60 + 40 ms reach the first 100 ms tick, which goes to the new handler.
    timer.SetEnabled(true);
    timer.SetInterval(100);
    timer.SetOnTimer(Ticks.SecondEvent());
    EXPECT_EQ(timer.TimerId(), id);
    RunFor(40);
    EXPECT_EQ(Ticks.FirstCount, 0);
    EXPECT_EQ(Ticks.SecondCount, 1);

    // Enabling after disabling restarts the full interval.
    RunFor(60);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    RunFor(40);
    EXPECT_EQ(Ticks.SecondCount, 1);
    RunFor(60);
    EXPECT_EQ(Ticks.SecondCount, 2);
}

TEST_F(RdTimerTest, DestroyingARunningTimerKillsItsSystemTimer) {
    auto* timer = new TRdTimer(nullptr);
    timer->SetInterval(10);
    timer->SetOnTimer(Ticks.FirstEvent());
    EXPECT_EQ(TRdTimer::LiveTimerCount(), LiveBefore + 1);
    // Deleting the timer on the thread that created it kills the system timer at once.
    delete timer;
    EXPECT_EQ(TRdTimer::LiveTimerCount(), LiveBefore);
    RunFor(100);
    EXPECT_EQ(Ticks.FirstCount, 0);
}

TEST_F(RdTimerTest, ATickForATimerDestroyedOnAnotherThreadIsIgnored) {
    auto* timer = new TRdTimer(nullptr);
    timer->SetInterval(10);
    timer->SetOnTimer(Ticks.FirstEvent());
    std::thread([timer] { delete timer; }).join();
    // The other thread could not kill this thread's timer: it is still
    // counted, and goes with its first tick.
    EXPECT_EQ(TRdTimer::LiveTimerCount(), LiveBefore + 1);
    // That first tick lowers the live count and reaches no handler.
    RunFor(10);
    EXPECT_EQ(Ticks.FirstCount, 0);
    EXPECT_EQ(TRdTimer::LiveTimerCount(), LiveBefore);
    RunFor(100);
    EXPECT_EQ(Ticks.FirstCount, 0);
}

TEST_F(RdTimerTest, ThreeFailedStartsRaiseTheSystemTextAndTheLiveCount) {
    // Use up the thread's timer quota.
    std::vector<win::UINT_PTR> used;
    // SetTimer returns 0 once the quota is used up, which ends the loop.
    while (win::UINT_PTR id = win::SetTimer(nullptr, 0, 100000, nullptr))
        used.push_back(id);
    TRdTimer timer(nullptr);
    const win::ULONGLONG start = win::GetTickCount64();
    try {
        timer.SetOnTimer(Ticks.FirstEvent());
        FAIL() << "no EOutOfResources";
    } catch (const rtl::EOutOfResources& e) {
        // The failed timer is not counted, so the message ends with the baseline count.
        EXPECT_EQ(e.Message(), u"Insufficient system resources exist to complete the requested service.:" +
                                   rtl::IntToStr(LiveBefore));
    }
    EXPECT_EQ(win::GetTickCount64() - start, 200u) << "two retries, 100 ms apart";
    EXPECT_EQ(timer.TimerId(), 0u);
    EXPECT_EQ(TRdTimer::LiveTimerCount(), LiveBefore);

    // Once a timer is free again, the next change starts it.
    win::KillTimer(nullptr, used.back());
    // Any change of a property retries the start, so the freed slot gets used.
    timer.SetInterval(20);
    EXPECT_NE(timer.TimerId(), 0u);
}

namespace {

// These are globals because the display hook is a plain function pointer with no context argument.
int Shown = 0;
int TicksWhileShown = 0;
TTicks* ShownTicks = nullptr;

void CountingDisplay(rtl::Exception& e) {
    ++Shown;
    EXPECT_EQ(e.Message(), u"handler failed");
    // The box's own message loop runs while it is open.
    const int before = ShownTicks->FirstCount;
    RunFor(500);
    TicksWhileShown += ShownTicks->FirstCount - before;
}

} // namespace

TEST_F(RdTimerTest, ARaisingHandlerIsShownOnceWhileTicksAreDropped) {
    Shown = 0;
    TicksWhileShown = 0;
    ShownTicks = &Ticks;
    // The previous hook is saved here and put back at the end, so later tests keep the default
    // display.
    const TShowExceptionProc previous = SetTimerExceptionDisplay(&CountingDisplay);
    TRdTimer timer(nullptr);
    timer.SetInterval(10);
    timer.SetOnTimer({&Ticks, &TTicks::RaiseOnce});
    RunFor(10);
    EXPECT_EQ(Shown, 1);
    // The interval is 10 ms, yet no tick may run during the 500 ms while the box is open.
    EXPECT_EQ(TicksWhileShown, 0);
    EXPECT_EQ(Ticks.FirstCount, 1);
    // The timer kept running and ticks again after the box closed.
    RunFor(10);
    EXPECT_EQ(Ticks.FirstCount, 2);
    EXPECT_EQ(Shown, 1);
    SetTimerExceptionDisplay(previous);
}

TEST_F(RdTimerTest, TheDefaultDisplayIsTheApplicationsMessageBox) {
    vcl::Application->SetTitle(u"Lumora AI");
    TRdTimer timer(nullptr);
    timer.SetInterval(10);
    timer.SetOnTimer({&Ticks, &TTicks::RaiseOnce});
    RunFor(10);
    const auto& boxes = win::HeadlessDisplay().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The default display appends a period to the message and uses the application title as the
    // caption.
    EXPECT_EQ(boxes[0].Text, u"handler failed.");
    EXPECT_EQ(boxes[0].Caption, u"Lumora AI");
}

TEST_F(RdTimerTest, NoTimerStartsAfterTheUnitsShutDown) {
    // Once the unit is shut down, setting a handler and an interval must leave TimerId at 0.
    FinalizeRdTimerUnit();
    TRdTimer timer(nullptr);
    timer.SetInterval(10);
    timer.SetOnTimer(Ticks.FirstEvent());
    EXPECT_EQ(timer.TimerId(), 0u);
    RunFor(100);
    EXPECT_EQ(Ticks.FirstCount, 0);
    // After reinitializing, the next change starts the timer, and the unit stays up for later
    // tests.
    InitializeRdTimerUnit();
    timer.SetInterval(20);
    EXPECT_NE(timer.TimerId(), 0u);
}
