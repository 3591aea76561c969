#pragma once

// Hook internals for the message loop.

#include "platform/win/user/UserTypes.h"

namespace win {

// Runs the WH_GETMESSAGE hooks of the calling thread; no lock held.
void CallGetMessageHooks(UINT removeFlags, MSG* msg);

} // namespace win
