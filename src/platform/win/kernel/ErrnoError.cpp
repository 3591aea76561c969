#include "platform/win/kernel/ErrnoError.h"

#include "platform/win/WinError.h"
#include "platform/win/kernel/LastError.h"

#include <cerrno>

namespace win {

namespace {

struct TErrnoMapping {
    int Errno;
    DWORD Error;
};

// Where Windows has no single counterpart, the code a Windows program sees
// for the same situation: opening a folder as a file is access denied, a
// missing path component of a file name is a missing path, a read that
// would block on an empty pipe is "no data".
constexpr TErrnoMapping kErrnoMappings[] = {
    {EPERM, ERROR_ACCESS_DENIED},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {EINTR, ERROR_OPERATION_ABORTED},
    {EIO, ERROR_IO_DEVICE},
    {ENXIO, ERROR_DEV_NOT_EXIST},
    {E2BIG, ERROR_INVALID_PARAMETER},
    {EBADF, ERROR_INVALID_HANDLE},
    {EAGAIN, ERROR_NO_DATA},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EACCES, ERROR_ACCESS_DENIED},
    {EFAULT, ERROR_NOACCESS},
    {EBUSY, ERROR_BUSY},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENODEV, ERROR_DEV_NOT_EXIST},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ENOSPC, ERROR_DISK_FULL},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EROFS, ERROR_WRITE_PROTECT},
    {EMLINK, ERROR_TOO_MANY_LINKS},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
};

} // namespace

DWORD ErrorFromErrno(int error) noexcept {
    if (error == 0)
        return ERROR_SUCCESS;
    for (const TErrnoMapping& mapping : kErrnoMappings)
        if (mapping.Errno == error)
            return mapping.Error;
    return ERROR_GEN_FAILURE;
}

void SetLastErrorFromErrno(int error) noexcept {
    SetLastError(ErrorFromErrno(error));
}

} // namespace win
