#include "app/FrmLumoraAI.h"

#include "app/FrmAbout.h"
#include "app/PublicMessage.h"
#include "app/StartAddress.h"
#include "app/SystemRoutines.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/ResourceStream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/GifImage.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/Shape.h"
#include "platform/webview/pack/CoreWebView2ContentLoadingEventArgs.h"
#include "platform/webview/pack/WVBrowser.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/webview/pack/WVWindowParent.h"
#include "platform/win/kernel/Process.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/Paint.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/Window.h"
#include "skin/controls/RdImageButton.h"
#include "skin/controls/RdLabel.h"
#include "skin/controls/RdPageNote.h"
#include "skin/controls/RdPageTab.h"
#include "skin/framework/RdImage.h"
#include "skin/framework/RdPanel.h"
#include "skin/resources/RdTimer.h"

#include <algorithm>
#include <memory>

namespace app {

namespace {

// Where the browser host waits, right of the visible area, until the page
// has loaded: the loading or error page shows in its place meanwhile.
constexpr int kParkedOffset = 10000;
// Twice the animation's stored speed.
constexpr int kLoadingAnimationSpeed = 200;
// SC_MOVE with HTCAPTION in its low bits: the system's caption drag.
constexpr win::WPARAM kCaptionDrag = win::SC_MOVE | win::HTCAPTION;

// Window updates stay locked while the bounds and the layout change, so
// the window is repainted once, as it ends up.
class TWindowUpdateLock {
public:
    explicit TWindowUpdateLock(win::HWND window) { win::LockWindowUpdate(window); }
    ~TWindowUpdateLock() { win::LockWindowUpdate(nullptr); }
    TWindowUpdateLock(const TWindowUpdateLock&) = delete;
    TWindowUpdateLock& operator=(const TWindowUpdateLock&) = delete;
};

vcl::TRect WorkAreaOf(win::HWND window) {
    win::MONITORINFO info{};
    info.cbSize = sizeof(info);
    win::GetMonitorInfoW(win::MonitorFromWindow(window, win::MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

} // namespace

void TfrmLumoraAI::CreateParams(vcl::TCreateParams& Params) {
    TForm::CreateParams(Params);
    Params.Style |= win::WS_MINIMIZEBOX;
}

void TfrmLumoraAI::Dispatch(rtl::TMessage& Message) {
    if (Message.Msg == WM_INSTANCE_ACTIVATE) {
        ForceForegroundWindow(Handle());
        return;
    }
    TForm::Dispatch(Message);
    if (Message.Msg == win::WM_SIZE)
        WMSize(Message);
}

// A restore from the taskbar (or by a second start) ends the minimised
// state: the window is again what it was before, so a title double click
// and a drag act on the window as it is shown.
void TfrmLumoraAI::WMSize(rtl::TMessage& Message) {
    if (f_WindowState == mwsMin && Message.WParam == win::SIZE_RESTORED && !win::IsIconic(Handle()))
        f_WindowState = f_StateBeforeMin;
}

// --- creation and layout

void TfrmLumoraAI::FormCreate(rtl::TObject* /*Sender*/) {
    f_WindowState = mwsNormal;
    f_Inited = false;
    f_IsError = false;
    f_IsLoaded = false;
    InitLoadingPage();
    AdjustLayout();
    pageNote_Main->SetActivePage(tab_Loading);
    timer_Init->SetEnabled(true);
}

void TfrmLumoraAI::InitLoadingPage() {
    webViewParent_Main->SetTop(pnl_Top->Height() + 1);
    webViewParent_Main->SetLeft(pnl_Main->Left() + pnl_Main->Width() + kParkedOffset);
    webViewParent_Main->BringToFront();

    rtl::TResourceStream stream(rtl::HInstance, u"Loading_GIF", rtl::RT_RCDATA);
    const auto gif = std::make_unique<vcl::TGIFImage>();
    gif->LoadFromStream(&stream);
    gif->SetAnimationSpeed(kLoadingAnimationSpeed);
    gif->SetAnimateLoop(vcl::glContinously);
    gif->SetAnimate(true);
    // The picture keeps a copy of its own, animation included.
    img_Loading->Picture()->Assign(gif.get());
}

void TfrmLumoraAI::AdjustLayout() {
    webViewParent_Main->SetHeight(pnl_Main->Height() - pnl_Top->Height());
    webViewParent_Main->SetWidth(pnl_Main->Width());
    webViewParent_Main->UpdateSize();
    const int W = webViewParent_Main->Width();
    const int H = webViewParent_Main->Height();
    CenterLoadingPage(W, H);
    CenterErrorPage(W, H);
}

void TfrmLumoraAI::CenterLoadingPage(int W, int H) {
    img_Loading->SetLeft((W - img_Loading->Width()) / 2);
    img_Loading->SetTop((H - img_Loading->Height() - lbl_Loading->Height() - 10) / 2);
    lbl_Loading->SetLeft((W - lbl_Loading->Width()) / 2);
    lbl_Loading->SetTop(img_Loading->Top() + img_Loading->Height() + 10);
}

void TfrmLumoraAI::CenterErrorPage(int W, int H) {
    img_Error->SetLeft((W - img_Error->Width()) / 2);
    img_Error->SetTop((H - img_Error->Height() - lbl_Error->Height() - btn_Try->Height() - 30) / 2);
    lbl_Error->SetLeft((W - lbl_Error->Width()) / 2);
    lbl_Error->SetTop(img_Error->Top() + img_Error->Height() + 20);
    btn_Try->SetLeft((W - btn_Try->Width()) / 2);
    btn_Try->SetTop(lbl_Error->Top() + lbl_Error->Height() + 10);
}

// --- start: the loader, the browser, the first navigation

void TfrmLumoraAI::timer_InitTimer(rtl::TObject* /*Sender*/) {
    timer_Init->SetEnabled(false);
    if (webview::GlobalWebView2Loader && webview::GlobalWebView2Loader->Initialized())
        webView_Main->CreateBrowser(webViewParent_Main->Handle(), true);
    else
        timer_Init->SetEnabled(true);
    if (!f_Inited)
        FirstStartTick();
}

void TfrmLumoraAI::FirstStartTick() {
    f_Inited = true;
    SetAlphaBlendValue(255);
    KeepStartPositionInWorkArea();
    btn_MaxClick(this);
    ForceForegroundWindow(Handle());
}

// Centred on a screen smaller than the window, the start position would
// lie above and left of the work area, and Restore would put the title bar
// out of reach.
void TfrmLumoraAI::KeepStartPositionInWorkArea() {
    const vcl::TRect work = WorkAreaOf(Handle());
    const int left = std::max<int>(Left(), work.left);
    const int top = std::max<int>(Top(), work.top);
    if (left != Left() || top != Top())
        SetBounds(left, top, Width(), Height());
}

void TfrmLumoraAI::webView_MainAfterCreated(rtl::TObject* /*Sender*/) {
    webView_Main->SetDevToolsEnabled(false);
    webView_Main->SetDefaultContextMenusEnabled(false);
    webView_Main->SetZoomControlEnabled(false);
    webView_Main->SetAreBrowserAcceleratorKeysEnabled(false);
    webView_Main->SetStatusBarEnabled(false);
    webView_Main->SetIsSwipeNavigationEnabled(false);
    webView_Main->SetAllowExternalDrop(false);
    webViewParent_Main->UpdateSize();
    webView_Main->SetDefaultURL(StartAddress());
    webView_Main->Navigate(StartAddress());
    timer_TimeOut->SetEnabled(true);
}

void TfrmLumoraAI::webView_MainContentLoading(rtl::TObject* /*Sender*/, webview::ICoreWebView2* /*aWebView*/,
                                              webview::ICoreWebView2ContentLoadingEventArgs* aArgs) {
    const webview::TCoreWebView2ContentLoadingEventArgs args(aArgs);
    f_IsError = args.IsErrorPage();
}

void TfrmLumoraAI::webView_MainNavigationCompleted(
    rtl::TObject* /*Sender*/, webview::ICoreWebView2* /*aWebView*/,
    webview::ICoreWebView2NavigationCompletedEventArgs* /*aArgs*/) {
    f_IsLoaded = true;
}

// The page's renderer died again right after the browser restarted it:
// the browser is parked and the next tick shows the error page, whose
// "Try again" loads the page anew, as after a failed start.
void TfrmLumoraAI::webView_MainProcessFailed(rtl::TObject* /*Sender*/, webview::ICoreWebView2* /*aWebView*/,
                                             webview::ICoreWebView2ProcessFailedEventArgs* /*aArgs*/) {
    webViewParent_Main->SetLeft(pnl_Main->Left() + pnl_Main->Width() + kParkedOffset);
    webViewParent_Main->UpdateSize();
    f_IsError = true;
    timer_TimeOut->SetEnabled(true);
}

// An error page wins over a completed navigation seen at the same tick.
void TfrmLumoraAI::timer_TimeOutTimer(rtl::TObject* /*Sender*/) {
    if (f_IsError) {
        pageNote_Main->SetActivePage(tab_Error);
        timer_TimeOut->SetEnabled(false);
    } else if (f_IsLoaded) {
        RevealBrowser();
        timer_TimeOut->SetEnabled(false);
    }
}

// The host moves over the page control, which it then covers exactly.
void TfrmLumoraAI::RevealBrowser() {
    webViewParent_Main->SetLeft(pnl_Main->Left());
    webViewParent_Main->UpdateSize();
}

void TfrmLumoraAI::btn_TryClick(rtl::TObject* /*Sender*/) {
    pageNote_Main->SetActivePage(tab_Loading);
    f_IsError = false;
    f_IsLoaded = false;
    timer_TimeOut->SetEnabled(true);
    webView_Main->Navigate(StartAddress());
}

// --- title bar

void TfrmLumoraAI::btn_HomeClick(rtl::TObject* /*Sender*/) {
    OpenURL(LUMORA_SITE_URL, win::SW_SHOWNORMAL, nullptr, u"open", u"", u"");
}

void TfrmLumoraAI::btn_AboutClick(rtl::TObject* /*Sender*/) {
    TfrmAbout* about = rtl::New<TfrmAbout>(this);
    try {
        about->ShowModal();
    } catch (...) {
        about->Free();
        throw;
    }
    about->Free();
}

void TfrmLumoraAI::btn_CloseClick(rtl::TObject* /*Sender*/) {
    Close();
}

// Closing in any way ends the process at once: nothing is torn down, and
// the browser's helper processes end with their connection to it.
void TfrmLumoraAI::FormClose(rtl::TObject* /*Sender*/, vcl::TCloseAction& /*Action*/) {
    win::TerminateProcess(win::GetCurrentProcess(), 0);
}

bool TfrmLumoraAI::FormHelp(win::WORD /*Command*/, win::LONG_PTR /*Data*/, bool& CallHelp) {
    CallHelp = false;
    return false;
}

void TfrmLumoraAI::btn_MaxClick(rtl::TObject* /*Sender*/) {
    const TWindowUpdateLock lock(Handle());
    f_WindowState = mwsMax;
    f_InitRect = BoundsRect();
    // The size constraints still apply: on a small work area the window
    // keeps its minimum size.
    SetBoundsRect(WorkAreaOf(Handle()));
    btn_Max->Hide();
    btn_Resize->Show();
    AdjustLayout();
}

void TfrmLumoraAI::btn_ResizeClick(rtl::TObject* /*Sender*/) {
    const TWindowUpdateLock lock(Handle());
    f_WindowState = mwsNormal;
    SetBoundsRect(f_InitRect);
    btn_Max->Show();
    btn_Resize->Hide();
    AdjustLayout();
}

void TfrmLumoraAI::btn_MiniClick(rtl::TObject* /*Sender*/) {
    if (f_WindowState != mwsMin)
        f_StateBeforeMin = f_WindowState;
    f_WindowState = mwsMin;
    vcl::Application->Minimize();
}

void TfrmLumoraAI::pnl_TopDblClick(rtl::TObject* Sender) {
    if (f_WindowState != mwsMax)
        btn_MaxClick(Sender);
    else
        btn_ResizeClick(Sender);
}

// Any button starts the system's drag; a maximised window stays put.
void TfrmLumoraAI::pnl_TopMouseDown(rtl::TObject* /*Sender*/, vcl::TMouseButton /*Button*/,
                                    vcl::TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
    if (f_WindowState == mwsMax)
        return;
    win::ReleaseCapture();
    win::SendMessageW(Handle(), win::WM_SYSCOMMAND, kCaptionDrag, 0);
}

// The browser's own pop-ups follow the window after a drag.
void TfrmLumoraAI::pnl_TopMouseMove(rtl::TObject* /*Sender*/, vcl::TShiftState /*Shift*/, int /*X*/,
                                    int /*Y*/) {
    webView_Main->NotifyParentWindowPositionChanged();
}

RTL_IMPLEMENT_CLASS(TfrmLumoraAI)
RTL_PUBLISHED(TfrmLumoraAI) {
    Field(u"shp_Line", &TfrmLumoraAI::shp_Line);
    Field(u"webViewParent_Main", &TfrmLumoraAI::webViewParent_Main);
    Field(u"pnl_Main", &TfrmLumoraAI::pnl_Main);
    Field(u"pnl_Top", &TfrmLumoraAI::pnl_Top);
    Field(u"img_Icon", &TfrmLumoraAI::img_Icon);
    Field(u"btn_Home", &TfrmLumoraAI::btn_Home);
    Field(u"btn_About", &TfrmLumoraAI::btn_About);
    Field(u"btn_Mini", &TfrmLumoraAI::btn_Mini);
    Field(u"btn_Max", &TfrmLumoraAI::btn_Max);
    Field(u"btn_Resize", &TfrmLumoraAI::btn_Resize);
    Field(u"btn_Close", &TfrmLumoraAI::btn_Close);
    Field(u"pageNote_Main", &TfrmLumoraAI::pageNote_Main);
    Field(u"tab_Loading", &TfrmLumoraAI::tab_Loading);
    Field(u"img_Loading", &TfrmLumoraAI::img_Loading);
    Field(u"lbl_Loading", &TfrmLumoraAI::lbl_Loading);
    Field(u"tab_Error", &TfrmLumoraAI::tab_Error);
    Field(u"img_Error", &TfrmLumoraAI::img_Error);
    Field(u"lbl_Error", &TfrmLumoraAI::lbl_Error);
    Field(u"btn_Try", &TfrmLumoraAI::btn_Try);
    Field(u"webView_Main", &TfrmLumoraAI::webView_Main);
    Field(u"timer_Init", &TfrmLumoraAI::timer_Init);
    Field(u"timer_TimeOut", &TfrmLumoraAI::timer_TimeOut);
    Method(u"FormCreate", &TfrmLumoraAI::FormCreate);
    Method(u"FormClose", &TfrmLumoraAI::FormClose);
    Method(u"FormHelp", &TfrmLumoraAI::FormHelp);
    Method(u"timer_InitTimer", &TfrmLumoraAI::timer_InitTimer);
    Method(u"timer_TimeOutTimer", &TfrmLumoraAI::timer_TimeOutTimer);
    Method(u"webView_MainAfterCreated", &TfrmLumoraAI::webView_MainAfterCreated);
    Method(u"webView_MainContentLoading", &TfrmLumoraAI::webView_MainContentLoading);
    Method(u"webView_MainNavigationCompleted", &TfrmLumoraAI::webView_MainNavigationCompleted);
    Method(u"webView_MainProcessFailed", &TfrmLumoraAI::webView_MainProcessFailed);
    Method(u"btn_TryClick", &TfrmLumoraAI::btn_TryClick);
    Method(u"btn_HomeClick", &TfrmLumoraAI::btn_HomeClick);
    Method(u"btn_AboutClick", &TfrmLumoraAI::btn_AboutClick);
    Method(u"btn_CloseClick", &TfrmLumoraAI::btn_CloseClick);
    Method(u"btn_MaxClick", &TfrmLumoraAI::btn_MaxClick);
    Method(u"btn_ResizeClick", &TfrmLumoraAI::btn_ResizeClick);
    Method(u"btn_MiniClick", &TfrmLumoraAI::btn_MiniClick);
    Method(u"pnl_TopDblClick", &TfrmLumoraAI::pnl_TopDblClick);
    Method(u"pnl_TopMouseDown", &TfrmLumoraAI::pnl_TopMouseDown);
    Method(u"pnl_TopMouseMove", &TfrmLumoraAI::pnl_TopMouseMove);
}

} // namespace app
