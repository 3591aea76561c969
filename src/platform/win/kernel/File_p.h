#pragma once

// Internals shared by the file and folder-listing calls.

#include "platform/rtl/String.h"
#include "platform/win/WinTypes.h"
#include "platform/win/kernel/KernelObject_p.h"

#include <string>
#include <sys/stat.h>

namespace win::detail {

// An open file: the descriptor and the name it was opened by.
class TFileObject : public TKernelObject {
public:
    TFileObject(int fd, rtl::String name) : Fd(fd), Name(std::move(name)) {}
    ~TFileObject() override;

    const int Fd;
    const rtl::String Name;
};

// The UTF-8 name, or false with ERROR_INVALID_PARAMETER (no name) or
// ERROR_PATH_NOT_FOUND (an empty one).
[[nodiscard]] bool NativeFileName(LPCWSTR fileName, std::string& native);
// The error of a failed call on `native`: ENOENT is a missing file when its
// folder exists and a missing path otherwise.
void SetLastErrorForPath(int error, const std::string& native);
// The fault a test asked for, set as the last error; 0 for none.
[[nodiscard]] DWORD InjectedFault(std::u16string_view call, std::u16string_view fileName);
// The attributes of a file with this status and name.
[[nodiscard]] DWORD AttributesOf(const struct stat& status, std::string_view name) noexcept;

} // namespace win::detail
