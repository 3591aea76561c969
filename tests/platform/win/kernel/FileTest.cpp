/*
 * Exercises a Win32 file layer built over POSIX. It covers how errno values become Win32 codes and
 * how CreateFileW dispositions, ReadFile and WriteFile behave. It also covers how FIFOs,
 * permission bits and dot-names show up as attributes, and how directories, moves, ReplaceFileW,
 * temporary names, a fault hook and FindFirstFileW work. Each test works in its own TTempDir and
 * mixes the Win32 calls with direct POSIX calls (stat, chmod, symlink, mkfifo) to set up or check
 * results. W turns UTF-8 paths into the wide strings the W functions take, and Open wraps
 * CreateFileW with read sharing. Most checks read GetLastError right after a call, so the order of
 * calls within a test matters.
 */
#include "platform/win/kernel/File.h"

#include "platform/rtl/String.h"
#include "platform/win/WinError.h"
#include "platform/win/kernel/ErrnoError.h"
#include "platform/win/kernel/FileTesting.h"
#include "platform/win/kernel/FindFile.h"
#include "platform/win/kernel/LastError.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace win;
using testsupport::ReadTextFile;
using testsupport::TTempDir;
using testsupport::WriteTextFile;

namespace {

// Converts a UTF-8 path to the rtl::String that the wide calls take and that their outputs are
// compared against.
rtl::String W(const std::string& path) {
    return rtl::Utf8ToString(path);
}

// Returns the permission bits of path: 07777 keeps setuid, setgid and sticky along with rwx but
// drops the file type. If stat fails, the expectation fails and the zeroed struct yields 0.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Shares reading only and passes no security attributes or template; on failure it returns
// INVALID_HANDLE_VALUE with the reason in GetLastError.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition,
            DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(W(path).c_str(), access, FILE_SHARE_READ, nullptr, disposition, attributes, nullptr);
}

} // namespace

// Several errno values map to one code (EACCES, EPERM and EISDIR all give ERROR_ACCESS_DENIED),
// errno 0 maps to ERROR_SUCCESS, and a value absent from the table falls back to
// ERROR_GEN_FAILURE.
TEST(FileErrors, ErrnoTable) {
    const struct {
        int error;
        DWORD code;
    } rows[] = {
        {0, ERROR_SUCCESS},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EEXIST, ERROR_ALREADY_EXISTS},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
        {EROFS, ERROR_WRITE_PROTECT},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EBADF, ERROR_INVALID_HANDLE},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EXDEV, ERROR_NOT_SAME_DEVICE},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
        {EAGAIN, ERROR_NO_DATA},
        {EPIPE, ERROR_BROKEN_PIPE},
        {EHWPOISON, ERROR_GEN_FAILURE}, // not in the table
    };
    for (const auto& row : rows)
        EXPECT_EQ(ErrorFromErrno(row.error), row.code) << row.error;
}

TEST(FileCalls, CreationDispositionsAndTheirErrors) {
    TTempDir dir;
    const std::string file = dir.Path() + "/a.txt";
    const struct {
        const char* name;
        std::string path;
        DWORD disposition;
        bool opens;
        DWORD lastError;
    } rows[] = {
        {"open missing", file, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"truncate missing", file, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"create new", file, CREATE_NEW, true, ERROR_SUCCESS},
        {"create new again", file, CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"create always existing", file, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"open always existing", file, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"open always new", dir.Path() + "/b.txt", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {"missing folder", dir.Path() + "/no/c.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"file as folder", file + "/c.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"a folder", dir.Path(), OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
        {"bad disposition", file, 9, false, ERROR_INVALID_PARAMETER},
    };
    // Rows run in order against one path and depend on each other: "create new" makes a.txt, which
    // later rows then find already there.
    for (const auto& row : rows) {
        // Seeding the last error with an unrelated value proves that every call writes it, success
        // included. Existing files opened with CREATE_ALWAYS or OPEN_ALWAYS succeed yet report
        // ERROR_ALREADY_EXISTS, and new files report ERROR_SUCCESS.
        SetLastError(12345);
        HANDLE h = Open(row.path, GENERIC_READ | GENERIC_WRITE, row.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, row.opens) << row.name;
        EXPECT_EQ(GetLastError(), row.lastError) << row.name;
        // Only handles that opened are closed; a failed open leaves nothing to close.
        EXPECT_TRUE(h == INVALID_HANDLE_VALUE || CloseHandle(h)) << row.name;
    }
    // An empty path reports ERROR_PATH_NOT_FOUND, not ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(CreateFileW(u"", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FileCalls, ReadWriteSizeAndBadHandles) {
    TTempDir dir;
    const std::string file = dir.Path() + "/data.bin";
    HANDLE h = Open(file, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, "hello", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    ASSERT_TRUE(CloseHandle(h));

    h = Open(file, GENERIC_READ, OPEN_EXISTING);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "hello");
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u); // end of file is success with nothing read
    WCHAR final[MAX_PATH];
    // GetFinalPathNameByHandleW returns the length without the terminator, so the string is built
    // from that count.
    const DWORD length = GetFinalPathNameByHandleW(h, final, MAX_PATH, 0);
    EXPECT_EQ(rtl::String(final, length), W(file));
    EXPECT_GT(GetFinalPathNameByHandleW(h, final, 3, 0), 3u); // the size needed
    ASSERT_TRUE(CloseHandle(h));

    // A closed handle is refused by every call.
    EXPECT_FALSE(ReadFile(h, buffer, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
    EXPECT_FALSE(FlushFileBuffers(h));
    // GetFileType signals a bad handle by returning FILE_TYPE_UNKNOWN, where the other calls
    // return FALSE.
    EXPECT_EQ(GetFileType(h), FILE_TYPE_UNKNOWN);
    EXPECT_FALSE(GetFileSizeEx(h, &size));
    EXPECT_FALSE(CloseHandle(h));
}

TEST(FileCalls, FifoOpensWithoutWaitingAndIsAPipe) {
    TTempDir dir;
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A plain POSIX open of a FIFO for reading blocks until a writer appears; the timer checks
    // that both opens below return within 5 seconds.
    const auto start = std::chrono::steady_clock::now();
    HANDLE h = Open(fifo, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(h), FILE_TYPE_PIPE);
    CloseHandle(h);
    // Writing to a FIFO nobody reads fails at once instead of waiting.
    EXPECT_EQ(Open(fifo, GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A FIFO reports FILE_ATTRIBUTE_SYSTEM alone.
    EXPECT_EQ(GetFileAttributesW(W(fifo).c_str()), FILE_ATTRIBUTE_SYSTEM);
}

TEST(FileCalls, AttributesMapOntoPermissionsAndNames) {
    TTempDir dir;
    const std::string file = dir.Path() + "/f.ini", hidden = dir.Path() + "/.hidden";
    WriteTextFile(file, "x");
    WriteTextFile(hidden, "x");
    // A regular file reports ARCHIVE, a name starting with a dot adds HIDDEN, and a directory
    // reports DIRECTORY alone.
    EXPECT_EQ(GetFileAttributesW(W(file).c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(W(hidden).c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW(W(dir.Path()).c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(W(dir.Path() + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing final component gives ERROR_FILE_NOT_FOUND, while a missing parent gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesW(W(dir.Path() + "/none/x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    ::chmod(file.c_str(), 0664);
    // Starting from 0664, READONLY clears every write bit, giving 0444. Clearing READONLY again
    // gives 0644, so only the owner's write bit comes back and group write is lost.
    ASSERT_TRUE(SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(ModeOf(file), 0444u);
    EXPECT_EQ(GetFileAttributesW(W(file).c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(ModeOf(file), 0644u);
    EXPECT_FALSE(SetFileAttributesW(W(dir.Path() + "/none").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Creating with FILE_ATTRIBUTE_READONLY still yields a handle open for writing, yet the file
    // lands on disk with no write bits.
    HANDLE h = Open(dir.Path() + "/ro", GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(ModeOf(dir.Path() + "/ro") & 0222, 0u);
}

TEST(FileCalls, FoldersDeletesAndMoves) {
    TTempDir dir;
    const std::string sub = dir.Path() + "/sub", a = dir.Path() + "/a", b = dir.Path() + "/b";
    EXPECT_TRUE(CreateDirectoryW(W(sub).c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(W(sub).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // CreateDirectoryW makes no missing parents.
    EXPECT_FALSE(CreateDirectoryW(W(dir.Path() + "/x/y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // DeleteFileW refuses a directory with ERROR_ACCESS_DENIED; RemoveDirectoryW removes it at the
    // end.
    EXPECT_FALSE(DeleteFileW(W(sub).c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    WriteTextFile(a, "A");
    WriteTextFile(b, "B");
    // Without MOVEFILE_REPLACE_EXISTING, an existing target is left as it was.
    EXPECT_FALSE(MoveFileExW(W(a).c_str(), W(b).c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadTextFile(b), "B");
    EXPECT_TRUE(MoveFileExW(W(a).c_str(), W(b).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadTextFile(b), "A");
    // a is gone after the successful move, so a second move reports ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(MoveFileExW(W(a).c_str(), W(b).c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(DeleteFileW(W(b).c_str()));
    EXPECT_FALSE(DeleteFileW(W(b).c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryW(W(sub).c_str()));
}

TEST(FileCalls, ReplaceFileKeepsPermissionsAndFollowsLinks) {
    TTempDir dir;
    const std::string target = dir.Path() + "/target.ini", link = dir.Path() + "/link.ini";
    const std::string replacement = dir.Path() + "/new.tmp";
    WriteTextFile(target, "old");
    ::chmod(target.c_str(), 0640);
    // link.ini is a relative symlink to target.ini in the same folder, so replacing through it has
    // to reach the target.
    ASSERT_EQ(::symlink("target.ini", link.c_str()), 0);
    WriteTextFile(replacement, "new");
    ::chmod(replacement.c_str(), 0600);
    // After the call, the link is still a symlink, and the target holds the new text. The target
    // keeps its own 0640 mode rather than the replacement's 0600, and the replacement file is
    // gone.
    ASSERT_TRUE(ReplaceFileW(W(link).c_str(), W(replacement).c_str(), nullptr, 0, nullptr, nullptr));
    struct stat status {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadTextFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_FALSE(::access(replacement.c_str(), F_OK) == 0);

    // The successful replace used up the replacement file, so it is written again for the failure
    // cases.
    WriteTextFile(replacement, "x");
    EXPECT_FALSE(
        ReplaceFileW(W(dir.Path() + "/none").c_str(), W(replacement).c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A directory as the file to replace gives ERROR_UNABLE_TO_REMOVE_REPLACED.
    EXPECT_FALSE(ReplaceFileW(W(dir.Path()).c_str(), W(replacement).c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_UNABLE_TO_REMOVE_REPLACED);
    // Any backup name is refused with ERROR_INVALID_PARAMETER, and the unchanged target shows that
    // nothing was replaced.
    EXPECT_FALSE(ReplaceFileW(W(target).c_str(), W(replacement).c_str(), u"backup", 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadTextFile(target), "new");
}

TEST(FileCalls, TempFileNamesAreFreshAndCreated) {
    TTempDir dir;
    WCHAR first[MAX_PATH], second[MAX_PATH];
    const UINT n1 = GetTempFileNameW(W(dir.Path()).c_str(), u"abcdef", 0, first);
    const UINT n2 = GetTempFileNameW(W(dir.Path()).c_str(), u"abcdef", 0, second);
    ASSERT_NE(n1, 0u);
    ASSERT_NE(n2, 0u);
    EXPECT_NE(rtl::String(first), rtl::String(second));
    const rtl::String name(first);
    // Only the first three characters of the prefix are used. The last eight characters are four
    // hex digits plus ".tmp", so cutting eight leaves the folder plus "/abc".
    EXPECT_EQ(name.substr(0, name.size() - 8), W(dir.Path() + "/abc"));
    EXPECT_EQ(name.substr(name.size() - 4), u".tmp");
    // With a unique value of 0 the file is also created, as a regular file that reports ARCHIVE.
    EXPECT_EQ(GetFileAttributesW(first), FILE_ATTRIBUTE_ARCHIVE);
    // A given number only forms the name.
    EXPECT_EQ(GetTempFileNameW(u"/nowhere", u"x", 0x1A2B, first), 0x1A2Bu);
    // The number is written as four uppercase hex digits, and the folder is not checked, so
    // /nowhere is accepted.
    EXPECT_EQ(rtl::String(first), u"/nowhere/x1A2B.tmp");
    // With 0 the folder has to exist, since the file is created there.
    EXPECT_EQ(GetTempFileNameW(W(dir.Path() + "/none").c_str(), u"x", 0, first), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FileCalls, FaultHookFailsTheNamedCallOnly) {
    TTempDir dir;
    const std::string file = dir.Path() + "/f";
    // The hook gets each call's name and the path involved, and returns an error code to fail that
    // call or 0 to let it run; here only WriteFile on this file fails.
    SetFileFaultHook([&](std::u16string_view call, std::u16string_view name) -> DWORD {
        return call == u"WriteFile" && name == W(file) ? ERROR_DISK_FULL : 0;
    });
    // The CreateFileW inside Open goes through, because the hook returns 0 for it.
    HANDLE h = Open(file, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // written starts nonzero so the check shows that a failed write stores 0.
    DWORD written = 7;
    EXPECT_FALSE(WriteFile(h, "abc", 3, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(written, 0u);
    CloseHandle(h);
    // The hook is cleared before ReadTextFile runs; the file is empty because the failed write
    // stored nothing.
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadTextFile(file), "");
}

TEST(FindFile, ListsSortedMatchesWithAttributes) {
    TTempDir dir;
    WriteTextFile(dir.Path() + "/b.ini", "12345");
    WriteTextFile(dir.Path() + "/A.INI", "");
    WriteTextFile(dir.Path() + "/c.png", "");
    ::mkdir((dir.Path() + "/Sub").c_str(), 0755);
    // Collects each match as its name plus "/" for a directory, or ":" and the low size word for a
    // file; returns an empty list when FindFirstFileW finds nothing.
    auto list = [&](const std::string& pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(W(dir.Path() + "/" + pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(rtl::StringToUtf8(data.cFileName) +
                            ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                 ? "/"
                                 : ":" + std::to_string(data.nFileSizeLow)));
        while (FindNextFileW(h, &data));
        // The loop ends when FindNextFileW fails, and that failure has to be ERROR_NO_MORE_FILES.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    // "." and ".." come first, then all names sorted without regard to case (A.INI before b.ini),
    // with directories mixed in.
    EXPECT_EQ(list("*"), (std::vector<std::string>{"./", "../", "A.INI:0", "b.ini:5", "c.png:0", "Sub/"}));
    EXPECT_EQ(list("*.*"), list("*"));
    // Matching ignores case: "*.ini" finds A.INI and "sub" finds Sub.
    EXPECT_EQ(list("*.ini"), (std::vector<std::string>{"A.INI:0", "b.ini:5"}));
    EXPECT_EQ(list("?.png"), (std::vector<std::string>{"c.png:0"}));
    EXPECT_EQ(list("sub"), (std::vector<std::string>{"Sub/"}));
    WIN32_FIND_DATAW data;
    // No match in an existing folder gives ERROR_FILE_NOT_FOUND, and a missing folder gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileW(W(dir.Path() + "/*.bmp").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(W(dir.Path() + "/none/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}
