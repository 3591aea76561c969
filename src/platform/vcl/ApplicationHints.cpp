// The application's hint machinery: which control's hint is due, the show
// and hide timers, and showing the hint window.

#include "platform/vcl/Application.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/CustomHint.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/win/kernel/Process.h"
#include "platform/win/user/Rect.h"
#include "platform/win/user/WinUser.h"

namespace vcl {

rtl::TRoutineSlot<void(TApplication*, TControl*, rtl::TMessage&)> TApplication::HintMouseMessageSlot{
    "TApplication.HintMouseMessage", &TApplication::OriginalHintMouseMessage};

namespace {

std::atomic<bool> NeedsForeground{true};
std::atomic<int> MaxHintWidth{0};

// The control whose hint shows for a control: the first one up the parents with ShowHint.
TControl* GetHintControl(TControl* control) {
    while (control && !control->ShowHint())
        control = control->Parent();
    if (control && control->ComponentState().Contains(rtl::csDesigning))
        return nullptr;
    return control;
}

// Whether the foreground window is one of this program's.
bool ForegroundTask() {
    const win::HWND foreground = win::GetForegroundWindow();
    win::DWORD process = 0;
    if (foreground)
        win::GetWindowThreadProcessId(foreground, &process);
    return foreground && process == win::GetCurrentProcessId();
}

} // namespace

void SetHintNeedsForeground(bool value) noexcept {
    NeedsForeground.store(value, std::memory_order_relaxed);
}

bool HintNeedsForeground() noexcept {
    return NeedsForeground.load(std::memory_order_relaxed);
}

void SetHintMaxWidth(int value) noexcept {
    MaxHintWidth.store(value < 0 ? 0 : value, std::memory_order_relaxed);
}

int HintMaxWidth() {
    const int width = MaxHintWidth.load(std::memory_order_relaxed);
    return width > 0 ? width : Screen->Width();
}

void TApplication::SetShowHint(bool value) {
    if (FShowHint == value)
        return;
    FShowHint = value;
    if (!value) {
        CancelHint();
        if (FHintWindow)
            rtl::FreeAndNil(FHintWindow);
    }
}

void TApplication::SetHintColor(TColor value) {
    FHintColor = value;
    if (FHintWindow)
        FHintWindow->SetColor(value);
}

void TApplication::SetHintControl(TControl* control) {
    if (FHintControl == control)
        return;
    if (FHintControl)
        FHintControl->RemoveFreeNotification(this);
    FHintControl = control;
    if (control)
        control->FreeNotification(this);
}

void TApplication::HintMouseMessage(TControl* control, rtl::TMessage& message) {
    if (control)
        CheckHintCursorRect(control->ClientToScreen(TWMMouse(message).Pos()));
    HintMouseMessageSlot(this, control, message);
}

// A shown hint belongs to its cursor rectangle (a part of its control, such
// as a link). Leaving it cancels the hint, so the control is asked again:
// checked here and in idle processing rather than in the replaceable hint
// routine, which a replacement may not do.
void TApplication::CheckHintCursorRect(const TPoint& screenPos) {
    if (!FHintCursorRectSet || !FHintControl || win::PtInRect(&FHintCursorRect, screenPos))
        return;
    // The next hint follows after the short pause, as when moving on to
    // another control.
    const bool wasActive = FHintActive;
    CancelHint();
    FHintActive = wasActive;
}

void TApplication::OriginalHintMouseMessage(TApplication* self, TControl* control, rtl::TMessage& message) {
    if (!self->FShowHint || !control)
        return;
    const TWMMouse mouse(message);
    TControl* hintControl = GetHintControl(FindDragTarget(control->ClientToScreen(mouse.Pos()), true));
    if (!hintControl || !hintControl->ShowHint()) {
        self->CancelHint();
        return;
    }
    // Moving within the control whose hint is due or shown changes nothing.
    if (hintControl == self->FHintControl)
        return;
    const bool wasActive = self->FHintActive;
    int pause = wasActive ? self->FHintShortPause : self->FHintPause;
    hintControl->Perform(CM_HINTSHOWPAUSE, wasActive, reinterpret_cast<win::LPARAM>(&pause));
    if (!wasActive || pause != 0) {
        self->CancelHint();
        self->FHintActive = wasActive;
        self->SetHintControl(hintControl);
        self->StartHintTimer(pause, true);
        return;
    }
    self->FHintActive = wasActive;
    self->SetHintControl(hintControl);
    TPoint p{};
    win::GetCursorPos(&p);
    self->ActivateHint(p);
}

void TApplication::StartHintTimer(int value, bool showMode) {
    StopHintTimer();
    FHintTimer =
        win::SetTimer(nullptr, 0, static_cast<win::UINT>(std::max(value, 0)), &TApplication::HintTimerProc);
    FHintTimerShows = showMode;
    if (!FHintTimer)
        CancelHint();
}

void TApplication::StopHintTimer() {
    if (!FHintTimer)
        return;
    win::KillTimer(nullptr, FHintTimer);
    FHintTimer = 0;
}

void TApplication::HintTimerProc(win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    try {
        Application->HintTimerExpired();
    } catch (...) {
        Application->HandleException(Application);
    }
}

void TApplication::HintTimerExpired() {
    StopHintTimer();
    if (!FHintTimerShows) {
        CancelHint();
        return;
    }
    TPoint p{};
    win::GetCursorPos(&p);
    ActivateHint(p);
}

THintWindow* TApplication::EnsureHintWindow(rtl::TClass windowClass) {
    if (!windowClass || !windowClass->InheritsFrom(THintWindow::StaticClass()))
        windowClass = THintWindow::StaticClass();
    if (FHintWindow && FHintWindow->ClassType() != windowClass)
        rtl::FreeAndNil(FHintWindow);
    if (!FHintWindow)
        FHintWindow = static_cast<THintWindow*>(windowClass->Create(this));
    return FHintWindow;
}

void TApplication::ActivateHint(const TPoint& cursorPos) {
    FHintActive = false;
    const bool foregroundOk = !HintNeedsForeground() || ForegroundTask();
    // The mouse must still rest on the control (or a child of it without a hint of its own).
    if (!FShowHint || !FHintControl || !foregroundOk ||
        FHintControl != GetHintControl(FindDragTarget(cursorPos, true))) {
        HideHint();
        return;
    }
    THintInfo info;
    info.HintControl = FHintControl;
    info.HintPos = cursorPos;
    info.HintPos.y += win::GetSystemMetrics(win::SM_CYCURSOR);
    info.HintMaxWidth = HintMaxWidth();
    info.HintColor = FHintColor;
    info.CursorRect = Rect(0, 0, FHintControl->Width(), FHintControl->Height());
    info.CursorPos = FHintControl->ScreenToClient(cursorPos);
    info.HintStr = GetShortHint(FHintControl->Hint());
    info.HideTimeout = FHintHidePause;
    info.HintWindowClass = HintWindowClass;
    auto* customHint = rtl::ObjectCast<TCustomHint>(FHintControl->CustomHint());
    if (customHint) {
        customHint->SetTitle(GetShortHint(FHintControl->Hint()));
        customHint->SetDescription(GetLongHint(FHintControl->Hint()));
        info.HintWindowClass = TCustomHintWindow::StaticClass();
        info.HintData = customHint;
        if (customHint->HideAfter() >= 0)
            info.HideTimeout = customHint->HideAfter();
    }
    bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&info)) == 0;
    if (canShow && OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    FHintActive = canShow && FHintControl;
    if (!FHintActive || info.HintStr.empty()) {
        if (info.ReshowTimeout > 0)
            StartHintTimer(info.ReshowTimeout, true);
        else
            HideHint();
        return;
    }
    THintWindow* window = EnsureHintWindow(info.HintWindowClass);
    window->SetColor(info.HintColor);
    TRect r = window->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    r = Bounds(info.HintPos.x, info.HintPos.y, r.right - r.left, r.bottom - r.top);
    const TPoint topLeft = FHintControl->ClientToScreen(Point(info.CursorRect.left, info.CursorRect.top));
    FHintCursorRect = Bounds(topLeft.x, topLeft.y, info.CursorRect.right - info.CursorRect.left,
                             info.CursorRect.bottom - info.CursorRect.top);
    // A rectangle away from the mouse would cancel the hint at once.
    FHintCursorRectSet = win::PtInRect(&FHintCursorRect, cursorPos) != 0;
    window->ActivateHintData(r, info.HintStr, info.HintData);
    if (info.HideTimeout > 0)
        StartHintTimer(info.HideTimeout, false);
    else
        StopHintTimer();
}

void TApplication::CancelHint() {
    FHintCursorRectSet = false;
    if (!FHintControl) {
        // Left active by a cursor rectangle the mouse left.
        FHintActive = false;
        return;
    }
    HideHint();
    SetHintControl(nullptr);
    FHintActive = false;
    StopHintTimer();
}

void TApplication::HideHint() {
    if (!FHintWindow || !FHintWindow->HandleAllocated())
        return;
    const win::HWND handle = FHintWindow->WindowHandle();
    if (win::IsWindowVisible(handle) && FHintWindow->ShouldHideHint())
        win::ShowWindow(handle, win::SW_HIDE);
}

} // namespace vcl
