/*
 * Runs the program-wide application object, which owns a hidden top-level window created on the
 * first Handle call. A window property on that window points back to the object, so the static
 * WndProc can route each message to AppWndProc. Other threads wake the main thread by posting
 * WM_NULL to that window, which runs CheckSynchronize. Run shows the main form, which is the first
 * TForm passed to FormCreated, and loops HandleMessage until WM_QUIT sets the terminated flag,
 * idling whenever the queue is empty. Errors from the loop, the idle handler and the window
 * procedure all go through HandleException; help requests go to an OnHelp handler or are queued.
 */
#include "platform/vcl/Application.h"

#include "platform/rtl/Thread.h"
#include "platform/rtl/ThreadId.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/Screen.h"
#include "platform/win/kernel/Module.h"
#include "platform/win/user/WinUser.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TApplication)

TApplication* const Application = new TApplication(nullptr);

namespace {

constexpr const char16_t* AppClassName = u"TApplication";
// The window property under this name holds the TApplication pointer; both HandleAllocated and
// WndProc read it.
constexpr const char16_t* AppProp = u"LumoraApplication";

// The window other threads wake: its handle is read off the main thread.
std::atomic<win::HWND> WakeWindow{nullptr};

void WakeMainThread() {
    // The acquire load pairs with the release stores in CreateHandle and the destructor; nothing
    // is posted while no window is published.
    if (const win::HWND handle = WakeWindow.load(std::memory_order_acquire))
        win::PostMessageW(handle, win::WM_NULL, 0, 0);
}

void ControlException(rtl::TObject* sender, std::exception_ptr error) {
    // Installed as the control exception handler by the constructor; it forwards to the global
    // Application.
    Application->HandleException(sender, std::move(error));
}

// The program's file name without folder and extension: the title until one is set.
rtl::String ProgramName() {
    // GetModuleFileNameW returns the number of characters copied, which sizes the string; for
    // example, "C:\Tools\Editor.exe" becomes "Editor", while a name whose only dot is its first
    // character keeps it because of the dot > 0 test.
    char16_t path[1024]{};
    const auto length = win::GetModuleFileNameW(nullptr, path, 1024);
    rtl::String name(path, length);
    if (const auto slash = name.find_last_of(u"\\/"); slash != rtl::String::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find_last_of(u'.'); dot != rtl::String::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace

std::vector<THelpRequest>& HelpRequests() {
    // Created on first use; InvokeHelp appends each request that no handler takes over.
    static std::vector<THelpRequest> requests;
    return requests;
}

TApplication::TApplication(rtl::TComponent* owner) : TComponent(owner), FHintColor(clInfoBk) {
    SetControlExceptionHandler(&ControlException);
}

TApplication::~TApplication() {
    // The hint timer and the published wake window are cleared before the window is destroyed, so
    // other threads stop posting to it.
    StopHintTimer();
    WakeWindow.store(nullptr, std::memory_order_release);
    if (HandleAllocated())
        win::DestroyWindow(FHandle);
    delete FIcon;
    delete FDefaultFont;
}

TFont* TApplication::DefaultFont() {
    // Created on the first call and deleted by the destructor.
    if (!FDefaultFont) {
        FDefaultFont = new TFont;
        FDefaultFont->SetName(u"Segoe UI");
        FDefaultFont->SetHeight(-12);
    }
    return FDefaultFont;
}

// --- the hidden window

bool TApplication::HandleAllocated() const {
    // The window manager may have been started afresh (tests) under a live application.
    return FHandle && win::IsWindow(FHandle) && win::GetPropW(FHandle, AppProp) == this;
}

win::HWND TApplication::Handle() {
    // The window is made on demand, also again after HandleAllocated stops recognizing the old
    // one.
    if (!HandleAllocated())
        CreateHandle();
    return FHandle;
}

void TApplication::CreateHandle() {
    win::WNDCLASSEXW known{};
    known.cbSize = sizeof(known);
    // The class is registered only when it is not already known, so recreating the window does not
    // register it twice.
    if (!win::GetClassInfoExW(nullptr, AppClassName, &known)) {
        win::WNDCLASSW wc{};
        wc.lpfnWndProc = &TApplication::WndProc;
        wc.lpszClassName = AppClassName;
        wc.hCursor = win::LoadCursorW(nullptr, win::MAKEINTATOM(win::IDC_ARROW));
        win::RegisterClassW(&wc);
    }
    const rtl::String title = FTitle.empty() ? ProgramName() : FTitle;
    // A zero-size popup window; its caption is the title, or the program name while no title is
    // set.
    FHandle = win::CreateWindowExW(0, AppClassName, title.c_str(),
                                   win::WS_POPUP | win::WS_CAPTION | win::WS_CLIPSIBLINGS | win::WS_SYSMENU |
                                       win::WS_MINIMIZEBOX,
                                   0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!FHandle)
        throw rtl::EOSError(u"The application window could not be created");
    // Messages sent while CreateWindowExW runs arrive before this property exists, and WndProc
    // passes them to DefWindowProcW.
    win::SetPropW(FHandle, AppProp, this);
    if (const win::HICON icon = IconHandle())
        win::SendMessageW(FHandle, win::WM_SETICON, win::ICON_BIG, reinterpret_cast<win::LPARAM>(icon));
    // Published to other threads only after the window exists.
    WakeWindow.store(FHandle, std::memory_order_release);
    rtl::SetWakeMainThread(&WakeMainThread);
}

win::LRESULT TApplication::WndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    auto* app = static_cast<TApplication*>(win::GetPropW(hwnd, AppProp));
    if (!app)
        return win::DefWindowProcW(hwnd, msg, wParam, lParam);
    try {
        return app->AppWndProc(msg, wParam, lParam);
    } catch (...) {
        app->HandleException(app);
        return 0;
    }
}

win::LRESULT TApplication::AppWndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_NULL:
        // Another thread queued work for this one.
        rtl::CheckSynchronize();
        return 0;
    case win::WM_DISPLAYCHANGE:
    case win::WM_SETTINGCHANGE:
        // The monitor list is refreshed, then the message still gets default processing.
        Screen->ResetMonitors();
        break;
    case win::WM_ACTIVATEAPP:
        // A false wParam means the application is being deactivated, so any hint is cancelled.
        if (!wParam)
            CancelHint();
        break;
    case win::WM_CLOSE:
        // Returning 0 skips DefWindowProcW, so closing the application window closes the main form
        // instead of destroying this window.
        if (FMainForm)
            FMainForm->Close();
        return 0;
    default:
        break;
    }
    return win::DefWindowProcW(FHandle, msg, wParam, lParam);
}

void TApplication::Initialize() {
    // Forces the window into existence so cross-thread wakeups work before Run starts.
    static_cast<void>(Handle());
}

void TApplication::SetTitle(const rtl::String& value) {
    FTitle = value;
    // The title is kept even without a window and is used when the window is made.
    if (HandleAllocated())
        win::SetWindowTextW(FHandle, value.c_str());
}

TIcon* TApplication::Icon() {
    if (!FIcon) {
        FIcon = new TIcon;
        // The icon is made on first use, and each change to it reaches IconChanged.
        FIcon->OnChange = rtl::TNotifyEvent(this, &TApplication::IconChanged);
    }
    return FIcon;
}

win::HICON TApplication::IconHandle() const {
    // nullptr when there is no icon or the icon has no handle yet.
    return FIcon && FIcon->HandleAllocated() ? FIcon->Handle() : nullptr;
}

// The application window and the main form change at once; forms made later
// take the icon when their windows are made.
void TApplication::IconChanged(rtl::TObject* /*sender*/) {
    const auto icon = reinterpret_cast<win::LPARAM>(IconHandle());
    if (FHandle)
        win::SendMessageW(FHandle, win::WM_SETICON, win::ICON_BIG, icon);
    if (FMainForm && FMainForm->HandleAllocated())
        win::SendMessageW(FMainForm->WindowHandle(), win::WM_SETICON, win::ICON_BIG, icon);
}

// --- forms

void TApplication::FormCreated(TCustomForm* form) {
    // Only the first TForm becomes the main form; later forms and other TCustomForm kinds are
    // ignored.
    if (FMainForm || !rtl::ObjectCast<TForm>(form))
        return;
    // The window is made before the form becomes the main form: it is the
    // one without an owner window when the main form stands on the taskbar.
    form->HandleNeeded();
    FMainForm = form;
}

void TApplication::FormDestroying(TCustomForm* form) {
    if (FMainForm == form)
        FMainForm = nullptr;
}

void TApplication::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    // On removal, each cached pointer to the component is cleared, so none is left pointing at a
    // freed control.
    inherited::Notification(component, operation);
    if (operation != rtl::opRemove)
        return;
    if (component == FMouseControl)
        FMouseControl = nullptr;
    if (component == FHintControl)
        FHintControl = nullptr;
    if (component == FHintWindow)
        FHintWindow = nullptr;
    if (component == FMainForm)
        FMainForm = nullptr;
}

// --- the message loop

void TApplication::Run() {
    FRunning = true;
    // The flag is reset so Run can start again after an earlier quit; without a main form, Run
    // only runs the exit procedures.
    FTerminated.store(false, std::memory_order_release);
    try {
        if (FMainForm) {
            if (FShowMainForm)
                FMainForm->Show();
            do {
                try {
                    // An exception from one message is reported and the loop goes on; only one
                    // from outside the loop, such as from Show, propagates, after FRunning is
                    // cleared and the exit procedures run.
                    HandleMessage();
                } catch (...) {
                    HandleException(this);
                }
            } while (!Terminated());
        }
    } catch (...) {
        FRunning = false;
        RunExitProcs();
        throw;
    }
    FRunning = false;
    RunExitProcs();
}

void TApplication::AddExitProc(std::function<void()> proc) {
    FExitProcs.push_back(std::move(proc));
}

void TApplication::RunExitProcs() {
    while (!FExitProcs.empty()) {
        // Procedures run last-registered first; each is taken off the list before its call, so
        // procedures it adds run in the same loop.
        const std::function<void()> proc = std::move(FExitProcs.back());
        FExitProcs.pop_back();
        proc();
    }
}

bool TApplication::ProcessMessage(win::MSG& msg) {
    // Does not block; returns false only when the queue is empty.
    if (!win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
        return false;
    if (msg.message == win::WM_QUIT) {
        // WM_QUIT is not dispatched; the flag it sets ends Run's loop.
        FTerminated.store(true, std::memory_order_release);
        return true;
    }
    bool handled = false;
    if (OnMessage)
        OnMessage(msg, handled);
    // A key, click or command elsewhere ends the hint; the message goes on.
    if (FHintWindow && FHintWindow->IsHintMsg(msg))
        CancelHint();
    // A handled message is neither translated nor dispatched, although a hint has already been
    // cancelled above.
    if (handled)
        return true;
    // F1 in any control of a form is the form's.
    if (msg.message == win::WM_KEYDOWN && msg.wParam == static_cast<win::WPARAM>(win::VK_F1))
        if (TCustomForm* form = GetParentForm(TWinControl::FindControl(msg.hwnd)))
            if (form->HandleAllocated())
                msg.hwnd = form->WindowHandle();
    win::TranslateMessage(&msg);
    win::DispatchMessageW(&msg);
    return true;
}

void TApplication::HandleMessage() {
    win::MSG msg{};
    // One message per call; when the queue is empty, Idle runs instead and may block in
    // WaitMessage.
    if (!ProcessMessage(msg))
        Idle();
}

void TApplication::ProcessMessages() {
    win::MSG msg{};
    // Drains the queue without idle processing; a WM_QUIT only sets the flag, and draining
    // continues until the queue is empty.
    while (ProcessMessage(msg)) {
    }
}

void TApplication::Idle() {
    DoMouseIdle();
    TPoint cursor{};
    win::GetCursorPos(&cursor);
    CheckHintCursorRect(cursor);
    // A hint is cancelled when the cursor is over no control.
    if (FShowHint && !FMouseControl)
        CancelHint();
    // done stays true unless OnIdle clears it or synchronized work ran; while it is true,
    // WaitMessage blocks until a message arrives.
    bool done = true;
    try {
        if (OnIdle)
            OnIdle(this, done);
    } catch (...) {
        HandleException(this);
    }
    // Queued cross-thread work runs only on the main thread; when some ran, the loop comes back
    // without waiting.
    if (rtl::GetCurrentThreadId() == rtl::MainThreadID() && rtl::CheckSynchronize())
        done = false;
    if (done)
        win::WaitMessage();
}

void TApplication::DoMouseIdle() {
    // Only finds the control: CM_MOUSEENTER and CM_MOUSELEAVE come from the
    // windows' own mouse routing.
    TPoint p{};
    win::GetCursorPos(&p);
    TControl* control = FindDragTarget(p, true);
    // Controls in design state are treated as no control.
    if (control && control->ComponentState().Contains(rtl::csDesigning))
        control = nullptr;
    if (control == FMouseControl)
        return;
    // The free notification moves from the old control to the new one, so Notification clears
    // FMouseControl if the control is destroyed.
    if (FMouseControl)
        FMouseControl->RemoveFreeNotification(this);
    FMouseControl = control;
    if (control)
        control->FreeNotification(this);
}

void TApplication::Terminate() {
    // Only posts WM_QUIT; Run's loop ends when ProcessMessage retrieves it.
    win::PostQuitMessage(0);
}

void TApplication::Minimize() {
    // The main form's window is minimized when it stands on the taskbar and has a window;
    // otherwise the application window is, and Handle creates it if needed.
    const bool onTaskBar = FMainFormOnTaskBar && FMainForm && FMainForm->HandleAllocated();
    win::ShowWindow(onTaskBar ? FMainForm->WindowHandle() : Handle(), win::SW_MINIMIZE);
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restore() {
    const bool onTaskBar = FMainFormOnTaskBar && FMainForm && FMainForm->HandleAllocated();
    win::ShowWindow(onTaskBar ? FMainForm->WindowHandle() : Handle(), win::SW_RESTORE);
    if (OnRestore)
        OnRestore(this);
}

void TApplication::BringToFront() {
    // The active form is preferred; the main form is the fallback.
    TCustomForm* form = Screen->ActiveCustomForm() ? Screen->ActiveCustomForm() : FMainForm;
    if (!form || !form->HandleAllocated())
        return;
    win::SetForegroundWindow(form->WindowHandle());
    win::BringWindowToTop(form->WindowHandle());
}

// --- exceptions

void TApplication::HandleException(rtl::TObject* sender) {
    HandleException(sender, std::current_exception());
}

void TApplication::HandleException(rtl::TObject* sender, std::exception_ptr error) {
    // An empty exception pointer is ignored.
    if (!error)
        return;
    // Any window holding the mouse capture gets WM_CANCELMODE before the error is reported.
    if (const win::HWND capture = win::GetCapture())
        win::SendMessageW(capture, win::WM_CANCELMODE, 0, 0);
    try {
        std::rethrow_exception(error);
    } catch (const rtl::EAbort&) {
    } catch (rtl::Exception& e) {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (const std::exception& e) {
        rtl::Exception wrapped(rtl::Utf8ToString(e.what()));
        ShowException(wrapped);
    }
}

void TApplication::ShowException(rtl::Exception& e) {
    rtl::String text = e.Message();
    // A period is added when the last character's code is above '.': "Disk full" becomes "Disk
    // full.", while "Disk full!" stays as it is.
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    const rtl::String title = FTitle.empty() ? ProgramName() : FTitle;
    win::HWND owner = win::GetActiveWindow();
    // The box is owned by the active window, or by the application window, created if needed.
    if (!owner)
        owner = Handle();
    win::MessageBoxW(owner, text.c_str(), title.c_str(), win::MB_OK | win::MB_ICONSTOP);
}

// --- help

bool TApplication::InvokeHelp(win::WORD command, win::LONG_PTR data, TCustomForm* form) {
    if (!form)
        form = Screen->ActiveCustomForm();
    bool callHelp = true;
    bool result = false;
    // The form's OnHelp is used only when the form has a window and a handler; otherwise the
    // application's OnHelp is used.
    if (form && form->HandleAllocated() && form->OnHelp)
        result = form->OnHelp(command, data, callHelp);
    else if (OnHelp)
        result = OnHelp(command, data, callHelp);
    // A handler that clears callHelp decides the result; otherwise the request is queued and true
    // is returned.
    if (!callHelp)
        return result;
    HelpRequests().push_back({command, data});
    return true;
}

bool TApplication::HelpContext(int context) {
    constexpr win::WORD HELP_CONTEXT = 0x0001;
    // The context number becomes the request's data, with no form given.
    return InvokeHelp(HELP_CONTEXT, context);
}

} // namespace vcl
