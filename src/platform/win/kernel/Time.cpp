/*
 * Routes tick counts and Sleep through rtl::TClock, so that once the virtual clock is chosen,
 * Sleep advances it instead of blocking.
 */
#include "platform/win/kernel/Time.h"

#include "platform/rtl/Clock.h"

#include <cerrno>
#include <ctime>

namespace win {

namespace {

void SleepReal(DWORD milliseconds) {
    // INFINITE never returns: it sleeps in long chunks for ever.
    if (milliseconds == INFINITE)
        while (true)
            SleepReal(0x7FFFFFFF);
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000};
    // nanosleep writes the time left into remaining, so a signal interruption resumes with only
    // the rest.
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

} // namespace

ULONGLONG GetTickCount64() noexcept {
    return rtl::TClock::Now();
}

DWORD GetTickCount() noexcept {
    return static_cast<DWORD>(GetTickCount64());
}

void Sleep(DWORD milliseconds) {
    if (rtl::TClock::IsVirtual())
        rtl::TClock::Advance(milliseconds);
    else
        SleepReal(milliseconds);
}

void UseVirtualClock(ULONGLONG startTicks) noexcept {
    rtl::TClock::UseVirtual(startTicks);
}

void UseRealClock() noexcept {
    rtl::TClock::UseReal();
}

void AdvanceVirtualClock(ULONGLONG milliseconds) noexcept {
    rtl::TClock::Advance(milliseconds);
}

} // namespace win
