#include "platform/rtl/ThreadId.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace rtl {

std::uint32_t GetCurrentThreadId() noexcept {
    // Asked often (every check of the calling thread): one system call per thread.
    thread_local const auto id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    return id;
}

namespace {

const std::uint32_t MainThread = GetCurrentThreadId();

} // namespace

std::uint32_t MainThreadID() noexcept {
    return MainThread;
}

} // namespace rtl
