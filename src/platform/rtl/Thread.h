#pragma once

// Threads of the class library. Only the main thread may touch controls, so a
// worker hands calls to it: Synchronize waits until the main thread has run
// the call, Queue does not wait. The main thread runs them, oldest first, in
// CheckSynchronize; the application calls that when woken (SetWakeMainThread),
// and so does TThread::WaitFor on the main thread, so a thread that
// synchronises while the main thread waits for it cannot deadlock.

#include "platform/rtl/MethodEvent.h"
#include "platform/rtl/Object.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace rtl {

using TThreadMethod = TMethodEvent<void()>;
using TThreadProcedure = std::function<void()>;

inline constexpr StringView SThreadCreateError = u"Thread creation error: %s";
inline constexpr StringView SThreadStartError = u"Cannot call Start on a running or suspended thread";
inline constexpr StringView SCheckSynchronizeError =
    u"CheckSynchronize called from thread $%x, which is NOT the main thread";
inline constexpr StringView SThreadWaitForItself = u"A thread cannot wait for itself";
inline constexpr StringView SThreadWaitNotStarted = u"Cannot wait for a thread that was never started";
inline constexpr StringView SThreadWaitFreeOnTerminate = u"Cannot wait for a thread that frees itself";

// Runs the calls queued for the main thread, oldest first. With none queued
// it waits up to `timeoutMs` for one (-1: without limit); under the virtual
// clock a wait that ends empty moves the clock instead of sleeping. Calls
// queued while it runs wait for the next round. True when it ran any.
// Main thread only: raises EThread on any other. An exception of a queued
// call propagates (the calls after it stay queued); that of a synchronised
// call is raised in the thread that waits for it.
bool CheckSynchronize(int timeoutMs = 0);

// Sets the function called, from the queuing thread, whenever a call is
// queued for the main thread; the application posts itself a message there,
// so every message loop (modal ones, message boxes) services the queue.
// nullptr for none.
void SetWakeMainThread(void (*wake)());

class TThread : public TObject {
    RTL_CLASS(TThread, TObject)
public:
    // The thread starts in AfterConstruction (New<T>, class references)
    // unless created suspended; then Start starts it.
    explicit TThread(bool createSuspended = false);
    // Use Free: BeforeDestruction stops the thread while the object is whole.
    // A thread deleted without it is still waited for, but by then the
    // derived parts Execute may use are gone.
    ~TThread() override;

    void AfterConstruction() override;
    // Terminates the thread, waits for it (servicing the queue on the main
    // thread) and removes its queued calls, so none runs on freed memory. A
    // thread never started runs to its end without Execute, as OnTerminate
    // is still owed.
    void BeforeDestruction() override;

    // Raises EThread when the thread has started already.
    void Start();
    // Asks Execute to stop: sets Terminated, then calls TerminatedSet.
    void Terminate();
    [[nodiscard]] bool Terminated() const noexcept { return FTerminated.load(std::memory_order_acquire); }
    // Waits until the thread has ended and returns its ReturnValue. On the
    // main thread it keeps running the queued calls meanwhile. Raises EThread
    // for a thread that was never started, that frees itself, or when called
    // by the thread itself (each would wait forever or on freed memory).
    std::int32_t WaitFor();

    [[nodiscard]] bool FreeOnTerminate() const noexcept {
        return FFreeOnTerminate.load(std::memory_order_acquire);
    }
    void SetFreeOnTerminate(bool value) noexcept { FFreeOnTerminate.store(value, std::memory_order_release); }
    [[nodiscard]] bool Started() const noexcept { return FStarted.load(std::memory_order_acquire); }
    [[nodiscard]] bool Finished() const noexcept { return FFinished.load(std::memory_order_acquire); }
    // The kernel's id of the thread; 0 until the thread runs.
    [[nodiscard]] std::uint32_t ThreadID() const noexcept {
        return FThreadID.load(std::memory_order_acquire);
    }
    // What escaped Execute, if anything.
    [[nodiscard]] std::exception_ptr FatalException() const noexcept { return FFatalException; }

    // Called through Synchronize on the main thread when the thread ends.
    TNotifyEvent OnTerminate;

    // The TThread running the calling thread; nullptr on others.
    [[nodiscard]] static TThread* CurrentThread() noexcept;

    // `thread` names the owner for RemoveQueuedEvents (nullptr for none).
    // On the main thread both run the call at once.
    static void Synchronize(TThread* thread, const TThreadMethod& method);
    static void Synchronize(TThread* thread, TThreadProcedure procedure);
    static void Queue(TThread* thread, const TThreadMethod& method);
    static void Queue(TThread* thread, TThreadProcedure procedure);
    // Drops the queued (not the synchronised) calls of a thread. Called off
    // the main thread, it also waits until a call of that thread the main
    // thread is running has returned.
    static void RemoveQueuedEvents(TThread* thread);
    // Drops every queued call of a method, whoever queued it.
    static void RemoveQueuedEvents(const TThreadMethod& method);

protected:
    virtual void Execute() = 0;
    // Runs on the thread after Execute: OnTerminate, synchronised.
    virtual void DoTerminate();
    // Runs in Terminate, on the terminating thread.
    virtual void TerminatedSet() {}

    void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
    void Synchronize(TThreadProcedure procedure) { Synchronize(this, std::move(procedure)); }
    void Queue(const TThreadMethod& method) { Queue(this, method); }
    void Queue(TThreadProcedure procedure) { Queue(this, std::move(procedure)); }

    std::atomic<std::int32_t> ReturnValue{0};

private:
    static void ThreadProc(TThread* self);
    void StartThread();
    void WaitUntilFinished();
    void JoinOnce();
    [[nodiscard]] bool IsCallingThread() const noexcept;

    std::thread FHandle;
    std::once_flag FJoined;
    std::atomic<bool> FCreateSuspended;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFreeOnTerminate{false};
    std::atomic<std::uint32_t> FThreadID{0};
    std::exception_ptr FFatalException;
};

} // namespace rtl
