#pragma once

// The kernel's file calls over the POSIX file system. Names are UTF-16 with
// "/" between folders and go to the system as UTF-8. Failures set the
// Windows error code of the same failure (ErrnoError.h).
//
// Attributes map onto what the file system has: a file without any write
// permission is read-only, a name starting with "." is hidden, folders are
// folders, regular files carry the archive bit, and anything else (FIFOs,
// devices, sockets) reads as a system file. Setting attributes changes only
// read-only: setting it removes every write permission, clearing it gives
// the owner write permission back.

#include "platform/win/WinTypes.h"
#include "platform/win/kernel/KernelObject.h"

namespace win {

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD FILE_ATTRIBUTE_OFFLINE = 0x1000;
constexpr DWORD FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t(0));

struct LARGE_INTEGER {
    LONGLONG QuadPart;
};

// Opening never blocks: a FIFO opens at once (for writing only while it has
// a reader) and GetFileType tells it from a file. A folder cannot be opened
// (ERROR_ACCESS_DENIED). CREATE_NEW on an existing file fails with
// ERROR_FILE_EXISTS; CREATE_ALWAYS and OPEN_ALWAYS succeed on one with last
// error ERROR_ALREADY_EXISTS, else 0. New files get the permissions the
// process's umask allows, without write permission when
// FILE_ATTRIBUTE_READONLY is asked for. Share modes are not enforced.
[[nodiscard]] HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                                 DWORD flagsAndAttributes, HANDLE templateFile);
// Reads until `toRead` bytes or the end of the file. No overlapped I/O.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped);
// Writes everything or fails; `written` tells how much reached the file
// (a full disk is ERROR_DISK_FULL).
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped);
// Waits until the file's data is on the disk.
BOOL FlushFileBuffers(HANDLE file);
[[nodiscard]] DWORD GetFileType(HANDLE file);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// The absolute name of the open file with every link resolved; the
// characters written without the zero, or the size needed (with the zero)
// when the buffer is too small. Flags are ignored.
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR filePath, DWORD filePathSize, DWORD flags);

// Follows links; INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND, or
// ERROR_PATH_NOT_FOUND when a folder on the way is missing.
[[nodiscard]] DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
// Files only: a folder is ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR fileName);
// ERROR_ALREADY_EXISTS when the folder exists.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
BOOL RemoveDirectoryW(LPCWSTR pathName);
// Renames in one step. Without MOVEFILE_REPLACE_EXISTING an existing
// target is ERROR_ALREADY_EXISTS; MOVEFILE_WRITE_THROUGH returns only when
// the rename is on the disk (the folder is flushed).
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
// Replaces a file with another in one step, keeping the replaced file's
// permissions (and, when the process may, its owner). A replaced name that
// is a link is followed: the link stays and its target is replaced. The
// folder is flushed before returning. The replaced file must exist
// (ERROR_FILE_NOT_FOUND) and be a regular file
// (ERROR_UNABLE_TO_REMOVE_REPLACED); a failed rename is
// ERROR_UNABLE_TO_MOVE_REPLACEMENT. Backup files are not supported
// (ERROR_INVALID_PARAMETER).
BOOL ReplaceFileW(LPCWSTR replacedFileName, LPCWSTR replacementFileName, LPCWSTR backupFileName,
                  DWORD replaceFlags, LPVOID exclude, LPVOID reserved);
// With unique 0: creates an empty file named pathName + "/" + up to three
// characters of prefix + four hexadecimal digits + ".tmp" that did not
// exist, writes its name to tempFileName (MAX_PATH characters) and returns
// the number used; 0 on failure. With another unique number: only forms the
// name.
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName);

} // namespace win
