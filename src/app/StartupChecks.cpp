#include "app/StartupChecks.h"

#include "app/PublicMessage.h"
#include "app/SystemRoutines.h"
#include "app/WebView2Helper.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/win/WinError.h"
#include "platform/win/kernel/KernelObject.h"
#include "platform/win/kernel/LastError.h"
#include "platform/win/kernel/Mutex.h"
#include "platform/win/kernel/Process.h"
#include "platform/win/user/Desktop.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/Window.h"

#include <cstdio>
#include <string>

namespace app {

namespace {

// The mutex shares its name with the main window's caption; without a
// namespace prefix it is per logon session.
constexpr const char16_t* kInstanceMutexName = u"Lumora AI";
constexpr const char16_t* kMainWindowClass = u"TfrmLumoraAI";
constexpr const char16_t* kMainWindowCaption = u"Lumora AI";

constexpr const char16_t* kRuntimeMissingCaption = u"Lumora AI";
// What is missing on this platform is the web engine, so the message names
// it, in the form and with the buttons of the message it stands for.
constexpr const char16_t* kRuntimeMissingText =
    u"The WebKitGTK 4.1 web engine is required for Lumora AI.\r\n"
    u"Please click \"OK\" to see how to install it. (Debian 12 and later supported)";

// Held for the life of the process and never closed: the system releases it
// when the process ends.
win::HANDLE instanceMutex = nullptr;

TStartupDesktop startupDesktop = sdOnScreen;

// Every start that ends here ends before any window of its own showed.
void EndProcess() {
    win::CompleteStartup();
    win::TerminateProcess(win::GetCurrentProcess(), 0);
}

// The one line a start that shows nothing leaves behind.
void SayWhyThisStartEnds(const std::string& reason) {
    std::fprintf(stderr, "Lumora AI: %s\n", reason.c_str());
}

std::string LockFailure(win::DWORD error) {
    const char* what = error == win::ERROR_ACCESS_DENIED ? ": its file or folder is not usable" : "";
    return "the single-instance lock cannot be created (error " + std::to_string(error) + what +
           "); not starting";
}

} // namespace

void SetStartupDesktop(TStartupDesktop desktop) {
    startupDesktop = desktop;
}

void CheckSingleInstance() {
    instanceMutex = win::OpenMutexW(win::READ_CONTROL, 0, kInstanceMutexName);
    win::DWORD createError = win::ERROR_SUCCESS;
    if (!instanceMutex) {
        instanceMutex = win::CreateMutexW(nullptr, 1, kInstanceMutexName);
        if (instanceMutex && win::GetLastError() != win::ERROR_ALREADY_EXISTS)
            return;
        if (!instanceMutex)
            createError = win::GetLastError();
    }
    // Posted, not sent: the second instance never waits for the first.
    if (const win::HWND running = win::FindWindowW(kMainWindowClass, kMainWindowCaption))
        win::PostMessageW(running, WM_INSTANCE_ACTIVATE, 0, 0);
    else if (instanceMutex)
        SayWhyThisStartEnds("already running, but its window is not open (yet); not starting a second copy");
    else
        SayWhyThisStartEnds(LockFailure(createError));
    EndProcess();
}

void CheckWebView2Runtime() {
    if (IsWebView2RuntimeInstalled())
        return;
    if (startupDesktop == sdNoScreen) {
        SayWhyThisStartEnds("the browser runtime (WebKitGTK 4.1) is not installed, and no display is open "
                            "to show the message; not starting");
        EndProcess();
        return;
    }
    if (win::MessageBoxW(nullptr, kRuntimeMissingText, kRuntimeMissingCaption,
                         win::MB_OKCANCEL | win::MB_ICONWARNING) == win::IDOK)
        OpenURL(LUMORA_RUNTIME_URL, win::SW_SHOWNORMAL, nullptr, u"open", u"", u"");
    EndProcess();
}

void CreateWebView2Loader() {
    if (webview::GlobalWebView2Loader)
        return;
    webview::GlobalWebView2Loader = new webview::TWVLoader(nullptr);
    // The folder text ends with its separator already.
    webview::GlobalWebView2Loader->SetUserDataFolder(GetAppDataFolder() + u"BrowserCache");
    (void)webview::GlobalWebView2Loader->StartWebView2();
}

} // namespace app
