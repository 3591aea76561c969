#pragma once

// The web application's start address. It is fixed when the program is
// built (each program build compiles its own), so the program has no
// run-time configuration to point it anywhere else.

namespace app {

[[nodiscard]] const char16_t* StartAddress() noexcept;

} // namespace app
