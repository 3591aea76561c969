// Program entry: the desktop and the skin library first, then the checks
// that may end the start (a second instance, a missing browser engine), the
// browser loader, the application object and the main window, whose
// message loop runs until the window closes. Every way out ends with exit
// code 0. Exceptions that escape an event handler are shown by the
// application (Application->ShowException); there is no crash reporter.

#include "app/FrmLumoraAI.h"
#include "app/LibraryUnits.h"
#include "app/StartupChecks.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/display/gtk/DesktopDisplay.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Icon.h"
#include "platform/webview/webkit/WebKitEngine.h"
#include "platform/win/gdi/IconResource.h"
#include "platform/win/kernel/Module.h"
#include "platform/win/user/Desktop.h"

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
    app::StartLibraryUnits();

    app::CheckSingleInstance();
    app::CheckWebView2Runtime();
    app::CreateWebView2Loader();
    vcl::Application->Initialize();
    vcl::Application->SetTitle(u"Lumora AI");
    vcl::Application->Icon()->SetHandle(win::LoadIconW(win::GetModuleHandleW(nullptr), u"MAINICON"));
    vcl::Application->SetMainFormOnTaskBar(true);
    try {
        app::TfrmLumoraAI* frmLumoraAI = nullptr;
        vcl::Application->CreateForm(frmLumoraAI);
        vcl::Application->Run();
    } catch (...) {
        // Nothing else would report it, and the exit code stays 0.
        vcl::Application->HandleException(vcl::Application);
        win::CompleteStartup();
    }
    app::StopLibraryUnits();
    return 0;
}
