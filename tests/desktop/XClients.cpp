/*
 * Finds another process's windows by walking the X window tree down from the root, keeping those
 * whose WM_CLASS class and _NET_WM_PID both match. It then reads each window's root-relative
 * rectangle, map state and iconic state, and the root's active window. The constructor installs an
 * error handler that returns 0 before it opens the display. The destructor closes the display and
 * then restores the previous handler. The public queries give empty, nullopt, false or 0 when no
 * display opened.
 */
#include "desktop/XClients.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>

namespace desktop_test {

// Example: {3,4,100,50} gives "(3,4 100x50)".
std::string RectText(const TXRect& r) {
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width) + "x" +
           std::to_string(r.Height) + ")";
}

namespace {

// A window that vanishes between the query and the read is an error Xlib
// would otherwise end the process for.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/) {
    return 0;
}

} // namespace

TXClients::TXClients() {
    // With this handler, a request on a window that is already gone makes the call return failure
    // instead of ending the process.
    FPreviousHandler = XSetErrorHandler(&IgnoreXError);
    FDisplay = XOpenDisplay(nullptr);
}

TXClients::~TXClients() {
    if (FDisplay)
        XCloseDisplay(FDisplay);
    // Restored only after the close, so errors raised while closing still reach IgnoreXError.
    XSetErrorHandler(FPreviousHandler);
}

std::vector<unsigned long> TXClients::LongProperty(::Window window, const char* name, Atom type) {
    std::vector<unsigned long> out;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Offset and length count 32-bit units, so at most 1024 items are read, and the property is
    // not deleted.
    if (XGetWindowProperty(FDisplay, window, XInternAtom(FDisplay, name, False), 0, 1024, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        // Format 32 properties come as longs.
        if (format == 32) {
            // Xlib hands format-32 items over as C longs, so the items are read as unsigned long
            // whatever that type's width.
            const auto* v = reinterpret_cast<const unsigned long*>(data);
            out.assign(v, v + count);
        }
        XFree(data);
    }
    return out;
}

void TXClients::Collect(::Window parent, int pid, const std::string& windowClass,
                        std::vector<::Window>& out) {
    ::Window root = 0;
    ::Window up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // A window that vanished leaves its subtree unvisited, with nothing added.
    if (!XQueryTree(FDisplay, parent, &root, &up, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        const ::Window w = children[i];
        XClassHint hint{};
        bool match = false;
        if (XGetClassHint(FDisplay, w, &hint)) {
            match = hint.res_class && windowClass == hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        const std::vector<unsigned long> owner = LongProperty(w, "_NET_WM_PID", XA_CARDINAL);
        // A matching window is not searched further, while any other window's children are, which
        // reaches clients inside window-manager frames.
        if (match && !owner.empty() && static_cast<int>(owner[0]) == pid)
            out.push_back(w);
        else
            Collect(w, pid, windowClass, out);
    }
    if (children)
        XFree(children);
}

std::vector<::Window> TXClients::Find(int pid, const std::string& windowClass) {
    std::vector<::Window> out;
    if (FDisplay) {
        // Flushes and waits so the tree includes windows made by earlier requests.
        XSync(FDisplay, False);
        Collect(DefaultRootWindow(FDisplay), pid, windowClass, out);
    }
    return out;
}

std::optional<::Window> TXClients::FindOne(int pid, const std::string& windowClass) {
    const std::vector<::Window> found = Find(pid, windowClass);
    // Both no match and several matches give nullopt.
    if (found.size() != 1)
        return std::nullopt;
    return found[0];
}

std::optional<TXRect> TXClients::Bounds(::Window window) {
    if (!FDisplay)
        return std::nullopt;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(FDisplay, window, &a))
        return std::nullopt;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // Translating the window's own origin to the root includes the offsets of every frame above
    // it.
    if (!XTranslateCoordinates(FDisplay, window, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child))
        return std::nullopt;
    return TXRect{x, y, a.width, a.height};
}

bool TXClients::Viewable(::Window window) {
    XWindowAttributes a{};
    return FDisplay && XGetWindowAttributes(FDisplay, window, &a) && a.map_state == IsViewable;
}

bool TXClients::Iconic(::Window window) {
    if (!FDisplay)
        return false;
    const Atom wmState = XInternAtom(FDisplay, "WM_STATE", False);
    const std::vector<unsigned long> state = LongProperty(window, "WM_STATE", wmState);
    // The first long of WM_STATE is the state; the EWMH hidden flag is checked only when it is not
    // IconicState.
    if (!state.empty() && state[0] == IconicState)
        return true;
    const std::vector<unsigned long> net = LongProperty(window, "_NET_WM_STATE", XA_ATOM);
    const Atom hidden = XInternAtom(FDisplay, "_NET_WM_STATE_HIDDEN", False);
    return std::find(net.begin(), net.end(), hidden) != net.end();
}

::Window TXClients::Active() {
    if (!FDisplay)
        return 0;
    const std::vector<unsigned long> active =
        LongProperty(DefaultRootWindow(FDisplay), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active[0];
}

} // namespace desktop_test
