#pragma once

// The window functions that program code (the class library, the skin
// library, the program) calls through the program module's import table,
// so that the redirection services can replace them by name as they
// replace the drawing functions. The window manager's own calls go to the
// functions directly.

#include "platform/win/gdi/ImportTable.h"
#include "platform/win/user/Paint.h"

namespace win::imports {

inline constinit TImportSlot<decltype(win::InvalidateRect)> InvalidateRect{"user32.dll", "InvalidateRect",
                                                                           &win::InvalidateRect};

} // namespace win::imports
