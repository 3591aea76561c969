/*
 * Drives TThread through a small subclass whose Execute runs the test's lambda. The tests cover
 * starting and suspension, termination and Free, exceptions thrown by Execute, WaitFor calls that
 * are refused, and the Synchronize and Queue calls that hand work to the main thread.
 * CheckSynchronize runs the handed-over calls on the main thread, and WaitFor and Free also
 * service them there. TCallLog records the order in which those calls run and flags any that run
 * elsewhere. Threads that free themselves are tracked through the flag their destructor sets,
 * since their pointer must not be touched once they end.
 */
#include "platform/rtl/Thread.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ThreadId.h"
#include "support/Watchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// A thread whose Execute is the test's lambda.
class TTestThread : public TThread {
public:
    using TBody = std::function<void(TTestThread&)>;
    // createSuspended goes straight to TThread; with false, the thread runs the body once
    // construction through New is complete.
    explicit TTestThread(TBody body, bool createSuspended = false)
        : TThread(createSuspended), FBody(std::move(body)) {}
    // Sets the caller's flag on destruction, the only way a test can tell that a thread which
    // frees itself is gone.
    ~TTestThread() override {
        if (Destroyed)
            Destroyed->store(true);
    }

    using TThread::Queue;
    using TThread::ReturnValue;
    using TThread::Synchronize;

    // Stays null unless a test points it at a flag that outlives the thread.
    std::atomic<bool>* Destroyed = nullptr;
    std::atomic<int> TerminatedSetCalls{0};

protected:
    void Execute() override { FBody(*this); }
    // Counts calls so a test can check that Terminate fires this hook exactly once.
    void TerminatedSet() override { ++TerminatedSetCalls; }

private:
    TBody FBody;
};

using testsupport::TWatchdog;

// Records the order in which the main thread runs calls.
class TCallLog {
public:
    void Add(std::string entry) {
        // A call run off the main thread fails the test but is still recorded.
        EXPECT_EQ(GetCurrentThreadId(), MainThreadID()) << entry << " ran off the main thread";
        // The worker reads the entries while the main thread adds them, hence the mutex.
        std::lock_guard lock(FLock);
        FEntries.push_back(std::move(entry));
    }
    // Returns a copy, so the caller compares it without holding the lock.
    std::vector<std::string> Entries() {
        std::lock_guard lock(FLock);
        return FEntries;
    }

private:
    std::mutex FLock;
    std::vector<std::string> FEntries;
};

// Leaves nothing queued for the next test.
void DrainQueue() {
    // CheckSynchronize returns true when it ran a call, so this loops until a round runs none.
    while (CheckSynchronize()) {
    }
}

} // namespace

TEST(Thread, StartsAfterConstructionUnlessSuspended) {
    // MainThreadID must be this thread, or every main-thread check below would be meaningless.
    ASSERT_EQ(GetCurrentThreadId(), MainThreadID()) << "the tests run on the main thread";
    std::atomic<std::uint32_t> ranOn{0};
    auto* running = New<TTestThread>([&](TTestThread& t) {
        ranOn = GetCurrentThreadId();
        t.ReturnValue = 42;
    });
    // WaitFor returns the ReturnValue the body set, 42 here.
    EXPECT_EQ(running->WaitFor(), 42);
    EXPECT_NE(ranOn.load(), MainThreadID());
    EXPECT_EQ(running->ThreadID(), ranOn.load());
    EXPECT_TRUE(running->Finished());
    running->Free();

    TEvent ran;
    auto* suspended = New<TTestThread>([&](TTestThread&) { ran.SetEvent(); }, true);
    EXPECT_FALSE(suspended->Started());
    EXPECT_EQ(ran.WaitFor(50), wrTimeout) << "a suspended thread waits for Start";
    EXPECT_THROW(suspended->WaitFor(), EThread) << "waiting for a thread never started would never end";
    suspended->Start();
    EXPECT_EQ(ran.WaitFor(10000), wrSignaled);
    // The catch both ends the try and checks the message; reaching ADD_FAILURE means the second
    // Start did not raise.
    try {
        suspended->Start();
        ADD_FAILURE() << "a second Start must raise";
    } catch (const EThread& e) {
        EXPECT_EQ(e.Message(), u"Cannot call Start on a running or suspended thread");
    }
    suspended->WaitFor();
    suspended->Free();
}

TEST(Thread, TerminateIsSeenByExecuteAndFreeStopsTheThread) {
    TWatchdog watchdog("Free of a running thread", std::chrono::seconds(20));
    std::atomic<bool> sawTerminated{false};
    TEvent running;
    auto* thread = New<TTestThread>([&](TTestThread& t) {
        running.SetEvent();
        // Busy-waits on the flag, because Terminate only sets it and nothing else interrupts the
        // body.
        while (!t.Terminated())
            std::this_thread::yield();
        sawTerminated = true;
    });
    ASSERT_EQ(running.WaitFor(10000), wrSignaled);
    thread->Free(); // terminates and waits
    EXPECT_TRUE(sawTerminated.load());

    // A thread freed before it was started still ends (and skips Execute).
    std::atomic<bool> executed{false};
    std::atomic<bool> destroyed{false};
    auto* never = New<TTestThread>([&](TTestThread&) { executed = true; }, true);
    never->Destroyed = &destroyed;
    // Freeing a thread that was never started must still destroy it, without running Execute.
    never->Free();
    EXPECT_FALSE(executed.load());
    EXPECT_TRUE(destroyed.load());
}

TEST(Thread, TerminateCallsTerminatedSetOnce) {
    auto* thread = New<TTestThread>([](TTestThread& t) {
        while (!t.Terminated())
            std::this_thread::yield();
    });
    // Terminate sets the flag, which calls TerminatedSet, and the body's loop then ends.
    thread->Terminate();
    thread->WaitFor();
    // Checked before Free, which terminates the thread too.
    EXPECT_EQ(thread->TerminatedSetCalls.load(), 1);
    thread->Free();
}

TEST(Thread, AnExceptionOfExecuteBecomesTheFatalException) {
    auto* thread = New<TTestThread>([](TTestThread&) { throw EAbort(u"stopped"); });
    thread->WaitFor();
    // FatalException holds what the body threw, and rethrow_exception raises it again with its
    // original type.
    ASSERT_TRUE(thread->FatalException());
    try {
        std::rethrow_exception(thread->FatalException());
    } catch (const EAbort& e) {
        EXPECT_EQ(e.Message(), u"stopped");
    }
    thread->Free();
}

TEST(Thread, WaitForRefusesWhatWouldNeverReturn) {
    TEvent release;
    std::atomic<bool> selfWaitRaised{false};
    auto* self = New<TTestThread>([&](TTestThread& t) {
        try {
            // A thread waiting on itself gets EThread instead of a deadlock.
            t.WaitFor();
        } catch (const EThread&) {
            selfWaitRaised = true;
        }
    });
    self->WaitFor();
    EXPECT_TRUE(selfWaitRaised.load()) << "a thread waiting for itself";
    self->Free();

    std::atomic<bool> destroyed{false};
    auto* freeing = New<TTestThread>([&](TTestThread&) { release.WaitFor(); }, true);
    freeing->SetFreeOnTerminate(true);
    freeing->Destroyed = &destroyed;
    freeing->Start();
    // The body is still blocked on release, so the object is alive while this WaitFor raises.
    EXPECT_THROW(freeing->WaitFor(), EThread) << "the object may be gone while WaitFor reads it";
    // Releasing lets the body end and the thread free itself; the loop below waits for the
    // destructor's flag.
    release.SetEvent();
    TWatchdog watchdog("a thread that frees itself", std::chrono::seconds(20));
    while (!destroyed.load())
        std::this_thread::yield();
}

TEST(Thread, SynchronizeAndQueueRunOnTheMainThreadInOrder) {
    TWatchdog watchdog("WaitFor while the thread synchronises", std::chrono::seconds(20));
    TCallLog log;
    std::vector<std::string> seenByWorker;
    auto* thread = New<TTestThread>([&](TTestThread& t) {
        t.Queue([&] { log.Add("queue 1"); });
        t.Queue([&] { log.Add("queue 2"); });
        t.Synchronize([&] { log.Add("sync 3"); });
        // Synchronize returns after the call ran, and the queued calls
        // before it ran first.
        seenByWorker = log.Entries();
        t.Queue([&] { log.Add("queue 4"); });
        t.Synchronize([&] { log.Add("sync 5"); });
    });
    // WaitFor on the main thread services the calls; without that the
    // worker's first Synchronize would wait forever.
    thread->WaitFor();
    thread->Free();
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"queue 1", "queue 2", "sync 3", "queue 4", "sync 5"}));
    EXPECT_EQ(seenByWorker, (std::vector<std::string>{"queue 1", "queue 2", "sync 3"}));
    // WaitFor and Free left no call behind in the queue.
    EXPECT_FALSE(CheckSynchronize()) << "nothing left";
}

TEST(Thread, FreeOnTheMainThreadServicesOnTerminate) {
    // The hint window frees its fade thread while the thread may be inside
    // a Synchronize; its OnTerminate is synchronised too.
    TWatchdog watchdog("Free while the thread synchronises", std::chrono::seconds(20));
    TCallLog log;
    // A TObject subclass gives the notify event an object and a method to bind to.
    struct TTerminateHandler : TObject {
        TCallLog* Log = nullptr;
        void Terminated(TObject*) { Log->Add("terminated"); }
    } handler;
    handler.Log = &log;
    TEvent started;
    auto* thread = New<TTestThread>(
        [&](TTestThread& t) {
            started.SetEvent();
            // Synchronises every step, so Free is likely to find the thread inside a Synchronize
            // that only the main thread can complete.
            for (int i = 0; !t.Terminated(); ++i)
                t.Synchronize([&log, i] { log.Add("step " + std::to_string(i)); });
        },
        true);
    thread->OnTerminate = TNotifyEvent(&handler, &TTerminateHandler::Terminated);
    thread->Start();
    ASSERT_EQ(started.WaitFor(10000), wrSignaled);
    // Free must keep running the worker's Synchronize calls until the body sees Terminated, then
    // run OnTerminate on this thread; otherwise it would hang.
    thread->Free();
    auto entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    // OnTerminate runs after the last step, so it comes last in the log.
    EXPECT_EQ(entries.back(), "terminated");
}

TEST(Thread, ACallQueuedByAFreedThreadNeverRuns) {
    std::atomic<bool> ran{false};
    auto* thread = New<TTestThread>([&](TTestThread& t) { t.Queue([&] { ran = true; }); });
    // Only WaitFor off the main thread would leave the queue alone: wait here
    // for the thread's end without servicing.
    while (!thread->Finished())
        std::this_thread::yield();
    // Freeing the owner removes its call that is still queued, so CheckSynchronize finds nothing
    // to run.
    thread->Free();
    EXPECT_FALSE(CheckSynchronize());
    EXPECT_FALSE(ran.load());

    // The same for a thread that frees itself.
    std::atomic<bool> destroyed{false};
    auto* freeing = New<TTestThread>([&](TTestThread& t) { t.Queue([&] { ran = true; }); }, true);
    freeing->SetFreeOnTerminate(true);
    freeing->Destroyed = &destroyed;
    freeing->Start();
    while (!destroyed.load())
        std::this_thread::yield();
    EXPECT_FALSE(CheckSynchronize());
    EXPECT_FALSE(ran.load());

    // Calls queued without an owner are not removed with any thread.
    auto* anonymous = New<TTestThread>([&](TTestThread&) { TThread::Queue(nullptr, [&] { ran = true; }); });
    while (!anonymous->Finished())
        std::this_thread::yield();
    anonymous->Free();
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_TRUE(ran.load());
}

TEST(Thread, AThreadFreeingItselfWaitsForItsRunningCall) {
    // The main thread is inside a queued call of the thread while the thread
    // frees itself: the object must outlive the call.
    TWatchdog watchdog("a queued call and a thread freeing itself", std::chrono::seconds(20));
    std::atomic<bool> destroyed{false};
    // Starts true, so the check fails if the call never reaches its assignment.
    std::atomic<bool> destroyedDuringCall{true};
    TEvent entered;
    auto* thread = New<TTestThread>(
        [&](TTestThread& t) {
            t.Queue([&] {
                entered.SetEvent();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                destroyedDuringCall = destroyed.load();
            });
            // Ends (and frees itself) only once the call runs.
            entered.WaitFor();
        },
        true);
    thread->SetFreeOnTerminate(true);
    thread->Destroyed = &destroyed;
    thread->Start();
    // -1 waits without a time limit for the first call and then runs it. The body ends as soon as
    // entered is set while the call still sleeps 100 ms, so the thread's self-free overlaps the
    // call and must wait for it.
    EXPECT_TRUE(CheckSynchronize(-1));
    EXPECT_FALSE(destroyedDuringCall.load());
    while (!destroyed.load())
        std::this_thread::yield();
}

TEST(Thread, RemoveQueuedEventsByMethod) {
    struct TTarget : TObject {
        int Calls = 0;
        void Hit() { ++Calls; }
        void Other() { Calls += 100; }
    } target;
    TEvent queued;
    auto* thread = New<TTestThread>([&](TTestThread& t) {
        // Hit is queued twice around a single Other.
        t.Queue(TThreadMethod(&target, &TTarget::Hit));
        t.Queue(TThreadMethod(&target, &TTarget::Other));
        t.Queue(TThreadMethod(&target, &TTarget::Hit));
        queued.SetEvent();
    });
    ASSERT_EQ(queued.WaitFor(10000), wrSignaled);
    // Removes every queued call of that object and method, both Hits here, and leaves Other
    // queued.
    TThread::RemoveQueuedEvents(TThreadMethod(&target, &TTarget::Hit));
    thread->WaitFor();
    // Runs what is left: Calls ends at 100 from Other, not 102.
    DrainQueue();
    thread->Free();
    EXPECT_EQ(target.Calls, 100);
}

TEST(Thread, ExceptionsOfCallsReachTheRightThread) {
    TWatchdog watchdog("calls that raise", std::chrono::seconds(20));
    TCallLog log;
    std::atomic<bool> workerCaught{false};
    TEvent queued;
    auto* thread = New<TTestThread>([&](TTestThread& t) {
        t.Queue([] { throw EAbort(u"queued"); });
        t.Queue([&] { log.Add("after"); });
        queued.SetEvent();
        try {
            // The call runs on the main thread, yet its exception is raised again here in the
            // worker.
            t.Synchronize([] { throw EConvertError(u"synchronised"); });
        } catch (const EConvertError& e) {
            workerCaught = e.Message() == u"synchronised";
        }
    });
    ASSERT_EQ(queued.WaitFor(10000), wrSignaled);
    // A queued call's exception leaves CheckSynchronize; the calls after it
    // stay queued for the next round.
    EXPECT_THROW(CheckSynchronize(-1), EAbort);
    EXPECT_TRUE(log.Entries().empty());
    // WaitFor services the rest: first "after", then the synchronised call whose exception goes
    // back to the worker.
    thread->WaitFor();
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"after"});
    EXPECT_TRUE(workerCaught.load()) << "a synchronised call's exception is raised in the worker";
    thread->Free();
}

TEST(Thread, QueuingWakesTheMainThread) {
    // Static so the lambda below needs no capture.
    static std::atomic<int> wakes{0};
    wakes = 0;
    SetWakeMainThread([] { ++wakes; });
    auto* thread = New<TTestThread>([](TTestThread& t) {
        t.Queue([] {});
        t.Queue([] {});
    });
    while (!thread->Finished())
        std::this_thread::yield();
    // Each Queue from the worker wakes the main thread once: two calls, two wakes.
    EXPECT_EQ(wakes.load(), 2);
    // On the main thread the calls run at once: no wake.
    TThread::Queue(nullptr, [] {});
    EXPECT_EQ(wakes.load(), 2);
    // Cleared so later tests run without the hook.
    SetWakeMainThread(nullptr);
    thread->Free();
}

TEST(Thread, CheckSynchronizeBelongsToTheMainThread) {
    std::string message;
    std::thread other([&] {
        try {
            // Called from a thread that is not the main one, so it raises EThread.
            CheckSynchronize();
        } catch (const EThread& e) {
            message = e.what();
        }
    });
    other.join();
    // The thread id lies between these two fixed parts, so only the ends are compared.
    EXPECT_TRUE(message.starts_with("CheckSynchronize called from thread $")) << message;
    EXPECT_TRUE(message.ends_with(", which is NOT the main thread")) << message;
}

TEST(Thread, CheckSynchronizeWaitsOnTheVirtualClockWithoutSleeping) {
    // The virtual clock starts at 1000. The 5000 ms wait advances it to 6000 instead of sleeping,
    // as the steady-clock bound below shows.
    TVirtualClockScope clock(1000);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(CheckSynchronize(5000));
    EXPECT_EQ(TClock::Now(), 6000u);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
}

TEST(Thread, CheckSynchronizeWaitsForTheFirstCall) {
    TWatchdog watchdog("CheckSynchronize(-1)", std::chrono::seconds(20));
    std::atomic<bool> ran{false};
    auto* thread = New<TTestThread>([&](TTestThread& t) {
        // The delay lets CheckSynchronize start waiting before the call is queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        t.Queue([&] { ran = true; });
    });
    EXPECT_TRUE(CheckSynchronize(-1));
    EXPECT_TRUE(ran.load());
    thread->Free();
}
