/*
 * Provides Windows file functions on top of POSIX calls. Every file name passes through
 * NativeFileName, which refuses null and empty names and converts the rest to UTF-8. errno becomes
 * a Windows error through SetLastErrorForPath, which separates a missing file from a missing
 * folder, or through the ErrnoError table. An open file is a TFileObject kernel object holding the
 * descriptor and the name given to CreateFileW; FileOf looks it up by handle. A test hook set with
 * SetFileFaultHook is consulted by InjectedFault at the start of most changing calls, and a
 * non-zero answer makes that call fail with that error.
 */
#include "platform/win/kernel/File.h"

#include "platform/win/WinError.h"
#include "platform/win/kernel/ErrnoError.h"
#include "platform/win/kernel/FileTesting.h"
#include "platform/win/kernel/File_p.h"
#include "platform/win/kernel/LastError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace win {

namespace detail {

// The object owns its descriptor, which is closed when the last reference to the object goes.
TFileObject::~TFileObject() {
    ::close(Fd);
}

// A null name gives ERROR_INVALID_PARAMETER and an empty one gives ERROR_PATH_NOT_FOUND; both
// return false and leave `native` untouched.
bool NativeFileName(LPCWSTR fileName, std::string& native) {
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!*fileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    native = rtl::StringToUtf8(fileName);
    return true;
}

// ENOENT is told apart by whether the parent folder exists. For "/tmp/x/y.txt" with /tmp/x missing
// this gives ERROR_PATH_NOT_FOUND. A name without a slash is checked against ".", and "/f" against
// "/".
void SetLastErrorForPath(int error, const std::string& native) {
    if (error == ENOENT) {
        const std::size_t slash = native.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : native.substr(0, slash);
        struct stat status {};
        const bool folderExists = ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        SetLastError(folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return;
    }
    SetLastErrorFromErrno(error);
}

namespace {

std::mutex& FaultLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<TFileFaultHook>& FaultHook() {
    static std::shared_ptr<TFileFaultHook> hook;
    return hook;
}

// Lets calls skip the mutex entirely while no hook is installed.
std::atomic<bool> gFaultHookSet{false};

} // namespace

DWORD InjectedFault(std::u16string_view call, std::u16string_view fileName) {
    if (!gFaultHookSet.load(std::memory_order_acquire))
        return 0;
    // The hook is copied under the lock and run outside it. A hook replaced meanwhile stays alive
    // for this call, and the hook itself may call SetFileFaultHook without deadlocking.
    std::shared_ptr<TFileFaultHook> hook;
    {
        std::lock_guard guard(FaultLock());
        hook = FaultHook();
    }
    // No hook or an empty hook means no fault, and a hook that answers 0 lets the call proceed.
    const DWORD error = hook && *hook ? (*hook)(call, fileName) : 0;
    if (error)
        SetLastError(error);
    return error;
}

// A directory gets DIRECTORY, a regular file ARCHIVE and anything else SYSTEM. A non-directory
// with no write bit for anyone is READONLY. A base name starting with a dot is HIDDEN, except "."
// and "..": ".profile" is hidden.
DWORD AttributesOf(const struct stat& status, std::string_view name) noexcept {
    DWORD attributes = 0;
    if (S_ISDIR(status.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(status.st_mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    else
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if (!S_ISDIR(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    const std::size_t slash = name.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (base.size() > 1 && base[0] == '.' && base != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

} // namespace detail

void SetFileFaultHook(TFileFaultHook hook) {
    std::lock_guard guard(detail::FaultLock());
    detail::FaultHook() = hook ? std::make_shared<TFileFaultHook>(std::move(hook)) : nullptr;
    // The flag is stored under the same lock as the pointer, after it, so a reader that sees true
    // finds the hook.
    detail::gFaultHookSet.store(static_cast<bool>(detail::FaultHook()), std::memory_order_release);
}

using detail::InjectedFault;
using detail::NativeFileName;
using detail::SetLastErrorForPath;
using detail::TFileObject;

namespace {

std::shared_ptr<TFileObject> FileOf(HANDLE file) {
    // A handle that is not a file object gives ERROR_INVALID_HANDLE.
    auto object = detail::GetKernelObjectOf<TFileObject>(file);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

int OpenFlags(DWORD desiredAccess, DWORD creationDisposition, bool& valid) {
    valid = true;
    // O_NONBLOCK keeps the open itself from waiting, for example on a FIFO without a writer.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const bool read = desiredAccess & GENERIC_READ;
    const bool write = desiredAccess & GENERIC_WRITE;
    // Access with neither read nor write opens read-only.
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW:
        return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS:
        return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING:
        return flags;
    case OPEN_ALWAYS:
        return flags | O_CREAT;
    case TRUNCATE_EXISTING:
        // TRUNCATE_EXISTING has no O_CREAT, so a missing file fails as it does on Windows.
        return flags | O_TRUNC;
    default:
        // An unknown disposition is reported through `valid`; the returned 0 is not meaningful.
        valid = false;
        return 0;
    }
}

// Flushes the folder that holds `native`, so a rename in it is on the disk.
bool FlushFolderOf(const std::string& native) {
    const std::size_t slash = native.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On failure, errno from open or fsync is left for the caller to translate.
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

} // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    std::string native;
    // The fault is checked after the name is accepted and before anything touches the disk.
    if (!NativeFileName(fileName, native) || InjectedFault(u"CreateFileW", fileName))
        return INVALID_HANDLE_VALUE;
    bool valid;
    int flags = OpenFlags(desiredAccess, creationDisposition, valid);
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat before {};
    // `existed` feeds both the directory refusal and the ERROR_ALREADY_EXISTS report at the end.
    const bool existed = ::stat(native.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Read-only permissions matter only when the file is created, and the process umask still
    // applies.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd;
    do
        fd = ::open(native.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // Only CREATE_NEW turns EEXIST into ERROR_FILE_EXISTS; other failures are classified by
        // path.
        if (error == EEXIST && creationDisposition == CREATE_NEW)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetLastErrorForPath(error, native);
        return INVALID_HANDLE_VALUE;
    }
    // Files are read and written blocking; only the open had to not wait.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    HANDLE handle = detail::InsertKernelObject(std::make_shared<TFileObject>(fd, rtl::String(fileName)));
    if (!handle)
        return INVALID_HANDLE_VALUE;
    // On success the last error is always written: ERROR_ALREADY_EXISTS when CREATE_ALWAYS or
    // OPEN_ALWAYS found the file, ERROR_SUCCESS otherwise.
    const bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID /*overlapped*/) {
    // The count is reset first, so every failure reports the bytes actually read (0 before any
    // read).
    if (read)
        *read = 0;
    auto object = FileOf(file);
    if (!object)
        return 0;
    if (!buffer && toRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD done = 0;
    while (done < toRead) {
        // Reads until toRead bytes or end of file. Pipes and character devices stay non-blocking,
        // so an empty pipe gives EAGAIN and therefore ERROR_NO_DATA.
        const ssize_t n = ::read(object->Fd, static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetLastErrorFromErrno(errno);
            if (read)
                *read = done;
            return 0;
        }
        // End of file ends the read successfully, with fewer bytes than asked.
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (read)
        *read = done;
    return 1;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID /*overlapped*/) {
    if (written)
        *written = 0;
    auto object = FileOf(file);
    if (!object || InjectedFault(u"WriteFile", object->Name))
        return 0;
    if (!buffer && toWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(object->Fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress is reported as ENOSPC, which is ERROR_DISK_FULL.
        if (n <= 0) {
            SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
            if (written)
                *written = done;
            return 0;
        }
        done += static_cast<DWORD>(n);
    }
    if (written)
        *written = done;
    return 1;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto object = FileOf(file);
    if (!object || InjectedFault(u"FlushFileBuffers", object->Name))
        return 0;
    if (::fsync(object->Fd) != 0) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    return 1;
}

DWORD GetFileType(HANDLE file) {
    auto object = FileOf(file);
    struct stat status {};
    if (!object || ::fstat(object->Fd, &status) != 0)
        return FILE_TYPE_UNKNOWN;
    // Success clears the last error, so a caller can tell FILE_TYPE_UNKNOWN for an unknown kind of
    // file from a failure.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(status.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(status.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
    auto object = FileOf(file);
    if (!object)
        return 0;
    struct stat status {};
    // An invalid handle is reported before a null output pointer.
    if (!size || ::fstat(object->Fd, &status) != 0) {
        SetLastError(size ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return 0;
    }
    size->QuadPart = status.st_size;
    return 1;
}

DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR filePath, DWORD filePathSize, DWORD /*flags*/) {
    auto object = FileOf(file);
    if (!object)
        return 0;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", object->Fd);
    std::string target(PATH_MAX, '\0');
    // readlink does not add a terminator, so the length sets the string's size. A result that
    // fills the whole buffer may be cut short and is treated as failure.
    const ssize_t length = ::readlink(link, target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    target.resize(static_cast<std::size_t>(length));
    const rtl::String name = rtl::Utf8ToString(target);
    // When the buffer is too small, the result is the size needed including the terminator; on
    // success it is the length without it. For "/tmp/a", a size of 6 returns 7, and a size of 7
    // copies the name and returns 6.
    if (!filePath || name.size() >= filePathSize)
        return static_cast<DWORD>(name.size() + 1);
    std::copy(name.begin(), name.end(), filePath);
    filePath[name.size()] = u'\0';
    return static_cast<DWORD>(name.size());
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
    std::string native;
    if (!NativeFileName(fileName, native))
        return INVALID_FILE_ATTRIBUTES;
    struct stat status {};
    // stat follows links, so a link reports its target's attributes.
    if (::stat(native.c_str(), &status) != 0) {
        SetLastErrorForPath(errno, native);
        return INVALID_FILE_ATTRIBUTES;
    }
    return detail::AttributesOf(status, native);
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
    std::string native;
    if (!NativeFileName(fileName, native) || InjectedFault(u"SetFileAttributesW", fileName))
        return 0;
    struct stat status {};
    if (::stat(native.c_str(), &status) != 0) {
        SetLastErrorForPath(errno, native);
        return 0;
    }
    // Directories keep their permissions, and the call still succeeds.
    if (S_ISDIR(status.st_mode))
        return 1;
    const mode_t permissions = status.st_mode & 07777;
    // READONLY clears every write bit: 0644 becomes 0444. Clearing READONLY adds only the owner's
    // write bit, and only when no write bit is set: 0444 becomes 0644.
    const mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY) ? permissions & ~mode_t(0222)
                          : (permissions & 0222) == 0            ? permissions | S_IWUSR
                                                                 : permissions;
    if (wanted != permissions && ::chmod(native.c_str(), wanted) != 0) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    return 1;
}

BOOL DeleteFileW(LPCWSTR fileName) {
    std::string native;
    if (!NativeFileName(fileName, native) || InjectedFault(u"DeleteFileW", fileName))
        return 0;
    struct stat status {};
    // lstat lets a link to a folder be deleted as a file, while a real folder is refused with
    // ERROR_ACCESS_DENIED.
    if (::lstat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (::unlink(native.c_str()) != 0) {
        SetLastErrorForPath(errno, native);
        return 0;
    }
    return 1;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES /*securityAttributes*/) {
    std::string native;
    if (!NativeFileName(pathName, native) || InjectedFault(u"CreateDirectoryW", pathName))
        return 0;
    // The 0777 mode is reduced by the process umask.
    if (::mkdir(native.c_str(), 0777) != 0) {
        // A missing parent is a missing path, whatever the folder's own name.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return 0;
    }
    return 1;
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
    std::string native;
    if (!NativeFileName(pathName, native))
        return 0;
    if (::rmdir(native.c_str()) != 0) {
        // Naming something that is not a folder gives ERROR_DIRECTORY.
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno));
        return 0;
    }
    return 1;
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
    std::string from, to;
    if (!NativeFileName(existingFileName, from) || !NativeFileName(newFileName, to) ||
        InjectedFault(u"MoveFileExW", newFileName))
        return 0;
    // Without MOVEFILE_REPLACE_EXISTING the rename fails with EEXIST if the target exists, rather
    // than overwriting it.
    const unsigned renameFlags = (flags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), renameFlags) != 0) {
        // ENOENT is judged against the source name; other failures against the target.
        SetLastErrorForPath(errno, errno == ENOENT ? from : to);
        return 0;
    }
    // With MOVEFILE_WRITE_THROUGH, the target's folder is flushed so that the rename is on disk.
    if ((flags & MOVEFILE_WRITE_THROUGH) && !FlushFolderOf(to)) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    return 1;
}

BOOL ReplaceFileW(LPCWSTR replacedFileName, LPCWSTR replacementFileName, LPCWSTR backupFileName,
                  DWORD /*replaceFlags*/, LPVOID /*exclude*/, LPVOID /*reserved*/) {
    std::string replaced, replacement;
    if (!NativeFileName(replacedFileName, replaced) || !NativeFileName(replacementFileName, replacement))
        return 0;
    if (backupFileName) {
        // Backup names are refused outright.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (InjectedFault(u"ReplaceFileW", replacedFileName))
        return 0;
    // A link is followed, so the link survives and its target is replaced.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(replaced.c_str(), nullptr), &std::free);
    struct stat status {};
    if (!resolved || ::stat(resolved.get(), &status) != 0) {
        SetLastErrorForPath(errno, replaced);
        return 0;
    }
    // Only a regular file can be replaced; a folder or device gives
    // ERROR_UNABLE_TO_REMOVE_REPLACED.
    if (!S_ISREG(status.st_mode)) {
        SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
        return 0;
    }
    // The replacement takes over the replaced file's permissions and owner;
    // a process that may not give the owner away keeps its own.
    if (::chmod(replacement.c_str(), status.st_mode & 07777) != 0) {
        SetLastErrorForPath(errno, replacement);
        return 0;
    }
    // EPERM alone is tolerated, so an unprivileged process keeps its own ownership.
    if (::chown(replacement.c_str(), status.st_uid, status.st_gid) != 0 && errno != EPERM) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    // The rename goes to the resolved target path, so a link that was named keeps pointing at the
    // new file. Any rename error becomes ERROR_UNABLE_TO_MOVE_REPLACEMENT.
    if (::rename(replacement.c_str(), resolved.get()) != 0) {
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return 0;
    }
    if (!FlushFolderOf(resolved.get())) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    return 1;
}

namespace {

// Builds folder, a slash if needed, at most three prefix characters, four upper-case hex digits of
// `unique`, then ".tmp". Folder u"/tmp", prefix u"abcd" and 0x1A2B give "/tmp/abc1A2B.tmp".
rtl::String TempName(const rtl::String& folder, std::u16string_view prefix, UINT unique) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    rtl::String name = folder;
    if (!name.empty() && name.back() != u'/')
        name += u'/';
    name.append(prefix.substr(0, 3));
    for (int shift = 12; shift >= 0; shift -= 4)
        name += kHex[(unique >> shift) & 0xF];
    name += u".tmp";
    return name;
}

bool CopyOut(const rtl::String& name, LPWSTR out) {
    // `out` must hold MAX_PATH units; the name plus its terminator has to fit.
    if (name.size() >= static_cast<std::size_t>(MAX_PATH)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = u'\0';
    return true;
}

} // namespace

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName) {
    std::string folderNative;
    if (!NativeFileName(pathName, folderNative) || !tempFileName) {
        if (!tempFileName)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const rtl::String folder(pathName);
    const std::u16string_view prefix = prefixString ? prefixString : u"";
    // A non-zero `unique` only builds the name; no file is created and nothing is checked on disk.
    if (unique != 0)
        return CopyOut(TempName(folder, prefix, unique & 0xFFFF), tempFileName) ? unique & 0xFFFF : 0;
    if (InjectedFault(u"GetTempFileNameW", folder))
        return 0;
    // The counter is shared by all calls, and its seed varies with the process and the time, so
    // processes using one folder start at different numbers.
    static std::atomic<UINT> counter{static_cast<UINT>(::getpid()) ^ static_cast<UINT>(std::time(nullptr))};
    for (int attempt = 0; attempt < 0xFFFF; ++attempt) {
        UINT number = counter.fetch_add(1) & 0xFFFF;
        // 0 is skipped because 0 is the failure result.
        if (number == 0)
            number = counter.fetch_add(1) & 0xFFFF;
        const rtl::String name = TempName(folder, prefix, number);
        // Length is checked before creating, so no file is left behind under a name that cannot be
        // returned.
        if (name.size() >= static_cast<std::size_t>(MAX_PATH)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        const std::string native = rtl::StringToUtf8(name);
        // O_EXCL claims the name atomically. The file is left empty and closed, and EEXIST just
        // moves on to the next number.
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            CopyOut(name, tempFileName);
            return number;
        }
        if (errno != EEXIST) {
            SetLastErrorForPath(errno, native);
            return 0;
        }
    }
    // Every one of the 65535 numbers was taken.
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

} // namespace win
