#pragma once

// TRdHintShowHideThread: the worker of one hint window that lowers its alpha
// step by step when the hint goes (the fade-out). It never touches the
// window or the desktop itself: every alpha value travels to the GUI thread
// with a synchronised call, which applies it only while that fade-out is
// still the current one, and the final hide is queued there.

#include "platform/rtl/Event.h"
#include "platform/rtl/Thread.h"

#include <atomic>
#include <cstdint>

namespace skin {

class TRdSkinHintWindow;

class TRdHintShowHideThread : public rtl::TThread {
    RTL_CLASS(TRdHintShowHideThread, rtl::TThread)
public:
    TRdHintShowHideThread();
    ~TRdHintShowHideThread() override;

    // 1 while the hint shows or is shown; 0 once hiding has begun. Written
    // on the GUI thread only; the worker reads it to stop an overtaken fade.
    [[nodiscard]] int NowShow() const noexcept { return FNowShow.load(std::memory_order_acquire); }
    // A show begins (GUI thread): a running fade-out stops and none of its
    // late steps applies.
    void BeginShow() noexcept;
    // Starts the fade-out of owner (GUI thread); nothing when already hiding.
    void ThreadHide(TRdSkinHintWindow* owner);
    // Marks the hint shown and wakes the worker, as the design's public
    // routine does; the program itself fades in on the GUI thread.
    void ThreadShow(TRdSkinHintWindow* owner);

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    void FadeOut(TRdSkinHintWindow* owner);
    [[nodiscard]] bool Overtaken(std::uint32_t generation) const noexcept;

    rtl::TEvent* FWait;
    rtl::TEvent* FExit;
    std::atomic<TRdSkinHintWindow*> FOwner{nullptr};
    std::atomic<int> FNowShow{0};
    // Bumped by every show and hide request: a fade-out, its synchronised
    // steps and its queued hide belong to the request that started it.
    std::atomic<std::uint32_t> FGeneration{0};
    // The fade's parameters, taken on the GUI thread when it is requested.
    std::atomic<int> FStartAlpha{0};
    std::atomic<int> FStep{1};
    std::atomic<std::uint32_t> FInterval{30};
};

} // namespace skin
