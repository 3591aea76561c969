// Windows of the window manager on the GTK desktop: what the screen shows
// and what comes back from the desktop, with real X input (XTEST).

#include "desktop/GtkDesktopTest.h"
#include "desktop/XInput.h"
#include "platform/display/gtk/GtkDisplay.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/WindowSurface.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstring>
#include <gdk/gdkx.h>
#include <memory>

namespace desktop_test {
namespace {

using namespace win;
using namespace std::chrono_literals;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
// The colour the tests expect where no window covers the screen.
constexpr std::uint32_t kRoot = 0x000000;

// Maps a window handle through its surface to the GtkWindow that the GTK display made for it.
GtkWindow* GtkWindowOf(HWND hwnd) {
    return display::TGtkDisplay::Current()->SurfaceWindow(GetWindowSurface(hwnd));
}

::Window XidOf(HWND hwnd) {
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(GtkWindowOf(hwnd)));
    // Gives 0 while the GTK window has no GdkWindow.
    return w ? gdk_x11_window_get_xid(w) : 0;
}

// A client message to the root window, as pagers and taskbars send them.
void SendRootMessage(::Window xid, const char* type, long data0, long data1 = 0) {
    // Each message opens its own connection. Closing it flushes the event before the function
    // returns.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = XInternAtom(d, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = data0;
    e.xclient.data.l[1] = data1;
    // The event goes to the root with the substructure masks, as the EWMH asks of such requests,
    // so the window manager gets it rather than the window.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XCloseDisplay(d);
}

void RequestClose(::Window xid) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // The event is sent with no event mask straight to the client window, which delivers it to the
    // client that created the window.
    XSendEvent(d, xid, False, NoEventMask, &e);
    XCloseDisplay(d);
}

// Whether the X keyboard focus is in xid (GTK gives it to a child of the
// top-level window made for the purpose).
bool HasKeyboardFocus(::Window xid) {
    Display* d = XOpenDisplay(nullptr);
    ::Window w = 0;
    int revert = 0;
    XGetInputFocus(d, &w, &revert);
    bool inside = false;
    // Walks up from the focused window until xid is found, the parent is the root, or the focus is
    // none or PointerRoot. A focus on a child of xid therefore counts as inside.
    while (w != 0 && w != PointerRoot && !inside) {
        inside = w == xid;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        // Reaching the root ends the walk, so the root itself is never compared.
        w = parent == root ? 0 : parent;
    }
    XCloseDisplay(d);
    return inside;
}

bool Received(const std::vector<TReceived>& all, HWND hwnd, UINT msg) {
    for (const TReceived& r : all)
        if (r.Hwnd == hwnd && r.Message == msg)
            return true;
    return false;
}

using GtkWindowTest = GtkDesktopTest;

TEST_F(GtkWindowTest, TheMoveDragFollowsThePointer) {
    struct TCase {
        const char* Name;
        bool WindowManager;
    };
    // The same drag runs under a window manager and with none.
    for (const TCase c : {TCase{"under openbox", true}, TCase{"desktop without a window manager", false}}) {
        std::unique_ptr<TDesktopHelper> wm;
        if (c.WindowManager) {
            wm = std::make_unique<TDesktopHelper>(TDesktopHelper::dhWindowManager);
            ASSERT_TRUE(wm->Running()) << wm->Error();
        }
        HWND w = Window({200, 150, 600, 450}, kRed);
        ASSERT_TRUE(WaitForPixel(400, 300, RgbOf(kRed)))
            << c.Name << ", screen: " << SaveArtifact(GrabScreen(), "move-drag-start");
        TXInput input;
        ASSERT_TRUE(input.Ready());
        // The pointer at 300,170 is client 100,20 of the window at 200,150, inside the 40-pixel
        // strip that the test window procedure answers with a move.
        input.MoveTo(300, 170);
        PumpFor(50ms);
        (void)TakeReceived();
        input.Button(1, true);
        ASSERT_TRUE(PumpUntil([&] { return Received(TakeReceived(), w, WM_LBUTTONDOWN); }, 10s))
            << c.Name << ": the press did not arrive";
        // The drag is live once the desktop has taken the pointer, which a
        // loaded machine may take a while to do: nudge the pointer until the
        // screen shows the window following it (the window's rectangle is
        // settled only when the drag ends), then walk it to the end.
        bool following = false;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (int nudge = 0; !following && std::chrono::steady_clock::now() < deadline; ++nudge) {
            // The steps alternate between 1 and 2, putting the pointer at 315,178 and then
            // 330,186, so every nudge is a real motion.
            const int step = 1 + nudge % 2;
            input.MoveTo(300 + 15 * step, 170 + 8 * step);
            PumpFor(30ms);
            // 605,300 lies just right of the window's first right edge at 600. It turns red only
            // once the window has moved at least 6 pixels with the pointer.
            following = ScreenPixel(605, 300) == RgbOf(kRed);
        }
        ASSERT_TRUE(following) << c.Name << ": the window never followed the pointer";
        // Step 10 leaves the pointer at 450,250, which is 150 right of and 80 below the press. The
        // window should therefore end at 200 + 150 = 350 and 150 + 80 = 230.
        for (int step = 2; step <= 10; ++step) {
            input.MoveTo(300 + 15 * step, 170 + 8 * step);
            PumpFor(30ms);
        }
        input.Button(1, false);
        RECT r{};
        const bool moved = PumpUntil(
            [&] {
                GetWindowRect(w, &r);
                return r.left == 350 && r.top == 230;
            },
            10s);
        EXPECT_TRUE(moved) << c.Name << ": window at " << r.left << "," << r.top << ", expected 350,230";
        // The moved window covers 350,230 to 750,530, so 700,500 is inside it and 210,160 is
        // outside.
        EXPECT_TRUE(WaitForPixel(700, 500, RgbOf(kRed))) << c.Name << ": the pixels moved with the window";
        SaveArtifact(GrabScreen(), std::string("move-drag-") + (c.WindowManager ? "openbox" : "no-wm"));
        EXPECT_TRUE(WaitForPixel(210, 160, kRoot)) << c.Name << ": the old place is uncovered";
        // The window is destroyed each pass so the next pass starts on an empty screen.
        DestroyWindow(w);
        PumpFor(50ms);
    }
}

// White at half opacity over red. A compositor blends it with what lies
// below; without one the premultiplied colour shows, a darker window.
TEST_F(GtkWindowTest, OpacityAndPerPixelAlphaBlendWithACompositorAndDarkenWithout) {
    enum TKind { kConstantOpacity, kPerPixelAlpha };
    struct TCase {
        const char* Name;
        bool Compositor;
        TKind Kind;
        std::uint32_t OverRed;
        std::uint32_t OverBlue;
    };
    // Without a compositor, white at half alpha shows as 0x80 per channel. With one, half white
    // over red keeps red at 255 and puts green and blue at about 128, 0xFF8080, and over blue it
    // gives 0x8080FF. The cases without a compositor come first because the compositor, once
    // started, stays for the rest.
    const TCase cases[] = {
        {"window opacity, no compositor", false, kConstantOpacity, 0x808080, 0x808080},
        {"per-pixel alpha, no compositor", false, kPerPixelAlpha, 0x808080, 0x808080},
        {"window opacity, compositor", true, kConstantOpacity, 0xFF8080, 0x8080FF},
        {"per-pixel alpha, compositor", true, kPerPixelAlpha, 0xFF8080, 0x8080FF},
    };
    std::unique_ptr<TDesktopHelper> compositor;
    for (const TCase& c : cases) {
        if (c.Compositor && !compositor) {
            compositor = std::make_unique<TDesktopHelper>(TDesktopHelper::dhCompositor);
            ASSERT_TRUE(compositor->Running()) << compositor->Error();
            ASSERT_TRUE(
                PumpUntil([] { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }, 5s))
                << "GTK did not notice the compositor";
        }
        HWND red = Window({300, 300, 700, 600}, kRed);
        HWND blue = Window({700, 300, 1100, 600}, kBlue);
        // Red spans x 300 to 700 and blue 700 to 1100. The layered window at x 500 to 900, y 400
        // to 500, straddles both, with 600,450 over red and 800,450 over blue.
        ASSERT_TRUE(WaitForPixel(350, 350, RgbOf(kRed)) && WaitForPixel(1050, 350, RgbOf(kBlue))) << c.Name;
        HWND above = nullptr;
        if (c.Kind == kConstantOpacity) {
            above = Window({500, 400, 900, 500}, kWhite, WS_EX_LAYERED, WS_POPUP);
            // Alpha 128 of 255 applies to the whole window, and the window is shown only after it
            // is set.
            ASSERT_TRUE(SetLayeredWindowAttributes(above, 0, 128, LWA_ALPHA));
            ShowWindow(above, SW_SHOWNORMAL);
        } else {
            above = Window({500, 400, 900, 500}, kWhite, WS_EX_LAYERED, WS_POPUP);
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = 400;
            // A negative height makes the DIB top-down, 400 x 100 like the window.
            bi.bmiHeader.biHeight = -100;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_TRUE(dc && bitmap && bits);
            std::fill_n(static_cast<std::uint32_t*>(bits), 400 * 100,
                        0x80808080u); // white, alpha 128, premultiplied
            HGDIOBJ old = SelectObject(dc, bitmap);
            POINT at{500, 400};
            SIZE size{400, 100};
            POINT origin{0, 0};
            // Source constant alpha 255 with AC_SRC_ALPHA means each pixel's own alpha of 128
            // weights the blend.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ASSERT_TRUE(UpdateLayeredWindow(above, nullptr, &at, &size, dc, &origin, 0, &blend, ULW_ALPHA));
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            ShowWindow(above, SW_SHOWNOACTIVATE);
        }
        // A tolerance of 4 per channel leaves room for rounding of the half alpha.
        EXPECT_TRUE(WaitForPixel(600, 450, c.OverRed, 4))
            << c.Name << ": over red " << ColorText(ScreenPixel(600, 450)) << ", expected "
            << ColorText(c.OverRed);
        EXPECT_TRUE(WaitForPixel(800, 450, c.OverBlue, 4))
            << c.Name << ": over blue " << ColorText(ScreenPixel(800, 450)) << ", expected "
            << ColorText(c.OverBlue);
        SaveArtifact(GrabScreen(), std::string("opacity-") + (c.Compositor ? "compositor-" : "plain-") +
                                       (c.Kind == kConstantOpacity ? "window" : "pixels"));
        // The window above goes first, then the two below, before the next case.
        DestroyWindow(above);
        DestroyWindow(red);
        DestroyWindow(blue);
        PumpFor(50ms);
    }
}

// The darkest pixel of a screen rectangle (its channel sum), read in one go.
int DarkestIn(Display* d, const RECT& r) {
    // One XGetImage reads the whole rectangle, quickly enough to sample on each 5 ms pump. On
    // failure the function gives -1, which is below every threshold the callers use.
    XImage* image = XGetImage(d, DefaultRootWindow(d), r.left, r.top, static_cast<unsigned>(r.right - r.left),
                              static_cast<unsigned>(r.bottom - r.top), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int darkest = 3 * 255;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const auto p = static_cast<std::uint32_t>(XGetPixel(image, x, y));
            // Each pixel is read as 8-bit red, green and blue in 0xRRGGBB order. Red alone sums to
            // 255, white to 765 and black to 0.
            darkest = std::min(darkest, static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)));
        }
    XDestroyImage(image);
    return darkest;
}

// A window started at opacity 0 over a red one, as the main window starts
// until its first tick. Without a compositor nothing can hide its pixels, so
// it must stay off the screen until its opacity rises; drawn, they would show
// black. The screen is read back continuously while the window is shown at
// 0 and while it rises to 255: it must show red, then white, and never black.
TEST_F(GtkWindowTest, AWindowStartedAtOpacityZeroNeverShowsBlack) {
    struct TCase {
        const char* Name;
        bool Compositor;
    };
    const TCase cases[] = {{"no compositor", false}, {"compositor", true}};
    // One connection serves every DarkestIn call of the test and is closed at the test's end.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    std::unique_ptr<TDesktopHelper> compositor;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Compositor) {
            compositor = std::make_unique<TDesktopHelper>(TDesktopHelper::dhCompositor);
            ASSERT_TRUE(compositor->Running()) << compositor->Error();
            ASSERT_TRUE(
                PumpUntil([] { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }, 5s))
                << "GTK did not notice the compositor";
        }
        HWND red = Window({300, 300, 900, 700}, kRed);
        ASSERT_TRUE(WaitForPixel(350, 350, RgbOf(kRed)));
        BOOL composited = 2;
        // Polls until DwmIsCompositionEnabled agrees with this case. The EXPECT after the poll
        // reports a disagreement that outlived the 5 s wait.
        PumpUntil(
            [&] { return DwmIsCompositionEnabled(&composited) == S_OK && (composited != 0) == c.Compositor; },
            5s);
        EXPECT_EQ(composited != 0, c.Compositor)
            << "DwmIsCompositionEnabled answers whether a compositor runs";

        const RECT area{400, 400, 800, 600};
        // Created as a hidden layered popup, so its opacity is 0 before it is first shown.
        HWND w = Window(area, kWhite, WS_EX_LAYERED, WS_POPUP);
        ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 0, LWA_ALPHA));
        ShowWindow(w, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(IsWindowVisible(w));
        // The area is sampled every 5 ms for 600 ms. Red under the window sums to 255, so anything
        // below 0xF0, which is 240, means the window's own pixels showed.
        int darkestHidden = 3 * 255;
        const auto hiddenUntil = std::chrono::steady_clock::now() + 600ms;
        while (std::chrono::steady_clock::now() < hiddenUntil) {
            PumpFor(5ms);
            darkestHidden = std::min(darkestHidden, DarkestIn(d, area));
        }
        EXPECT_GE(darkestHidden, 0xF0) << "at opacity 0 the window showed something other than red below it";
        EXPECT_EQ(ScreenPixel(600, 500), RgbOf(kRed));
        SaveArtifact(GrabScreen(),
                     std::string("opacity0-") + (c.Compositor ? "compositor-" : "plain-") + "hidden");

        // Opacity goes from 0 straight to 255. Each poll while waiting for white also records the
        // darkest pixel of the area, which catches a dark frame during the change.
        ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 255, LWA_ALPHA));
        int darkestRising = 3 * 255;
        const bool white = PumpUntil(
            [&] {
                darkestRising = std::min(darkestRising, DarkestIn(d, area));
                return ScreenPixel(600, 500) == RgbOf(kWhite);
            },
            5s);
        EXPECT_TRUE(white) << "the window did not appear: " << ColorText(ScreenPixel(600, 500));
        EXPECT_GE(darkestRising, 0xF0) << "a dark frame showed while the window became opaque";
        SaveArtifact(GrabScreen(),
                     std::string("opacity0-") + (c.Compositor ? "compositor-" : "plain-") + "shown");
        DestroyWindow(w);
        DestroyWindow(red);
        PumpFor(50ms);
    }
    // Ending the compositor must also turn DwmIsCompositionEnabled back to no. composited starts
    // at 1, so the check passes only if the call writes 0.
    compositor.reset();
    EXPECT_TRUE(PumpUntil(
        [&] {
            BOOL composited = 1;
            return DwmIsCompositionEnabled(&composited) == S_OK && !composited;
        },
        5s))
        << "DwmIsCompositionEnabled still answers yes after the compositor ended";
    XCloseDisplay(d);
}

// Sets the X server's one monitor to width x height through RandR (Xvfb
// takes new modes); returns the mode it had, 0 on failure.
RRMode SetMonitorSize(Display* d, int width, int height, RRMode mode = 0) {
    const ::Window root = DefaultRootWindow(d);
    XRRScreenResources* res = XRRGetScreenResources(d, root);
    // Gives 0 unless the server has at least one CRTC and one output; only the first of each is
    // used.
    if (!res || res->ncrtc < 1 || res->noutput < 1)
        return 0;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, res, res->crtcs[0]);
    const RRMode old = crtc ? crtc->mode : 0;
    // A mode of 0 asks for a new mode, named like 1600x900, with only its width and height filled
    // in, added to the first output. Restoring passes the earlier mode instead.
    if (!mode) {
        const std::string name = std::to_string(width) + "x" + std::to_string(height);
        XRRModeInfo* info = XRRAllocModeInfo(name.c_str(), static_cast<int>(name.size()));
        info->width = static_cast<unsigned>(width);
        info->height = static_cast<unsigned>(height);
        mode = XRRCreateMode(d, root, info);
        XRRFreeModeInfo(info);
        XRRAddOutputMode(d, res->outputs[0], mode);
    }
    const Status status =
        XRRSetCrtcConfig(d, res, res->crtcs[0], CurrentTime, 0, 0, mode, RR_Rotate_0, res->outputs, 1);
    // XSync waits for the server to apply the change before the result is returned.
    XSync(d, False);
    if (crtc)
        XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(res);
    // The old mode is returned only on success, so the caller can restore it.
    return status == RRSetConfigSuccess ? old : 0;
}

TEST_F(GtkWindowTest, AMonitorChangeReachesTheWindowsAsWmDisplayChange) {
    HWND w = Window({100, 100, 400, 300}, kBlue);
    ASSERT_TRUE(WaitForPixel(200, 200, RgbOf(kBlue)));
    // The test starts from a 1920-wide monitor, the size the other tests expect, and ends by going
    // back to it.
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    // Empties the store, so only display changes after this point are read.
    TakeReceived();
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const RRMode original = SetMonitorSize(d, 1600, 900);
    ASSERT_NE(original, 0u) << "the X server refused the new monitor size";
    // Looks for a WM_DISPLAYCHANGE to w whose lParam carries the width in its low word and the
    // height in its high word, such as 1600 and 900 for the first change.
    auto displayChange = [&](int width, int height) {
        return PumpUntil(
            [&] {
                for (const TReceived& r : TakeReceived())
                    if (r.Hwnd == w && r.Message == WM_DISPLAYCHANGE && LOWORD(r.LParam) == width &&
                        HIWORD(r.LParam) == height)
                        return true;
                return false;
            },
            5s);
    };
    EXPECT_TRUE(displayChange(1600, 900)) << "no WM_DISPLAYCHANGE with the new size";
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The window's monitor must now report the new size: right 1600 and bottom 900 from origin
    // 0,0.
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &info));
    EXPECT_EQ(info.rcMonitor.right, 1600);
    EXPECT_EQ(info.rcMonitor.bottom, 900);
    // Back to the size the other tests expect.
    ASSERT_NE(SetMonitorSize(d, 1920, 1080, original), 0u);
    EXPECT_TRUE(displayChange(1920, 1080));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    XCloseDisplay(d);
}

// An L-shaped window region: outside it the desktop shows through and
// clicks go past the window.
TEST_F(GtkWindowTest, TheWindowRegionShapesPixelsAndInput) {
    HWND w = Window({600, 300, 900, 500}, kBlue);
    // Both rectangles are in client coordinates of the 300 x 200 window at 600,300.
    HRGN shape = CreateRectRgn(0, 0, 300, 100);
    HRGN foot = CreateRectRgn(0, 100, 100, 200);
    // Together they form an L: a 300 x 100 bar along the top and a 100 x 100 foot below its left
    // end.
    CombineRgn(shape, shape, foot, RGN_OR);
    DeleteObject(foot);
    // After a successful SetWindowRgn the system owns shape, so it is not deleted here.
    ASSERT_NE(SetWindowRgn(w, shape, TRUE), 0);
    // 850,350 is client 250,50 in the bar, 650,450 is client 50,150 in the foot, and 800,450 is
    // client 200,150 in the cut-out corner.
    const TScreenSpot spots[] = {
        {"top bar of the L", 850, 350, RgbOf(kBlue)},
        {"foot of the L", 650, 450, RgbOf(kBlue)},
        {"cut out", 800, 450, kRoot},
    };
    for (const TScreenSpot& s : spots)
        EXPECT_TRUE(WaitForPixel(s.X, s.Y, s.Color)) << s.Name << ": " << ColorText(ScreenPixel(s.X, s.Y));
    SaveArtifact(GrabScreen(), "window-region");

    TXInput input;
    ASSERT_TRUE(input.Ready());
    (void)TakeReceived();
    // A click outside, then one inside: input arrives in order, so once the
    // second has come the first would have come before it.
    input.MoveTo(800, 450);
    input.Click(1);
    input.MoveTo(650, 450);
    input.Click(1);
    std::vector<TReceived> presses;
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (const TReceived& r : TakeReceived())
                if (r.Hwnd == w && r.Message == WM_LBUTTONDOWN)
                    presses.push_back(r);
            return !presses.empty();
        },
        10s))
        << "a click inside the region did not reach the window";
    ASSERT_EQ(presses.size(), 1u) << "a click outside the region reached the window";
    // 650 - 600 = 50 and 450 - 300 = 150, so the one press must be the click in the foot and not
    // the one at 800,450.
    EXPECT_EQ(presses[0].LParam, MAKELPARAM(50, 150)) << "the press came from outside the region";
}

TEST_F(GtkWindowTest, KeyboardMouseAndWheelBecomeWindowMessages) {
    HWND w = Window({100, 100, 500, 400}, kGreen);
    ASSERT_TRUE(WaitForPixel(300, 250, RgbOf(kGreen)));
    // Foreground and focus, followed by a click inside, make the window the one the keys are sent
    // to.
    SetForegroundWindow(w);
    SetFocus(w);
    TXInput input;
    ASSERT_TRUE(input.Ready());
    input.MoveTo(150, 220); // below the drag area
    // The click lands at client 50,120, past the 40-pixel drag strip, so it does not start a move.
    input.Click(1);
    PumpFor(100ms);
    (void)TakeReceived();

    struct TCase {
        const char* Name;
        std::function<void()> Act;
        UINT Message;
        WPARAM WParam;
        LPARAM LParam; // -1: not checked
    };
    // Letter keys arrive as their upper-case virtual key, such as 'A', and typed characters as
    // WM_CHAR. Shift with 1 types '!' on the keyboard layout the test assumes, and F5 is 0x74. The
    // click at 130,250 is client 30,150 with MK_LBUTTON, and a wheel turned up puts +120 in the
    // high word of wParam.
    const TCase cases[] = {
        {"a key press", [&] { input.Chord({}, XK_a); }, WM_KEYDOWN, 'A', -1},
        {"the character it types", [&] { input.Chord({}, XK_b); }, WM_CHAR, 'b', -1},
        {"a shifted character", [&] { input.Chord({XK_Shift_L}, XK_1); }, WM_CHAR, '!', -1},
        {"a function key", [&] { input.Chord({}, XK_F5); }, WM_KEYDOWN, 0x74, -1},
        {"a click, in client coordinates",
         [&] {
             input.MoveTo(130, 250);
             input.Click(1);
         },
         WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 150)},
        {"the wheel turned up", [&] { input.Wheel(true); }, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), -1},
    };
    for (const TCase& c : cases) {
        c.Act();
        // seen keeps every message across polls, so a failure reports how many came without a
        // match.
        std::vector<TReceived> seen;
        const bool found = PumpUntil(
            [&] {
                for (const TReceived& r : TakeReceived())
                    seen.push_back(r);
                for (const TReceived& r : seen)
                    if (r.Hwnd == w && r.Message == c.Message && r.WParam == c.WParam &&
                        (c.LParam == -1 || r.LParam == c.LParam))
                        return true;
                return false;
            },
            2s);
        EXPECT_TRUE(found) << c.Name << ": " << seen.size() << " other messages";
        // Lets trailing messages such as the key release arrive and drops them, so they cannot
        // match the next case.
        PumpFor(30ms);
        (void)TakeReceived();
    }
}

TEST_F(GtkWindowTest, MinimiseRestoreActivationAndCloseRequestsUnderAWindowManager) {
    TDesktopHelper wm(TDesktopHelper::dhWindowManager);
    ASSERT_TRUE(wm.Running()) << wm.Error();
    HWND a = Window({100, 100, 500, 400}, kRed);
    HWND b = Window({600, 100, 1000, 400}, kBlue);
    ASSERT_TRUE(WaitForPixel(300, 250, RgbOf(kRed)) && WaitForPixel(800, 250, RgbOf(kBlue)));

    // Foreground: the desktop's keyboard focus follows.
    for (HWND w : {a, b, a}) {
        SetForegroundWindow(w);
        EXPECT_TRUE(PumpUntil([&] { return HasKeyboardFocus(XidOf(w)); }, 3s)) << "focus did not follow";
        EXPECT_EQ(GetForegroundWindow(), w);
    }

    // Minimising and restoring from the program.
    ShowWindow(a, SW_MINIMIZE);
    EXPECT_TRUE(WaitForPixel(300, 250, kRoot)) << "a minimised window is not shown";
    EXPECT_TRUE(PumpUntil(
        [&] {
            return (gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(GtkWindowOf(a)))) &
                    GDK_WINDOW_STATE_ICONIFIED) != 0;
        },
        3s))
        << "the desktop has not iconified the window";
    ShowWindow(a, SW_RESTORE);
    EXPECT_TRUE(WaitForPixel(300, 250, RgbOf(kRed))) << "a restored window shows again";
    EXPECT_FALSE(IsIconic(a));

    // Minimising and restoring from the desktop (a taskbar's requests).
    SendRootMessage(XidOf(a), "WM_CHANGE_STATE", IconicState);
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(a) != FALSE; }, 3s)) << "the desktop's minimise was not seen";
    SendRootMessage(XidOf(a), "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(a) == FALSE; }, 3s)) << "the desktop's restore was not seen";
    EXPECT_TRUE(WaitForPixel(300, 250, RgbOf(kRed)));

    // Closing from the desktop is a close command to the window.
    (void)TakeReceived();
    RequestClose(XidOf(b));
    EXPECT_TRUE(PumpUntil([&] { return Received(TakeReceived(), b, WM_CLOSE); }, 3s));
    // The test window procedure answers WM_CLOSE with 0, so the close request leaves b in place.
    EXPECT_TRUE(IsWindow(b));
}

TEST_F(GtkWindowTest, MessageBoxesAreRealDialogs) {
    TDesktopHelper wm(TDesktopHelper::dhWindowManager);
    ASSERT_TRUE(wm.Running()) << wm.Error();
    struct TCase {
        const char* Name;
        UINT Type;
        int Answer;
    };
    const TCase cases[] = {
        {"OK is the default", MB_OKCANCEL | MB_ICONWARNING, IDOK},
        {"the second button is the default", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"yes, no", MB_YESNO | MB_ICONQUESTION, IDYES},
    };
    for (const TCase& c : cases) {
        struct TProbe {
            std::string Title;
            std::string Text;
            bool Fired = false;
            int Ticks = 0;
        } probe;
        // Once the dialog is up and has the keyboard, read what it shows and
        // press Enter; if it never comes, answer it so the test ends.
        const guint timer = g_timeout_add(
            50,
            +[](gpointer data) -> gboolean {
                auto* p = static_cast<TProbe*>(data);
                GtkWindow* dialog = nullptr;
                GList* windows = gtk_window_list_toplevels();
                // Takes the last mapped message dialog among the top-level windows. The list is
                // freed but not its windows.
                for (GList* l = windows; l; l = l->next)
                    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
                        dialog = GTK_WINDOW(l->data);
                g_list_free(windows);
                // After 100 ticks, about 5 s, a dialog that has not yet become active is answered
                // with a delete response so that MessageBoxW returns.
                if (++p->Ticks > 100 && dialog) {
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
                    p->Fired = true;
                    return G_SOURCE_REMOVE;
                }
                // Waits for the dialog to be active, so that the Return key below reaches it and
                // picks its default button.
                if (!dialog || !gtk_window_is_active(dialog))
                    return G_SOURCE_CONTINUE;
                p->Title = gtk_window_get_title(dialog);
                gchar* text = nullptr;
                g_object_get(dialog, "text", &text, nullptr);
                p->Text = text ? text : "";
                g_free(text);
                TXInput input;
                // Return is sent through XTEST, as a user's key press would be.
                input.Chord({}, XK_Return);
                p->Fired = true;
                return G_SOURCE_REMOVE;
            },
            &probe);
        const int answer = MessageBoxW(nullptr, u"Something to say", u"Lumora AI", c.Type);
        // A timer that never fired is still installed and still points at probe, which ends with
        // this pass, so it is removed here.
        if (!probe.Fired)
            g_source_remove(timer);
        EXPECT_EQ(answer, c.Answer) << c.Name;
        EXPECT_EQ(probe.Title, "Lumora AI") << c.Name;
        EXPECT_EQ(probe.Text, "Something to say") << c.Name;
    }
}

// Work that must not delay the first frame (loading the browser engine) runs
// after it, or after its limit when no window ever presents one.
TEST_F(GtkWindowTest, WorkWaitingForTheFirstFrameRunsAfterItOrAfterItsLimit) {
    display::TGtkDisplay& desktop = *display::TGtkDisplay::Current();
    // The first-frame state belongs to the process, and a frame shown earlier would let the work
    // run at once.
    if (desktop.FirstFramePassed())
        GTEST_SKIP() << "an earlier test of this process showed a frame (ctest runs each test alone)";
    std::vector<std::string> order;
    // Records only the first presented frame, so order shows whether the work ran before or after
    // it.
    desktop.SetFramePresentedHook([&](display::TSurfaceId) {
        if (std::find(order.begin(), order.end(), "frame") == order.end())
            order.push_back("frame");
    });
    const auto asked = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration waited{};
    desktop.AfterFirstFrame(
        [&] {
            order.push_back("work");
            waited = std::chrono::steady_clock::now() - asked;
        },
        200);
    // After 20 ms no frame has come and the limit has not run out, so nothing may have run yet.
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(order.empty()) << "the work ran before any frame and before its limit";
    ASSERT_TRUE(PumpUntil([&] { return !order.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(order, std::vector<std::string>{"work"});
    EXPECT_GE(waited, std::chrono::milliseconds(200)) << "no frame came, so the limit let it go";

    // Once a frame has been shown, later work waits for nothing.
    order.clear();
    // This first window presents the first frame, which the hook records.
    Window({100, 100, 300, 200}, RGB(0x20, 0x60, 0xC0));
    ASSERT_TRUE(PumpUntil([&] { return !order.empty(); }, std::chrono::seconds(5)));
    // With the first frame passed, even a limit of 60000 does not hold the work back.
    desktop.AfterFirstFrame([&] { order.push_back("later work"); }, 60000);
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "later work"}));
    // The hook captures the local order, so it is cleared before the test ends.
    desktop.SetFramePresentedHook({});
}

} // namespace
} // namespace desktop_test
