// For desktop-startup.sh: watches one pixel of the screen until it has the
// given colour and prints when, on the monotonic clock in microseconds
// ("pixel t_us=..."), so a program's first frame can be timed from outside
// without the program's help. Prints "ready" once it watches, so the program
// under test is spawned after. Exits 1 when the time limit passes first.
//
//   startup-pixel-probe X Y RRGGBB TIMEOUT_MS

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

long long MonotonicUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

unsigned long PixelAt(Display* display, int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0UL;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFUL;
    XDestroyImage(image);
    return pixel;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: startup-pixel-probe X Y RRGGBB TIMEOUT_MS\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const unsigned long color = std::strtoul(argv[3], nullptr, 16);
    const long long until = MonotonicUs() + std::atoll(argv[4]) * 1000;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup-pixel-probe: cannot open the display\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // One round trip a millisecond: the answer is late by at most that.
    const timespec pause{0, 1000000};
    while (MonotonicUs() < until) {
        if (PixelAt(display, x, y) == color) {
            std::printf("pixel t_us=%lld\n", MonotonicUs());
            std::fflush(stdout);
            XCloseDisplay(display);
            return 0;
        }
        nanosleep(&pause, nullptr);
    }
    XCloseDisplay(display);
    return 1;
}
