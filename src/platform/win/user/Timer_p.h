#pragma once

// Timer internals for the message loop. Lock held.

#include "platform/win/user/WindowManager_p.h"

namespace win {

// The earliest due timer of the queue matching the filter, or nullptr.
TTimer* DueTimerLocked(TMessageQueue& q, HWND filter, ULONGLONG now);
// The next time a timer of the queue falls due (0: none).
ULONGLONG NextTimerDueLocked(const TMessageQueue& q);

} // namespace win
