#include "platform/rtl/Thread.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/ThreadId.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <system_error>
#include <vector>

namespace rtl {

RTL_IMPLEMENT_ABSTRACT_CLASS(TThread)

namespace {

// One call handed to the main thread. A synchronised call's thread waits for
// Done; a queued one is owned by the queue alone.
struct TSyncCall {
    TThread* Owner = nullptr;
    TThreadProcedure Procedure;
    TThreadMethod Method; // kept to find queued calls by method
    bool Queued = false;
    std::uint64_t Seq = 0;
    bool Done = false;
    std::exception_ptr Error;
};

struct TSyncQueue {
    std::mutex Lock;
    // The main thread waits here: a call was queued or a thread finished.
    std::condition_variable MainWake;
    // Other threads wait here: a call returned or a thread finished.
    std::condition_variable Changed;
    std::deque<std::shared_ptr<TSyncCall>> Calls;
    std::uint64_t LastSeq = 0;
    // Owners of the queued calls the main thread is running (nested when a
    // call runs a message loop of its own).
    std::vector<TThread*> Running;
    std::atomic<void (*)()> Wake{nullptr};
};

TSyncQueue& SyncQueue() {
    static TSyncQueue queue;
    return queue;
}

thread_local TThread* gCurrentThread = nullptr;

bool OnMainThread() noexcept {
    return GetCurrentThreadId() == MainThreadID();
}

void WakeMainThread() {
    if (auto wake = SyncQueue().Wake.load(std::memory_order_acquire))
        wake();
}

// Adds a call for the main thread and wakes it.
void Enqueue(const std::shared_ptr<TSyncCall>& call) {
    TSyncQueue& q = SyncQueue();
    {
        std::lock_guard lock(q.Lock);
        call->Seq = ++q.LastSeq;
        q.Calls.push_back(call);
    }
    q.MainWake.notify_all();
    WakeMainThread();
}

std::shared_ptr<TSyncCall> MakeCall(TThread* owner, TThreadProcedure procedure, bool queued) {
    auto call = std::make_shared<TSyncCall>();
    call->Owner = owner;
    call->Procedure = std::move(procedure);
    call->Queued = queued;
    return call;
}

void RunSynchronized(TThread* owner, TThreadProcedure procedure) {
    if (OnMainThread()) {
        procedure();
        return;
    }
    auto call = MakeCall(owner, std::move(procedure), false);
    Enqueue(call);
    TSyncQueue& q = SyncQueue();
    {
        std::unique_lock lock(q.Lock);
        q.Changed.wait(lock, [&] { return call->Done; });
    }
    if (call->Error)
        std::rethrow_exception(call->Error);
}

void RunQueued(TThread* owner, TThreadProcedure procedure, const TThreadMethod& method) {
    if (OnMainThread()) {
        procedure();
        return;
    }
    auto call = MakeCall(owner, std::move(procedure), true);
    call->Method = method;
    Enqueue(call);
}

TThreadProcedure ProcedureOf(const TThreadMethod& method) {
    return [method] {
        if (method)
            method();
    };
}

// Waits up to `timeoutMs` for a call; the virtual clock is moved instead.
void WaitForCalls(std::unique_lock<std::mutex>& lock, int timeoutMs) {
    TSyncQueue& q = SyncQueue();
    auto arrived = [&q] { return !q.Calls.empty(); };
    if (arrived() || timeoutMs == 0)
        return;
    if (timeoutMs < 0)
        q.MainWake.wait(lock, arrived);
    else if (TClock::IsVirtual())
        TClock::Advance(static_cast<std::uint64_t>(timeoutMs));
    else
        q.MainWake.wait_for(lock, std::chrono::milliseconds(timeoutMs), arrived);
}

// Runs one call outside the lock; records how it ended.
void RunCall(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TSyncCall>& call) {
    TSyncQueue& q = SyncQueue();
    if (call->Queued)
        q.Running.push_back(call->Owner);
    lock.unlock();
    std::exception_ptr error;
    try {
        call->Procedure();
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (call->Queued) {
        q.Running.erase(std::find(q.Running.begin(), q.Running.end(), call->Owner));
    } else {
        call->Error = error;
        call->Done = true;
        error = nullptr;
    }
    q.Changed.notify_all();
    if (error) {
        lock.unlock();
        std::rethrow_exception(error);
    }
}

void RemoveQueued(const std::function<bool(const TSyncCall&)>& match) {
    TSyncQueue& q = SyncQueue();
    std::lock_guard lock(q.Lock);
    std::erase_if(q.Calls,
                  [&](const std::shared_ptr<TSyncCall>& call) { return call->Queued && match(*call); });
}

} // namespace

bool CheckSynchronize(int timeoutMs) {
    if (!OnMainThread())
        throw EThread(Format(SCheckSynchronizeError, GetCurrentThreadId()));
    TSyncQueue& q = SyncQueue();
    std::unique_lock lock(q.Lock);
    WaitForCalls(lock, timeoutMs);
    // Only the calls queued before this round: a call that queues another
    // (or keeps being re-queued) cannot keep the main thread here.
    const std::uint64_t last = q.LastSeq;
    bool ran = false;
    while (!q.Calls.empty() && q.Calls.front()->Seq <= last) {
        auto call = q.Calls.front();
        q.Calls.pop_front();
        ran = true;
        RunCall(lock, call);
    }
    return ran;
}

void SetWakeMainThread(void (*wake)()) {
    SyncQueue().Wake.store(wake, std::memory_order_release);
}

TThread::TThread(bool createSuspended) : FCreateSuspended(createSuspended) {}

TThread::~TThread() {
    // Normally stopped in BeforeDestruction already; this covers a plain
    // delete, where at least the thread must not outlive its object.
    if (Started() && !Finished() && !IsCallingThread()) {
        Terminate();
        WaitUntilFinished();
    }
    RemoveQueuedEvents(this);
    if (IsCallingThread()) {
        if (FHandle.joinable())
            FHandle.detach();
    } else {
        JoinOnce();
    }
}

void TThread::AfterConstruction() {
    inherited::AfterConstruction();
    if (!FCreateSuspended.load(std::memory_order_acquire))
        StartThread();
}

void TThread::BeforeDestruction() {
    if (!IsCallingThread()) {
        Terminate();
        if (!Started())
            StartThread();
        WaitUntilFinished();
    }
    RemoveQueuedEvents(this);
    inherited::BeforeDestruction();
}

void TThread::Start() {
    StartThread();
}

void TThread::StartThread() {
    TSyncQueue& q = SyncQueue();
    // Under the queue's lock, so that the thread, which takes it before it
    // touches FHandle, sees the handle assigned.
    std::lock_guard lock(q.Lock);
    if (FStarted.exchange(true))
        throw EThread(String(SThreadStartError));
    try {
        FHandle = std::thread(&TThread::ThreadProc, this);
    } catch (const std::system_error& error) {
        FStarted = false;
        throw EThread(Format(SThreadCreateError, SysErrorMessage(error.code().value())));
    }
}

void TThread::ThreadProc(TThread* self) {
    gCurrentThread = self;
    self->FThreadID.store(GetCurrentThreadId(), std::memory_order_release);
    if (!self->Terminated()) {
        try {
            self->Execute();
        } catch (...) {
            self->FFatalException = std::current_exception();
        }
    }
    const bool freeThread = self->FreeOnTerminate();
    try {
        self->DoTerminate();
    } catch (...) {
        if (!self->FFatalException)
            self->FFatalException = std::current_exception();
    }
    TSyncQueue& q = SyncQueue();
    {
        std::lock_guard lock(q.Lock);
        self->FFinished.store(true, std::memory_order_release);
        if (freeThread)
            self->FHandle.detach();
    }
    q.MainWake.notify_all();
    q.Changed.notify_all();
    // Past this point a thread that does not free itself may already be
    // freed by whoever waited for it.
    if (freeThread)
        self->Free();
    gCurrentThread = nullptr;
}

void TThread::DoTerminate() {
    if (OnTerminate)
        Synchronize(
            this, [this] { OnTerminate(this); });
}

void TThread::Terminate() {
    FTerminated.store(true, std::memory_order_release);
    TerminatedSet();
}

std::int32_t TThread::WaitFor() {
    if (IsCallingThread())
        throw EThread(String(SThreadWaitForItself));
    if (!Started())
        throw EThread(String(SThreadWaitNotStarted));
    if (FreeOnTerminate())
        throw EThread(String(SThreadWaitFreeOnTerminate));
    WaitUntilFinished();
    return ReturnValue.load();
}

void TThread::WaitUntilFinished() {
    TSyncQueue& q = SyncQueue();
    std::unique_lock lock(q.Lock);
    if (OnMainThread()) {
        while (!Finished()) {
            if (!q.Calls.empty()) {
                lock.unlock();
                CheckSynchronize();
                lock.lock();
                continue;
            }
            q.MainWake.wait(lock, [&] { return Finished() || !q.Calls.empty(); });
        }
    } else {
        q.Changed.wait(
            lock, [&] { return Finished(); });
    }
    lock.unlock();
    JoinOnce();
}

void TThread::JoinOnce() {
    std::call_once(
        FJoined,
        [this] {
            if (FHandle.joinable())
                FHandle.join();
        });
}

bool TThread::IsCallingThread() const noexcept {
    return gCurrentThread == this;
}

TThread* TThread::CurrentThread() noexcept {
    return gCurrentThread;
}

void TThread::Synchronize(TThread* thread, const TThreadMethod& method) {
    RunSynchronized(thread, ProcedureOf(method));
}

void TThread::Synchronize(TThread* thread, TThreadProcedure procedure) {
    RunSynchronized(thread, std::move(procedure));
}

void TThread::Queue(TThread* thread, const TThreadMethod& method) {
    RunQueued(thread, ProcedureOf(method), method);
}

void TThread::Queue(TThread* thread, TThreadProcedure procedure) {
    RunQueued(thread, std::move(procedure), {});
}

void TThread::RemoveQueuedEvents(TThread* thread) {
    RemoveQueued([thread](const TSyncCall& call) { return call.Owner == thread; });
    if (OnMainThread())
        return;
    // A call of this thread may be running on the main thread right now.
    TSyncQueue& q = SyncQueue();
    std::unique_lock lock(q.Lock);
    q.Changed.wait(lock,
                   [&] { return std::find(q.Running.begin(), q.Running.end(), thread) == q.Running.end(); });
}

void TThread::RemoveQueuedEvents(const TThreadMethod& method) {
    if (!method)
        return;
    RemoveQueued([&method](const TSyncCall& call) { return call.Method == method; });
}

} // namespace rtl
