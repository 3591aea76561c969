// Program entry: the start-up checks, the browser loader and the
// application object, then the main window. The main window is not built
// yet; until it is, the program says so after the preparations and names
// what can be run instead.

#include "app/StartupChecks.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/display/gtk/DesktopDisplay.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Icon.h"
#include "platform/webview/webkit/WebKitEngine.h"
#include "platform/win/gdi/IconResource.h"
#include "platform/win/kernel/Module.h"
#include "platform/win/user/Desktop.h"

#include <cstdio>
#include <utility>

int main() {
    // Platform start-up: the desktop the message box and the windows appear
    // on, and the browser engine that shows on it.
    auto desktop = display::CreateDesktopDisplay();
    // The in-memory desktop stands in when no display opens; nobody sees it.
    const bool onScreen = dynamic_cast<display::THeadlessDisplay*>(desktop.get()) == nullptr;
    app::SetStartupDesktop(onScreen ? app::sdOnScreen : app::sdNoScreen);
    win::SetDisplayBackend(std::move(desktop));
    if (onScreen)
        webview::UseWebKitEngine();

    app::CheckSingleInstance();
    app::CheckWebView2Runtime();
    app::CreateWebView2Loader();
    vcl::Application->Initialize();
    vcl::Application->SetTitle(u"Lumora AI");
    vcl::Application->Icon()->SetHandle(win::LoadIconW(win::GetModuleHandleW(nullptr), u"MAINICON"));
    vcl::Application->SetMainFormOnTaskBar(true);

    std::puts("Lumora AI: the main window is not built yet.\n"
              "What runs today: `make test` (every test) and `make bench` (benchmarks).");
    win::CompleteStartup();
    return 0;
}
