/*
 * Opens a named file as a descriptor-backed stream: the constructor turns the fm mode into POSIX
 * open flags, opens the file and stores the descriptor in FHandle, and the destructor closes it.
 * Reading, writing and seeking are inherited from THandleStream through that descriptor. A failed
 * open raises EFCreateError or EFOpenError, carrying the OS message for errno.
 */
#include "platform/rtl/FileStream.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

RTL_IMPLEMENT_ABSTRACT_CLASS(TFileStream)

namespace {

// Create is checked before the access bits and only matches when every bit of fmCreate is set; it
// opens read-write and truncates an existing file. Otherwise the low two bits choose the access,
// and any value other than write or read-write opens read-only.
int OpenFlags(std::uint16_t mode) {
    if ((mode & fmCreate) == fmCreate)
        return O_RDWR | O_CREAT | O_TRUNC;
    switch (mode & 3) {
    case fmOpenWrite:
        return O_WRONLY;
    case fmOpenReadWrite:
        return O_RDWR;
    default:
        return O_RDONLY;
    }
}

// Opens the file; a folder is refused as Windows refuses it, instead of
// yielding a descriptor that fails every read.
THandle OpenFile(const String& fileName, int flags, std::uint32_t rights) {
    std::string path = StringToUtf8(fileName);
    // An empty path is refused up front with ENOENT, so the constructor's message reads as a
    // missing file.
    if (path.empty()) {
        errno = ENOENT;
        return INVALID_HANDLE_VALUE;
    }
    // O_CLOEXEC keeps the descriptor out of programs started by exec; rights only matter when
    // O_CREAT creates the file.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(rights));
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return INVALID_HANDLE_VALUE;
    }
    return fd;
}

} // namespace

TFileStream::TFileStream(const String& fileName, std::uint16_t mode, std::uint32_t rights)
    : THandleStream(INVALID_HANDLE_VALUE), FFileName(fileName) {
    const bool create = (mode & fmCreate) == fmCreate;
    FHandle = OpenFile(fileName, OpenFlags(mode), rights);
    if (FHandle == INVALID_HANDLE_VALUE) {
        // errno is read first, before ExpandFileName or string building can overwrite it.
        String reason = SysErrorMessage(OSErrorOfErrno(errno));
        String name = ExpandFileName(fileName);
        if (create)
            throw EFCreateError(u"Cannot create file \"" + name + u"\". " + reason);
        throw EFOpenError(u"Cannot open file \"" + name + u"\". " + reason);
    }
}

TFileStream::~TFileStream() {
    if (FHandle != INVALID_HANDLE_VALUE)
        ::close(FHandle);
}

} // namespace rtl
