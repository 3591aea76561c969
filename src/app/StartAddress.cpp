/*
 * Returns the start address compiled in as LUMORA_START_URL.
 */
#include "app/StartAddress.h"

namespace app {

const char16_t* StartAddress() noexcept {
    return LUMORA_START_URL;
}

} // namespace app
