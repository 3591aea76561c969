// The desktop's view of our windows, read the way desktop tools read it
// (xprop, wmctrl, the window manager's stacking list) under openbox: what
// the window manager may do to a frameless window, the name, class and icon
// sizes docks and Alt+Tab show, and owned windows kept above their owner
// and off the taskbar.

#include "desktop/GtkDesktopTest.h"
#include "platform/display/gtk/GtkDisplay.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/IconResource.h"
#include "platform/win/user/WindowSurface.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gdk/gdkx.h>
#include <memory>

namespace desktop_test {
namespace {

using namespace win;
using namespace std::chrono_literals;

constexpr char16_t kMainClass[] = u"TfrmLumoraAI";
constexpr char16_t kOwnedClass[] = u"LumoraOwnedTestWindow";
constexpr LONG kMinWidth = 420;
constexpr LONG kMinHeight = 300;
int gWorkAreaChanges = 0;

LRESULT HintsWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA)
            ++gWorkAreaChanges;
        return 0;
    case WM_GETMINMAXINFO:
        // What a form with size constraints answers.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kMinWidth, kMinHeight};
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

::Window XidOf(HWND hwnd) {
    GtkWindow* window = display::TGtkDisplay::Current()->SurfaceWindow(GetWindowSurface(hwnd));
    GdkWindow* w = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    return w ? gdk_x11_window_get_xid(w) : 0;
}

std::string Hex(::Window xid) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(xid));
    return text;
}

// What a command prints (standard output), as a desktop tool would see it.
std::string RunTool(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::string XProp(::Window xid, const std::string& properties) {
    return RunTool("xprop -id " + Hex(xid) + " " + properties + " 2>&1");
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The window manager's stacking order of its clients, bottom to top.
std::vector<::Window> ClientStacking() {
    std::vector<::Window> out;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        const auto* windows = reinterpret_cast<const ::Window*>(data);
        out.assign(windows, windows + count);
        XFree(data);
    }
    XCloseDisplay(d);
    return out;
}

// The sizes _NET_WM_ICON holds (width, height, then the pixels, per image),
// as docks and Alt+Tab read it; square images give one number each.
std::vector<int> IconSides(::Window xid) {
    std::vector<int> sides;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return sides;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, xid, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 22, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        // Format 32 properties come as longs.
        const auto* v = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i + 2 <= count;) {
            const unsigned long width = v[i];
            const unsigned long height = v[i + 1];
            sides.push_back(width == height ? static_cast<int>(width) : -1);
            i += 2 + width * height;
        }
        XFree(data);
    }
    XCloseDisplay(d);
    return sides;
}

// Position in the stacking list; -1 when the window manager does not list it.
int StackIndex(::Window xid) {
    const std::vector<::Window> stack = ClientStacking();
    const auto it = std::find(stack.begin(), stack.end(), xid);
    return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
}

class WindowHintsTest : public GtkDesktopTest {
protected:
    void SetUp() override {
        GtkDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char16_t* name : {kMainClass, kOwnedClass}) {
            WNDCLASSEXW existing{};
            existing.cbSize = sizeof existing;
            if (GetClassInfoExW(nullptr, name, &existing))
                continue;
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &HintsWindowProc;
            wc.lpszClassName = name;
            ASSERT_NE(RegisterClassExW(&wc), 0);
        }
        FWm = std::make_unique<TDesktopHelper>(TDesktopHelper::dhWindowManager);
        ASSERT_TRUE(FWm->Running()) << FWm->Error();
    }

    void TearDown() override {
        for (HWND w : FMine)
            DestroyWindow(w);
        FMine.clear();
        PumpFor(30ms);
        FWm.reset();
        GtkDesktopTest::TearDown();
    }

    HWND Make(const char16_t* cls, const char16_t* caption, DWORD style, const RECT& r, HWND owner = nullptr,
              DWORD exStyle = 0) {
        HWND w = CreateWindowExW(exStyle, cls, caption, style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, owner, nullptr, nullptr, nullptr);
        if (w) {
            ShowWindow(w, (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL);
            FMine.push_back(w);
        }
        return w;
    }

    // Until the window manager manages the window (lists it).
    bool WaitManaged(HWND w) {
        return PumpUntil([&] { return XidOf(w) != 0 && StackIndex(XidOf(w)) >= 0; }, 5s);
    }

private:
    std::unique_ptr<TDesktopHelper> FWm;
    std::vector<HWND> FMine;
};

TEST_F(WindowHintsTest, TheWindowManagerCannotMaximiseOrResizeAFramelessWindowWithoutThoseBoxes) {
    // The main window's styles: frameless, a minimise box, nothing else.
    HWND frameless = Make(kMainClass, u"Lumora AI", WS_POPUP | WS_MINIMIZEBOX, {100, 100, 600, 500});
    // A control with a thick frame and a maximise box, which the same
    // request must maximise, so that the request is known to arrive.
    HWND framed = Make(kOwnedClass, u"framed", WS_POPUP | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX,
                       {700, 100, 1200, 500});
    ASSERT_TRUE(WaitManaged(frameless) && WaitManaged(framed));

    const std::string props = XProp(XidOf(frameless), "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(Contains(props, "_NET_WM_ACTION_MAXIMIZE")) << props;
    EXPECT_FALSE(Contains(props, "_NET_WM_ACTION_RESIZE")) << props;
    EXPECT_TRUE(Contains(props, "_NET_WM_ACTION_MOVE")) << props;
    EXPECT_TRUE(Contains(props, "_NET_WM_ACTION_MINIMIZE")) << props;
    // A window held to tracking limits publishes its minimum size.
    const std::string framedProps = XProp(XidOf(framed), "_NET_WM_ALLOWED_ACTIONS WM_NORMAL_HINTS");
    EXPECT_TRUE(Contains(framedProps, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << framedProps;
    EXPECT_TRUE(Contains(framedProps, "_NET_WM_ACTION_RESIZE")) << framedProps;
    EXPECT_TRUE(Contains(framedProps, "minimum size: 420 by 300")) << framedProps;

    RECT before{};
    GetWindowRect(frameless, &before);
    for (HWND w : {frameless, framed})
        (void)RunTool("wmctrl -i -r " + Hex(XidOf(w)) + " -b add,maximized_vert,maximized_horz");
    // The window manager acts on the request for the control, so the same
    // request reached it for the frameless window.
    ASSERT_TRUE(
        PumpUntil([&] { return Contains(XProp(XidOf(framed), "_NET_WM_STATE"), "MAXIMIZED_HORZ"); }, 5s))
        << "the maximise request did not reach the window manager";
    PumpFor(200ms);
    RECT after{};
    GetWindowRect(frameless, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_FALSE(IsZoomed(frameless));
    EXPECT_FALSE(Contains(XProp(XidOf(frameless), "_NET_WM_STATE"), "MAXIMIZED"));
}

TEST_F(WindowHintsTest, NameClassAndEverySizeOfTheIconReachTheDesktop) {
    HWND w = Make(kMainClass, u"Lumora AI", WS_POPUP | WS_MINIMIZEBOX, {100, 100, 500, 400});
    // The program's icon as the program loads it: its embedded art.
    const HICON icon = LoadIconW(nullptr, u"MAINICON");
    ASSERT_NE(icon, nullptr);
    SendMessageW(w, WM_SETICON, 1 /* ICON_BIG */, reinterpret_cast<LPARAM>(icon));
    ASSERT_TRUE(WaitManaged(w));
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const std::string props = XProp(XidOf(w), "WM_CLASS _NET_WM_NAME");
    EXPECT_TRUE(Contains(props, "WM_CLASS(STRING) = \"" + program + "\", \"TfrmLumoraAI\"")) << props;
    EXPECT_TRUE(Contains(props, "_NET_WM_NAME(UTF8_STRING) = \"Lumora AI\"")) << props;
    std::vector<int> sides;
    ASSERT_TRUE(PumpUntil(
        [&] {
            sides = IconSides(XidOf(w));
            return !sides.empty();
        },
        5s));
    EXPECT_EQ(sides, (std::vector<int>{256, 128, 64, 48, 32, 24, 16}));
}

TEST_F(WindowHintsTest, OwnedWindowsStayAboveTheirOwnerOffTheTaskbarAndBelowOtherPrograms) {
    HWND main = Make(kMainClass, u"Lumora AI", WS_POPUP | WS_MINIMIZEBOX, {100, 100, 700, 600});
    ASSERT_TRUE(WaitManaged(main));
    // An About window and a shadow over it: owned, the shadow never active.
    HWND about = Make(kOwnedClass, u"About", WS_POPUP, {200, 200, 500, 400}, main);
    HWND shadow = Make(kOwnedClass, u"", WS_POPUP, {200, 200, 500, 400}, about,
                       WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    SetLayeredWindowAttributes(shadow, 0, 255, LWA_ALPHA);
    ASSERT_TRUE(WaitManaged(about)) << "the About window is a managed window";
    ASSERT_TRUE(WaitManaged(shadow)) << "the shadow is a managed window, not an override-redirect pop-up";

    for (HWND w : {about, shadow}) {
        const std::string props = XProp(XidOf(w), "_NET_WM_STATE WM_TRANSIENT_FOR");
        EXPECT_TRUE(Contains(props, "_NET_WM_STATE_SKIP_TASKBAR")) << props;
        EXPECT_TRUE(Contains(props, "WM_TRANSIENT_FOR(WINDOW): window id # 0x")) << props;
    }
    EXPECT_TRUE(Contains(XProp(XidOf(about), "WM_TRANSIENT_FOR"), Hex(XidOf(main))));
    EXPECT_FALSE(Contains(XProp(XidOf(main), "_NET_WM_STATE"), "SKIP_TASKBAR"));

    // Activating the owner keeps the owned windows above it.
    SetForegroundWindow(main);
    PumpFor(300ms);
    EXPECT_LT(StackIndex(XidOf(main)), StackIndex(XidOf(about)));
    EXPECT_LT(StackIndex(XidOf(about)), StackIndex(XidOf(shadow)));

    // Another program's window raised over them covers them: nothing of
    // ours floats above other programs.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const ::Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 150, 150, 400, 400, 0, 0, 0xFFFFFF);
    XMapRaised(d, other);
    XFlush(d);
    const bool listed = PumpUntil([&] { return StackIndex(other) >= 0; }, 5s);
    XRaiseWindow(d, other);
    XFlush(d);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(PumpUntil([&] { return StackIndex(other) > StackIndex(XidOf(shadow)); }, 3s))
        << "an owned window stays above another program's window";
    XDestroyWindow(d, other);
    XCloseDisplay(d);
}

TEST_F(WindowHintsTest, AWindowMadeOpaqueAndResizedInOneTickShowsOnlyAtItsNewSize) {
    TDesktopHelper compositor(TDesktopHelper::dhCompositor);
    ASSERT_TRUE(compositor.Running()) << compositor.Error();
    ASSERT_TRUE(PumpUntil([] { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }, 5s))
        << "GTK did not notice the compositor";
    // The main window's start: transparent at its design size, then in one
    // tick opaque and as large as the work area.
    HWND w = Make(kMainClass, u"Lumora AI", WS_POPUP | WS_MINIMIZEBOX, {200, 150, 700, 550}, nullptr,
                  WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 0, LWA_ALPHA));
    ASSERT_TRUE(WaitManaged(w));
    PumpFor(200ms);

    // Every frame the desktop shows of the window: with what opacity and at
    // what width GTK painted it (an RGBA window's opacity is painted).
    GtkWidget* window = GTK_WIDGET(display::TGtkDisplay::Current()->SurfaceWindow(GetWindowSurface(w)));
    ASSERT_NE(window, nullptr);
    int firstVisibleWidth = -1;
    display::TGtkDisplay::Current()->SetFramePresentedHook([&](display::TSurfaceId) {
        if (firstVisibleWidth < 0 && gtk_widget_get_opacity(window) > 0)
            firstVisibleWidth = gtk_widget_get_allocated_width(window);
    });
    SetLayeredWindowAttributes(w, 0, 255, LWA_ALPHA);
    SetWindowPos(w, nullptr, 0, 0, 1200, 900, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpUntil([&] { return firstVisibleWidth >= 0; }, 5s);
    display::TGtkDisplay::Current()->SetFramePresentedHook({});
    EXPECT_EQ(firstVisibleWidth, 1200) << "the first frame with opacity shows the old width";
}

TEST_F(WindowHintsTest, APanelThatComesAfterTheStartChangesTheWorkAreaWindowsSee) {
    HWND w = Make(kMainClass, u"Lumora AI", WS_POPUP | WS_MINIMIZEBOX, {100, 100, 500, 400});
    ASSERT_TRUE(WaitManaged(w));
    MONITORINFO before{};
    before.cbSize = sizeof before;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &before));
    gWorkAreaChanges = 0;

    // A 40-pixel panel along the bottom, as a taskbar reserves it.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const int screenHeight = DisplayHeight(d, DefaultScreen(d));
    const ::Window panel =
        XCreateSimpleWindow(d, DefaultRootWindow(d), 0, screenHeight - 40, 800, 40, 0, 0, 0x303030);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    const long strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 799};
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XMapWindow(d, panel);
    XFlush(d);
    EXPECT_TRUE(PumpUntil([&] { return gWorkAreaChanges > 0; }, 5s))
        << "no WM_SETTINGCHANGE (SPI_SETWORKAREA)";
    MONITORINFO after{};
    after.cbSize = sizeof after;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &after));
    EXPECT_EQ(after.rcWork.bottom, before.rcWork.bottom - 40);
    XDestroyWindow(d, panel);
    XCloseDisplay(d);
}

} // namespace
} // namespace desktop_test
