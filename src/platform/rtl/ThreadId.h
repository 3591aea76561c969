#pragma once

// Thread identities as the class library hands them out: a 32-bit id per
// thread (the kernel's thread id) and the id of the program's main thread,
// which alone may touch controls.

#include <cstdint>

namespace rtl {

[[nodiscard]] std::uint32_t GetCurrentThreadId() noexcept;
// The thread that ran the program's static initialisation.
[[nodiscard]] std::uint32_t MainThreadID() noexcept;

} // namespace rtl
