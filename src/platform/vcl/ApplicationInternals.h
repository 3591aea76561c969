#pragma once

// The internals of the application (its hint machinery above all) and of
// the hint window that the skin library's hint replacements read and
// write, and tests reset; nothing else uses them. The classes befriend
// this struct.

#include "platform/vcl/Application.h"
#include "platform/vcl/HintWindow.h"

namespace vcl {

struct TApplicationInternals {
    // --- the application
    static TControl* HintControl(const TApplication* a) noexcept { return a->FHintControl; }
    static void SetHintControl(TApplication* a, TControl* c) { a->SetHintControl(c); }
    static bool& HintActive(TApplication* a) noexcept { return a->FHintActive; }
    // The hint control's rectangle on the screen, set when its hint shows.
    static TRect& HintCursorRect(TApplication* a) noexcept { return a->FHintCursorRect; }
    // Frees the hint window when its class differs and makes one of windowClass.
    static THintWindow* EnsureHintWindow(TApplication* a, rtl::TClass windowClass) {
        return a->EnsureHintWindow(windowClass);
    }
    // Forgets the hint window without freeing it (it is going on its own).
    static void ForgetHintWindow(TApplication* a) noexcept { a->FHintWindow = nullptr; }
    static void StartHintTimer(TApplication* a, int milliseconds, bool showMode) {
        a->StartHintTimer(milliseconds, showMode);
    }
    static void StopHintTimer(TApplication* a) { a->StopHintTimer(); }
    static void SetMouseControl(TApplication* a, TControl* c) noexcept { a->FMouseControl = c; }
    // Makes a terminated application usable again (tests run many loops in one process).
    static void ClearTerminated(TApplication* a) noexcept { a->FTerminated.store(false); }

    // --- the hint window
    static bool& Activating(THintWindow* w) noexcept { return w->FActivating; }
    static std::uint64_t& LastActive(THintWindow* w) noexcept { return w->FLastActive; }
};

} // namespace vcl
