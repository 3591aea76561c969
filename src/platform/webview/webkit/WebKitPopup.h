#pragma once

// A window the web application opened (window.open, target=_blank): a
// window of the program of its own, owned by the main window, with the
// new page's view in it. It shows when the page is ready, takes the size
// the page asked for, follows the page's title and goes when the page
// closes itself (window.close), as login pop-ups do when they are done.
// GUI thread only.

#include "platform/webview/webkit/WebKitLibrary.h"

#include <functional>

namespace webview {

class TWebKitPopup {
public:
    // view: the new view, related to its opener; taken over. gone runs
    // once the window has been destroyed (by the page or the user).
    TWebKitPopup(const TWebKitApi& api, GtkWidget* view, GtkWindow* owner,
                 std::function<void(TWebKitPopup*)> gone);
    ~TWebKitPopup();
    TWebKitPopup(const TWebKitPopup&) = delete;
    TWebKitPopup& operator=(const TWebKitPopup&) = delete;

    [[nodiscard]] GtkWidget* View() const noexcept { return FView; }
    [[nodiscard]] GtkWindow* Window() const noexcept { return GTK_WINDOW(FWindow); }

private:
    static void OnReadyToShow(WebKitWebView* view, gpointer data);
    static void OnClose(WebKitWebView* view, gpointer data);
    static void OnTitle(GObject* view, GParamSpec* property, gpointer data);
    static void OnWindowDestroyed(GtkWidget* window, gpointer data);

    const TWebKitApi& FApi;
    GtkWidget* FView;
    GtkWidget* FWindow;
    std::function<void(TWebKitPopup*)> FGone;
};

} // namespace webview
