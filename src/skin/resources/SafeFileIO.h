#pragma once

// Whole-file reads and writes for settings and skin files, through the
// kernel's file calls, that never hang on what is not a file and never lose
// the old contents of a file being rewritten.

#include "platform/rtl/Encoding.h"
#include "platform/rtl/String.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <span>

namespace skin {

// Larger files are refused (ERROR_FILE_TOO_LARGE) instead of read into
// memory whole.
inline constexpr std::int64_t kMaxWholeFileSize = 256 * 1024 * 1024;

// Reads a regular file whole. Returns 0, or the Windows error code:
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when absent, ERROR_ACCESS_DENIED
// for a folder, ERROR_INVALID_FUNCTION for a FIFO, device or socket (opened
// without waiting, never read), ERROR_FILE_TOO_LARGE above the cap.
[[nodiscard]] win::DWORD ReadRegularFile(const rtl::String& fileName, rtl::TBytes& bytes);

// Replaces the file's contents with `bytes` so that a failure at any point
// leaves the old file whole: the bytes go to a new temporary file in the
// folder of the file (of a link's target), are flushed, and the temporary
// file takes the file's place with its permissions in one rename, after
// which the folder is flushed. A failed write (a full disk) removes the
// temporary file. Only when the folder refuses a new file for lack of
// permission is the file rewritten in place. A path that names anything but
// a regular file (or nothing) is refused: ERROR_ACCESS_DENIED for a folder,
// ERROR_INVALID_FUNCTION for the rest. Returns 0 or the error code.
[[nodiscard]] win::DWORD WriteFileReplacing(const rtl::String& fileName, std::span<const std::uint8_t> bytes);

} // namespace skin
