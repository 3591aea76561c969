#include "platform/webview/webkit/WebKitEngine.h"

#include "platform/display/gtk/GtkDisplay.h"
#include "platform/webview/engine/EngineFactory.h"
#include "platform/webview/engine/PermissionStore.h"
#include "platform/webview/webkit/BrowserKeys.h"
#include "platform/webview/webkit/DesktopNotifier.h"
#include "platform/webview/webkit/RenderingFallback.h"
#include "platform/webview/webkit/UploadChooser.h"
#include "platform/webview/webkit/WebKitDownloads.h"
#include "platform/webview/webkit/WebKitErrors.h"
#include "platform/webview/webkit/WebKitLibrary.h"
#include "platform/webview/webkit/WebKitPopup.h"
#include "platform/webview/webkit/WebKitProfile.h"
#include "platform/win/WinError.h"
#include "platform/win/shell/ShellExecute.h"
#include "platform/win/user/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace webview {

namespace {

constexpr win::HRESULT kNoDesktop = win::HRESULT_FROM_WIN32(win::ERROR_NOT_SUPPORTED);
constexpr win::HRESULT kNoEngine = win::HRESULT_FROM_WIN32(win::ERROR_FILE_NOT_FOUND);

// The view's own type is the engine's, known only once it has loaded; the
// widget is a WebKitWebView by construction.
WebKitWebView* AsWebView(GtkWidget* view) {
    return reinterpret_cast<WebKitWebView*>(view);
}

std::string EscapedHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

unsigned ModifiersOf(guint state) {
    unsigned m = bmNone;
    if (state & GDK_SHIFT_MASK)
        m |= bmShift;
    if (state & GDK_CONTROL_MASK)
        m |= bmControl;
    if (state & GDK_MOD1_MASK)
        m |= bmAlt;
    return m;
}

bool gMockCaptureDevices = false;

} // namespace

void UseMockCaptureDevices() {
    gMockCaptureDevices = true;
}

TWebKitEngine::~TWebKitEngine() {
    ReleaseView();
}

void TWebKitEngine::ReleaseView() {
    FStartPending = false;
    FPopups.clear();
    FDownloads.reset();
    if (FContext) {
        g_signal_handlers_disconnect_by_data(FContext, this);
        FContext = nullptr;
    }
    if (FBodyRead) {
        g_cancellable_cancel(FBodyRead);
        g_object_unref(FBodyRead);
        FBodyRead = nullptr;
    }
    if (FHookId != 0) {
        if (display::TGtkDisplay* desktop = display::TGtkDisplay::Current())
            desktop->RemoveBeforePaintHook(FHookId);
        FHookId = 0;
    }
    if (FView) {
        g_signal_handlers_disconnect_by_data(FView, this);
        if (!FViewGone)
            gtk_widget_destroy(FView);
        g_object_unref(FView);
        FView = nullptr;
    }
    if (FWebSettings) {
        g_object_unref(FWebSettings);
        FWebSettings = nullptr;
    }
}

win::HRESULT TWebKitEngine::DoCreate(win::HWND /*host*/, const TEngineOptions& options) {
    if (!display::TGtkDisplay::Current())
        return kNoDesktop;
    FApi = WebKit();
    if (!FApi) {
        g_warning("The browser engine does not load: %s", WebKitLoadError().c_str());
        return kNoEngine;
    }
    FWebSettings = Api().SettingsNew();
    ApplyRenderingChoice(Api(), FWebSettings);
    // The web application's calls need camera and microphone streams.
    Api().SettingsSetEnableMediaStream(FWebSettings, TRUE);
    if (gMockCaptureDevices)
        Api().SettingsSetEnableMockCaptureDevices(FWebSettings, TRUE);
    FContext = WebContextForFolder(Api(), options.UserDataFolder);
    g_signal_connect(FContext, "download-started", G_CALLBACK(OnDownloadStarted), this);
    g_signal_connect(FContext, "initialize-notification-permissions",
                     G_CALLBACK(OnInitializeNotificationPermissions), this);
    TWebKitDownloads::TOwner owner;
    owner.Window = [this] { return OwnerGtkWindow(); };
    owner.Hwnd = [this] { return OwnerWindow(); };
    owner.Title = [this] { return OwnerTitle(); };
    FDownloads = std::make_unique<TWebKitDownloads>(Api(), std::move(owner));
    FView = GTK_WIDGET(
        g_object_new(Api().WebViewGetType(), "web-context", FContext, "settings", FWebSettings, nullptr));
    g_object_ref_sink(FView);
    g_signal_connect(FView, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
    ConnectPageSignals(FView);
    g_signal_connect(FView, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(FView, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(FView, "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed), this);
    g_signal_connect(FView, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(FView, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(FView, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(FView, "drag-motion", G_CALLBACK(OnDragMotion), this);
    g_signal_connect(FView, "drag-drop", G_CALLBACK(OnDragDrop), this);
    g_signal_connect(FView, "notify::zoom-level", G_CALLBACK(OnZoomChanged), this);
    g_signal_connect(FView, "destroy", G_CALLBACK(OnDestroy), this);
    return win::S_OK;
}

// Settings WebKit knows are set on it; the rest are enforced where the input
// arrives (keys, buttons, wheel, menus, drops).
void TWebKitEngine::DoApplySettings(const TEngineSettings& settings) {
    if (!FWebSettings)
        return;
    Api().SettingsSetEnableDeveloperExtras(FWebSettings, settings.DevToolsEnabled);
    Api().SettingsSetEnableBackForwardNavigationGestures(FWebSettings, settings.IsSwipeNavigationEnabled);
    if (!settings.DevToolsEnabled && FView)
        Api().WebInspectorClose(Api().WebViewGetInspector(AsWebView(FView)));
    // FIXME: WebKitGTK shows no status bubble of its own, so StatusBarEnabled
    // has nothing to switch.
}

bool TWebKitEngine::DoNavigate(const rtl::String& uri) {
    if (!FView || FViewGone)
        return false;
    Api().WebViewLoadUri(AsWebView(FView), rtl::StringToUtf8(uri).c_str());
    return true;
}

// --- placement

void TWebKitEngine::DoPlace(const TViewPlacement& placement) {
    display::TGtkDisplay* desktop = display::TGtkDisplay::Current();
    if (!FView || FViewGone || !desktop)
        return;
    GtkLayout* layout = placement.Surface ? desktop->SurfaceLayout(placement.Surface) : nullptr;
    GtkWidget* parent = gtk_widget_get_parent(FView);
    if (parent != GTK_WIDGET(layout)) {
        if (parent)
            gtk_container_remove(GTK_CONTAINER(parent), FView);
        if (layout)
            gtk_layout_put(layout, FView, placement.Rect.left, placement.Rect.top);
        FollowSurface(placement.Surface);
    }
    if (!layout)
        return;
    gtk_layout_move(layout, FView, placement.Rect.left, placement.Rect.top);
    gtk_widget_set_size_request(FView, std::max<int>(placement.Rect.right - placement.Rect.left, 1),
                                std::max<int>(placement.Rect.bottom - placement.Rect.top, 1));
    gtk_widget_set_visible(FView, placement.Visible);
}

// Whatever moves the host repaints the window: before each frame the view
// is placed again, so it follows moves of the host's ancestors as well.
void TWebKitEngine::FollowSurface(std::uint32_t surface) {
    display::TGtkDisplay* desktop = display::TGtkDisplay::Current();
    if (!desktop || surface == FHookSurface)
        return;
    if (FHookId != 0)
        desktop->RemoveBeforePaintHook(FHookId);
    FHookId = 0;
    FHookSurface = surface;
    if (surface != 0)
        FHookId = desktop->AddBeforePaintHook(surface, [this] { UpdatePlacement(); });
}

// --- loads

// For a navigation the page begins (a link, a script, a drop), the view's
// address is still the old page's when the start is announced; it is the
// new one by the load's next signal, which a failure carries itself.
void TWebKitEngine::FlushStart(const char* failingUri) {
    if (!FStartPending)
        return;
    FStartPending = false;
    const char* uri = failingUri ? failingUri : Api().WebViewGetUri(AsWebView(FView));
    Tracker().Started(rtl::Utf8ToString(uri ? uri : ""));
}

void TWebKitEngine::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    self->FlushStart();
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        if (self->Tracker().StartWouldBeNew())
            self->FStartPending = true;
        else
            self->Tracker().Started(self->Source());
        break;
    case WEBKIT_LOAD_COMMITTED: {
        self->FEverCommitted = true;
        const char* uri = self->Api().WebViewGetUri(view);
        if (uri && std::strcmp(uri, "about:blank") == 0 && self->Source() != u"about:blank") {
            self->FBlockedLoad = true;
            break;
        }
        int status = 0;
        if (WebKitWebResource* resource = self->Api().WebViewGetMainResource(view))
            if (WebKitURIResponse* response = self->Api().WebResourceGetResponse(resource))
                status = static_cast<int>(self->Api().UriResponseGetStatusCode(response));
        self->Tracker().Committed(status);
        break;
    }
    case WEBKIT_LOAD_FINISHED:
        self->FCertificateFailed = false;
        if (self->FBlockedLoad) {
            self->FBlockedLoad = false;
            const std::string uri = rtl::StringToUtf8(self->Source());
            self->Tracker().Failed(wesUnexpectedError, true);
            self->Tracker().Finished();
            self->ShowErrorPage(uri.c_str(), "The address is blocked by the browser.");
            break;
        }
        if (self->Tracker().HoldsErrorAnswer()) {
            self->FinishErrorAnswer();
            break;
        }
        self->Tracker().Finished();
        break;
    case WEBKIT_LOAD_REDIRECTED:
        break;
    }
}

gboolean TWebKitEngine::OnTlsFailed(WebKitWebView* /*view*/, gchar* uri, GTlsCertificate* /*certificate*/,
                                    GTlsCertificateFlags errors, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    self->FlushStart(uri);
    self->FCertificateFailed = true;
    self->FCertificateStatus = WebErrorStatusOfCertificate(errors);
    return FALSE; // load-failed follows and shows the error page
}

gboolean TWebKitEngine::OnLoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/, gchar* uri,
                                     GError* error, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    self->FlushStart(uri);
    if (IsCancellation(error)) {
        self->Tracker().Failed(wesOperationCanceled, false);
        return TRUE;
    }
    const TWebErrorStatus status =
        self->FCertificateFailed ? self->FCertificateStatus : WebErrorStatusOf(error);
    self->FCertificateFailed = false;
    self->Tracker().Failed(status, true);
    self->ShowErrorPage(uri, error && error->message ? error->message : "");
    return TRUE;
}

namespace {

// WebKitGTK 2.4x hands an empty resource's data over as one zero byte (its
// string terminator, it seems), where a body of one zero byte is never a
// page. Remove the second case when WebKit answers an empty body with
// length 0.
bool IsEmptyBody(const guchar* bytes, gsize size) {
    return size == 0 || (size == 1 && bytes && bytes[0] == 0);
}

} // namespace

void TWebKitEngine::FinishErrorAnswer() {
    WebKitWebResource* resource = Api().WebViewGetMainResource(AsWebView(FView));
    if (!resource) {
        Tracker().Finished();
        return;
    }
    if (FBodyRead) {
        g_cancellable_cancel(FBodyRead);
        g_object_unref(FBodyRead);
    }
    FBodyRead = g_cancellable_new();
    FBodyNavigation = Tracker().Current();
    Api().WebResourceGetData(resource, FBodyRead, &TWebKitEngine::OnErrorAnswerData, this);
}

void TWebKitEngine::OnErrorAnswerData(GObject* resource, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    gsize size = 0;
    // Finishing is needed in any case to free the read; a cancelled read
    // means the engine is gone, and self with it.
    const TWebKitApi* api = WebKit();
    guchar* bytes =
        api->WebResourceGetDataFinish(reinterpret_cast<WebKitWebResource*>(resource), result, &size, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    // A body that cannot be read is shown as the server sent it.
    const bool empty = !error && IsEmptyBody(bytes, size);
    g_free(bytes);
    if (error)
        g_error_free(error);
    if (cancelled)
        return;
    auto* self = static_cast<TWebKitEngine*>(data);
    g_clear_object(&self->FBodyRead);
    // A navigation begun meanwhile has ended this one already.
    if (self->Tracker().Current() != self->FBodyNavigation || !self->Tracker().HoldsErrorAnswer())
        return;
    const bool showsErrorPage = self->Tracker().ErrorAnswerBody(empty);
    self->Tracker().Finished();
    if (showsErrorPage) {
        const std::string uri = rtl::StringToUtf8(self->Source());
        self->ShowErrorPage(uri.c_str(), "The server answered with an error and an empty page.");
    }
}

// An error page of our own, loaded in place of the failed address as the
// engine's default one would be; its loads are not navigations.
void TWebKitEngine::ShowErrorPage(const char* failingUri, const char* reason) {
    const std::string uri = failingUri ? failingUri : "";
    const std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + EscapedHtml(uri) +
        "</title><style>body{font-family:sans-serif;margin:15% 10%;color:#333}h1{font-size:20px}"
        "p{color:#777}</style></head><body><h1>This page can't be reached</h1><p>" +
        EscapedHtml(reason) + "</p><p>" + EscapedHtml(uri) + "</p></body></html>";
    Api().WebViewLoadAlternateHtml(AsWebView(FView), html.c_str(), uri.c_str(), nullptr);
}

// --- the browser's own user interface

gboolean TWebKitEngine::OnContextMenu(WebKitWebView* /*view*/, WebKitContextMenu* /*menu*/,
                                      GdkEvent* /*event*/, WebKitHitTestResult* /*hit*/, gpointer data) {
    const auto* self = static_cast<TWebKitEngine*>(data);
    // The page has had its contextmenu event already; only the menu is ours.
    return !self->Settings().DefaultContextMenusEnabled;
}

bool TWebKitEngine::RunCommand(int command) {
    WebKitWebView* view = AsWebView(FView);
    const TEngineSettings& s = Settings();
    switch (command) {
    case bcReload:
    case bcReloadBypassCache:
        if (!s.AreBrowserAcceleratorKeysEnabled)
            return false;
        if (command == bcReload)
            Api().WebViewReload(view);
        else
            Api().WebViewReloadBypassCache(view);
        return true;
    case bcBack:
    case bcForward:
        if (!s.AreBrowserAcceleratorKeysEnabled)
            return false;
        if (command == bcBack)
            Api().WebViewGoBack(view);
        else
            Api().WebViewGoForward(view);
        return true;
    case bcZoomIn:
    case bcZoomOut:
    case bcZoomReset:
        if (!s.ZoomControlEnabled || !s.AreBrowserAcceleratorKeysEnabled)
            return false;
        SetZoom(command == bcZoomReset ? 1.0 : NextZoomLevel(FZoom, command == bcZoomIn));
        return true;
    case bcDevTools:
        if (!s.DevToolsEnabled || !s.AreBrowserAcceleratorKeysEnabled)
            return false;
        Api().WebInspectorShow(Api().WebViewGetInspector(view));
        return true;
    default:
        return false;
    }
}

gboolean TWebKitEngine::OnKeyPress(GtkWidget* /*widget*/, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    return self->RunCommand(BrowserCommandOfKey(event->keyval, ModifiersOf(event->state)));
}

// The mouse's back and forward buttons are browser keys too; WebKit would
// go through the history on them by itself.
gboolean TWebKitEngine::OnButtonPress(GtkWidget* /*widget*/, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    if (event->button != 8 && event->button != 9)
        return FALSE;
    if (event->type == GDK_BUTTON_PRESS)
        (void)self->RunCommand(event->button == 8 ? bcBack : bcForward);
    return TRUE;
}

gboolean TWebKitEngine::OnScroll(GtkWidget* /*widget*/, GdkEventScroll* event, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    if (!(event->state & GDK_CONTROL_MASK))
        return FALSE;
    double dy = 0;
    if (event->direction == GDK_SCROLL_UP)
        dy = -1;
    else if (event->direction == GDK_SCROLL_DOWN)
        dy = 1;
    else if (event->direction == GDK_SCROLL_SMOOTH)
        dy = event->delta_y;
    if (dy == 0)
        return FALSE;
    if (!self->Settings().ZoomControlEnabled)
        return FALSE;
    self->SetZoom(NextZoomLevel(self->FZoom, dy < 0));
    return TRUE;
}

void TWebKitEngine::SetZoom(double level) {
    FZoom = level;
    FSettingZoom = true;
    Api().WebViewSetZoomLevel(AsWebView(FView), level);
    FSettingZoom = false;
}

// With the zoom control off the level changes only when we change it,
// whatever route (a gesture, a key WebKit handles itself) asked for it.
void TWebKitEngine::OnZoomChanged(GObject* /*view*/, GParamSpec* /*property*/, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    if (self->FSettingZoom)
        return;
    const double level = self->Api().WebViewGetZoomLevel(AsWebView(self->FView));
    if (self->Settings().ZoomControlEnabled)
        self->FZoom = level;
    else if (level != self->FZoom)
        self->SetZoom(self->FZoom);
}

// Drags that start inside the page are the page's; drops from other
// programs are refused when external drops are off.
bool TWebKitEngine::RefusesDrop(GdkDragContext* context) const {
    return !Settings().AllowExternalDrop && gtk_drag_get_source_widget(context) != FView;
}

gboolean TWebKitEngine::OnDragMotion(GtkWidget* /*widget*/, GdkDragContext* context, gint /*x*/, gint /*y*/,
                                     guint time, gpointer data) {
    const auto* self = static_cast<TWebKitEngine*>(data);
    if (!self->RefusesDrop(context))
        return FALSE;
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    return TRUE;
}

gboolean TWebKitEngine::OnDragDrop(GtkWidget* /*widget*/, GdkDragContext* context, gint /*x*/, gint /*y*/,
                                   guint time, gpointer data) {
    const auto* self = static_cast<TWebKitEngine*>(data);
    if (!self->RefusesDrop(context))
        return FALSE;
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
}

void TWebKitEngine::OnDestroy(GtkWidget* /*widget*/, gpointer data) {
    // The window holding the view went away with it; only our reference is
    // left, and nothing more can be shown.
    auto* self = static_cast<TWebKitEngine*>(data);
    self->FViewGone = true;
    self->FHookSurface = 0;
    if (self->FHookId != 0) {
        if (display::TGtkDisplay* desktop = display::TGtkDisplay::Current())
            desktop->RemoveBeforePaintHook(self->FHookId);
        self->FHookId = 0;
    }
}

// --- what a full browser does for the web application

void TWebKitEngine::ConnectPageSignals(GtkWidget* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), this);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(OnQueryPermissionState), this);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(OnRunFileChooser), this);
    g_signal_connect(view, "show-notification", G_CALLBACK(OnShowNotification), this);
}

GtkWindow* TWebKitEngine::OwnerGtkWindow() const {
    display::TGtkDisplay* desktop = display::TGtkDisplay::Current();
    return desktop && Placement().Surface ? desktop->SurfaceWindow(Placement().Surface) : nullptr;
}

std::string TWebKitEngine::OwnerTitle() const {
    char16_t caption[256] = {};
    if (const win::HWND owner = OwnerWindow())
        win::GetWindowTextW(owner, caption, 256);
    return rtl::StringToUtf8(caption);
}

bool TWebKitEngine::IsOurView(WebKitWebView* view) const {
    if (view == AsWebView(FView))
        return true;
    return std::any_of(FPopups.begin(), FPopups.end(),
                       [view](const auto& popup) { return AsWebView(popup->View()) == view; });
}

GtkWindow* TWebKitEngine::DownloadListWindow() const {
    return FDownloads ? FDownloads->Panel().Window() : nullptr;
}

std::vector<GtkWindow*> TWebKitEngine::PopupWindows() const {
    std::vector<GtkWindow*> windows;
    for (const auto& popup : FPopups)
        if (popup->Window())
            windows.push_back(popup->Window());
    return windows;
}

GtkWidget* TWebKitEngine::OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    const TWebKitApi& api = self->Api();
    WebKitURIRequest* request = api.NavigationActionGetRequest(action);
    const char* uri = request ? api.UriRequestGetUri(request) : nullptr;
    const char* opener = api.WebViewGetUri(view);
    const std::string url = uri ? uri : "";
    switch (NewWindowPlaceOf(url, opener ? opener : "", self->AppHost())) {
    case nwpExternalBrowser: {
        const rtl::String address = rtl::Utf8ToString(url);
        (void)win::ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, win::SW_SHOWNORMAL);
        return nullptr;
    }
    case nwpRefused:
        return nullptr;
    case nwpChildWindow:
        break;
    }
    // Related to its opener: the same renderer and settings, and
    // window.opener works, which login pop-ups report back through.
    GtkWidget* popupView = GTK_WIDGET(
        g_object_new(api.WebViewGetType(), "related-view", view, "settings", self->FWebSettings, nullptr));
    self->ConnectPageSignals(popupView);
    auto popup =
        std::make_unique<TWebKitPopup>(api, popupView, self->OwnerGtkWindow(), [self](TWebKitPopup* gone) {
            self->RunLater(0, [self, gone] {
                std::erase_if(self->FPopups, [gone](const auto& p) { return p.get() == gone; });
            });
        });
    self->FPopups.push_back(std::move(popup));
    return popupView;
}

void TWebKitEngine::OnWebProcessTerminated(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                                           gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    // A renderer that never showed a page may have died of the GPU: the
    // page is tried once more in software before anything else.
    if (!self->FEverCommitted &&
        FallBackToSoftware(self->Api(), self->FWebSettings, "the renderer died before it showed a page")) {
        self->Api().WebViewReload(AsWebView(self->FView));
        return;
    }
    self->RendererTerminated();
}

void TWebKitEngine::DoRecoverRenderer(TCrashAction action) {
    if (!FView || FViewGone)
        return;
    if (action == caReload) {
        Api().WebViewReload(AsWebView(FView));
        return;
    }
    const std::string uri = rtl::StringToUtf8(Source());
    ShowErrorPage(uri.c_str(), "The page stopped working twice in a row and was closed.");
}

namespace {

unsigned PermissionKindsOf(const TWebKitApi& api, WebKitPermissionRequest* request) {
    const char* type = G_OBJECT_TYPE_NAME(request);
    if (std::strcmp(type, "WebKitNotificationPermissionRequest") == 0)
        return pkNotifications;
    if (std::strcmp(type, "WebKitUserMediaPermissionRequest") != 0)
        return pkOther;
    auto* media = reinterpret_cast<WebKitUserMediaPermissionRequest*>(request);
    unsigned kinds = 0;
    if (api.UserMediaPermissionIsForVideoDevice(media))
        kinds |= pkCamera;
    if (api.UserMediaPermissionIsForAudioDevice(media))
        kinds |= pkMicrophone;
    return kinds != 0 ? kinds : pkOther; // a screen capture
}

} // namespace

gboolean TWebKitEngine::OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                            gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    const TWebKitApi* api = &self->Api();
    const char* uri = api->WebViewGetUri(view);
    // The request is answered from the message loop; a request dropped
    // unanswered (the engine went) is denied by the engine.
    g_object_ref(request);
    std::shared_ptr<WebKitPermissionRequest> held(
        request, [](WebKitPermissionRequest* r) { g_object_unref(r); });
    self->AskPermission(uri ? uri : "", PermissionKindsOf(*api, request), [api, held](bool allow) {
        if (allow)
            api->PermissionRequestAllow(held.get());
        else
            api->PermissionRequestDeny(held.get());
    });
    return TRUE;
}

// navigator.permissions.query: what the page would get, so that the web
// application sees an answer given in an earlier run before it asks.
gboolean TWebKitEngine::OnQueryPermissionState(WebKitWebView* /*view*/, WebKitPermissionStateQuery* query,
                                               gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    const TWebKitApi& api = self->Api();
    const std::string name = api.PermissionStateQueryGetName(query);
    const unsigned kinds = name == "camera"          ? pkCamera
                           : name == "microphone"    ? pkMicrophone
                           : name == "notifications" ? pkNotifications
                                                     : pkOther;
    std::string origin;
    if (WebKitSecurityOrigin* o = api.PermissionStateQueryGetSecurityOrigin(query)) {
        gchar* text = api.SecurityOriginToString(o);
        origin = text ? text : "";
        g_free(text);
    }
    const std::optional<bool> known = self->KnownPermission(origin, kinds);
    api.PermissionStateQueryFinish(query, !known   ? WEBKIT_PERMISSION_STATE_PROMPT
                                          : *known ? WEBKIT_PERMISSION_STATE_GRANTED
                                                   : WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

gboolean TWebKitEngine::OnRunFileChooser(WebKitWebView* /*view*/, WebKitFileChooserRequest* request,
                                         gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    TUploadChooser::Run(self->Api(), request, self->OwnerGtkWindow(), self->OwnerWindow());
    return TRUE;
}

gboolean TWebKitEngine::OnShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                           gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    const char* title = self->Api().NotificationGetTitle(notification);
    const char* body = self->Api().NotificationGetBody(notification);
    const char* uri = self->Api().WebViewGetUri(view);
    const std::string summary = title ? title : "";
    const std::string text = body ? body : "";
    const std::string site = HostOfUrl(uri ? uri : "");
    // Without a notification service the news goes to standard error, not
    // nowhere.
    TDesktopNotifier::Notify(self->OwnerTitle(), summary, text, [site, summary, text] {
        std::fprintf(stderr, "Notification from %s: %s: %s\n", site.c_str(), summary.c_str(), text.c_str());
    });
    return TRUE;
}

void TWebKitEngine::OnDownloadStarted(WebKitWebContext* /*context*/, WebKitDownload* download,
                                      gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    WebKitWebView* view = self->Api().DownloadGetWebView(download);
    if (view && self->IsOurView(view) && self->FDownloads)
        self->FDownloads->Add(download);
}

// Each new renderer learns which sites may show notifications, so the
// answers given in an earlier run hold without asking again.
void TWebKitEngine::OnInitializeNotificationPermissions(WebKitWebContext* context, gpointer data) {
    auto* self = static_cast<TWebKitEngine*>(data);
    GList* allowed = nullptr;
    for (const std::string& origin : self->Permissions().AllowedOrigins(pkNotifications))
        if (WebKitSecurityOrigin* o = self->Api().SecurityOriginNewForUri(origin.c_str()))
            allowed = g_list_prepend(allowed, o);
    self->Api().WebContextInitializeNotificationPermissions(context, allowed, nullptr);
    g_list_free_full(
        allowed, [](gpointer o) { WebKit()->SecurityOriginUnref(static_cast<WebKitSecurityOrigin*>(o)); });
}

namespace {

// Loading the engine costs about 45 ms on the GUI thread: done before the
// window's first frame it would delay it by as much. A window that never
// gets a frame (a window manager holding it back) waits no longer than this.
constexpr unsigned kFirstFrameLimitMs = 1000;

// The load runs from the message loop, like every browser call of the
// program, not from inside GTK's dispatch of the frame that let it go.
// Kept for the process: its window must not go at static destruction, after
// the window manager.
TEngineEventQueue& EnvironmentQueue() {
    static auto* queue = new TEngineEventQueue([](const TEngineEvent&) {});
    return *queue;
}

void LoadEnvironment(const rtl::String& folder, const std::function<void(win::HRESULT)>& ready) {
    const TWebKitApi* api = WebKit();
    if (!api) {
        g_warning("The browser engine does not load: %s", WebKitLoadError().c_str());
        ready(kNoEngine);
        return;
    }
    (void)WebContextForFolder(*api, folder);
    ready(win::S_OK);
}

void StartWebKitEnvironment(const rtl::String& folder, std::function<void(win::HRESULT)> ready) {
    display::TGtkDisplay* desktop = display::TGtkDisplay::Current();
    if (!desktop) {
        ready(kNoDesktop);
        return;
    }
    desktop->AfterFirstFrame(
        [folder, ready = std::move(ready)] {
            EnvironmentQueue().After(0, [folder, ready] { LoadEnvironment(folder, ready); });
        },
        kFirstFrameLimitMs);
}

} // namespace

void UseWebKitEngine() {
    SetEngineFactory([] { return std::make_unique<TWebKitEngine>(); });
    SetEnvironmentStarter(&StartWebKitEnvironment);
}

} // namespace webview
