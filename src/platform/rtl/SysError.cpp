/*
 * Turns error codes into message text and maps errno values onto those codes, so a failure
 * reported through errno can be shown with the same text as a native code. SysErrorMessage
 * binary-searches SysTexts, and OSErrorOfErrno scans ErrnoCodes front to back. Every Code listed
 * in ErrnoCodes currently has an entry in SysTexts, so feeding OSErrorOfErrno's result to
 * SysErrorMessage yields a table text rather than the unknown-error form.
 */
#include "platform/rtl/StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace rtl {

namespace {

// One message entry: Code is the key the table is ordered by, and Text points at a static literal
// that lives for the whole program.
struct TSysText {
    int Code;
    const char16_t* Text;
};

// The message-table texts of the codes the platform layer reports, sorted by
// code. Inserts such as "%1" stay as the table has them.
constexpr TSysText SysTexts[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {11, u"An attempt was made to load a program with an incorrect format."},
    {13, u"The data is invalid."},
    {14, u"Not enough memory resources are available to complete this operation."},
    {19, u"The media is write protected."},
    {21, u"The device is not ready."},
    {31, u"A device attached to the system is not functioning."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {38, u"Reached the end of the file."},
    {50, u"The request is not supported."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {109, u"The pipe has been ended."},
    {112, u"There is not enough space on the disk."},
    {120, u"This function is not supported on this system."},
    {122, u"The data area passed to a system call is too small."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {126, u"The specified module could not be found."},
    {127, u"The specified procedure could not be found."},
    {145, u"The directory is not empty."},
    {161, u"The specified path is invalid."},
    {170, u"The requested resource is in use."},
    {183, u"Cannot create a file when that file already exists."},
    {193, u"%1 is not a valid Win32 application."},
    {203, u"The system could not find the environment option that was entered."},
    {206, u"The filename or extension is too long."},
    {234, u"More data is available."},
    {259, u"No more data is available."},
    {267, u"The directory name is invalid."},
    {1018, u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {1332, u"No mapping between account names and security IDs was done."},
    {1400, u"Invalid window handle."},
    {1402, u"Invalid cursor handle."},
    {1450, u"Insufficient system resources exist to complete the requested service."},
    {1460, u"This operation returned because the timeout period expired."},
    {1921, u"The name of the file cannot be resolved by the system."},
};

// One errno value and the code it is reported as; several errno values share a code (EPERM and
// EACCES both give 5, EAGAIN and EBUSY both give 170), so the mapping cannot be reversed.
struct TErrnoCode {
    int Errno;
    int Code;
};

// How the system reports the same conditions: a folder opened as a file is
// refused access, a loop of links is a name that cannot be resolved.
constexpr TErrnoCode ErrnoCodes[] = {
    {0, 0},
    {EPERM, 5},
    {ENOENT, 2},
    {EIO, 31},
    {EBADF, 6},
    {EAGAIN, 170},
    {ENOMEM, 8},
    {EACCES, 5},
    {EBUSY, 170},
    {EEXIST, 80},
    {ENOTDIR, 267},
    {EISDIR, 5},
    {EINVAL, 87},
    {ENFILE, 4},
    {EMFILE, 4},
    {EFBIG, 112},
    {ENOSPC, 112},
    {ESPIPE, 87},
    {EROFS, 19},
    {EPIPE, 109},
    {ENAMETOOLONG, 206},
    {ENOSYS, 120},
    {ENOTEMPTY, 145},
    {ELOOP, 1921},
    {ETIMEDOUT, 1460},
    {ETXTBSY, 32},
};

} // namespace

String SysErrorMessage(int errorCode) {
    // lower_bound only works because SysTexts is sorted by ascending Code; an entry added out of
    // order can make existing codes unfindable. It returns the first entry whose Code is not below
    // errorCode, e.g. 7 lands on the entry for 8.
    const auto* it = std::lower_bound(std::begin(SysTexts), std::end(SysTexts), errorCode,
                                      [](const TSysText& t, int code) { return t.Code < code; });
    // The landing entry may hold a larger code, so equality is checked: 7 finds 8, fails, and
    // falls through.
    if (it != std::end(SysTexts) && it->Code == errorCode)
        return it->Text;
    // Any code without an entry, negative ones included, gives e.g. "Unknown error 7".
    return u"Unknown error " + IntToStr(errorCode);
}

// A linear scan where the first matching row wins; errno 0 maps to 0, whose text reports success.
int OSErrorOfErrno(int errnoValue) {
    for (const TErrnoCode& e : ErrnoCodes)
        if (e.Errno == errnoValue)
            return e.Code;
    // ERROR_GEN_FAILURE: the closest the system has to "some other failure".
    return 31;
}

} // namespace rtl
