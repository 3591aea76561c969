/*
 * The hint popup. The constructor gives it the info background and the screen's hint font, on both
 * the control and its canvas. CreateParams makes it a bordered tool popup owned by the application
 * window. CalcHintRect measures text with the same DrawText flags that Paint uses, and
 * ActivateHint clamps the window to the desktop and shows it without taking focus. Hit tests
 * answer transparent so the mouse reaches the windows beneath.
 */
#include "platform/vcl/HintWindow.h"

#include "platform/rtl/Clock.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/WinUser.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(THintWindow)

rtl::TClass HintWindowClass = THintWindow::StaticClass();

namespace {

// Shared by CalcHintRect and Paint so that measured and drawn text wrap the same way. DT_NOPREFIX
// shows '&' as itself.
constexpr win::UINT kHintTextFormat = win::DT_LEFT | win::DT_NOPREFIX | win::DT_WORDBREAK;

} // namespace

THintWindow::THintWindow(rtl::TComponent* owner) : TCustomControl(owner) {
    TControlStyle style = ControlStyle();
    // Paint fills the whole client area itself.
    style.Include(csOpaque);
    SetControlStyle(style);
    SetVisible(false);
    SetColor(clInfoBk);
    SetParentFont(false);
    Font()->Assign(Screen->HintFont());
    // CalcHintRect measures through the canvas, possibly before the first paint, so the canvas
    // font is set here as well.
    Canvas()->Font()->Assign(Screen->HintFont());
}

THintWindow::~THintWindow() {
    // A hint window that goes while shown takes the application's hint with it.
    if (Application->HintWindow() == this)
        Application->CancelHint();
}

void THintWindow::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.Style = win::WS_POPUP | win::WS_BORDER;
    // CS_SAVEBITS lets the system restore what the popup covered without repainting it.
    // WS_EX_TOOLWINDOW keeps the popup off the taskbar.
    params.WindowClass.style |= win::CS_SAVEBITS | win::CS_DROPSHADOW;
    params.ExStyle |= win::WS_EX_TOOLWINDOW;
    params.WndParent = Application->Handle();
}

TRect THintWindow::CalcHintRect(int maxWidth, const String& hint, void*) {
    TRect r = Rect(0, 0, maxWidth, 0);
    // DT_CALCRECT draws nothing. With word breaking it sets bottom to the text height and fits
    // right to the longest line.
    win::DrawTextW(Canvas()->Handle(), hint.c_str(), -1, &r, kHintTextFormat | win::DT_CALCRECT);
    // For example, text measured at 100 x 13 gives Rect(0, 0, 106, 15), and ActivateHint then adds
    // 4 more to the height.
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const TRect& rect, const String& hint) {
    // Both exits clear FActivating and stamp FLastActive, so a throw leaves the same state as a
    // success.
    FActivating = true;
    try {
        SetCaption(hint);
        TRect r = rect;
        r.bottom += 4;
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        // On the desktop: pushed back from the right and bottom, then from the left and top.
        const TRect desktop = Screen->DesktopRect();
        // With a desktop 0..1920 wide and a width of 200, a left of 1800 becomes min(1800, 1720) =
        // 1720, and a left of -50 becomes 0. A hint wider than the desktop starts at desktop.left.
        r.left = std::max(desktop.left, std::min(r.left, desktop.right - width));
        r.top = std::max(desktop.top, std::min(r.top, desktop.bottom - height));
        // HWND_TOPMOST with SWP_NOACTIVATE raises the popup above other windows without taking
        // activation from the current one.
        win::SetWindowPos(Handle(), win::HWND_TOPMOST, r.left, r.top, width, height, win::SWP_NOACTIVATE);
        win::ShowWindow(Handle(), win::SW_SHOWNOACTIVATE);
        Invalidate();
    } catch (...) {
        FLastActive = rtl::TClock::Now();
        FActivating = false;
        throw;
    }
    FLastActive = rtl::TClock::Now();
    FActivating = false;
}

void THintWindow::ActivateHintData(const TRect& rect, const String& hint, void*) {
    ActivateHint(rect, hint);
}

bool THintWindow::IsHintMsg(const win::MSG& msg) {
    const win::UINT m = msg.message;
    return (m >= win::WM_KEYFIRST && m <= win::WM_KEYLAST) || m == CM_ACTIVATE || m == CM_DEACTIVATE ||
           m == CM_APPKEYDOWN || m == CM_APPSYSCOMMAND || m == win::WM_COMMAND ||
           (m > win::WM_MOUSEMOVE && m <= win::WM_MOUSELAST) || m == win::WM_NCMOUSEMOVE;
}

void THintWindow::Paint() {
    TRect r = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
    r.left += 2;
    r.top += 2;
    const String text = Caption();
    // The transparent background mode leaves the fill colour under the glyphs.
    win::SetBkMode(Canvas()->Handle(), win::TRANSPARENT);
    win::DrawTextW(Canvas()->Handle(), text.c_str(), -1, &r, kHintTextFormat);
}

void THintWindow::Dispatch(rtl::TMessage& message) {
    if (message.Msg == win::WM_NCHITTEST) {
        // The mouse passes through to what lies under the hint.
        message.Result = win::HTTRANSPARENT;
        return;
    }
    inherited::Dispatch(message);
}

} // namespace vcl
