#pragma once

// How the engine's library is opened, by the engine layer and by the
// loader library's version query alike: the first dlopen of a library fixes
// its binding, so a query that opened it eagerly (RTLD_NOW) before the
// window's first frame would bind every function of the engine then, and a
// later open could not make it lazy again.

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace webview {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kEngineOpenSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kEngineOpenSanitized = true;
#else
inline constexpr bool kEngineOpenSanitized = false;
#endif
#else
inline constexpr bool kEngineOpenSanitized = false;
#endif

// Whether a library is preloaded into the process (an allocator, a profiler).
[[nodiscard]] inline bool SomethingPreloaded() {
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload && *preload)
        return true;
    struct stat st {};
    return ::stat("/etc/ld.so.preload", &st) == 0 && st.st_size > 0;
}

// A program that refers to libc's `environ` itself gets a copy of it of its
// own (a copy relocation), which libc then keeps up to date. Libraries bound
// deeply still see libc's original, which nobody sets, and the engine's
// script runtime reads it at start-up and crashes.
[[nodiscard]] inline bool EnvironmentCopied() {
    void* libc = ::dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!libc)
        return true;
    const bool copied = ::dlsym(libc, "environ") != ::dlsym(RTLD_DEFAULT, "environ");
    ::dlclose(libc);
    return copied;
}

// Binding the engine's libraries to each other first (RTLD_DEEPBIND) takes a
// third off the load: otherwise each of their symbols is looked for first in
// the 70-odd libraries GTK brought in. It would bypass what the program's
// scope interposes, so it is left out when a library is preloaded or the
// program copied `environ`, and under the sanitizers, which refuse it. Lazy binding defers the functions to
// their first call.
[[nodiscard]] inline int EngineOpenFlags() {
    const int flags = RTLD_LAZY | RTLD_LOCAL;
    return kEngineOpenSanitized || SomethingPreloaded() || EnvironmentCopied() ? flags
                                                                               : flags | RTLD_DEEPBIND;
}

} // namespace webview
