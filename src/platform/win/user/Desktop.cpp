/*
 * Entry points for desktop-wide changes: replacing the display backend, re-reading monitors and
 * work areas, composition changes, flushing and startup. The change functions update window
 * manager state under its lock, release it, and then send a message to each direct child of the
 * desktop through SendToTopLevel. HeadlessDisplay gives tests the headless backend.
 */
#include "platform/win/user/Desktop.h"

#include "platform/win/user/Message.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WindowDirectory_p.h"
#include "platform/win/user/WindowManager_p.h"

namespace win {

namespace {

// The child list is copied under the lock, so sending runs without it and windows created or
// destroyed by handlers do not disturb the loop.
void SendToTopLevel(UINT msg, WPARAM wParam, LPARAM lParam) {
    std::vector<HWND> tops;
    {
        auto lock = Wm().Lock();
        tops = Wm().Find(Wm().Desktop())->Children;
    }
    for (HWND top : tops)
        SendMessageW(top, msg, wParam, lParam);
}

} // namespace

void SetDisplayBackend(std::unique_ptr<display::TDisplayBackend> backend) {
    // A null backend is ignored and the current one stays.
    if (!backend)
        return;
    auto lock = Wm().Lock();
    Wm().SetBackend(std::move(backend));
}

void ApplyDisplayChange() {
    {
        auto lock = Wm().Lock();
        // Monitors are re-read before any window is told, so handlers see the new values.
        Wm().InvalidateMonitors();
        (void)Wm().Monitors();
    }
    // wParam is the colour depth in bits per pixel; lParam holds the primary screen size.
    SendToTopLevel(WM_DISPLAYCHANGE, 32,
                   MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

void ApplyWorkAreaChange() {
    {
        auto lock = Wm().Lock();
        Wm().InvalidateMonitors();
        (void)Wm().Monitors();
    }
    SendToTopLevel(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}

void ResetWindowManager() {
    // Tests keep their windows to themselves unless they ask otherwise.
    SetWindowDirectoryPath({});
    Wm().Reset();
}

void SetSessionWindowDirectory(const std::string& path) {
    SetWindowDirectoryPath(path);
}

display::THeadlessDisplay& HeadlessDisplay() {
    auto lock = Wm().Lock();
    auto* headless = dynamic_cast<display::THeadlessDisplay*>(&Wm().Backend());
    // Any other backend is an error: std::logic_error is thrown.
    if (!headless)
        throw std::logic_error("the display backend is not the headless one");
    return *headless;
}

void FlushDisplay() {
    TWindowManager& wm = Wm();
    auto lock = wm.Lock();
    // Off the display thread it returns without flushing.
    if (CurrentThreadId() != wm.DisplayThread())
        return;
    display::TDisplayBackend& backend = wm.Backend();
    // Drawing hooks of the backend may call the window manager.
    lock.unlock();
    backend.Flush();
}

void CompleteStartup() {
    auto lock = Wm().Lock();
    Wm().Backend().CompleteStartup();
}

void ApplyCompositionChange() {
    {
        auto lock = Wm().Lock();
        const bool composited = Wm().Backend().IsComposited();
        // Only a real change is broadcast; a repeated notice with the same state sends nothing.
        if (composited == Wm().CompositionEnabled)
            return;
        Wm().CompositionEnabled = composited;
    }
    SendToTopLevel(WM_DWMCOMPOSITIONCHANGED, 0, 0);
}

void SetCompositionEnabled(bool enabled) {
    // Works only with the headless backend; with any other, HeadlessDisplay throws.
    HeadlessDisplay().SimulateCompositionChange(enabled);
}

} // namespace win
