#pragma once

// A message as any object receives it through TObject::Dispatch: the
// window message's number and parameters, and the handler's result.

#include <cstdint>

namespace rtl {

struct TMessage {
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

} // namespace rtl
