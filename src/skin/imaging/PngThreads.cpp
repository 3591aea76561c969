#include "skin/imaging/PngThreads.h"

#include "platform/rtl/ThreadId.h"

#include <chrono>
#include <thread>

namespace skin {

std::uint32_t PngCurrentThreadId() noexcept {
    return rtl::GetCurrentThreadId();
}

std::uint32_t PngMainThreadId() noexcept {
    return rtl::MainThreadID();
}

void PngWaitForOtherThread() noexcept {
    // Real time, not the controllable clock: another thread is working.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace skin
