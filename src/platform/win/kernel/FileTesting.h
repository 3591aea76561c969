#pragma once

// Fault injection into the kernel's file calls, for tests of the failures
// a machine rarely shows on demand (a full disk, a folder without write
// permission for a process running as root).

#include "platform/win/WinTypes.h"

#include <functional>
#include <string_view>

namespace win {

// Sees the call's name ("CreateFileW", "WriteFile", "ReplaceFileW", ...)
// and the file it works on; returns 0 to let the call run, or the Windows
// error code it fails with before doing anything.
using TFileFaultHook = std::function<DWORD(std::u16string_view call, std::u16string_view fileName)>;

// An empty hook removes it.
void SetFileFaultHook(TFileFaultHook hook);

} // namespace win
