#pragma once

// The program's main window: a frameless form with a title bar of its own
// and one client area that shows the loading page, the error page or the
// browser with the web application. It waits for the process-wide browser
// loader, creates the browser, locks its user interface down, navigates to
// the start address and reveals the browser once the first navigation has
// completed. It maximises itself to its monitor's work area by its own code
// instead of the system's maximised state.

#include "platform/vcl/Form.h"
#include "platform/webview/pack/WebView2Interfaces.h"

namespace vcl {
class TShape;
}
namespace webview {
class TWVBrowser;
class TWVWindowParent;
} // namespace webview
namespace skin {
class TRdImage;
class TRdImageButton;
class TRdLabel;
class TRdPageNote;
class TRdPageTab;
class TRdPanel;
class TRdTimer;
} // namespace skin

namespace app {

// The window's own state; the system's maximised state is never used.
enum TMyWindowState { mwsNormal, mwsMax, mwsMin };

class TfrmLumoraAI : public vcl::TForm {
    RTL_CLASS(TfrmLumoraAI, vcl::TForm)
public:
    using TForm::TForm;

    // --- the components of the form resource
    vcl::TShape* shp_Line = nullptr;
    webview::TWVWindowParent* webViewParent_Main = nullptr;
    skin::TRdPanel* pnl_Main = nullptr;
    skin::TRdPanel* pnl_Top = nullptr;
    skin::TRdImage* img_Icon = nullptr;
    skin::TRdImageButton* btn_Home = nullptr;
    skin::TRdImageButton* btn_About = nullptr;
    skin::TRdImageButton* btn_Mini = nullptr;
    skin::TRdImageButton* btn_Max = nullptr;
    skin::TRdImageButton* btn_Resize = nullptr;
    skin::TRdImageButton* btn_Close = nullptr;
    skin::TRdPageNote* pageNote_Main = nullptr;
    skin::TRdPageTab* tab_Loading = nullptr;
    skin::TRdImage* img_Loading = nullptr;
    skin::TRdLabel* lbl_Loading = nullptr;
    skin::TRdPageTab* tab_Error = nullptr;
    skin::TRdImage* img_Error = nullptr;
    skin::TRdLabel* lbl_Error = nullptr;
    skin::TRdImageButton* btn_Try = nullptr;
    webview::TWVBrowser* webView_Main = nullptr;
    skin::TRdTimer* timer_Init = nullptr;
    skin::TRdTimer* timer_TimeOut = nullptr;

    // --- event handlers, bound by name from the form resource
    void FormCreate(rtl::TObject* Sender);
    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    bool FormHelp(win::WORD Command, win::LONG_PTR Data, bool& CallHelp);
    void timer_InitTimer(rtl::TObject* Sender);
    void timer_TimeOutTimer(rtl::TObject* Sender);
    void webView_MainAfterCreated(rtl::TObject* Sender);
    void webView_MainContentLoading(rtl::TObject* Sender, webview::ICoreWebView2* aWebView,
                                    webview::ICoreWebView2ContentLoadingEventArgs* aArgs);
    void webView_MainNavigationCompleted(rtl::TObject* Sender, webview::ICoreWebView2* aWebView,
                                         webview::ICoreWebView2NavigationCompletedEventArgs* aArgs);
    void webView_MainProcessFailed(rtl::TObject* Sender, webview::ICoreWebView2* aWebView,
                                   webview::ICoreWebView2ProcessFailedEventArgs* aArgs);
    void btn_TryClick(rtl::TObject* Sender);
    void btn_HomeClick(rtl::TObject* Sender);
    void btn_AboutClick(rtl::TObject* Sender);
    void btn_CloseClick(rtl::TObject* Sender);
    void btn_MaxClick(rtl::TObject* Sender);
    void btn_ResizeClick(rtl::TObject* Sender);
    void btn_MiniClick(rtl::TObject* Sender);
    void pnl_TopDblClick(rtl::TObject* Sender);
    void pnl_TopMouseDown(rtl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                          int Y);
    void pnl_TopMouseMove(rtl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);

    // --- what the window knows (read by tests; only the form changes it)
    [[nodiscard]] bool Inited() const noexcept { return f_Inited; }
    [[nodiscard]] bool IsError() const noexcept { return f_IsError; }
    [[nodiscard]] bool IsLoaded() const noexcept { return f_IsLoaded; }
    [[nodiscard]] TMyWindowState WindowStateOwn() const noexcept { return f_WindowState; }
    [[nodiscard]] const vcl::TRect& InitRect() const noexcept { return f_InitRect; }

protected:
    // A frameless window has no minimise box of its own; without one the
    // taskbar cannot minimise or restore it.
    void CreateParams(vcl::TCreateParams& Params) override;
    void Dispatch(rtl::TMessage& Message) override;

private:
    void InitLoadingPage();
    void AdjustLayout();
    void CenterLoadingPage(int W, int H);
    void CenterErrorPage(int W, int H);
    void FirstStartTick();
    void KeepStartPositionInWorkArea();
    void RevealBrowser();
    void WMSize(rtl::TMessage& Message);

    bool f_Inited = false;
    bool f_IsError = false;
    bool f_IsLoaded = false;
    vcl::TRect f_InitRect{};
    TMyWindowState f_WindowState = mwsNormal;
    // What a restore from the taskbar returns to after btn_MiniClick.
    TMyWindowState f_StateBeforeMin = mwsNormal;
};

} // namespace app
