/*
 * Hosts a view that a page opened in its own top-level window and ties the window's life to the
 * page's signals. The constructor builds the window at 800x600, centred on the owner when there is
 * one, and connects the view's ready-to-show, close and title signals and the window's destroy
 * signal, each with this object as its data. The window stays hidden until ready-to-show. Once it
 * is destroyed, FWindow is null, and every later handler and the destructor check that.
 */
#include "platform/webview/webkit/WebKitPopup.h"

namespace webview {

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

} // namespace

TWebKitPopup::TWebKitPopup(const TWebKitApi& api, GtkWidget* view, GtkWindow* owner,
                           std::function<void(TWebKitPopup*)> gone)
    : FApi(api), FView(view), FWindow(gtk_window_new(GTK_WINDOW_TOPLEVEL)), FGone(std::move(gone)) {
    // Sinks the view's floating reference so this object holds its own reference. The view then
    // outlives the window's destruction, which drops only the container's reference, until the
    // destructor unrefs it.
    g_object_ref_sink(FView);
    gtk_window_set_default_size(GTK_WINDOW(FWindow), kDefaultWidth, kDefaultHeight);
    if (owner) {
        gtk_window_set_transient_for(GTK_WINDOW(FWindow), owner);
        gtk_window_set_position(GTK_WINDOW(FWindow), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    gtk_container_add(GTK_CONTAINER(FWindow), FView);
    g_signal_connect(FView, "ready-to-show", G_CALLBACK(OnReadyToShow), this);
    g_signal_connect(FView, "close", G_CALLBACK(OnClose), this);
    g_signal_connect(FView, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(FWindow, "destroy", G_CALLBACK(OnWindowDestroyed), this);
}

TWebKitPopup::~TWebKitPopup() {
    // Handlers are cut before the window is destroyed here, so OnWindowDestroyed does not run
    // FGone while this object is being deleted.
    g_signal_handlers_disconnect_by_data(FView, this);
    if (FWindow) {
        g_signal_handlers_disconnect_by_data(FWindow, this);
        gtk_widget_destroy(FWindow);
    }
    g_object_unref(FView);
}

// The page's size, when it asked for one (window.open's "width=...,height=...").
void TWebKitPopup::OnReadyToShow(WebKitWebView* view, gpointer data) {
    auto* self = static_cast<TWebKitPopup*>(data);
    GdkRectangle geometry{};
    if (WebKitWindowProperties* properties = self->FApi.WebViewGetWindowProperties(view))
        self->FApi.WindowPropertiesGetGeometry(properties, &geometry);
    // The popup keeps its 800x600 default unless the page asked for both a positive width and a
    // positive height.
    if (geometry.width > 0 && geometry.height > 0)
        gtk_window_resize(GTK_WINDOW(self->FWindow), geometry.width, geometry.height);
    gtk_widget_show_all(self->FWindow);
    gtk_window_present(GTK_WINDOW(self->FWindow));
}

void TWebKitPopup::OnClose(WebKitWebView* /*view*/, gpointer data) {
    auto* self = static_cast<TWebKitPopup*>(data);
    if (self->FWindow)
        gtk_widget_destroy(self->FWindow);
}

void TWebKitPopup::OnTitle(GObject* view, GParamSpec* /*property*/, gpointer data) {
    auto* self = static_cast<TWebKitPopup*>(data);
    if (!self->FWindow)
        return;
    const gchar* title = self->FApi.WebViewGetTitle(reinterpret_cast<WebKitWebView*>(view));
    gtk_window_set_title(GTK_WINDOW(self->FWindow), title ? title : "");
}

// The owner is told from the loop: it frees this popup, whose window is
// still being destroyed now.
void TWebKitPopup::OnWindowDestroyed(GtkWidget* /*window*/, gpointer data) {
    auto* self = static_cast<TWebKitPopup*>(data);
    // Clearing FWindow stops OnClose, OnTitle and the destructor from touching a window GTK has
    // already destroyed.
    self->FWindow = nullptr;
    if (self->FGone)
        self->FGone(self);
}

} // namespace webview
