/*
 * Maps resource paths to keys in the web resource library and to files under the program folder,
 * and tracks the registered packages: one public package, one style package whose name prefixes
 * unprefixed paths, and multi-loaded packages. All state sits in one never-freed object under a
 * mutex, and every register, unregister, reset and folder change bumps Stamp. LoadStream prefers a
 * file on disk when file fallback is on and otherwise reads from the library; Enum merges the
 * library's listing with the files found in the folder.
 */
#include "skin/resources/Resource.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/kernel/File.h"
#include "platform/win/kernel/FindFile.h"
#include "platform/win/kernel/KernelObject.h"
#include "platform/win/kernel/Module.h"
#include "skin/resources/SafeFileIO.h"
#include "skin/resources/WebResLibrary.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace skin {

using rtl::String;
using rtl::StringView;

namespace {

// Everything here runs on the GUI thread; the lock keeps tools and tests
// that switch folders from racing a reader.
struct TResourceState {
    std::mutex Lock;
    // False makes the next read take the executable's folder; SetProgramFolder sets the folder
    // explicitly and Reset clears it again.
    bool FolderTaken = false;
    String ProgramFolder;
    bool FileFallback = true;
    String PublicPackage;
    String StylePackage;
    String StyleName;
    // The public and multi-loaded packages, sorted case-insensitively by Remember; the style
    // package is not kept here.
    std::vector<String> Registered;
    // Counts the changes of what is registered.
    std::uint64_t Stamp = 0;
};

TResourceState& State() {
    static auto* state = new TResourceState();
    return *state;
}

String ExecutableFolder() {
    win::WCHAR path[4096];
    const win::DWORD length = win::GetModuleFileNameW(nullptr, path, 4096);
    // Zero or a full buffer (possibly truncated) yields an empty folder.
    return length == 0 || length >= 4096 ? String() : rtl::ExtractFilePath(StringView(path, length));
}

String Slashed(StringView path) {
    String result(path);
    std::replace(result.begin(), result.end(), u'\\', u'/');
    return result;
}

// Checks every '/'-separated component: "a/../b" is true and "a..b" is false; the loop bound lets
// a trailing empty component end the scan.
bool HasParentComponent(StringView path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(u'/', start);
        if (end == StringView::npos)
            end = path.size();
        if (path.substr(start, end - start) == u"..")
            return true;
        start = end + 1;
    }
    return false;
}

// Packages compare equal without their extensions, ignoring case.
bool SamePackage(StringView a, StringView b) {
    // Empty names never match; "x.rcc" matches "X.dll".
    return !a.empty() && !b.empty() &&
           rtl::AnsiSameText(rtl::ChangeFileExt(a, u""), rtl::ChangeFileExt(b, u""));
}

String Alternate(StringView path) {
    // ".rcc" maps to ".dll" and any other extension to ".rcc": "a.dll" gives "a.rcc", and "a"
    // gives "a.rcc".
    return rtl::ChangeFileExt(path, rtl::SameText(rtl::ExtractFileExt(path), u".rcc") ? u".dll" : u".rcc");
}

String PackageName(StringView path) {
    return rtl::ChangeFileExt(rtl::ExtractFileName(path), u"");
}

void Forget(std::vector<String>& list, StringView path) {
    std::erase_if(
        list, [&](const String& p) { return rtl::AnsiSameText(p, path); });
}

// Unregisters the registered packages that are either path, ignoring case,
// under the name they were registered with.
void UnregisterEither(std::vector<String>& list, StringView path, StringView alternate) {
    std::erase_if(
        list,
        [&](const String& p) {
            if (!rtl::AnsiSameText(p, path) && !rtl::AnsiSameText(p, alternate))
                return false;
            TWebResLibrary::Unregister(p);
            return true;
        });
}

void Remember(std::vector<String>& list, const String& path) {
    // Forgetting first avoids duplicates; upper_bound inserts after any equal entries, so the
    // case-insensitive order holds.
    Forget(list, path);
    list.insert(
        std::upper_bound(list.begin(), list.end(), path,
                         [](const String& a, const String& b) { return rtl::AnsiCompareText(a, b) < 0; }),
        path);
}

// The package itself, else its other extension when only that exists.
String Existing(const String& path, const String& alternate) {
    // If "x.rcc" is missing and "x.dll" exists, this yields "x.dll"; if both are missing it yields
    // the path as given.
    return !rtl::FileExists(path) && rtl::FileExists(alternate) ? alternate : path;
}

// The caller must already hold state.Lock.
String ProgramFolderLocked(TResourceState& state) {
    if (!state.FolderTaken) {
        state.ProgramFolder = ExecutableFolder();
        state.FolderTaken = true;
    }
    return state.ProgramFolder;
}

} // namespace

String TResource::ProgramFolder() {
    TResourceState& state = State();
    std::lock_guard guard(state.Lock);
    return ProgramFolderLocked(state);
}

void TResource::SetProgramFolder(const String& folder) {
    // The library is unloaded before the lock is taken; Register and Enum load it again from the
    // current program folder.
    TWebResLibrary::Unload();
    TResourceState& state = State();
    std::lock_guard guard(state.Lock);
    state.ProgramFolder = folder.empty() ? String() : rtl::IncludeTrailingPathDelimiter(Slashed(folder));
    state.FolderTaken = true;
    ++state.Stamp;
    state.PublicPackage.clear();
    state.StylePackage.clear();
    state.StyleName.clear();
    state.Registered.clear();
}

void TResource::Reset() {
    TWebResLibrary::Unload();
    TResourceState& state = State();
    std::lock_guard guard(state.Lock);
    state.FolderTaken = false;
    state.ProgramFolder.clear();
    state.FileFallback = true;
    ++state.Stamp;
    state.PublicPackage.clear();
    state.StylePackage.clear();
    state.StyleName.clear();
    state.Registered.clear();
}

void TResource::SetFileFallback(bool enabled) {
    TResourceState& state = State();
    std::lock_guard guard(state.Lock);
    state.FileFallback = enabled;
}

String TResource::StyleName() {
    TResourceState& state = State();
    std::lock_guard guard(state.Lock);
    return state.StyleName;
}

std::uint64_t TResource::RegistrationStamp() {
    TResourceState& state = State();
    std::lock_guard guard(state.Lock);
    return state.Stamp;
}

bool TResource::MapPath(const String& path, String& key, String& file) {
    const String p = Slashed(path);
    // Paths containing a ".." component are refused, so a mapped file cannot leave the program
    // folder.
    if (p.empty() || HasParentComponent(p))
        return false;
    TResourceState& state = State();
    std::lock_guard guard(state.Lock);
    const String folder = ProgramFolderLocked(state);
    // ":/img/a.png" gives key ":/img/a.png" and file folder+"img/a.png"; with style "dark",
    // "img/a.png" gives key ":/dark/img/a.png" and file folder+"dark/img/a.png".
    if (state.StyleName.empty() || p[0] == u':') {
        key = p;
        StringView rest = p;
        if (!rest.empty() && rest[0] == u':')
            rest.remove_prefix(1);
        if (!rest.empty() && rest[0] == u'/')
            rest.remove_prefix(1);
        file = folder + String(rest);
    } else {
        key = u":/" + state.StyleName + u'/' + p;
        file = folder + state.StyleName + u'/' + p;
    }
    return true;
}

void TResource::Register(const String& path, bool multiLoad) {
    String package = Slashed(path);
    TWebResLibrary::Load(ProgramFolder());
    String alternate = Alternate(package);
    String name = PackageName(package);
    TResourceState& state = State();
    std::unique_lock guard(state.Lock);
    ++state.Stamp;
    // This branch handles a package named "public" or the current public package in either
    // extension.
    if (rtl::AnsiSameText(name, u"public") || SamePackage(package, state.PublicPackage)) {
        // While a style is active, registering the current public package again changes nothing
        // except the stamp.
        if (!state.StyleName.empty() && SamePackage(package, state.PublicPackage))
            return;
        if (!state.PublicPackage.empty()) {
            Forget(state.Registered, state.PublicPackage);
            TWebResLibrary::Unregister(state.PublicPackage);
        }
        package = Existing(package, alternate);
        TWebResLibrary::Register(package);
        Remember(state.Registered, package);
        state.PublicPackage = package;
        return;
    }
    // A single-load style whose package, other extension and folder all are missing falls back to
    // "classic" in the same folder.
    if (!multiLoad && !rtl::FileExists(package) && !rtl::FileExists(alternate) &&
        !rtl::DirectoryExists(rtl::ChangeFileExt(package, u""))) {
        const String folder = rtl::ExtractFilePath(package);
        package = folder + u"classic.rcc";
        alternate = folder + u"classic.dll";
        name = u"classic";
    }
    // The active style registered again is a no-op.
    if (SamePackage(package, state.StylePackage) && rtl::AnsiSameText(name, state.StyleName))
        return;
    // A multi-load first drops an earlier registration under either extension and leaves the style
    // untouched.
    if (multiLoad) {
        UnregisterEither(state.Registered, package, alternate);
        package = Existing(package, alternate);
        TWebResLibrary::Register(package);
        Remember(state.Registered, package);
        return;
    }
    if (!state.StylePackage.empty())
        TWebResLibrary::Unregister(state.StylePackage);
    package = Existing(package, alternate);
    TWebResLibrary::Register(package);
    state.StylePackage = package;
    state.StyleName = name;
    // The reload reads resources, which takes the state's lock again.
    guard.unlock();
    ReloadCache();
}

void TResource::Unregister(const String& pathName) {
    const String package = Slashed(pathName);
    const String alternate = Alternate(package);
    const String name = PackageName(package);
    TResourceState& state = State();
    std::lock_guard guard(state.Lock);
    ++state.Stamp;
    // Matching is by name for the style and for "public", and by path (either extension) for the
    // rest.
    if (!state.StyleName.empty() && rtl::AnsiSameText(name, state.StyleName)) {
        TWebResLibrary::Unregister(state.StylePackage);
        state.StylePackage.clear();
        state.StyleName.clear();
    } else if (rtl::AnsiSameText(name, u"public")) {
        Forget(state.Registered, state.PublicPackage);
        TWebResLibrary::Unregister(state.PublicPackage);
        state.PublicPackage.clear();
    } else {
        UnregisterEither(state.Registered, package, alternate);
        // The public and style records are cleared when the path names those packages.
        if (SamePackage(package, state.PublicPackage))
            state.PublicPackage.clear();
        if (SamePackage(package, state.StylePackage)) {
            state.StylePackage.clear();
            state.StyleName.clear();
        }
    }
}

namespace {

// Entries are separated by '|' and compared ignoring case: "a|b|" lists "B".
bool Listed(StringView list, StringView name) {
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(u'|', start);
        if (end == StringView::npos)
            end = list.size();
        if (rtl::AnsiSameText(list.substr(start, end - start), name))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

void TResource::Enum(const String& folder, String& dirs, String& files) {
    const String key = Slashed(folder);
    TWebResLibrary::Load(ProgramFolder());
    TWebResLibrary::Enum(key, dirs, files);
    // Only keys containing ":/" are merged with the disk; the text after ":/" is the folder
    // relative to the program folder.
    const std::size_t root = key.find(u":/");
    bool fallback;
    String programFolder;
    {
        TResourceState& state = State();
        std::lock_guard guard(state.Lock);
        fallback = state.FileFallback;
        programFolder = ProgramFolderLocked(state);
    }
    if (root == String::npos || !fallback || programFolder.empty())
        return;
    const String below = rtl::IncludeTrailingPathDelimiter(key.substr(root + 2));
    if (HasParentComponent(below))
        return;
    // Membership is checked against the lists as the library gave them.
    const String libraryDirs = dirs, libraryFiles = files;
    win::WIN32_FIND_DATAW data;
    // A key naming the root (below equal to "/") searches the program folder itself.
    const String pattern = programFolder + (below == u"/" ? String() : below) + u'*';
    win::HANDLE search = win::FindFirstFileW(pattern.c_str(), &data);
    if (search == win::INVALID_HANDLE_VALUE)
        return;
    do {
        const StringView name(data.cFileName);
        // A name containing '|' could not be stored in the '|'-separated lists, so it is skipped.
        if (name.find(u'|') != StringView::npos || name == u"." || name == u"..")
            continue;
        const bool isDir = (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Folder entries the library already lists are not repeated; each added name ends with
        // '|'.
        if (!Listed(isDir ? libraryDirs : libraryFiles, name))
            (isDir ? dirs : files).append(name).append(1, u'|');
    } while (win::FindNextFileW(search, &data));
    win::FindClose(search);
}

std::uint32_t TResource::Size(const String& path) {
    String key, file;
    // The size comes only from the library, never from a fallback file; a refused path gives 0.
    return MapPath(path, key, file) ? TWebResLibrary::Size(key) : 0;
}

void TResource::LoadStream(rtl::TStream* stream, const String& path) {
    String key, file;
    if (!stream || !MapPath(path, key, file))
        return;
    bool fallback;
    {
        TResourceState& state = State();
        std::lock_guard guard(state.Lock);
        fallback = state.FileFallback;
    }
    rtl::TBytes bytes;
    // A file is used only when fallback is on and ReadRegularFile returns 0; anything else falls
    // through to the library.
    const bool fromFile = fallback && rtl::FileExists(file) && ReadRegularFile(file, bytes) == 0;
    if (!fromFile && !TWebResLibrary::Data(key, static_cast<std::uint32_t>(kMaxWholeFileSize), bytes))
        return;
    // Empty library data writes nothing, while an empty file still rewinds the stream and writes
    // zero bytes.
    if (bytes.empty() && !fromFile)
        return;
    // Write failures are swallowed, so the stream may be left holding part of the data.
    try {
        stream->SetPosition(0);
        stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    } catch (...) {
    }
}

} // namespace skin
