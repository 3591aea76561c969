// Program entry: the start-up checks, then the main window. The main window
// is not built yet; until it is, the program says so after the checks and
// names what can be run instead.

#include "app/StartupChecks.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/display/gtk/DesktopDisplay.h"
#include "platform/win/user/Desktop.h"

#include <cstdio>
#include <utility>

int main() {
    // Platform start-up: the desktop the message box and the windows appear on.
    auto desktop = display::CreateDesktopDisplay();
    // The in-memory desktop stands in when no display opens; nobody sees it.
    app::SetStartupDesktop(dynamic_cast<display::THeadlessDisplay*>(desktop.get()) ? app::sdNoScreen
                                                                                   : app::sdOnScreen);
    win::SetDisplayBackend(std::move(desktop));
    app::CheckSingleInstance();
    app::CheckWebView2Runtime();
    std::puts("Lumora AI: the main window is not built yet.\n"
              "What runs today: `make test` (every test) and `make bench` (benchmarks).");
    return 0;
}
