/*
 * Picks the display backend at start-up. The in-memory headless desktop is used when the caller
 * asks for it, when the environment asks for it, when neither an X11 nor a Wayland display is
 * named, or when GTK fails to initialise. Otherwise the result is a GTK display, and GTK is
 * initialised first unless a GTK display already exists.
 */
#include "platform/display/gtk/DesktopDisplay.h"

#include "platform/display/HeadlessDisplay.h"
#include "platform/display/gtk/GtkDisplay.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace display {

namespace {

bool HeadlessRequested() {
    const char* value = std::getenv("LUMORA_HEADLESS");
    // Any non-empty value other than "0" asks for headless; an unset or empty variable, or "0",
    // does not.
    return value && *value && std::strcmp(value, "0") != 0;
}

// The name part of every window's WM_CLASS and what the desktop calls the
// program: the executable's name, as a launcher started it.
void NameTheProgram() {
    if (g_get_prgname())
        return;
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = 0;
    const char* slash = std::strrchr(path, '/');
    g_set_prgname(slash ? slash + 1 : path);
}

bool DisplayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

std::unique_ptr<TDisplayBackend> CreateDesktopDisplay(TDisplayChoice choice) {
    if (choice == dcHeadless || HeadlessRequested() || !DisplayNamed())
        return std::make_unique<THeadlessDisplay>();
    if (TGtkDisplay::Current() == nullptr) {
        NameTheProgram();
        gdk_set_allowed_backends("x11");
        if (!gtk_init_check(nullptr, nullptr))
            return std::make_unique<THeadlessDisplay>();
    }
    return std::make_unique<TGtkDisplay>();
}

} // namespace display
