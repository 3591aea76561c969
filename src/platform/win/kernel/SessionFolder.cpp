/*
 * Finds or makes the user's private folder for one kind of session object. It uses the runtime
 * folder when that folder is itself private, and otherwise a machine-named folder inside the
 * user's cache folder. Every candidate path must be absolute. The final folder is made with mode
 * 0700 and then checked with lstat, so a link or another user's folder at that name makes the call
 * fail.
 */
#include "platform/win/kernel/SessionFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Only an absolute value counts; a missing, empty or relative variable gives an empty string,
// which callers treat as unset.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = AbsoluteVariable("HOME");
    // The password database is asked only when $HOME is unset or relative, and its entry must be
    // absolute too.
    if (home.empty())
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
            home = entry->pw_dir;
    return home;
}

// The user's cache folder, made when missing. It must be this user's and
// writable by nobody else (it may be a link, as users move caches), or
// another user could replace what is made inside it.
std::optional<std::string> CacheFolder() {
    std::string cache = AbsoluteVariable("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = HomeFolder();
        if (home.empty())
            return std::nullopt;
        cache = home + "/.cache";
    }
    // EEXIST is accepted because the folder may already be there; the stat below decides whether
    // it is usable.
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat info {};
    // stat follows links, so a linked cache folder passes when its target is this user's and has
    // no group or other write bit (022).
    if (::stat(cache.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 022) != 0)
        return std::nullopt;
    return cache;
}

// The machine's name as one safe file-name part.
std::string MachineName() {
    char name[256] = {};
    // One byte is kept back so the name stays zero-terminated; a failure or an empty name gives
    // "localhost".
    if (::gethostname(name, sizeof(name) - 1) != 0 || name[0] == 0)
        return "localhost";
    std::string safe;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.';
        // Slashes and every other character outside the set become '_', so "a/b c" gives "a_b_c".
        safe.push_back(plain ? c : '_');
    }
    return safe;
}

} // namespace

bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    // lstat rather than stat, so a link is refused even when it leads to a private folder.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

bool EnsurePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(path);
}

std::optional<std::string> SessionFolder(std::string_view kind) {
    const std::string runtime = AbsoluteVariable("XDG_RUNTIME_DIR");
    std::string folder;
    if (!runtime.empty() && IsPrivateFolder(runtime)) {
        folder = runtime + "/lumora-" + std::string(kind);
    } else {
        const auto cache = CacheFolder();
        if (!cache)
            return std::nullopt;
        // For example, kind "objects" on host "box" gives "<cache>/lumora-objects-box".
        folder = *cache + "/lumora-" + std::string(kind) + "-" + MachineName();
    }
    if (!EnsurePrivateFolder(folder))
        return std::nullopt;
    return folder;
}

} // namespace win
