#pragma once

// A dialog modal to a window of the window system: the window is disabled
// while the dialog shows, as Windows does for its common dialogs, so no
// click of the window's own controls gets through meanwhile; GTK's modal
// grab keeps the view inside it quiet too.

#include "platform/win/user/WinUser.h"

#include <gtk/gtk.h>

namespace webview {

class TModalOwner {
public:
    explicit TModalOwner(win::HWND owner) : FOwner(owner) {
        if (FOwner && win::IsWindowEnabled(FOwner))
            win::EnableWindow(FOwner, 0);
        else
            FOwner = nullptr;
    }
    ~TModalOwner() {
        if (FOwner && win::IsWindow(FOwner))
            win::EnableWindow(FOwner, 1);
    }
    TModalOwner(const TModalOwner&) = delete;
    TModalOwner& operator=(const TModalOwner&) = delete;

private:
    win::HWND FOwner;
};

// A native dialog that has answered is let go once GTK is done with the
// response: destroying it inside its own response handler makes GTK 3.24
// touch the freed dialog.
inline void ReleaseAnsweredDialog(GtkFileChooserNative* dialog) {
    g_idle_add(
        +[](gpointer d) {
            g_object_unref(d);
            return G_SOURCE_REMOVE;
        },
        dialog);
}

} // namespace webview
