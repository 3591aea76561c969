/*
 * Lists a folder for the find calls. FindFirstFileW splits the name into a folder and a pattern,
 * and reads the whole folder at once. It keeps the entries whose names match and that can be
 * examined, sorts them, and stores them in a TFindObject registered as a kernel object.
 * FindNextFileW then hands the stored entries out one by one under the object's lock. FindClose
 * closes only handles of this kind.
 */
#include "platform/win/kernel/FindFile.h"

#include "platform/win/WinError.h"
#include "platform/win/kernel/File.h"
#include "platform/win/kernel/File_p.h"
#include "platform/win/kernel/LastError.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <vector>

namespace win {

namespace {

// A search in progress: the matching entries, taken when it started.
class TFindObject : public detail::TKernelObject {
public:
    // Filled and sorted before the handle exists, and read-only afterwards.
    std::vector<WIN32_FIND_DATAW> Entries;
    // Index of the next entry to hand out; Lock guards it when several threads share one handle.
    std::size_t Next = 0;
    std::mutex Lock;
};

// Only a–z fold, to upper case (u'e' becomes u'E'); any other character compares exactly.
char16_t FoldAscii(char16_t c) noexcept {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// "*" matches any run, "?" one character; the classic "*.*" matches every
// name, with or without a dot.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*")
        pattern = u"*";
    // Backtracking match: starP is the last "*" seen and starN the name position it last stopped
    // at. On a mismatch, that star takes one more character. For "a*c" against "abbc", the star
    // grows to "bb" before "c" matches.
    std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

FILETIME FileTimeOf(const struct timespec& time) noexcept {
    // 100-nanosecond intervals since 1 January 1601.
    constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
    // For tv_sec 0 this is 116444736000000000 ticks; nanoseconds below 100 are dropped.
    const unsigned long long ticks =
        static_cast<unsigned long long>(time.tv_sec + kSecondsFrom1601To1970) * 10000000ULL +
        static_cast<unsigned long long>(time.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool FillEntry(int folderFd, const char* nativeName, WIN32_FIND_DATAW& data) {
    const rtl::String name = rtl::Utf8ToString(nativeName);
    // A name must leave room for the terminating zero in cFileName, so longer names are left out
    // of the listing.
    if (name.size() >= static_cast<std::size_t>(MAX_PATH))
        return false;
    struct stat status {};
    // A broken link is listed as the link.
    if (::fstatat(folderFd, nativeName, &status, 0) != 0 &&
        ::fstatat(folderFd, nativeName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Zeroing also supplies the zero that ends cFileName after the copy.
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = detail::AttributesOf(status, nativeName);
    data.ftCreationTime = FileTimeOf(status.st_ctim);
    data.ftLastAccessTime = FileTimeOf(status.st_atim);
    data.ftLastWriteTime = FileTimeOf(status.st_mtim);
    // Folders report size 0; other entries report their byte size, split into high and low halves.
    const auto size = S_ISDIR(status.st_mode) ? 0ULL : static_cast<unsigned long long>(status.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::copy(name.begin(), name.end(), data.cFileName);
    return true;
}

int CompareNames(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    for (std::size_t i = 0;; ++i) {
        // Equal names end together at zero and give 0; otherwise the folded difference orders
        // them.
        const char16_t ca = FoldAscii(a.cFileName[i]), cb = FoldAscii(b.cFileName[i]);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

void CopyEntry(TFindObject& search, WIN32_FIND_DATAW* data) {
    *data = search.Entries[search.Next++];
}

} // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, WIN32_FIND_DATAW* findFileData) {
    std::string native;
    if (!detail::NativeFileName(fileName, native))
        return INVALID_HANDLE_VALUE;
    if (!findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::size_t slash = native.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    const rtl::String pattern =
        rtl::Utf8ToString(slash == std::string::npos ? native : native.substr(slash + 1));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        // A missing or non-folder path is ERROR_PATH_NOT_FOUND; any other failure is reported as
        // denied access.
        SetLastError(errno == ENOTDIR || errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<TFindObject>();
    while (const dirent* entry = ::readdir(dir)) {
        WIN32_FIND_DATAW data;
        // Matching comes first, so only matching names are examined with fstatat.
        if (Matches(pattern, rtl::Utf8ToString(entry->d_name)) &&
            FillEntry(::dirfd(dir), entry->d_name, data))
            search->Entries.push_back(data);
    }
    ::closedir(dir);
    if (search->Entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search->Entries.begin(), search->Entries.end(),
              [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) { return CompareNames(a, b) < 0; });
    // The first entry is taken before the object is inserted, so no lock is needed and Next starts
    // at 1.
    CopyEntry(*search, findFileData);
    HANDLE handle = detail::InsertKernelObject(search);
    // A failed insertion reads as INVALID_HANDLE_VALUE, like the other failures.
    return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW* findFileData) {
    // Yields nothing for a handle that is not a search, which is then ERROR_INVALID_HANDLE.
    auto search = detail::GetKernelObjectOf<TFindObject>(findFile);
    if (!search || !findFileData) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    std::lock_guard guard(search->Lock);
    if (search->Next >= search->Entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return 0;
    }
    CopyEntry(*search, findFileData);
    return 1;
}

BOOL FindClose(HANDLE findFile) {
    // The type check keeps FindClose from closing handles of other kinds.
    if (!detail::GetKernelObjectOf<TFindObject>(findFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return CloseHandle(findFile);
}

} // namespace win
