/*
 * Carries out ShellExecuteW's open verb with POSIX calls. A hook installed by the caller may
 * answer first. Otherwise an address goes to xdg-open, and a file name is resolved against the
 * directory, PATH and the App Paths registry key. Executable files are started directly with the
 * split parameters, and anything else is handed to xdg-open. Programs start detached in a new
 * session with the standard streams on /dev/null. The errno of a failed exec comes back through a
 * pipe and is mapped to the shell's error codes.
 */
#include "platform/win/shell/ShellExecute.h"

#include "platform/win/WinError.h"
#include "platform/win/kernel/Environment.h"
#include "platform/win/kernel/WideBuffer_p.h"
#include "platform/win/registry/Registry.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace win {

namespace {

// Callers of ShellExecute read results above 32 as success.
constexpr INT_PTR kSuccess = 42;

std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}

TShellExecuteHook& Hook() {
    static TShellExecuteHook hook;
    return hook;
}

// Keeps a null pointer distinct from an empty string: null becomes nullopt.
std::optional<rtl::String> Optional(LPCWSTR text) {
    return text ? std::optional(rtl::String(text)) : std::nullopt;
}

// ShellExecuteW reports its result code through the HINSTANCE type.
HINSTANCE Result(INT_PTR code) {
    return reinterpret_cast<HINSTANCE>(code);
}

bool IsOpenOperation(const std::optional<rtl::String>& operation) {
    // A null or empty verb means the default verb, taken here as open.
    if (!operation || operation->empty())
        return true;
    const rtl::String& op = *operation;
    constexpr rtl::StringView kOpen = u"open";
    if (op.size() != kOpen.size())
        return false;
    for (std::size_t i = 0; i < op.size(); ++i)
        if ((op[i] | 0x20) != kOpen[i])
            return false;
    return true;
}

// "https://...", "mailto:..." and the like: a scheme of two or more
// characters (one letter and a colon is a drive).
bool IsAddress(rtl::StringView file) {
    const std::size_t colon = file.find(u':');
    // colon < 2 rejects a drive such as "C:\x" and a leading colon; "mailto:a" has its colon at 6
    // and passes.
    if (colon == rtl::StringView::npos || colon < 2)
        return false;
    auto isAlpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!isAlpha(file[0]))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char16_t c = file[i];
        if (!isAlpha(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset PATH searches nothing.
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Empty entries, as in "a::b", are skipped rather than read as the current folder.
        if (!dir.empty()) {
            const std::string candidate = std::string(dir) + "/" + name;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        // When no colon is left, this was the last entry.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return std::nullopt;
}

// The App Paths entry of a program name, as the shell consults it.
std::optional<std::string> FindInAppPaths(const rtl::String& name) {
    HKEY key = nullptr;
    const rtl::String subKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    WCHAR value[4096];
    // size is in bytes, and RegQueryValueExW sets it to the bytes written.
    DWORD size = sizeof(value);
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size < sizeof(WCHAR))
        return std::nullopt;
    // Keeps size / 2 characters and drops everything from the first zero, so a stored terminator
    // is removed.
    const rtl::String text(value, size / sizeof(WCHAR));
    return rtl::StringToUtf8(text.substr(0, text.find(u'\0')));
}

// Where a file the caller named lives, or the shell's error code.
struct TResolved {
    std::string Path;
    // 0 when Path holds the resolved file.
    INT_PTR Error = 0;
};

TResolved Resolve(const rtl::String& file, const std::string& directory) {
    const std::string name = rtl::StringToUtf8(file);
    // A name containing a slash is a path, taken relative to the directory when one is given; PATH
    // is not searched.
    if (name.find('/') != std::string::npos) {
        std::string path = name.front() == '/' || directory.empty() ? name : directory + "/" + name;
        if (Exists(path))
            return {path};
        const std::size_t slash = path.rfind('/');
        // The code tells which part is missing: SE_ERR_FNF when the parent folder exists,
        // SE_ERR_PNF when it does not. slash == 0 means the parent is the root, as for "/x".
        return {{}, IsDirectory(slash == 0 ? "/" : path.substr(0, slash)) ? SE_ERR_FNF : SE_ERR_PNF};
    }
    const std::string local = directory.empty() ? name : directory + "/" + name;
    // A bare name is first looked for in the directory, or in the current folder when no directory
    // is given. A relative hit gets a "./" prefix, so "run" becomes "./run".
    if (Exists(local))
        return {local.front() == '/' ? local : "./" + local};
    if (auto found = FindOnPath(name))
        return {*found};
    // App Paths is asked last, and its answer is used only if that file exists.
    if (auto registered = FindInAppPaths(file); registered && Exists(*registered))
        return {*registered};
    return {{}, SE_ERR_FNF};
}

INT_PTR ErrorOfErrno(int error) {
    switch (error) {
    case 0:
        // The pipe stays empty after a successful exec, so LaunchDetached reports 0.
        return kSuccess;
    case ENOENT:
    case ENOTDIR:
        return SE_ERR_FNF;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    case ENOEXEC:
    case ELIBBAD:
        return ERROR_BAD_FORMAT;
    default:
        return 0; // out of memory or resources
    }
}

// Uses only write and _exit, because it runs in a forked child whose parent may hold locks on
// other threads. The parent never reads the exit code, only the errno.
void ReportAndExit(int pipe, int error) {
    [[maybe_unused]] const ssize_t written = ::write(pipe, &error, sizeof error);
    ::_exit(127);
}

// Starts the program in a grandchild that belongs to no one: the child
// exits at once and is reaped here, so the program is adopted by the
// system. A close-on-exec pipe carries the errno of a failed exec back.
int LaunchDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& directory) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    // The write end is close-on-exec, so a successful exec closes it and the parent's read sees
    // end of file.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    // Opened before the fork so the children need not open anything. If it fails, the standard
    // streams stay as inherited.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent may have threads.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (devNull >= 0)
                for (int fd = 0; fd < 3; ++fd)
                    ::dup2(devNull, fd);
            if (!directory.empty() && ::chdir(directory.c_str()) != 0)
                ReportAndExit(report[1], errno);
            // execv passes libc's own environment: naming `environ` here would
            // give the program a copy of it that deep-bound libraries (the
            // browser engine) do not see.
            ::execv(program.c_str(), argv.data());
            ReportAndExit(report[1], errno);
        }
        // The middle child exits at once, so the grandchild is orphaned and adopted by the system.
        if (grandchild < 0)
            ReportAndExit(report[1], errno);
        ::_exit(0);
    }
    // errno is read before close can change it. The parent then closes its write end, or the read
    // below would never see end of file.
    const int forkError = child < 0 ? errno : 0;
    ::close(report[1]);
    if (devNull >= 0)
        ::close(devNull);
    // Reaping the middle child keeps it from staying a zombie; EINTR retries.
    if (child > 0)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    int error = forkError;
    if (child > 0) {
        int reported = 0;
        ssize_t got;
        do
            got = ::read(report[0], &reported, sizeof reported);
        while (got < 0 && errno == EINTR);
        // The read blocks until the grandchild's exec closes the pipe or a failure is written. End
        // of file or a short read counts as success (0).
        error = got == sizeof reported ? reported : 0;
    }
    ::close(report[0]);
    return error;
}

INT_PTR OpenWithOpener(const std::string& target, const std::string& directory) {
    // Without xdg-open on PATH there is nothing to open with, so SE_ERR_NOASSOC.
    const auto opener = FindOnPath("xdg-open");
    if (!opener)
        return SE_ERR_NOASSOC;
    return ErrorOfErrno(LaunchDetached(*opener, {target}, directory));
}

std::vector<std::string> ParameterList(const std::optional<rtl::String>& parameters) {
    std::vector<std::string> list;
    if (!parameters)
        return list;
    // The parameters are a command line without its program name.
    std::vector<rtl::String> items = SplitCommandLine(u"x " + *parameters);
    // Index 0 is the placeholder "x" added above, so it is skipped: "x -a b" yields "-a" and "b".
    for (std::size_t i = 1; i < items.size(); ++i)
        list.push_back(rtl::StringToUtf8(items[i]));
    return list;
}

INT_PTR Execute(const TShellExecuteCall& call) {
    // Only the open verb is carried out; any other verb gets SE_ERR_NOASSOC.
    if (!IsOpenOperation(call.Operation))
        return SE_ERR_NOASSOC;
    if (call.File.empty())
        return SE_ERR_FNF;
    const std::string directory = call.Directory ? rtl::StringToUtf8(*call.Directory) : std::string();
    // A given working directory must exist before anything is resolved against it.
    if (!directory.empty() && !IsDirectory(directory))
        return SE_ERR_PNF;
    if (IsAddress(call.File))
        return OpenWithOpener(rtl::StringToUtf8(call.File), directory);
    const TResolved resolved = Resolve(call.File, directory);
    if (resolved.Error)
        return resolved.Error;
    // Executables run with the parameters; documents and folders go to xdg-open, which receives
    // none.
    if (IsExecutableFile(resolved.Path))
        return ErrorOfErrno(LaunchDetached(resolved.Path, ParameterList(call.Parameters), directory));
    return OpenWithOpener(resolved.Path, directory);
}

} // namespace

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCmd) {
    // The call is gathered once, so the hook and Execute see the same values.
    const TShellExecuteCall call{
        owner,  Optional(operation), detail::WideToString(file), Optional(parameters), Optional(directory),
        showCmd};
    // The hook is copied under the lock and run outside it, so a hook may itself call
    // SetShellExecuteHook without deadlock.
    TShellExecuteHook hook;
    {
        std::lock_guard lock(HookLock());
        hook = Hook();
    }
    if (hook)
        if (const auto answer = hook(call))
            return Result(*answer);
    return Result(Execute(call));
}

TShellExecuteHook SetShellExecuteHook(TShellExecuteHook hook) {
    std::lock_guard lock(HookLock());
    // Returns the previous hook, so a caller can put it back.
    return std::exchange(Hook(), std::move(hook));
}

} // namespace win
