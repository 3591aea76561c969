// Showing and hiding a skinned hint window: the fade-in on the GUI thread,
// the layered attributes, the fade-out request, the hide pause and the
// mouse-leave check, and the window's messages.

#include "platform/rtl/Clock.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Messages.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/BufferedPaint.h"
#include "platform/win/user/Desktop.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdFormShadowBg.h"
#include "skin/controls/RdFormSkin.h"
#include "skin/controls/RdHintShowHideThread.h"
#include "skin/controls/RdHtmLabel.h"
#include "skin/controls/RdSkinHint.h"
#include "skin/controls/RdSkinHintWindow.h"
#include "skin/controls/SkinHintUnit.h"
#include "skin/controls/UseSkinHint.h"

#include <algorithm>

namespace skin {

namespace {

// Without a compositor nothing blends a window with what lies below: a
// fade would only darken it, so hints show and hide at once, opaque.
bool Composited() {
    // A failed query counts as no compositor, the same as a successful one that reports
    // composition off.
    win::BOOL enabled = 0;
    return win::DwmIsCompositionEnabled(&enabled) == 0 && enabled;
}

} // namespace

// This is the alpha that a fade-in ends at and that both fades divide into steps. With no
// TRdSkinHint attached, the window goes fully opaque.
int TRdSkinHintWindow::TargetAlpha() const {
    return FRdSkinHint ? FRdSkinHint->AlphaBlendValue : 255;
}

// --- showing

void TRdSkinHintWindow::BoundsAndShow(const vcl::TRect& bounds) {
    // A fresh show resets the starting alpha. It is 255 when the hint does not blend, 0 when the
    // fade will climb from nothing, and the hint's final value at once otherwise. The attributes
    // are applied before the window is moved and shown.
    if (FNeedReShow) {
        if (FRdSkinHint) {
            FAlphaBlend = FRdSkinHint->AlphaBlend;
            FAlphaBlendValue = !FRdSkinHint->AlphaBlend           ? 255
                               : FRdSkinHint->AlphaBlendAnimation ? 0
                                                                  : FRdSkinHint->AlphaBlendValue;
        } else {
            FAlphaBlendValue = 255;
        }
        ApplyLayeredAttributes();
    }
    SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    // A window that is already visible is moved while shown. ShowStep would treat it as visible
    // and skip the redraw, so FNeedReDraw forces one.
    if (HandleAllocated() && win::IsWindowVisible(WindowHandle()))
        FNeedReDraw = true;
    ShowNow();
}

void TRdSkinHintWindow::ShowNow() {
    // The settings are copied from the TRdSkinHint at each show, so changes to the component
    // between hints take effect. With no hint, the fields keep their defaults: blend on, animation
    // on, 30 ms and 10 steps.
    if (FRdSkinHint) {
        FAlphaBlend = FRdSkinHint->AlphaBlend;
        FAlphaBlendAnimation = FRdSkinHint->AlphaBlendAnimation;
        FAlphaBlendAnimationInterval = FRdSkinHint->AlphaBlendAnimationInterval;
        FAlphaBlendAnimationTimes = FRdSkinHint->AlphaBlendAnimationTimes;
    }
    // ShowNow is the only place the fade thread is created, and it is kept afterwards. HideHint
    // and ShouldHideHint rely on it existing once a show has happened.
    if (!FShowHideThread)
        FShowHideThread = rtl::New<TRdHintShowHideThread>();
    FShowHideThread->BeginShow();
    if (FAlphaBlendAnimation && FAlphaBlend && Composited()) {
        FadeIn();
        return;
    }
    // This path runs with no animation, or with animation but no compositor. An alpha left at 0 by
    // BoundsAndShow is raised to the target, so the hint shows at once at its final value.
    if (FAlphaBlend && FAlphaBlendValue < TargetAlpha() && FAlphaBlendAnimation)
        FAlphaBlendValue = static_cast<std::uint8_t>(TargetAlpha());
    ShowStep();
}

// Blocks the GUI thread for about Times x Interval milliseconds, as the
// design does; each step is flushed to the screen, since the message loop
// that would present it does not run meanwhile.
void TRdSkinHintWindow::FadeIn() {
    const bool hadSkin = FRdSkinHint != nullptr;
    // A reshow fades from 0. Otherwise the fade continues from the current alpha, for example a
    // hint shown again while a fade was under way.
    int current = FNeedReShow ? 0 : FAlphaBlendValue;
    const int target = TargetAlpha();
    // Times 0 counts as 1: the design divides by it.
    const int step = std::max(1, target / std::max<int>(1, FAlphaBlendAnimationTimes));
    bool first = true;
    std::uint64_t lastTick = 0;
    for (;;) {
        // The loop stops when the worker is terminated (see the end-session messages), when the
        // application quits, or when a hint that was attached at the start is detached meanwhile.
        if (FShowHideThread->Terminated() || vcl::Application->Terminated() || (hadSkin && !FRdSkinHint))
            break;
        const std::uint64_t now = rtl::TClock::Now();
        // The first step is taken at once. Later steps wait until Interval ms have passed since
        // the last one, polling with 2 ms sleeps.
        if (first || now - lastTick >= FAlphaBlendAnimationInterval) {
            first = false;
            lastTick = now;
            current = std::min(current + step, target);
            FAlphaBlendValue = static_cast<std::uint8_t>(current);
            ShowStep();
            win::FlushDisplay();
        }
        // With a target of 0, the first step leaves current at 0 and the loop ends there.
        if (current >= target)
            break;
        win::Sleep(2);
    }
}

void TRdSkinHintWindow::ShowStep() {
    // ApplyLayeredAttributes does nothing without a handle. When SetVisible creates the handle,
    // the attributes are applied a second time so the new window is layered with the right alpha.
    const bool hadHandle = HandleAllocated();
    const bool wasVisible = hadHandle && win::IsWindowVisible(WindowHandle());
    ApplyLayeredAttributes();
    SetVisible(true);
    if (!HandleAllocated())
        return;
    if (!hadHandle)
        ApplyLayeredAttributes();
    // The window is placed above FTopMost when that is set, else at the top, without activation so
    // focus stays where it was.
    if (FShow)
        win::SetWindowPos(WindowHandle(), FTopMost ? FTopMost : win::HWND_TOP, Left(), Top(), Width(),
                          Height(), win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER | win::SWP_SHOWWINDOW);
    // A full redraw happens only on first appearance or after a move. The form skin's frame is
    // refreshed only for hints that are not the default kind.
    if (!wasVisible || FNeedReDraw) {
        FNeedReDraw = false;
        if (!FDefaultHint && FFormShadow)
            FFormShadow->Refresh();
        win::RedrawWindow(WindowHandle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                              win::RDW_UPDATENOW);
    }
}

// GUI thread only: the worker hands its values over instead.
void TRdSkinHintWindow::ApplyLayeredAttributes() {
    // While blending or a colour key is in use, the window is made layered. Without a compositor,
    // the alpha is pinned to 255. The form skin's frame receives the same alpha, so its shadow
    // fades with the hint.
    if (ComponentState().Contains(rtl::csDesigning) || !HandleAllocated())
        return;
    const win::HWND handle = WindowHandle();
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongW(handle, win::GWL_EXSTYLE));
    if (FAlphaBlend || FTransparentColor) {
        if (!(exStyle & win::WS_EX_LAYERED))
            win::SetWindowLongW(handle, win::GWL_EXSTYLE,
                                static_cast<win::LONG>(exStyle | win::WS_EX_LAYERED));
        const std::uint8_t alpha = Composited() ? FAlphaBlendValue : 255;
        win::SetLayeredWindowAttributes(handle, static_cast<win::COLORREF>(FTransparentColorValue), alpha,
                                        (FAlphaBlend ? win::LWA_ALPHA : 0) |
                                            (FTransparentColor ? win::LWA_COLORKEY : 0));
        if (FFormShadow && FFormShadow->FormShadowBg())
            FFormShadow->FormShadowBg()->SetAlphaBlendValue(alpha);
        return;
    }
    // When neither blending nor a colour key is used, the layered style is dropped and the window
    // repainted in full.
    if (exStyle & win::WS_EX_LAYERED) {
        win::SetWindowLongW(handle, win::GWL_EXSTYLE, static_cast<win::LONG>(exStyle & ~win::WS_EX_LAYERED));
        win::RedrawWindow(handle, nullptr, nullptr,
                          win::RDW_ERASE | win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_ALLCHILDREN);
    }
}

// --- hiding

TRdSkinHintWindow::TFadeParams TRdSkinHintWindow::FadeParams() const {
    // The fade-out starts from the current alpha and uses the same step size as FadeIn, computed
    // the same way with Times 0 counting as 1.
    TFadeParams p;
    p.Animate = FAlphaBlendAnimation && FAlphaBlend && Composited();
    p.StartAlpha = FAlphaBlendValue;
    p.Step = std::max(1, TargetAlpha() / std::max<int>(1, FAlphaBlendAnimationTimes));
    p.Interval = FAlphaBlendAnimationInterval;
    return p;
}

void TRdSkinHintWindow::ApplyFadeOutAlpha(std::uint8_t alpha) {
    // The worker thread reaches the window here with each alpha; the value is stored and applied
    // on the GUI thread.
    FAlphaBlendValue = alpha;
    ApplyLayeredAttributes();
}

void TRdSkinHintWindow::BroadcastFocusChanged() {
    rtl::TMessage message{vcl::CM_FOCUSCHANGED, 0, 0, 0};
    Broadcast(message);
}

void TRdSkinHintWindow::HideNow() {
    // Does nothing when there is no fade thread, or while its NowShow() reports 1. HideNowForced
    // ignores both conditions.
    if (!FShowHideThread || FShowHideThread->NowShow() == 1)
        return;
    HideNowForced();
}

void TRdSkinHintWindow::HideNowForced() {
    // The handle is hidden without moving, activating or reordering it. SetVisible(false) then
    // brings the control's own state in line.
    if (HandleAllocated())
        win::SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                          win::SWP_HIDEWINDOW | win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER |
                              win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
    SetVisible(false);
}

void TRdSkinHintWindow::HideHint() {
    // Only ShowNow creates the thread, so without one there is no fade to run.
    if (!FShowHideThread) {
        HideNowForced();
        return;
    }
    // A True answer has hidden the window already.
    if (!ShouldHideHint())
        FShowHideThread->ThreadHide(this);
}

// True means the hint is hidden or has nothing left to do. False means it stays up: the
// mouse-leave timer watches it, and FNeedHide lets the tick start the fade-out. Plain hints,
// inactive skinned hints and invisible windows are hidden at once.
bool TRdSkinHintWindow::ShouldHideHint() {
    const bool visible = HandleAllocated() && win::IsWindowVisible(WindowHandle());
    if (!FRdSkinHint && !visible)
        return true;
    if (!FShowHideThread) {
        if (HandleAllocated())
            win::KillTimer(WindowHandle(), HidePauseTimer);
        return true;
    }
    if (HandleAllocated())
        win::KillTimer(WindowHandle(), HidePauseTimer);
    // A hint counts as skinned when the window has a TRdSkinHint or the current control has a
    // skin-hint companion.
    const bool skinned = FRdSkinHint || TUseSkinHint::Find(FCurrHintControl);
    if (!visible || (FCurrHintControl && !FCurrHintControl->CustomHint() && !skinned) ||
        (skinned && FRdSkinHint && !FRdSkinHint->Active)) {
        HideNowForced();
        return true;
    }
    StartMouseLeaveTimer();
    FNeedHide = true;
    return false;
}

void TRdSkinHintWindow::StartMouseLeaveTimer() {
    // When the timer cannot be set, the fade-out starts now, so the hint is never left up with
    // nothing checking the mouse. This is only called after ShouldHideHint has found a thread.
    if (!HandleAllocated() || !win::SetTimer(WindowHandle(), MouseLeaveTimer, 200, nullptr))
        FShowHideThread->ThreadHide(this);
}

bool TRdSkinHintWindow::IsOwnWindow(win::HWND handle) const {
    if (!handle)
        return false;
    if (HandleAllocated() && handle == WindowHandle())
        return true;
    const TRdFormShadowBg* frame = FFormShadow ? FFormShadow->FormShadowBg() : nullptr;
    return frame && frame->HandleAllocated() && handle == frame->WindowHandle();
}

// The mouse rests on the hint or on its frame. The rectangles are tested,
// not the window under the mouse: a hint that lets clicks through is not
// found there.
bool TRdSkinHintWindow::MouseOverHint() const {
    // Both the window and its frame are tested; a handle that is missing or not allocated is
    // skipped.
    win::POINT p{};
    win::GetCursorPos(&p);
    for (win::HWND handle :
         {HandleAllocated() ? WindowHandle() : nullptr,
          FFormShadow && FFormShadow->FormShadowBg() && FFormShadow->FormShadowBg()->HandleAllocated()
              ? FFormShadow->FormShadowBg()->WindowHandle()
              : nullptr}) {
        win::RECT r{};
        if (handle && win::IsWindowVisible(handle) && win::GetWindowRect(handle, &r) && win::PtInRect(&r, p))
            return true;
    }
    return false;
}

// This runs every 200 ms. Nothing happens while the mouse is over the hint or its frame. Once the
// mouse has left, the timer stops, and a requested hide starts fading.
void TRdSkinHintWindow::MouseLeaveTimerTick() {
    if (MouseOverHint())
        return;
    win::KillTimer(WindowHandle(), MouseLeaveTimer);
    if (FNeedHide && FShowHideThread)
        FShowHideThread->ThreadHide(this);
}

bool TRdSkinHintWindow::IsHintMsg(const win::MSG& msg) {
    // When a child window is not known as a control, its parent window is tried. The walk then
    // climbs to the top control, so any message inside the hint or its frame never hides the hint.
    vcl::TControl* control = vcl::TWinControl::FindControl(msg.hwnd);
    if (!control && msg.hwnd)
        control = vcl::TWinControl::FindControl(win::GetParent(msg.hwnd));
    while (control && control->Parent())
        control = control->Parent();
    if (control && IsOwnWindow(static_cast<vcl::TWinControl*>(control)->WindowHandle()))
        return false;
    const win::UINT m = msg.message;
    // Hiding messages are key messages from WM_KEYDOWN to WM_UNICHAR except WM_KEYUP, application
    // keys and system commands, WM_COMMAND, and mouse messages above WM_MOUSEMOVE up to 0x020E.
    // Plain mouse motion therefore never counts.
    return (m >= win::WM_KEYDOWN && m <= win::WM_UNICHAR && m != win::WM_KEYUP) || m == vcl::CM_APPKEYDOWN ||
           m == vcl::CM_APPSYSCOMMAND || m == win::WM_COMMAND || (m > win::WM_MOUSEMOVE && m <= 0x020E);
}

// --- messages

void TRdSkinHintWindow::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_NCHITTEST:
        // The window claims the click only when a link can take it; otherwise the inherited hit
        // test decides.
        if (AcceptsClicks()) {
            message.Result = win::HTCLIENT;
            return;
        }
        break;
    case win::WM_ERASEBKGND:
        // The background is reported as erased, so the system does not fill it before Paint draws.
        message.Result = 1;
        return;
    case win::WM_TIMER:
        if (message.WParam == MouseLeaveTimer) {
            MouseLeaveTimerTick();
            return;
        }
        if (message.WParam == HidePauseTimer) {
            // The hide-pause timer fires once. When ShouldHideHint returns false instead, the
            // mouse-leave timer has taken over.
            win::KillTimer(WindowHandle(), HidePauseTimer);
            if (ShouldHideHint())
                HideNow();
            return;
        }
        break;
    case vcl::CM_MOUSEENTER:
        if (HandleAllocated())
            win::KillTimer(WindowHandle(), MouseLeaveTimer);
        break;
    case vcl::CM_MOUSELEAVE:
        // Leaving the window restarts the 200 ms check once a hide is pending; if the timer cannot
        // be set, the hint hides directly. Entering the window stops the check.
        if (FNeedHide && HandleAllocated() && !win::SetTimer(WindowHandle(), MouseLeaveTimer, 200, nullptr))
            HideHint();
        break;
    case win::WM_ACTIVATEAPP:
        // A WParam of 0 means the application lost activation. Auto-hide windows and the
        // application's hint window then go, with the application's pending hint cancelled first.
        if (!message.WParam && (AutoHide || vcl::Application->HintWindow() == this)) {
            vcl::Application->CancelHint();
            HideHint();
        }
        break;
    case win::WM_ENDSESSION:
        // Terminating the worker ends any FadeIn loop that is running. WM_QUERYENDSESSION
        // terminates it whatever the answer will be.
        if (message.WParam && FShowHideThread)
            FShowHideThread->Terminate();
        break;
    case win::WM_QUERYENDSESSION:
        if (FShowHideThread)
            FShowHideThread->Terminate();
        break;
    case vcl::CM_SHOWINGCHANGED:
        // The inherited handler runs first so Showing() reports the new state. A window that is no
        // longer showing leaves the auto-hide list, and the last one to leave removes the hook.
        inherited::Dispatch(message);
        if (!Showing())
            RemoveAutoHideWindow(this);
        return;
    default:
        break;
    }
    inherited::Dispatch(message);
}

} // namespace skin
