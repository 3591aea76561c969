/*
 * Replaces the class library's hint mouse routine and custom-hint setter through their exchange
 * slots, keeping the originals, and puts a handler in front of the application's show-hint event
 * while chaining the previous one. InitializeSkinHintUnit and InstallSkinHintInterceptions each
 * install only what is not yet replaced, and FinalizeSkinHintUnit restores the saved routines and
 * resets every piece of state. On the mouse path, the routine picks the hint control and its
 * pause, using a bound TRdSkinHint's pauses. The show-hint handler then switches the window class
 * to TRdSkinHintWindow and attaches the hint. Auto-hide windows sit in a duplicate-free list that
 * a WH_GETMESSAGE hook watches only while the list is not empty.
 */
#include "skin/controls/SkinHintUnit.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationInternals.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdSkinHint.h"
#include "skin/controls/RdSkinHintWindow.h"
#include "skin/controls/UseSkinHint.h"
#include "skin/framework/RdGraphicControl.h"

#include <algorithm>
#include <vector>

namespace skin {

namespace {

using THintMouseMessage = void (*)(vcl::TApplication*, vcl::TControl*, rtl::TMessage&);
using TSetCustomHint = void (*)(vcl::TControl*, rtl::TComponent*);

bool UnitStarted = false;
// A null saved routine means the slot still holds the original. Each install checks this, so a
// second install never saves the skin's own routine as the original.
THintMouseMessage SavedHintMouseMessage = nullptr;
TSetCustomHint SavedSetCustomHint = nullptr;
// The application's show-hint event as the unit found it, and the handler
// the first TRdSkinHint found when it installed its own (called last).
vcl::TShowHintEvent StartShowHint;
vcl::TShowHintEvent ChainedShowHint;
bool ShowHintInstalled = false;

std::vector<TRdSkinHintWindow*> AutoHideWindows;
win::HHOOK AutoHideHook = nullptr;

// The control whose hint is due: up the parents (a skinned graphic
// control's graphic parent first) to the first with ShowHint.
vcl::TControl* HintControlAt(vcl::TControl* control) {
    // Example: a skinned graphic control without ShowHint climbs through its graphic parent to the
    // first container that has ShowHint. At design time there is no hint control.
    while (control && !control->ShowHint()) {
        auto* graphic = rtl::ObjectCast<TRdGraphicControl>(control);
        control = graphic && graphic->GraphicParent() ? static_cast<vcl::TControl*>(graphic->GraphicParent())
                                                      : control->Parent();
    }
    if (control && control->ComponentState().Contains(rtl::csDesigning))
        return nullptr;
    return control;
}

TRdSkinHintWindow* EnsureSkinHintWindow(vcl::TApplication* app) {
    return static_cast<TRdSkinHintWindow*>(
        vcl::TApplicationInternals::EnsureHintWindow(app, TRdSkinHintWindow::StaticClass()));
}

// The class library's mouse-message routine with the skinned hints' pauses:
// moving inside the control that owns the hint never restarts it.
void SkinHintMouseMessage(vcl::TApplication* app, vcl::TControl* control, rtl::TMessage& message) {
    using Internals = vcl::TApplicationInternals;
    if (!app->ShowHint() || !control)
        return;
    const vcl::TWMMouse mouse(message);
    vcl::TControl* hintControl =
        HintControlAt(vcl::FindDragTarget(control->ClientToScreen(mouse.Pos()), true));
    if (!hintControl || !hintControl->ShowHint()) {
        app->CancelHint();
        return;
    }
    // Moving within the control that already owns the hint returns here, so the timer is not
    // restarted.
    if (hintControl == Internals::HintControl(app))
        return;
    bool wasHint = Internals::HintActive(app);
    // The short pause applies while a hint is up, and the control may change it through
    // CM_HINTSHOWPAUSE.
    int pause = wasHint ? app->HintShortPause() : app->HintPause();
    hintControl->Perform(vcl::CM_HINTSHOWPAUSE, wasHint, reinterpret_cast<win::LPARAM>(&pause));
    // A bound, active TRdSkinHint supplies its own pause. Its OnBeforeActive sees the window and
    // both pauses, and a negative hide pause is stored as 0.
    if (TRdSkinHint* hint = TUseSkinHint::ActiveHintOf(hintControl)) {
        pause = hint->HintPause();
        TRdSkinHintWindow* window = EnsureSkinHintWindow(app);
        int hidePause = hint->HintHidePause;
        if (hint->OnBeforeActive)
            hint->OnBeforeActive(hint, hintControl, window, wasHint, pause, hidePause);
        window->HidePause = static_cast<std::uint32_t>(std::max(hidePause, 0));
    } else if (auto* window = rtl::ObjectCast<TRdSkinHintWindow>(app->HintWindow());
               wasHint && window && window->RdSkinHint() && window->RdSkinHint()->AlphaBlend &&
               window->RdSkinHint()->AlphaBlendAnimation) {
        // The next hint waits until the fade-out has run.
        const TRdSkinHint* skin = window->RdSkinHint();
        // Example: Times 10 and Interval 30 make the next hint wait at least 300 ms.
        pause = std::max(
            pause, static_cast<int>(skin->AlphaBlendAnimationTimes * skin->AlphaBlendAnimationInterval));
    }
    // The hint flag is set back to its earlier value after CancelHint. A nonzero pause, or the
    // absence of a current hint, starts the timer. A zero pause while a hint is up switches the
    // hint at the cursor at once.
    if (!wasHint || pause != 0) {
        app->CancelHint();
        Internals::HintActive(app) = wasHint;
        Internals::SetHintControl(app, hintControl);
        Internals::StartHintTimer(app, pause, true);
        return;
    }
    Internals::HintActive(app) = wasHint;
    Internals::SetHintControl(app, hintControl);
    win::POINT p{};
    win::GetCursorPos(&p);
    app->ActivateHint(p);
}

// The custom-hint setter: a TRdSkinHint is kept through the control's
// companion, so the class library's own custom-hint path never sees it.
void SkinSetCustomHint(vcl::TControl* control, rtl::TComponent* value) {
    rtl::TComponent*& field = vcl::TControlInternals::CustomHintField(control);
    // The previous TRdSkinHint releases the control first. A control still loading or in design is
    // bound later. Once binding succeeds, the field is cleared and the free notification dropped,
    // so the library sees no custom hint.
    if (auto* old = rtl::ObjectCast<TRdSkinHint>(field)) {
        old->RemoveLoadingControl(control);
        old->RemoveFreeNotification(control);
    }
    SavedSetCustomHint(control, value);
    auto* hint = rtl::ObjectCast<TRdSkinHint>(value);
    if (!hint)
        return;
    const auto& listed = hint->ControlList();
    if (std::find(listed.begin(), listed.end(), control) != listed.end())
        return;
    const rtl::TComponentState state = control->ComponentState();
    if (state.Contains(rtl::csLoading) || state.Contains(rtl::csDesigning)) {
        hint->AddLoadingControl(control);
        return;
    }
    if (BindControlToSkinHint(control, hint)) {
        value->RemoveFreeNotification(control);
        field = nullptr;
    }
}

bool InsideSkinHintWindow(vcl::TControl* control) {
    for (vcl::TControl* c = control; c; c = c->Parent())
        if (rtl::ObjectCast<TRdSkinHintWindow>(c))
            return true;
    return false;
}

// The show-hint handler of TRdSkinHint: no hints inside hints; a bound
// control's hint shows in a skinned window with its hint's limits.
struct TShowHintHandler : rtl::TObject {
    void Handle(rtl::String& hintStr, bool& canShow, vcl::THintInfo& info) {
        vcl::TApplication* app = vcl::Application;
        // No hint is shown for a control inside any skinned hint window.
        if (InsideSkinHintWindow(info.HintControl)) {
            canShow = false;
            return;
        }
        TRdSkinHint* hint = nullptr;
        if (const TUseSkinHint* companion = TUseSkinHint::Find(info.HintControl))
            hint = companion->UseSkinHint();
        if (auto* window = rtl::ObjectCast<TRdSkinHintWindow>(app->HintWindow())) {
            // A control without a companion, whose window class is already skinned, keeps the
            // window's current hint.
            if (!hint && info.HintWindowClass &&
                info.HintWindowClass->InheritsFrom(TRdSkinHintWindow::StaticClass()))
                hint = window->RdSkinHint();
            window->ResetTipFormParams();
            window->SetNextHintControl(info.HintControl);
            if (hint && hint->Active) {
                info.HintMaxWidth = hint->MaxWidth();
                // The hide timeout comes from the window's HidePause, which the mouse routine set
                // from the hint. Without a skinned window, it comes from the hint itself.
                info.HideTimeout = static_cast<int>(window->HidePause);
            }
        } else if (hint && hint->Active) {
            info.HintMaxWidth = hint->MaxWidth();
            info.HideTimeout = hint->HintHidePause;
        }
        if (hint && hint->Active) {
            if (!info.HintWindowClass ||
                !info.HintWindowClass->InheritsFrom(TRdSkinHintWindow::StaticClass()))
                info.HintWindowClass = TRdSkinHintWindow::StaticClass();
            // The class library's own custom-hint path steps aside.
            info.HintData = nullptr;
            if (hint->OnActiveHint)
                hint->OnActiveHint(hintStr, canShow, info);
            // The window is made of the chosen class now, so the hint and control can be attached
            // before it shows.
            vcl::THintWindow* made = vcl::TApplicationInternals::EnsureHintWindow(app, info.HintWindowClass);
            if (auto* window = rtl::ObjectCast<TRdSkinHintWindow>(made)) {
                window->SetRdSkinHint(hint);
                window->SetNextHintControl(info.HintControl);
            }
        }
        // The chained handler runs last and can still change what the skin set.
        if (ChainedShowHint)
            ChainedShowHint(hintStr, canShow, info);
    }
};
TShowHintHandler ShowHintHandler;

win::LRESULT AutoHideHookProc(int code, win::WPARAM wParam, win::LPARAM lParam) {
    // The next hook is called first. A negative code is passed on without being looked at.
    const win::LRESULT result = win::CallNextHookEx(AutoHideHook, code, wParam, lParam);
    const auto* msg = reinterpret_cast<const win::MSG*>(lParam);
    if (code < 0 || !msg)
        return result;
    // A window hidden here may leave the list: walk a copy.
    const std::vector<TRdSkinHintWindow*> windows = AutoHideWindows;
    for (TRdSkinHintWindow* window : windows) {
        if (std::find(AutoHideWindows.begin(), AutoHideWindows.end(), window) == AutoHideWindows.end())
            continue;
        if (window->AutoHide && window->HandleAllocated() && win::IsWindowVisible(window->WindowHandle()) &&
            window->IsHintMsg(*msg))
            window->HideHint();
    }
    return result;
}

} // namespace

void InitializeSkinHintUnit() {
    if (UnitStarted)
        return;
    UnitStarted = true;
    // The application's show-hint event is saved here so FinalizeSkinHintUnit can restore it.
    StartShowHint = vcl::Application->OnShowHint;
    vcl::SetHintNeedsForeground(false);
    vcl::SetHintMaxWidth(SharedHintMaxWidth);
    if (!SavedHintMouseMessage)
        SavedHintMouseMessage = vcl::TApplication::HintMouseMessageSlot.Exchange(&SkinHintMouseMessage);
}

void FinalizeSkinHintUnit() {
    // Returns early when neither the unit nor any interception was started.
    if (!UnitStarted && !SavedSetCustomHint && !SavedHintMouseMessage)
        return;
    // The class library frees its hint window when hints are switched off.
    if (vcl::Application->HintWindow()) {
        // Switching hints on and then off makes the class library free its hint window; hints are
        // switched back on afterwards.
        vcl::Application->SetShowHint(true);
        vcl::Application->SetShowHint(false);
    }
    vcl::Application->SetShowHint(true);
    vcl::Application->OnShowHint = StartShowHint;
    StartShowHint = {};
    ChainedShowHint = {};
    ShowHintInstalled = false;
    if (SavedHintMouseMessage)
        vcl::TApplication::HintMouseMessageSlot.Exchange(SavedHintMouseMessage);
    SavedHintMouseMessage = nullptr;
    if (SavedSetCustomHint)
        vcl::TControl::SetCustomHintSlot.Exchange(SavedSetCustomHint);
    SavedSetCustomHint = nullptr;
    AutoHideWindows.clear();
    if (AutoHideHook)
        win::UnhookWindowsHookEx(AutoHideHook);
    AutoHideHook = nullptr;
    vcl::SetHintNeedsForeground(true);
    vcl::SetHintMaxWidth(0);
    UnitStarted = false;
}

bool SkinHintUnitInitialized() noexcept {
    return UnitStarted;
}

void InstallSkinHintInterceptions() {
    if (!SavedHintMouseMessage)
        SavedHintMouseMessage = vcl::TApplication::HintMouseMessageSlot.Exchange(&SkinHintMouseMessage);
    if (!SavedSetCustomHint)
        SavedSetCustomHint = vcl::TControl::SetCustomHintSlot.Exchange(&SkinSetCustomHint);
    if (!ShowHintInstalled) {
        ShowHintInstalled = true;
        ChainedShowHint = vcl::Application->OnShowHint;
        vcl::Application->OnShowHint = vcl::TShowHintEvent(&ShowHintHandler, &TShowHintHandler::Handle);
    }
}

bool BindControlToSkinHint(vcl::TControl* control, TRdSkinHint* hint) {
    rtl::TComponent* named = TUseSkinHint::FindNamed(control);
    // Returns false when another class holds the companion's name; the control then stays unbound
    // and keeps its custom-hint field.
    if (named && !rtl::ObjectCast<TUseSkinHint>(named))
        return false;
    auto* companion = named ? static_cast<TUseSkinHint*>(named) : new TUseSkinHint(control);
    companion->SetUseSkinHint(hint);
    return true;
}

void AddAutoHideWindow(TRdSkinHintWindow* window) {
    // The hook is installed with the first window in the list.
    if (!AutoHideHook)
        AutoHideHook = win::SetWindowsHookExW(win::WH_GETMESSAGE, &AutoHideHookProc, nullptr, 0);
    if (std::find(AutoHideWindows.begin(), AutoHideWindows.end(), window) == AutoHideWindows.end())
        AutoHideWindows.push_back(window);
}

void RemoveAutoHideWindow(TRdSkinHintWindow* window) {
    // The hook is removed when the last window leaves the list.
    std::erase(AutoHideWindows, window);
    if (AutoHideWindows.empty() && AutoHideHook) {
        win::UnhookWindowsHookEx(AutoHideHook);
        AutoHideHook = nullptr;
    }
}

bool AutoHideHookInstalled() noexcept {
    return AutoHideHook != nullptr;
}

} // namespace skin
