/*
 * Provides TClock as one process-wide switch between a monotonic millisecond count and a virtual
 * value, both held in atomics. Each read checks the flag first, then returns either the stored
 * virtual time or a fresh monotonic reading. UseVirtual stores the start value before it raises
 * the flag, so a reader that sees the flag with acquire also sees that start.
 */
#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace rtl {

namespace {

std::atomic<bool> gVirtual{false};
std::atomic<std::uint64_t> gVirtualNow{0};

std::uint64_t RealNow() noexcept {
    // steady_clock is CLOCK_MONOTONIC here: it counts from boot, like GetTickCount64.
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::uint64_t RealNowCoarse() noexcept {
    timespec now{};
    // If the coarse clock cannot be read, the precise reading is returned instead, still in
    // milliseconds.
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return RealNow();
    // Seconds and nanoseconds are folded into milliseconds, with the remainder dropped: tv_sec 12
    // and tv_nsec 345678901 give 12000 + 345 = 12345.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

} // namespace

std::uint64_t TClock::Now() noexcept {
    return gVirtual.load(std::memory_order_acquire) ? gVirtualNow.load(std::memory_order_acquire) : RealNow();
}

std::uint64_t TClock::NowCoarse() noexcept {
    return gVirtual.load(std::memory_order_acquire) ? gVirtualNow.load(std::memory_order_acquire)
                                                    : RealNowCoarse();
}

void TClock::UseVirtual(std::uint64_t start) noexcept {
    gVirtualNow.store(start, std::memory_order_release);
    gVirtual.store(true, std::memory_order_release);
}

void TClock::UseReal() noexcept {
    gVirtual.store(false, std::memory_order_release);
}

bool TClock::IsVirtual() noexcept {
    return gVirtual.load(std::memory_order_acquire);
}

void TClock::Advance(std::uint64_t milliseconds) noexcept {
    gVirtualNow.fetch_add(milliseconds, std::memory_order_acq_rel);
}

} // namespace rtl
