/*
 * Reads and writes whole files through kernel handles and checks that each opened handle is a disk
 * file before any data moves. Writing resolves the path to its final target, writes and flushes a
 * temporary file beside it, then swaps that file in. It rewrites in place only when the temporary
 * file cannot be created for lack of access. Each function returns a Windows error code, 0 meaning
 * success, and THandleGuard closes every handle on each return path.
 */
#include "skin/resources/SafeFileIO.h"

#include "platform/rtl/StringUtils.h"
#include "platform/win/WinError.h"
#include "platform/win/kernel/File.h"
#include "platform/win/kernel/KernelObject.h"
#include "platform/win/kernel/LastError.h"

#include <limits>

namespace skin {

using namespace win;

namespace {

// Closes a kernel handle when it goes out of scope.
class THandleGuard {
public:
    explicit THandleGuard(HANDLE handle) noexcept : FHandle(handle) {}
    THandleGuard(const THandleGuard&) = delete;
    THandleGuard& operator=(const THandleGuard&) = delete;
    ~THandleGuard() { Close(); }

    [[nodiscard]] HANDLE Get() const noexcept { return FHandle; }
    [[nodiscard]] bool Valid() const noexcept { return FHandle != INVALID_HANDLE_VALUE; }
    // Closing is where a deferred write error would show.
    bool Close() noexcept {
        if (!Valid())
            return true;
        const BOOL closed = CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
        return closed != 0;
    }

private:
    HANDLE FHandle;
};

// Every call that fails leaves its code in the last error; this reads it
// and never answers success for a failure.
DWORD LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error ? error : fallback;
}

// WriteFile takes a DWORD count, so the span goes out in chunks of at most 1 GiB, advancing by the
// bytes actually written; a 3 GiB span takes three calls. The flush writes the data out to the
// disk before the caller closes or renames.
DWORD WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kChunk = 1u << 30;
    for (std::size_t offset = 0; offset < bytes.size();) {
        const auto count = static_cast<DWORD>(std::min(kChunk, bytes.size() - offset));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + offset, count, &written, nullptr))
            return LastErrorOr(ERROR_GEN_FAILURE);
        offset += written;
    }
    return FlushFileBuffers(file) ? 0 : LastErrorOr(ERROR_GEN_FAILURE);
}

// CREATE_ALWAYS truncates an existing file at once, so a failure after this point leaves it partly
// written; the close result is checked too.
DWORD WriteInPlace(const rtl::String& fileName, std::span<const std::uint8_t> bytes) {
    THandleGuard file(CreateFileW(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return LastErrorOr(ERROR_GEN_FAILURE);
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        return ERROR_INVALID_FUNCTION;
    if (const DWORD error = WriteAll(file.Get(), bytes))
        return error;
    return file.Close() ? 0 : LastErrorOr(ERROR_GEN_FAILURE);
}

// What the path names now: the file to replace (links followed), nothing,
// or something that must not be written.
DWORD ResolveTarget(const rtl::String& fileName, rtl::String& target, bool& exists) {
    target = fileName;
    exists = false;
    // Access 0 opens only to query, so a file held open elsewhere still resolves. A missing file
    // leaves target as given and exists false; any other open failure, a missing folder included,
    // is returned.
    THandleGuard file(CreateFileW(fileName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = LastErrorOr(ERROR_GEN_FAILURE);
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        return ERROR_INVALID_FUNCTION;
    WCHAR path[4096];
    // The buffer holds 4096 characters; a longer final path makes the call return its needed size,
    // at least 4096, and the path is refused rather than truncated.
    const DWORD length = GetFinalPathNameByHandleW(file.Get(), path, 4096, 0);
    if (length == 0 || length >= 4096)
        return LastErrorOr(ERROR_FILENAME_EXCED_RANGE);
    target.assign(path, length);
    exists = true;
    return 0;
}

} // namespace

DWORD ReadRegularFile(const rtl::String& fileName, rtl::TBytes& bytes) {
    bytes.clear();
    // Cleared first so that a failure which sets no code reports ERROR_GEN_FAILURE through
    // LastErrorOr instead of a stale code.
    SetLastError(0);
    THandleGuard file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return LastErrorOr(ERROR_GEN_FAILURE);
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        return ERROR_INVALID_FUNCTION;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size))
        return LastErrorOr(ERROR_GEN_FAILURE);
    if (size.QuadPart > kMaxWholeFileSize)
        return ERROR_FILE_TOO_LARGE;
    // The cap keeps the size within a DWORD, so the single ReadFile call covers the whole file.
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        bytes.clear();
        return LastErrorOr(ERROR_GEN_FAILURE);
    }
    // A file that shrank meanwhile is read as far as it goes.
    bytes.resize(read);
    return 0;
}

DWORD WriteFileReplacing(const rtl::String& fileName, std::span<const std::uint8_t> bytes) {
    SetLastError(0);
    rtl::String target;
    bool exists;
    if (const DWORD error = ResolveTarget(fileName, target, exists))
        return error;
    rtl::String folder = rtl::ExtractFilePath(target);
    if (folder.empty())
        folder = u".";
    WCHAR tempName[MAX_PATH];
    // With unique 0 this creates the empty temporary file in the target's own folder, so the later
    // rename stays on one volume; that is why it is reopened with TRUNCATE_EXISTING.
    if (!GetTempFileNameW(folder.c_str(), u"ini", 0, tempName)) {
        const DWORD error = LastErrorOr(ERROR_GEN_FAILURE);
        return error == ERROR_ACCESS_DENIED ? WriteInPlace(target, bytes) : error;
    }
    DWORD error;
    {
        THandleGuard temp(CreateFileW(tempName, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        error = temp.Valid() ? WriteAll(temp.Get(), bytes) : LastErrorOr(ERROR_GEN_FAILURE);
        if (!temp.Close() && !error)
            error = LastErrorOr(ERROR_GEN_FAILURE);
    }
    if (!error) {
        // An existing target is swapped with ReplaceFileW, which keeps the replaced file's
        // attributes; a new target is created by a move.
        const BOOL moved = exists ? ReplaceFileW(target.c_str(), tempName, nullptr, 0, nullptr, nullptr)
                                  : MoveFileExW(tempName, target.c_str(),
                                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!moved)
            error = LastErrorOr(ERROR_GEN_FAILURE);
    }
    if (error)
        DeleteFileW(tempName);
    return error;
}

} // namespace skin
