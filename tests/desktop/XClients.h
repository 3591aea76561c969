#pragma once

// Another program's windows as the desktop sees them: found by the process
// that made them and their class (WM_CLASS), with where they are, whether
// the window manager shows or iconifies them, and which one is active.
// Read with Xlib on the tests' display, whatever toolkit made the windows.

#include <X11/Xlib.h>
#include <optional>
#include <string>
#include <vector>

namespace desktop_test {

struct TXRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TXRect&) const = default;
};

// "(left,top widthxheight)" for messages.
[[nodiscard]] std::string RectText(const TXRect& r);

class TXClients {
public:
    TXClients();
    ~TXClients();
    TXClients(const TXClients&) = delete;
    TXClients& operator=(const TXClients&) = delete;

    [[nodiscard]] bool Ready() const noexcept { return FDisplay != nullptr; }

    // The windows of process pid whose WM_CLASS class is windowClass
    // (its _NET_WM_PID), at any depth below the root (window managers
    // reparent clients into frames); mapped or not.
    [[nodiscard]] std::vector<::Window> Find(int pid, const std::string& windowClass);
    [[nodiscard]] std::optional<::Window> FindOne(int pid, const std::string& windowClass);

    // The window's rectangle in root coordinates; nullopt once it is gone.
    [[nodiscard]] std::optional<TXRect> Bounds(::Window window);
    [[nodiscard]] bool Viewable(::Window window);
    // Iconified by the window manager (WM_STATE IconicState or
    // _NET_WM_STATE_HIDDEN).
    [[nodiscard]] bool Iconic(::Window window);
    // _NET_ACTIVE_WINDOW of the root (0 when none).
    [[nodiscard]] ::Window Active();

private:
    void Collect(::Window parent, int pid, const std::string& windowClass, std::vector<::Window>& out);
    [[nodiscard]] std::vector<unsigned long> LongProperty(::Window window, const char* name, Atom type);

    Display* FDisplay = nullptr;
    XErrorHandler FPreviousHandler = nullptr;
};

} // namespace desktop_test
