#pragma once

// Listing a folder: FindFirstFileW with a pattern whose last component may
// hold "*" and "?" (matched ignoring ASCII case, as the system's file names
// are), then FindNextFileW until ERROR_NO_MORE_FILES, then FindClose. The
// listing is taken when the search starts and comes sorted by name
// (ordinal, ignoring ASCII case), so it does not depend on the order the
// file system keeps; "." and ".." are listed as on Windows.

#include "platform/win/WinTypes.h"

namespace win {

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches in an
// existing folder, ERROR_PATH_NOT_FOUND when the folder is missing.
[[nodiscard]] HANDLE FindFirstFileW(LPCWSTR fileName, WIN32_FIND_DATAW* findFileData);
BOOL FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW* findFileData);
BOOL FindClose(HANDLE findFile);

} // namespace win
