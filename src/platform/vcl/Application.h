#pragma once

// TApplication: the program's application object. It owns a hidden window
// (its title is the application's title; its window procedure runs the
// calls other threads queue for the main thread), runs the message loop,
// shows exceptions, and drives the hints: which control the mouse rests on,
// the show and hide timers, and the hint window.
//
// The hint routine that receives the controls' mouse moves is a patch point
// ("TApplication.HintMouseMessage"). Two process-wide switches change hint
// activation without replacing it: whether it needs the program to own the
// foreground window, and the widest a hint may be.

#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/RoutineSlot.h"
#include "platform/vcl/CustomForm.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/vcl/HintInfo.h"
#include "platform/win/user/UserTypes.h"

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

namespace vcl {

class TControl;
class TCustomForm;
class THintWindow;
class TFont;
class TIcon;
struct TApplicationInternals;

using TExceptionEvent = rtl::TMethodEvent<void(rtl::TObject* sender, rtl::Exception& e)>;
using TShowHintEvent = rtl::TMethodEvent<void(rtl::String& hintStr, bool& canShow, THintInfo& hintInfo)>;
using TMessageEvent = rtl::TMethodEvent<void(win::MSG& msg, bool& handled)>;
using TIdleEvent = rtl::TMethodEvent<void(rtl::TObject* sender, bool& done)>;

class TApplication : public rtl::TComponent {
    RTL_CLASS(TApplication, rtl::TComponent)
public:
    explicit TApplication(rtl::TComponent* owner);
    ~TApplication() override;

    // The hidden application window, made when first needed.
    [[nodiscard]] win::HWND Handle();
    [[nodiscard]] bool HandleAllocated() const;
    void Initialize();

    [[nodiscard]] const rtl::String& Title() const noexcept { return FTitle; }
    void SetTitle(const rtl::String& value);
    [[nodiscard]] TIcon* Icon();
    // The application's shared font ("Segoe UI", height -12), made on first use.
    [[nodiscard]] TFont* DefaultFont();
    // The icon's handle, none while it is empty: every form's window shows it.
    [[nodiscard]] win::HICON IconHandle() const;
    [[nodiscard]] TCustomForm* MainForm() const noexcept { return FMainForm; }
    [[nodiscard]] bool MainFormOnTaskBar() const noexcept { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool value) noexcept { FMainFormOnTaskBar = value; }
    [[nodiscard]] bool ShowMainForm() const noexcept { return FShowMainForm; }
    void SetShowMainForm(bool value) noexcept { FShowMainForm = value; }

    // Creates a form owned by the application; the first one becomes the
    // main form (its window is made at once). reference is set before the
    // form's constructor runs and cleared again when it raises.
    template <typename T>
    T* CreateForm(T*& reference) {
        reference = nullptr;
        try {
            reference = rtl::New<T>(this);
        } catch (...) {
            reference = nullptr;
            throw;
        }
        FormCreated(reference);
        return reference;
    }

    // --- the message loop
    // Shows the main form, handles messages until terminated, then runs the exit procedures.
    void Run();
    // One message, or idle processing (which waits) when there is none.
    void HandleMessage();
    // Every message already waiting; returns without waiting.
    void ProcessMessages();
    // Posts the quit message; Terminated turns true when the loop takes it.
    void Terminate();
    [[nodiscard]] bool Terminated() const noexcept { return FTerminated.load(std::memory_order_acquire); }
    // Run at the end of Run, the last added first.
    void AddExitProc(std::function<void()> proc);
    [[nodiscard]] bool Running() const noexcept { return FRunning; }

    void Minimize();
    void Restore();
    void BringToFront();

    // --- exceptions
    // The current exception: EAbort is silent; OnException when set, else ShowException.
    void HandleException(rtl::TObject* sender);
    void HandleException(rtl::TObject* sender, std::exception_ptr error);
    // A message box with the exception's message (a full stop added) and the title.
    void ShowException(rtl::Exception& e);

    // --- help
    // Asks the OnHelp of form (nullptr: the active form), else the
    // application's; the help system is called unless it was told not to.
    bool InvokeHelp(win::WORD command, win::LONG_PTR data, TCustomForm* form = nullptr);
    bool HelpContext(int context);

    // --- hints
    [[nodiscard]] bool ShowHint() const noexcept { return FShowHint; }
    void SetShowHint(bool value);
    [[nodiscard]] TColor HintColor() const noexcept { return FHintColor; }
    void SetHintColor(TColor value);
    [[nodiscard]] int HintPause() const noexcept { return FHintPause; }
    void SetHintPause(int value) noexcept { FHintPause = value; }
    [[nodiscard]] int HintShortPause() const noexcept { return FHintShortPause; }
    void SetHintShortPause(int value) noexcept { FHintShortPause = value; }
    [[nodiscard]] int HintHidePause() const noexcept { return FHintHidePause; }
    void SetHintHidePause(int value) noexcept { FHintHidePause = value; }
    // The control the mouse was found over by the last idle processing.
    [[nodiscard]] TControl* MouseControl() const noexcept { return FMouseControl; }
    [[nodiscard]] THintWindow* HintWindow() const noexcept { return FHintWindow; }
    // Called for every mouse move a control receives.
    void HintMouseMessage(TControl* control, rtl::TMessage& message);
    // Shows the hint of the hint control at a screen point.
    void ActivateHint(const TPoint& cursorPos);
    void CancelHint();
    void HideHint();

    // --- events
    TExceptionEvent OnException;
    TShowHintEvent OnShowHint;
    TMessageEvent OnMessage;
    TIdleEvent OnIdle;
    THelpEvent OnHelp;
    rtl::TNotifyEvent OnMinimize;
    rtl::TNotifyEvent OnRestore;

    static void OriginalHintMouseMessage(TApplication* self, TControl* control, rtl::TMessage& message);
    static rtl::TRoutineSlot<void(TApplication*, TControl*, rtl::TMessage&)> HintMouseMessageSlot;

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TCustomForm;
    friend struct TApplicationInternals;

    void FormCreated(TCustomForm* form);
    void FormDestroying(TCustomForm* form);
    void CreateHandle();
    void IconChanged(rtl::TObject* sender);
    static win::LRESULT WndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT AppWndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    bool ProcessMessage(win::MSG& msg);
    void Idle();
    void DoMouseIdle();
    void RunExitProcs();
    void SetHintControl(TControl* control);
    void CheckHintCursorRect(const TPoint& screenPos);
    void StartHintTimer(int value, bool showMode);
    void StopHintTimer();
    void HintTimerExpired();
    static void HintTimerProc(win::HWND, win::UINT, win::UINT_PTR, win::DWORD);
    THintWindow* EnsureHintWindow(rtl::TClass windowClass);

    win::HWND FHandle = nullptr;
    rtl::String FTitle;
    TIcon* FIcon = nullptr;
    TFont* FDefaultFont = nullptr;
    TCustomForm* FMainForm = nullptr;
    bool FMainFormOnTaskBar = false;
    bool FShowMainForm = true;
    std::atomic<bool> FTerminated{false};
    bool FRunning = false;
    std::vector<std::function<void()>> FExitProcs;
    TControl* FMouseControl = nullptr;
    // --- hints
    bool FShowHint = true;
    TColor FHintColor;
    int FHintPause = 500;
    int FHintShortPause = 50;
    int FHintHidePause = 2500;
    TControl* FHintControl = nullptr;
    bool FHintActive = false;
    TRect FHintCursorRect{};
    // A hint showed for FHintCursorRect: leaving it cancels the hint.
    bool FHintCursorRectSet = false;
    THintWindow* FHintWindow = nullptr;
    win::UINT_PTR FHintTimer = 0;
    bool FHintTimerShows = false;
};

// The process's application object; it lives as long as the process.
extern TApplication* const Application;

// The hint window class the application makes its hint window of (THintWindow).
extern rtl::TClass HintWindowClass;

// Process-wide switches of hint activation: whether it needs the program to
// own the foreground window (default true), and the widest a hint may be
// (0, the default: the screen's width).
void SetHintNeedsForeground(bool value) noexcept;
[[nodiscard]] bool HintNeedsForeground() noexcept;
void SetHintMaxWidth(int value) noexcept;
[[nodiscard]] int HintMaxWidth();

// The help system stands in as a record of what it was asked.
struct THelpRequest {
    win::WORD Command = 0;
    win::LONG_PTR Data = 0;
};
[[nodiscard]] std::vector<THelpRequest>& HelpRequests();

} // namespace vcl
