#pragma once

// Cursor internals for the default window procedure.

#include "platform/win/user/UserTypes.h"

namespace win {

// The handle of a system cursor (IDC_ARROW and the like).
HCURSOR SystemCursor(WORD id);

} // namespace win
