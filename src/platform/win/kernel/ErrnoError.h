#pragma once

// How the kernel stand-in reports a failed system call: the system's errno
// becomes the Windows error code that the same failure gives on Windows, so
// callers test GetLastError against the codes they know.

#include "platform/win/WinTypes.h"

namespace win {

// The table: 0 is ERROR_SUCCESS; an errno the table does not know is
// ERROR_GEN_FAILURE.
[[nodiscard]] DWORD ErrorFromErrno(int error) noexcept;

// SetLastError(ErrorFromErrno(error)).
void SetLastErrorFromErrno(int error) noexcept;

} // namespace win
