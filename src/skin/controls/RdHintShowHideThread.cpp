/*
 * Fades a hint window out from a worker thread. On the GUI thread, ThreadHide stores the fade
 * parameters in atomics and signals FWait. Execute wakes on FWait or FExit and runs FadeOut, which
 * lowers the alpha by Step each Interval, hands every value to the GUI thread through Synchronize,
 * and queues HideNow once the alpha reaches zero. Every show and hide request bumps FGeneration,
 * and each step checks Overtaken against the generation read when its fade began, so a re-show or
 * a newer hide stops an older fade and drops its late steps. Termination sets FExit, which ends
 * both the idle wait and the pause between steps.
 */
#include "skin/controls/RdHintShowHideThread.h"

#include "platform/rtl/Clock.h"
#include "platform/vcl/Application.h"
#include "skin/controls/RdSkinHintWindow.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdHintShowHideThread)

TRdHintShowHideThread::TRdHintShowHideThread()
    : FWait(new rtl::TEvent(rtl::erAutoReset, rtl::esNotSignaled)),
      FExit(new rtl::TEvent(rtl::erManualReset, rtl::esNotSignaled)) {}

TRdHintShowHideThread::~TRdHintShowHideThread() {
    // BeforeDestruction has terminated the thread and waited for it.
    delete FExit;
    delete FWait;
}

// Runs when termination is requested. The manual-reset FExit wakes Execute's WaitForAny and
// FadeOut's pause, and it stays set, so every later wait returns at once.
void TRdHintShowHideThread::TerminatedSet() {
    FExit->SetEvent();
}

void TRdHintShowHideThread::BeginShow() noexcept {
    // The generation moves first, so a fade-out in progress, along with its pending synchronised
    // and queued calls, counts as overtaken even if a hide quickly sets NowShow back to 0.
    FGeneration.fetch_add(1, std::memory_order_acq_rel);
    FNowShow.store(1, std::memory_order_release);
}

void TRdHintShowHideThread::ThreadShow(TRdSkinHintWindow* owner) {
    // A hint that is already shown changes nothing. Repeated shows neither bump the generation nor
    // wake the worker, and a worker woken here finds NowShow 1 and skips FadeOut.
    if (NowShow() > 0)
        return;
    BeginShow();
    FOwner.store(owner, std::memory_order_release);
    FWait->SetEvent();
}

void TRdHintShowHideThread::ThreadHide(TRdSkinHintWindow* owner) {
    // A hint that is not shown, or is already hiding, has nothing to fade.
    if (NowShow() <= 0)
        return;
    // Bumping the generation here makes a fade started by an earlier hide stop before its next
    // step.
    FGeneration.fetch_add(1, std::memory_order_acq_rel);
    FNowShow.store(0, std::memory_order_release);
    FOwner.store(owner, std::memory_order_release);
    owner->BroadcastFocusChanged();
    const TRdSkinHintWindow::TFadeParams fade = owner->FadeParams();
    // Without animation the window is hidden right away on the GUI thread, and the worker is not
    // woken.
    if (!fade.Animate) {
        owner->HideNow();
        return;
    }
    FStartAlpha.store(fade.StartAlpha, std::memory_order_relaxed);
    FStep.store(fade.Step, std::memory_order_relaxed);
    FInterval.store(fade.Interval, std::memory_order_relaxed);
    // The event publishes the parameters: SetEvent and the wait synchronise.
    FWait->SetEvent();
}

bool TRdHintShowHideThread::Overtaken(std::uint32_t generation) const noexcept {
    // This is checked on the worker between steps and again inside each synchronised call. A value
    // computed just before a re-show is therefore dropped on the GUI thread instead of being
    // applied.
    return Terminated() || vcl::Application->Terminated() || NowShow() == 1 ||
           FGeneration.load(std::memory_order_acquire) != generation;
}

void TRdHintShowHideThread::Execute() {
    while (!Terminated()) {
        rtl::TEvent* signaled = nullptr;
        // A wait that does not report a signal simply waits again.
        if (rtl::TEvent::WaitForAny({FWait, FExit}, rtl::WaitInfinite, &signaled) != rtl::wrSignaled)
            continue;
        if (Terminated() || vcl::Application->Terminated() || signaled == FExit)
            break;
        TRdSkinHintWindow* owner = FOwner.load(std::memory_order_acquire);
        // A wake from ThreadShow, or a hide overtaken by a show before the worker ran, finds
        // NowShow 1 and does nothing.
        if (owner && NowShow() <= 0)
            FadeOut(owner);
    }
}

void TRdHintShowHideThread::FadeOut(TRdSkinHintWindow* owner) {
    const std::uint32_t generation = FGeneration.load(std::memory_order_acquire);
    int current = FStartAlpha.load(std::memory_order_relaxed);
    const int step = FStep.load(std::memory_order_relaxed);
    const std::uint32_t interval = FInterval.load(std::memory_order_relaxed);
    bool first = true;
    std::uint64_t lastTick = 0;
    while (!Overtaken(generation)) {
        const std::uint64_t now = rtl::TClock::Now();
        // The first step applies at once. Later steps wait until at least Interval has passed on
        // the clock.
        if (first || now - lastTick >= interval) {
            first = false;
            lastTick = now;
            // A value below one step is clamped to 0, so nothing negative reaches the byte cast.
            // Example: StartAlpha 255 and Step 40 give 215, 175, 135, 95, 55, and then 15 becomes
            // 0.
            current -= step;
            if (current < step)
                current = 0;
            const auto alpha = static_cast<std::uint8_t>(current);
            // The value travels with the call; a re-show or a newer request
            // in between makes it stale, and a window being freed (which
            // terminates this thread first) must not be touched.
            Synchronize([this, owner, alpha, generation] {
                if (!Overtaken(generation))
                    owner->ApplyFadeOutAlpha(alpha);
            });
            // At zero the hide is queued, not synchronised, so the worker does not wait for it,
            // and the fade ends.
            if (current == 0) {
                // Dropped with the thread's other queued calls when the window goes.
                Queue([this, owner, generation] {
                    if (!Overtaken(generation))
                        owner->HideNow();
                });
                return;
            }
        }
        // The short pause waits on FExit, so termination ends the fade without sitting out a whole
        // interval.
        if (FExit->WaitFor(2) == rtl::wrSignaled)
            return;
    }
}

} // namespace skin
